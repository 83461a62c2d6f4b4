#pragma once

#include <QString>
#include <exception>
#include <string_view>

namespace carnetix {

// A fault shown to the user in the standard error box. Handlers let it
// escape; the guard around every handler shows it.
class Fault : public std::exception {
public:
    explicit Fault(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

class FileOpenError : public Fault {
public:
    // reason, when given, follows the path: " (why)".
    explicit FileOpenError(const QString &path, const QString &reason = {});
};

// A FIFO, a device or a socket where a file was expected.
class NotRegularFileError : public FileOpenError {
public:
    explicit NotRegularFileError(const QString &path);
};

class FileCreateError : public Fault {
public:
    // reason, when given, is what the system said, after the sentence:
    // "Cannot create file /p/zorbel.ini. No space left on device".
    explicit FileCreateError(const QString &path, const QString &reason = {});
    // The same with the system's text for an errno value (none for 0).
    static FileCreateError fromErrno(const QString &path, int error);

    // For the window to word it in the user's language.
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

class ConvertError : public Fault {
public:
    explicit ConvertError(std::string_view text);
};

class ListIndexError : public Fault {
public:
    explicit ListIndexError(long long index);
    // The line that was missing.
    long long index() const { return m_index; }

private:
    long long m_index;
};

// The error box's text: a full stop is added when the message is not empty
// and its last character has a higher code than '.'.
QString withFullStop(const QString &message);

} // namespace carnetix
