#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace carnetix {

// Tries base + a random suffix until tryName(name) gives something other
// than EEXIST (0 for done, else the errno that stops); the name taken, or
// empty with errno set.
QByteArray takeUniqueName(const QByteArray &base, const std::function<int(const QByteArray &)> &tryName);

// A temporary file made inside an opened folder and renamed over a name in
// that folder: the one way a file of ours is written whole. Relative to the
// folder's descriptor, so a link put in place of the folder or at the
// temporary name after a check is never written through; the rename
// replaces whatever stands at the name, a link included.
class FileInFolder {
public:
    // folder: an open descriptor, borrowed; path: for the errors.
    FileInFolder(int folder, QByteArray name, QString path);
    FileInFolder(const FileInFolder &) = delete;
    FileInFolder &operator=(const FileInFolder &) = delete;
    ~FileInFolder();  // drops the temporary file unless committed

    // The temporary file, with these rights (without: a new file's, as the
    // umask makes them); throws FileCreateError.
    void create(std::optional<mode_t> mode = std::nullopt);
    int handle() const { return m_file; }
    // Flushes the file to the disk, renames it over the name and flushes
    // the folder; throws FileCreateError and drops it on a failure.
    void commit();
    void discard();

private:
    int m_folder;
    QByteArray m_name;
    QString m_path;
    QByteArray m_temporary;
    int m_file = -1;
};

// Whether the open file is plainly ours alone: a regular file of this user,
// with no other name, that nobody else has open (a write lease is granted
// only then, and is given back at once).
bool isOnlyOurs(int fd);

// The file a save replaces anyway (the backup before last), kept under a
// second name until it is replaced, so that the new bytes can be written
// over it. The kernel then fills pages and disk blocks that exist instead of
// fresh ones, and has no old pages to throw away: here a third less CPU and
// half the wall time for a large book. Its own name stays until it is
// replaced, so that name never goes missing. Empty when the file is not
// plainly ours to write over.
class SpareFile {
public:
    SpareFile() = default;
    // Keeps the file at spent for a new file at target, both in one folder,
    // only when it is a plain file of ours and target is a plain file (not
    // a link, whose file may live elsewhere).
    static SpareFile keep(const QString &spent, const QString &target);
    SpareFile(SpareFile &&other) noexcept;
    SpareFile &operator=(SpareFile &&other) noexcept;
    SpareFile(const SpareFile &) = delete;
    SpareFile &operator=(const SpareFile &) = delete;
    // Takes its second name away again; once the first is replaced, the file goes.
    ~SpareFile();

private:
    friend class AtomicFile;
    // Whether it may be written over: the name it was kept from has been
    // replaced, and nobody else holds it.
    bool isFree() const;
    void drop();

    int m_fd = -1;
    QByteArray m_name;  // the second name
};

// A file replaced whole or not at all, and durably: the bytes go to a
// temporary file beside it, which commit() flushes to the disk and renames
// over the old one, then the folder is flushed so the new name survives a
// power cut. Every failure throws FileCreateError naming the path and leaves
// the old file.
class AtomicFile {
public:
    // A link at the path: the file it points to is replaced (the user's own
    // book kept elsewhere), or the link itself (a copy that must never be
    // written where somebody else's link points).
    enum class Links { Follow, Replace };
    explicit AtomicFile(const QString &path, Links links = Links::Follow);
    // The same, the temporary file being the spare one when it is free by
    // now; otherwise the spare one is let go.
    AtomicFile(const QString &path, SpareFile spare);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile();

    void write(std::string_view bytes);
    void commit();
    // The temporary file's descriptor, for its owner and rights.
    int handle() const { return m_fresh ? m_fresh->handle() : m_spare.m_fd; }
    // The new file gets the read and write rights of that file (the phone
    // book, for a file that holds its entries), when it exists.
    void takeRightsOf(const QString &file);

private:
    // error: the errno value of the step that failed.
    [[noreturn]] void fail(int error);
    void commitSpare();

    void open(Links links);

    QString m_path;
    SpareFile m_spare;
    int m_folder = -1;
    std::unique_ptr<FileInFolder> m_fresh;  // when there is no spare file
    qint64 m_written = 0;
    qint64 m_started = 0;  // bytes whose write to the disk has been started
};

// One AtomicFile written with the whole text; with rightsOf, it takes that
// file's rights (see takeRightsOf).
void saveTextFileAtomic(const QString &path, std::string_view text, const QString &rightsOf = {});

// A folder of this user's own for files that hold the book's entries: made
// when missing (for the user alone), and refused (FileCreateError for file)
// when it is a link, someone else's, or open to others' writing.
void checkPrivateFolder(const QString &folder, const QString &file);

} // namespace carnetix
