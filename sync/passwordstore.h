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
};

// For this run only.
class MemoryPasswordStore : public PasswordStore {
public:
    void read(const QString &key, ReadDone done) override
    {
        const auto found = m_passwords.constFind(key);
        done(found == m_passwords.cend() ? std::nullopt : std::optional<QString>(*found));
    }
    void write(const QString &key, const QString &password) override { m_passwords.insert(key, password); }
    void remove(const QString &key) override { m_passwords.remove(key); }

private:
    QHash<QString, QString> m_passwords;
};

} // namespace carnetix
