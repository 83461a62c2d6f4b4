#include "ui/sync/synccontroller.h"

#include "core/errors.h"
#include "core/phonelist.h"
#include "sync/applyoutcome.h"
#include "sync/discovery.h"
#include "sync/passwordstore.h"
#include "ui/dialogs.h"
#include "ui/settings/tform3.h"
#include "ui/guard.h"
#include "ui/sync/syncerrors.h"
#include "ui/sync/syncpage.h"
#include "ui/undo/listhistory.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>

namespace carnetix {

SyncController::SyncController(PhoneList *list, ListHistory *history, const QString &bookPath,
                               std::unique_ptr<PasswordStore> passwords, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_history(history)
    , m_bookPath(bookPath)
    , m_settingsPath(syncSettingsPath(bookPath))
    , m_statePath(syncStatePath(bookPath))
    , m_passwords(std::move(passwords))
    , m_runner(new SyncRunner(this))
    , m_action(new QAction(this))
    , m_every(new QTimer(this))
    , m_page(new SyncPage)
{
    m_action->setObjectName(QStringLiteral("Sincronizeaza1"));
    // Only read: a folder without sync gets no file from here.
    m_settings = loadSyncSettings(m_settingsPath);
    m_page->load(m_settings);
    setTexts(TextTable());
    connectGuarded(m_action, &QAction::triggered, this, [this] { syncNow(); });
    connectGuarded(m_every, &QTimer::timeout, this, [this] { start(Start::Automatically); });
    scheduleEvery();
    // The page's button syncs with what the page says.
    connectGuarded(m_page.data(), &SyncPage::syncWanted, this, [this] {
        applyPage();
        start(Start::ByUser);
    });
    connectGuarded(m_page.data(), &SyncPage::shown, this, [this] { showKeyring(); });
    connect(m_runner, &SyncRunner::finished, this, [this] { guarded([this] { engineFinished(m_runner->takeResult()); }); });
    connect(m_runner, &SyncRunner::deletionsToConfirm, this, [this](int fromBook, int fromServer) {
        // Asked once the signal's own call has returned.
        QTimer::singleShot(0, this, [this, fromBook, fromServer] { guarded([&] { askDeletions(fromBook, fromServer); }); });
    });
}

namespace {

// However slowly a server answers, a sync ends by then, the book as it was.
constexpr std::chrono::minutes SyncDeadline{10};


} // namespace

SyncPage *SyncController::page() const
{
    return m_page;
}

SyncController::~SyncController()
{
    delete m_page;  // unless the settings dialog took it
}

void SyncController::attachSettings(TForm3 *dialog)
{
    m_dialog = dialog;
    dialog->setPageCaption(m_page, m_texts.text(TextLine::SyncPage));
    connect(dialog, &QDialog::finished, this, [this] { guarded([this] { settingsClosed(); }); });
}

void SyncController::setPasswordStore(std::unique_ptr<PasswordStore> passwords)
{
    m_passwords = std::move(passwords);
    m_passwordRefused = false;
}

void SyncController::setSyncMinute(int ms)
{
    m_syncMinute = ms;
    scheduleEvery();
}

void SyncController::scheduleEvery()
{
    if (!m_settings.configured() || m_settings.everyMinutes <= 0) {
        m_every->stop();
        return;
    }
    const int interval = m_settings.everyMinutes * m_syncMinute;
    // A running count goes on unless the interval really changes.
    if (!m_every->isActive() || m_every->interval() != interval)
        m_every->start(interval);
}

void SyncController::showKeyring()
{
    QPointer<SyncController> self(this);
    m_passwords->findKeyring([self](bool present) {
        if (self && self->m_page)
            self->m_page->setKeyring(present);
    });
}

void SyncController::setTexts(const TextTable &texts)
{
    m_texts = texts;
    showRunning(m_runner->isRunning());
    if (m_page)
        m_page->setTexts(texts);
    if (m_dialog && m_page)
        m_dialog->setPageCaption(m_page, texts.text(TextLine::SyncPage));
}

void SyncController::showRunning(bool running)
{
    m_action->setText(m_texts.text(running ? TextLine::SyncCancelItem : TextLine::SyncItem));
    if (m_page)
        m_page->setSyncRunning(running);
}

void SyncController::atStart()
{
    // Whether there is a keyring is known before the first sync needs it.
    if (m_settings.configured())
        m_passwords->findKeyring([](bool) {});
    if (m_settings.configured() && m_settings.automatic)
        start(Start::Automatically);
}

void SyncController::afterSave()
{
    if (!m_savingForSync && m_settings.configured() && m_settings.automatic)
        start(Start::Automatically);
}

void SyncController::syncNow()
{
    if (m_runner->isRunning())
        m_runner->cancel();
    else
        start(Start::ByUser);
}

void SyncController::start(Start how)
{
    if (isRunning() || m_stopping)
        return;
    if (!m_settings.configured()) {
        if (how == Start::ByUser && !m_closing)
            Dialogs::current().information(m_texts.text(TextLine::SyncNotConfigured));
        return;
    }
    if (how == Start::Automatically && m_passwordRefused)
        return;
    m_how = how;
    m_waitingForPassword = true;
    const QString key = m_settings.passwordKey();
    QPointer<SyncController> self(this);
    m_passwords->read(key, [self, key](std::optional<QString> password) {
        if (!self)
            return;
        guarded([&] {
            if (self->m_stopping) {
                self->m_waitingForPassword = false;
                emit self->idle();
            } else if (password) {
                self->m_waitingForPassword = false;
                self->run(*password);
            } else {
                self->askPassword(key);
            }
        });
    });
}

void SyncController::askPassword(const QString &key)
{
    QPointer<SyncController> self(this);
    m_passwords->findKeyring([self, key](bool keyring) {
        if (!self)
            return;
        guarded([&] {
            // Nothing in the keyring, or no keyring: asked once this run,
            // saying why when it is kept only until the program closes.
            QString typed;
            if (!self->m_closing || self->m_closeMayAsk) {
                const int line = keyring ? TextLine::SyncPasswordPrompt : TextLine::SyncPasswordNoKeyring;
                typed = Dialogs::current().password(TextTable::filled(self->m_texts.text(line), key));
            }
            if (!self)
                return;
            self->m_waitingForPassword = false;
            if (typed.isEmpty() || self->m_stopping) {
                self->m_passwordRefused = self->m_passwordRefused || typed.isEmpty();
                emit self->idle();
                return;
            }
            self->m_passwords->write(key, typed);
            self->run(typed);
        });
    });
}

void SyncController::run(const QString &password)
{
    m_passwordRefused = false;
    std::vector<TPhoneEntry> entries;
    entries.reserve(std::size_t(m_list->count()));
    for (int row = 0; row < m_list->count(); ++row)
        entries.push_back(m_list->entry(row));
    m_startRevision = m_list->revision();
    showRunning(true);
    emit status(m_texts.text(TextLine::SyncRunning));
    SyncRequest request;
    request.addressBook = QUrl(m_settings.addressBook);
    request.user = m_settings.user;
    request.password = password;
    request.allowPlainHttp = m_settings.allowPlainHttp;
    request.trustedCertificate = m_settings.trustedCertificate;
    request.labels = syncLabels(m_texts);
    request.deadline = SyncDeadline;
    // A state not yet saved with the book is the newer one.
    request.state = m_pendingState;
    request.statePath = m_statePath;
    m_runner->start(std::move(request), std::move(entries));
}

void SyncController::askDeletions(int fromBook, int fromServer)
{
    if (!m_runner->isRunning())
        return;
    const QString question = m_texts.text(TextLine::SyncDeletions).arg(fromBook).arg(fromServer);
    // At close nobody is asked: nothing is deleted.
    const bool go = !m_stopping && !m_closing && Dialogs::current().question(question);
    // The time the question waited for the user is not the server's.
    m_runner->answerDeletions(go, SyncDeadline);
}

void SyncController::engineFinished(SyncResult result)
{
    SyncOutcome &outcome = result.outcome;
    namespace L = TextLine;
    showRunning(false);
    const bool listChanged = m_list->revision() != m_startRevision;
    if (outcome.declined) {
        noteLastSync(m_texts.text(L::SyncCancelled));
        emit finished();
        emit idle();
        return;
    }
    if (outcome.error) {
        // The book stays; the state learns what did reach the server.
        if (result.stateNew)
            m_pendingState = std::move(outcome.state);
        noteLastSync(TextTable::filled(m_texts.text(L::SyncFailed), syncErrorText(outcome.error, m_texts)));
        if (!m_stopping && !m_closing)
            askAbout(outcome.error);
    } else if (listChanged) {
        // Edited while the sync ran: the sync's result would undo the edit.
        // The book stays, the state keeps what reached the server, and the
        // next sync brings the rest.
        if (result.keepingBookNew)
            m_pendingState = std::move(outcome.stateKeepingBook);
        m_again = true;
    } else {
        m_history->record(ListEdit::Sync, [&] { applyOutcome(*m_list, outcome); });
        if (result.stateNew)
            m_pendingState = std::move(outcome.state);
        QString done = m_texts.text(L::SyncDone).arg(outcome.received).arg(outcome.sent).arg(outcome.deleted);
        if (outcome.skipped > 0)
            done += m_texts.text(L::SyncSkipped).arg(outcome.skipped);
        if (!outcome.refused.isEmpty())
            done += m_texts.text(L::SyncRefused).arg(outcome.refused.size()).arg(outcome.refused.join(QStringLiteral(", ")));
        noteLastSync(done);
        // Said once a run: the book stays read-only on the server.
        if (outcome.readOnly && !m_toldReadOnly && !m_closing) {
            m_toldReadOnly = true;
            Dialogs::current().information(m_texts.text(L::SyncReadOnly));
        }
        if (!outcome.conflicts.isEmpty() && !m_closing)
            Dialogs::current().information(
                TextTable::filled(m_texts.text(L::SyncConflicts), outcome.conflicts.join(QStringLiteral(", "))));
    }
    if (m_pendingState && !m_stopping && !m_closing) {
        // The book and the state are saved together (at close, by the close).
        const QScopedValueRollback<bool> saving(m_savingForSync, true);
        emit saveWanted();
    }
    emit finished();
    if (m_again && !m_stopping && !m_closing) {
        m_again = false;
        QTimer::singleShot(0, this, [this] { guarded([this] { start(m_how); }); });
    } else {
        emit idle();
    }
}

void SyncController::noteLastSync(const QString &status)
{
    emit this->status(status);
    // Whole seconds, as the file keeps it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_settings.lastSync = now.addMSecs(-now.time().msec());
    m_settings.lastStatus = status;
    if (m_page)
        m_page->setLastSync(m_settings.lastSync, status);
    try {
        saveSyncSettings(m_settingsPath, m_settings, m_bookPath);
    } catch (const Fault &) {
        // Only the page's note of the last sync is lost; the next sync
        // tries again.
    }
}

void SyncController::askAbout(const DavError &error)
{
    if (error.kind == DavError::WrongPassword) {
        m_passwords->remove(m_settings.passwordKey());
        Dialogs::current().warning(syncErrorText(error, m_texts));
    } else if (error.kind == DavError::Certificate) {
        if (!askAboutCertificate(error, m_settings.trustedCertificate, m_texts))
            return;
        m_settings.trustedCertificate = error.fingerprint;
        saveSyncSettings(m_settingsPath, m_settings, m_bookPath);
        if (m_page)
            m_page->load(m_settings);
        m_again = true;
    }
}

void SyncController::settingsClosed()
{
    applyPage();
}

void SyncController::applyPage()
{
    if (!m_page)
        return;
    const SyncSettings chosen = m_page->settings();
    const QString password = m_page->password();
    if (chosen == m_settings && password.isEmpty())
        return;
    saveSyncSettings(m_settingsPath, chosen, m_bookPath);
    m_settings = chosen;
    scheduleEvery();
    if (!password.isEmpty()) {
        m_passwords->write(chosen.passwordKey(), password);
        m_page->passwordEdit()->clear();
    }
    m_passwordRefused = false;
}

void SyncController::bookSaved()
{
    if (!m_pendingState)
        return;
    try {
        saveSyncState(m_statePath, *m_pendingState, m_bookPath);
        m_pendingState.reset();
    } catch (const Fault &) {
        // Kept for the next save; the book itself is saved, and a missing
        // state only makes the next sync match entries by their content.
    }
}

void SyncController::syncBeforeClose(bool mayAsk)
{
    if (m_closing || m_stopping || !m_settings.configured() || !m_settings.atClose)
        return;
    const QScopedValueRollback<bool> closing(m_closing, true);
    const QScopedValueRollback<bool> asking(m_closeMayAsk, mayAsk);
    m_every->stop();
    m_again = false;
    if (!isRunning())
        start(Start::Automatically);
    if (!isRunning())
        return;
    // Bounded: what has not reached the server by then waits for the next
    // run; stop() keeps what did.
    QEventLoop wait;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &wait, [&] {
        // The seconds count from when the sync could start: not while the
        // user types the password.
        if (m_waitingForPassword)
            bound.start();
        else
            wait.quit();
    });
    connect(this, &SyncController::idle, &wait, &QEventLoop::quit);
    bound.start(m_closeBoundMs);
    wait.exec();
}

void SyncController::stop()
{
    m_stopping = true;
    m_every->stop();
    m_runner->cancel();  // answers at once, with what reached the server
}

} // namespace carnetix
