#include "ui/sync/keychainstore.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace carnetix {

namespace {

const QString Service = QStringLiteral("Carnetix sync");
// A keyring that neither answers nor fails must not hold a sync up.
constexpr int KeyringWaitMs = 5000;
// The bus itself answers at once; this only bounds a bus that is stuck.
constexpr int BusWaitMs = 2000;

// The names a keyring QtKeychain can use takes on the session bus.
bool isKeyringName(const QString &name)
{
    return name == QLatin1String("org.freedesktop.secrets") || name == QLatin1String("org.kde.kwalletd")
           || name == QLatin1String("org.kde.kwalletd5") || name == QLatin1String("org.kde.kwalletd6");
}

} // namespace

KeychainPasswordStore::KeychainPasswordStore() : m_context(std::make_unique<QObject>()) {}

KeychainPasswordStore::~KeychainPasswordStore() = default;

void KeychainPasswordStore::findKeyring(std::function<void(bool)> done)
{
    if (m_keyring == Keyring::Present || m_keyring == Keyring::Absent)
        return done(m_keyring == Keyring::Present);
    m_waiting.push_back(std::move(done));
    look();
}

void KeychainPasswordStore::look()
{
    if (m_keyring != Keyring::Unknown)
        return;
    m_keyring = Keyring::Looking;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Answered after returning, as when the bus is asked.
        QTimer::singleShot(0, m_context.get(), [this] { settle(false); });
        return;
    }
    // A keyring that runs, or one the bus would start when asked.
    auto pending = std::make_shared<int>(2);
    auto found = std::make_shared<bool>(false);
    for (const char *method : {"ListNames", "ListActivatableNames"}) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
        auto *watch = new QDBusPendingCallWatcher(bus.asyncCall(call, BusWaitMs), m_context.get());
        QObject::connect(watch, &QDBusPendingCallWatcher::finished, m_context.get(), [this, watch, pending, found] {
            watch->deleteLater();
            const QDBusPendingReply<QStringList> reply = *watch;
            if (!reply.isError())
                for (const QString &name : reply.value())
                    *found = *found || isKeyringName(name);
            if (--*pending == 0)
                settle(*found);
        });
    }
}

void KeychainPasswordStore::settle(bool present)
{
    m_keyring = present ? Keyring::Present : Keyring::Absent;
    for (const auto &done : std::exchange(m_waiting, {}))
        done(present);
}

void KeychainPasswordStore::read(const QString &key, ReadDone done)
{
    // What this run was told wins: a keyring may be missing or locked.
    std::optional<QString> known;
    m_thisRun.read(key, [&known](std::optional<QString> p) { known = std::move(p); });
    if (known)
        return done(known);
    findKeyring([this, key, done = std::move(done)](bool present) {
        if (present)
            readKeyring(key, done);
        else
            done(std::nullopt);
    });
}

void KeychainPasswordStore::readKeyring(const QString &key, ReadDone done)
{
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
    QPointer<QObject> alive(m_context.get());
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [this, alive, once] {
        // Waited for once: the rest of the run keeps the password in memory.
        if (alive)
            m_keyring = Keyring::Absent;
        once(std::nullopt);
    });
    QObject::connect(job, &QKeychain::Job::finished, job, [this, alive, once, job] {
        if (job->error() == QKeychain::NoError)
            return once(job->textData());
        // A name on the bus that turns out to be no keyring QtKeychain can
        // use: this run keeps the password in memory, and says so.
        if (alive && (job->error() == QKeychain::NoBackendAvailable || job->error() == QKeychain::NotImplemented))
            m_keyring = Keyring::Absent;
        once(std::nullopt);
    });
    timer->start(KeyringWaitMs);
    job->start();
}

void KeychainPasswordStore::write(const QString &key, const QString &password)
{
    m_thisRun.write(key, password);
    if (m_keyring == Keyring::Absent)
        return;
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
    if (m_keyring == Keyring::Absent)
        return;
    auto *job = new QKeychain::DeletePasswordJob(Service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
}

} // namespace carnetix
