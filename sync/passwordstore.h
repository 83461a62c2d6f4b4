#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace carnetix {

// Where the sync password lives between runs: the desktop's keyring in the
// program, memory in the tests. Never a file in the clear.
class PasswordStore {
public:
    using ReadDone = std::function<void(std::optional<QString>)>;

    virtual ~PasswordStore() = default;
    // Answers once; nullopt when nothing is kept under the key.
    virtual void read(const QString &key, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &password) = 0;
    virtual void remove(const QString &key) = 0;
    // Whether a password written now is still there at the next run (a
    // keyring answers). Answers once, perhaps later; never blocks.
    virtual void findKeyring(std::function<void(bool)> done) = 0;
};

// For this run only; a test's stand-in for a keyring when told so.
class MemoryPasswordStore : public PasswordStore {
public:
    explicit MemoryPasswordStore(bool asKeyring = false) : m_asKeyring(asKeyring) {}
    void read(const QString &key, ReadDone done) override
    {
        const auto found = m_passwords.constFind(key);
        done(found == m_passwords.cend() ? std::nullopt : std::optional<QString>(*found));
    }
    void write(const QString &key, const QString &password) override { m_passwords.insert(key, password); }
    void remove(const QString &key) override { m_passwords.remove(key); }
    void findKeyring(std::function<void(bool)> done) override { done(m_asKeyring); }

private:
    bool m_asKeyring;
    QHash<QString, QString> m_passwords;
};

} // namespace carnetix
