#pragma once

#include "sync/passwordstore.h"

namespace carnetix {

// The desktop's keyring (Secret Service, KWallet) through QtKeychain. Where
// no keyring answers, what was given this run is kept in memory only, so the
// password is asked once per run; it never goes to a file.
class KeychainPasswordStore : public PasswordStore {
public:
    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &password) override;
    void remove(const QString &key) override;

private:
    MemoryPasswordStore m_thisRun;
};

} // namespace carnetix
