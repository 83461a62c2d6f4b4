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
    const QByteArray base = QFile::encodeName(target) + '.';
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = base + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        if (::link(from.constData(), name.constData()) == 0) {
            // The name linked must be the file checked, not one put there since.
            struct stat linked;
            if (::lstat(name.constData(), &linked) == 0 && linked.st_dev == opened.st_dev
                && linked.st_ino == opened.st_ino) {
                spare.m_fd = fd;
                spare.m_name = name;
                return spare;
            }
            ::unlink(name.constData());
            break;
        }
        if (errno != EEXIST)
            break;
    }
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

AtomicFile::AtomicFile(const QString &path)
    : AtomicFile(path, SpareFile())
{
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
    m_fresh = std::make_unique<QSaveFile>(path);
    // Unbuffered, so that a failed write is seen before the rename: commit
    // does not report a failure of its own final flush.
    errno = 0;
    if (!m_fresh->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // Some refusals (a folder at the path) are the toolkit's own.
        if (errno == 0)
            throw FileCreateError(m_path, m_fresh->errorString());
        throw FileCreateError::fromErrno(m_path, errno);
    }
}

AtomicFile::~AtomicFile() = default;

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
        errno = 0;
        if (!m_fresh->commit())
            throw FileCreateError::fromErrno(m_path, errno);
    } else {
        commitSpare();
    }
    const QString written = QFileInfo(m_path).canonicalFilePath();
    syncFolderOf(written.isEmpty() ? m_path : written);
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
        m_fresh->cancelWriting();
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
