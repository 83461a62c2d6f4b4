#include "core/atomicfile.h"

#include "core/errors.h"
#include "core/filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace carnetix {

namespace {

void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// All zeros when it fails: no kind of file, no name.
struct stat statOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        st = {};
    return st;
}

} // namespace

QByteArray takeUniqueName(const QByteArray &base, const std::function<int(const QByteArray &)> &tryName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = base + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int error = tryName(name);
        if (error == 0)
            return name;
        if (error != EEXIST) {
            errno = error;
            return {};
        }
    }
    errno = EEXIST;
    return {};
}

FileInFolder::FileInFolder(int folder, QByteArray name, QString path)
    : m_folder(folder), m_name(std::move(name)), m_path(std::move(path))
{
}

FileInFolder::~FileInFolder()
{
    discard();
}

void FileInFolder::create(std::optional<mode_t> mode)
{
    discard();
    m_temporary = takeUniqueName(m_name + '.', [&](const QByteArray &candidate) {
        m_file = ::openat(m_folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode ? 0600 : 0666);
        return m_file >= 0 ? 0 : errno;
    });
    if (m_temporary.isEmpty())
        throw FileCreateError::fromErrno(m_path, errno);
    // The rights asked for, not the umask's: a replaced file keeps its own.
    if (mode)
        ::fchmod(m_file, *mode & 0777);
}

void FileInFolder::commit()
{
    int error = 0;
    if (m_file < 0)
        error = EBADF;
    else if (::fsync(m_file) != 0)
        error = errno;
    if (m_file >= 0 && ::close(std::exchange(m_file, -1)) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(m_folder, m_temporary.constData(), m_folder, m_name.constData()) != 0)
        error = errno;
    if (error != 0) {
        discard();
        throw FileCreateError::fromErrno(m_path, error);
    }
    m_temporary.clear();
    ::fsync(m_folder);
}

void FileInFolder::discard()
{
    if (m_file >= 0)
        ::close(std::exchange(m_file, -1));
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_folder, m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

SpareFile SpareFile::keep(const QString &spent, const QString &target)
{
    SpareFile spare;
    const QFileInfo targetInfo(target);
    if (targetInfo.isSymLink() || !targetInfo.isFile()
        || QFileInfo(spent).absolutePath() != targetInfo.absolutePath())
        return spare;
    const QByteArray from = QFile::encodeName(spent);
    // Never through a link, and a FIFO must not hold the save up.
    const int fd = ::open(from.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return spare;
    // The new bytes get the rights of the file they replace, which only the
    // owner can give.
    const struct stat opened = statOf(fd);
    if (!S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
        ::close(fd);
        return spare;
    }
    const QByteArray name = takeUniqueName(QFile::encodeName(target) + '.', [&](const QByteArray &candidate) {
        return ::link(from.constData(), candidate.constData()) == 0 ? 0 : errno;
    });
    // The name linked must be the file checked, not one put there since.
    struct stat linked;
    if (!name.isEmpty() && ::lstat(name.constData(), &linked) == 0 && linked.st_dev == opened.st_dev
        && linked.st_ino == opened.st_ino) {
        spare.m_fd = fd;
        spare.m_name = name;
        return spare;
    }
    if (!name.isEmpty())
        ::unlink(name.constData());
    ::close(fd);
    return spare;
}

SpareFile::SpareFile(SpareFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_name(std::move(other.m_name))
{
}

SpareFile &SpareFile::operator=(SpareFile &&other) noexcept
{
    if (this != &other) {
        drop();
        m_fd = std::exchange(other.m_fd, -1);
        m_name = std::move(other.m_name);
    }
    return *this;
}

SpareFile::~SpareFile()
{
    drop();
}

bool isOnlyOurs(int fd)
{
    const struct stat st = statOf(fd);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return false;
    if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
        return false;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return true;
}

bool SpareFile::isFree() const
{
    // Any name left but its own would be somebody's copy, or the backup; nor
    // may anybody have it open (a backup program reading it, say).
    return m_fd >= 0 && isOnlyOurs(m_fd);
}

void SpareFile::drop()
{
    if (m_fd < 0)
        return;
    ::close(std::exchange(m_fd, -1));
    ::unlink(m_name.constData());
}

AtomicFile::AtomicFile(const QString &path, Links links)
    : m_path(path)
{
    open(links);
}

AtomicFile::AtomicFile(const QString &path, SpareFile spare)
    : m_path(path)
    , m_spare(std::move(spare))
{
    if (m_spare.isFree()) {
        // The rights of the file it replaces, as a fresh temporary file gets.
        struct stat old;
        if (::stat(QFile::encodeName(m_path).constData(), &old) == 0)
            ::fchmod(handle(), old.st_mode & 07777);
        return;
    }
    m_spare.drop();
    open(Links::Follow);
}

void AtomicFile::open(Links links)
{
    QString target = m_path;
    if (links == Links::Follow) {
        // Where the link points, however many links on; a link to nowhere
        // makes the file it names.
        const QFileInfo info(m_path);
        if (info.isSymLink()) {
            const QString real = info.canonicalFilePath();
            target = real.isEmpty() ? info.symLinkTarget() : real;
        }
    }
    const QFileInfo info(target);
    const QByteArray name = QFile::encodeName(info.fileName());
    m_folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0 || name.isEmpty())
        throw FileCreateError::fromErrno(m_path, m_folder < 0 ? errno : EISDIR);
    // A folder at the name would only fail at the rename.
    struct stat old;
    const bool exists = ::fstatat(m_folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode))
        throw FileCreateError::fromErrno(m_path, EISDIR);
    m_fresh = std::make_unique<FileInFolder>(m_folder, name, m_path);
    // A file it replaces keeps its rights; a new one gets the usual ones.
    m_fresh->create(exists && S_ISREG(old.st_mode) ? std::optional<mode_t>(old.st_mode & 0777) : std::nullopt);
}

AtomicFile::~AtomicFile()
{
    m_fresh.reset();
    if (m_folder >= 0)
        ::close(m_folder);
}

void AtomicFile::write(std::string_view bytes)
{
    if (!writeAllTo(handle(), bytes.data(), bytes.size()))
        fail(errno);
    m_written += qint64(bytes.size());
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk starts on what is written while the rest is being made, so
    // the flush in commit() waits only for the last few megabytes. Its
    // failures are commit()'s to see.
    constexpr qint64 Stretch = 8 << 20;
    if (m_written - m_started >= Stretch) {
        ::sync_file_range(handle(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
    }
#endif
}

void AtomicFile::commit()
{
    // Either way the new file is on the disk before the rename.
    if (m_fresh) {
        m_fresh->commit();
    } else {
        commitSpare();
        syncFolderOf(m_path);
    }
}

void AtomicFile::commitSpare()
{
    // What the spare file held past the new bytes goes.
    if (::ftruncate(handle(), m_written) != 0 || ::fsync(handle()) != 0
        || ::rename(m_spare.m_name.constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(errno);
    // The spare file is the new file now: closed, not dropped.
    ::close(std::exchange(m_spare.m_fd, -1));
}

void AtomicFile::fail(int error)
{
    if (m_fresh)
        m_fresh->discard();
    else
        m_spare.drop();
    throw FileCreateError::fromErrno(m_path, error);
}

void AtomicFile::takeRightsOf(const QString &file)
{
    struct stat st;
    if (!file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &st) == 0)
        ::fchmod(handle(), st.st_mode & 0666);
}

void saveTextFileAtomic(const QString &path, std::string_view text, const QString &rightsOf)
{
    AtomicFile file(path);
    file.takeRightsOf(rightsOf);
    file.write(text);
    file.commit();
}

void checkPrivateFolder(const QString &folder, const QString &file)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0) {
        // Missing: made for the user alone (its parents as usual).
        errno = 0;
        if (!QDir().mkpath(QFileInfo(folder).absolutePath())
            || (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) || ::lstat(name.constData(), &st) != 0)
            throw FileCreateError::fromErrno(file, errno);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        throw FileCreateError(file, QStringLiteral("%1 is not a folder of this user's own").arg(folder));
}

} // namespace carnetix
