#pragma once

#include "sync/passwordstore.h"

#include <QObject>
#include <memory>
#include <vector>

namespace carnetix {

// The desktop's keyring (Secret Service, KWallet) through QtKeychain. Where
// no keyring answers, what was given this run is kept in memory only, so the
// password is asked once per run; it never goes to a file.
//
// Whether there is a keyring at all is asked of the session bus first (which
// names run or can be started), without waiting: a desktop without one
// learns so at once instead of after a keyring job's time-out.
class KeychainPasswordStore : public PasswordStore {
public:
    KeychainPasswordStore();
    ~KeychainPasswordStore() override;

    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &password) override;
    void remove(const QString &key) override;
    void findKeyring(std::function<void(bool)> done) override;

private:
    enum class Keyring { Unknown, Looking, Present, Absent };
    void look();
    void settle(bool present);
    void readKeyring(const QString &key, ReadDone done);

    Keyring m_keyring = Keyring::Unknown;
    std::vector<std::function<void(bool)>> m_waiting;
    MemoryPasswordStore m_thisRun;
    // Owns the bus's pending answers: none arrives once the store is gone.
    std::unique_ptr<QObject> m_context;
};

} // namespace carnetix
