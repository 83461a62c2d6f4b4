#include "sync/syncrunner.h"

#include <QCoreApplication>
#include <memory>

namespace carnetix {

SyncRunner::SyncRunner(QObject *parent)
    : QObject(parent)
    , m_home(new QObject)
    , m_client(new DavClient(m_home))
    , m_engine(new SyncEngine(m_client, m_home))
{
    m_thread.setObjectName(QStringLiteral("sync"));
    // On the engine's thread, while the engine is the only one touching its
    // outcome; the outcome is moved, never copied: it may hold every card.
    connect(m_engine, &SyncEngine::finished, m_engine, [this] {
        auto result = std::make_shared<SyncResult>();
        result->outcome = m_engine->takeOutcome();
        const auto isNew = [this](const SyncState &after) {
            return after.records != m_startState.records || after.syncToken != m_startState.syncToken;
        };
        result->stateNew = isNew(result->outcome.state);
        result->keepingBookNew = isNew(result->outcome.stateKeepingBook);
        m_startState = {};
        QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    connect(m_engine, &SyncEngine::deletionsToConfirm, this, &SyncRunner::deletionsToConfirm, Qt::QueuedConnection);
    m_home->moveToThread(&m_thread);
    m_thread.start();
}

SyncRunner::~SyncRunner()
{
    blockSignals(true);
    cancel();
    m_home->deleteLater();  // on its thread, as the thread ends
    m_thread.quit();
    m_thread.wait();
}

void SyncRunner::start(SyncRequest request, std::vector<TPhoneEntry> entries)
{
    if (m_running)
        return;
    m_running = true;
    QMetaObject::invokeMethod(m_engine, [this, request = std::move(request), entries = std::move(entries)]() mutable {
        m_startState = request.state ? std::move(*request.state) : loadSyncState(request.statePath);
        m_client->setCredentials(request.user, request.password);
        m_client->setAllowPlainHttp(request.allowPlainHttp);
        m_client->setTrustedCertificate(request.trustedCertificate);
        m_client->setDeadline(request.deadline);
        m_engine->setLabels(std::move(request.labels));
        m_engine->start(request.addressBook, std::move(entries), m_startState);
    }, Qt::QueuedConnection);
}

void SyncRunner::answerDeletions(bool go, std::chrono::milliseconds deadline)
{
    if (!m_running)
        return;
    QMetaObject::invokeMethod(m_engine, [this, go, deadline] {
        m_client->setDeadline(deadline);
        m_engine->answerDeletions(go);
    }, Qt::QueuedConnection);
}

void SyncRunner::cancel()
{
    if (!m_running)
        return;
    // Waits for the engine's current step (a bounded piece of work), then
    // its cancel answers at once; its outcome is then already posted here.
    QMetaObject::invokeMethod(m_engine, [this] { m_engine->cancel(); }, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SyncRunner::deliver(std::shared_ptr<SyncResult> result)
{
    if (!m_running)
        return;
    m_running = false;
    m_result = std::move(*result);
    emit finished();
}

int SyncRunner::requestCount() const
{
    return m_client->requestCount();
}

} // namespace carnetix
