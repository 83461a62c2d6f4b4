#pragma once

#include "core/phonebookfile.h"
#include "core/rescuefile.h"

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace carnetix {

class PhoneList;

// The phone book the program has open: its file, whether the list holds all
// of it, and what the file on disk holds, so that a save that would write
// the bytes already there writes nothing (and the backup keeps the book as
// it was before the last real change). The window drives it; it knows no
// widgets.
class OpenBook {
public:
    // The book in bookFolder; a rescue file goes to rescueFolder (empty:
    // the user's data folder as Qt names it).
    explicit OpenBook(const QString &bookFolder, const QString &rescueFolder = {});

    const PhoneBookFile &file() const { return m_file; }

    // Reads the file into the target, which fills the list. Returns false
    // when there is no file. A fault that stops reading is rethrown: the
    // list then lacks entries of the file, which goes aside before the
    // first save can replace it.
    bool load(PhoneBookTarget &target, const PhoneList &list);
    // Start-up stopped before the book was read: the list is not the book.
    void loadSkipped();
    // Until the book has been read (or found missing), nothing is saved.
    bool isLoaded() const { return m_loaded; }

    // The list's entries, in their order, are those of the file on disk.
    bool entriesOnDisk(const PhoneList &list) const;
    // A save now would write the bytes the file on disk holds.
    bool isSaved(const PhoneBookState &state, const PhoneList &list) const;

    enum class SaveResult {
        Written,
        WrittenWithoutBackup,  // an old file was there, but no backup of it could be made
        Unchanged,             // the file already holds these bytes: nothing written
        NotLoaded,             // the book has not been read: nothing written
    };
    // Throws FileCreateError, naming what the system said.
    SaveResult save(const PhoneBookState &state, const PhoneList &list);

    // The list in a file of the user's choosing, when the book's own folder
    // takes none. The next start says where it went and offers it.
    void saveCopy(const QString &path, const PhoneBookState &state, const PhoneList &list) const;
    // The list in a new rescue file in the user's data folder; returns its
    // path. The next start says where it went and offers it.
    QString rescue(const PhoneBookState &state, const PhoneList &list) const;
    // The copies and rescue files of earlier runs not yet dealt with,
    // oldest first; files since removed are forgotten.
    QStringList leftElsewhere() const;
    // The copy at path has been taken back (imported), or was never needed.
    void dealtWith(const QString &path) const;

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        qint64 modified = 0;  // nanoseconds
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    void remember(const PhoneBookState &state, const PhoneList &list);

    PhoneBookFile m_file;
    RescueFile m_rescue;  // where the list goes when the file cannot take it
    bool m_loaded = false;
    bool m_keepAside = false;
    // What the file on disk held when it was last read or written by us.
    struct OnDisk {
        bool known = false;
        PhoneBookState state;
        quint64 revision = 0;  // the list's, which no other list shares
        Stamp stamp;
    } m_disk;
};

} // namespace carnetix
