#pragma once

#include <QString>
#include <QStringList>

namespace carnetix {

class PhoneList;
struct PhoneBookState;

// Where the list goes when the program must end (the session ends, SIGTERM)
// and the book cannot be saved where it lies: a new file in the user's data
// folder, and a note there, so that the next start on the same book says
// where the list went.
class RescueFile {
public:
    explicit RescueFile(const QString &bookPath);

    // Writes the book's text to a file that overwrites nothing and notes it
    // for this book. Returns its path; throws FileCreateError.
    QString save(const PhoneBookState &state, const PhoneList &list) const;

    // The rescue files noted for this book since it last asked, oldest
    // first; the note goes, so each is told once.
    QStringList takeNotice() const;

private:
    QString folder() const;
    QString notePath() const;

    QString m_book;
    QString m_key;  // names this book's files in the shared folder
};

} // namespace carnetix
