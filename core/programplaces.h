#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace carnetix {

// Where the program finds its own files and where it keeps the book.
// A portable folder (one the user can write, or one that already holds a
// book) keeps everything beside the program. An installed program (a folder
// the user cannot write, or bin/ of a prefix whose share/carnetix holds the
// program's files) keeps the book, its backup, lock, sync and rescue files
// in the user's data folder, $XDG_DATA_HOME/carnetix.
class ProgramPlaces {
public:
    // Everything beside the program, whatever the folder is.
    static ProgramPlaces portable(const QString &programFolder);
    // The rule for the folder as it is on disk.
    static ProgramPlaces find(const QString &programFolder,
                              const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    // The rule itself, told whether the folder can be written.
    static ProgramPlaces choose(const QString &programFolder, bool folderWritable, const QProcessEnvironment &env);

    bool isPortable() const { return m_portable; }
    // The folder of the executable.
    QString programFolder() const { return m_program; }
    // Where zorbel.ini and the files beside it live.
    QString bookFolder() const { return m_book; }
    QString bookPath() const;
    // Where a book that cannot be saved goes; empty: the data folder Qt names.
    QString rescueFolder() const { return m_portable ? QString() : m_book; }
    // The package's folder of shared files: <prefix>/share/carnetix for a
    // program in <prefix>/bin.
    QString sharedFolder() const;

    // A file or folder of the program's own (".\Help\VantroHelp.exe",
    // "Lang"), found without regard to case from a folder (by default the
    // program folder), else in the package's shared folder. Empty when
    // neither holds it.
    QString ownPath(const QString &windowsPath, const QString &from = {}) const;

    // Makes the book's folder when it is missing, for the user alone; one
    // that is there is left as it is. Throws FileCreateError.
    void makeBookFolder() const;

private:
    QString m_program;
    QString m_book;
    bool m_portable = true;
};

// The user's data folder for the program: $XDG_DATA_HOME/carnetix when that
// names an absolute folder, else ~/.local/share/carnetix.
QString userDataFolder(const QProcessEnvironment &env);

} // namespace carnetix
