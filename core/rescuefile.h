#pragma once

#include <QString>
#include <QStringList>

namespace carnetix {

class PhoneList;
struct PhoneBookState;

// Where the list goes when the book cannot be saved where it lies (the
// session ends, SIGTERM, or the user chooses it at the close): a new file in
// the user's data folder, or one the user picked, and a note there, so that
// the next start on the same book says where the list went.
class RescueFile {
public:
    // Rescue files go to folder; empty: the data folder Qt names for the program.
    explicit RescueFile(const QString &bookPath, const QString &folder = {});

    // Writes the book's text to a file that overwrites nothing and notes it
    // for this book. Returns its path; throws FileCreateError.
    QString save(const PhoneBookState &state, const PhoneList &list) const;

    // Notes a copy of the list written elsewhere. Throws FileCreateError.
    void note(const QString &path) const;
    // The files noted for this book and not yet forgotten, oldest first;
    // those that are gone are left out.
    QStringList noted() const;
    // Drops a file from the note (the note goes with its last file).
    void forget(const QString &path) const;

private:
    QString folder() const;
    QString notePath() const;
    void writeNote(const QStringList &paths) const;

    QString m_book;
    QString m_folder;
    QString m_key;  // names this book's files in the shared folder
};

} // namespace carnetix
