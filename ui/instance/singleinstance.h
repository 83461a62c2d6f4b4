#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace carnetix {

// One running copy per phone book, so two copies never save over each
// other's entries. The first holds a lock beside the book (beside the file
// itself when the book's name is a link to it, so every program folder that
// links to one book shares one lock) and listens on a local socket named
// after the book; a later start asks it through the socket to come to the
// front, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,   // the lock is ours: go on
        Raised,  // another copy has it and was asked to come to the front
        Busy,    // another copy has it and did not answer
    };

    explicit SingleInstance(const QString &bookPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // A later start hands over the files it was given (absolute paths),
    // for the running copy to import.
    Claim claim(const QStringList &files = {});
    // The socket a copy on this book listens on.
    QString serverName() const;
    QString lockPath() const;

    // The text for a start that finds the book open in a copy that did not answer.
    QString busyMessage() const;

signals:
    // Another start on this folder asked for the window.
    void raiseRequested();
    // ... and named files to open; comes before raiseRequested.
    void openRequested(const QStringList &files);

private:
    QString m_book;  // the file itself, links followed
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace carnetix
