#include "ui/sync/keychainstore.h"

#include <qt6keychain/keychain.h>

#include <QTimer>
#include <memory>

namespace carnetix {

namespace {

const QString Service = QStringLiteral("Carnetix sync");
// A keyring that neither answers nor fails must not hold a sync up.
constexpr int KeyringWaitMs = 5000;

} // namespace

void KeychainPasswordStore::read(const QString &key, ReadDone done)
{
    // What this run was told wins: a keyring may be missing or locked.
    std::optional<QString> known;
    m_thisRun.read(key, [&known](std::optional<QString> p) { known = std::move(p); });
    if (known)
        return done(known);

    auto *job = new QKeychain::ReadPasswordJob(Service);
    job->setAutoDelete(true);
    job->setKey(key);
    auto answer = std::make_shared<ReadDone>(std::move(done));
    auto once = [answer](std::optional<QString> password) {
        if (*answer) {
            const ReadDone d = std::move(*answer);
            *answer = nullptr;
            d(std::move(password));
        }
    };
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [once] { once(std::nullopt); });
    QObject::connect(job, &QKeychain::Job::finished, job, [once, job] {
        if (job->error() == QKeychain::NoError)
            once(job->textData());
        else
            once(std::nullopt);
    });
    timer->start(KeyringWaitMs);
    job->start();
}

void KeychainPasswordStore::write(const QString &key, const QString &password)
{
    m_thisRun.write(key, password);
    auto *job = new QKeychain::WritePasswordJob(Service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(password);
    job->setInsecureFallback(false);  // never a plain file
    job->start();
}

void KeychainPasswordStore::remove(const QString &key)
{
    m_thisRun.remove(key);
    auto *job = new QKeychain::DeletePasswordJob(Service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

} // namespace carnetix
