#include "core/atomicfile.h"

#include "core/errors.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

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

} // namespace

AtomicFile::AtomicFile(const QString &path)
    : m_path(path)
    , m_file(path)
{
    // Unbuffered, so that a failed write is seen before the rename: commit
    // does not report a failure of its own final flush.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileCreateError(m_path);
}

void AtomicFile::write(std::string_view bytes)
{
    if (m_file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        fail();
    m_written += qint64(bytes.size());
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk starts on what is written while the rest is being made, so
    // the flush in commit() waits only for the last few megabytes. Its
    // failures are commit()'s to see.
    constexpr qint64 Stretch = 8 << 20;
    if (m_written - m_started >= Stretch) {
        ::sync_file_range(m_file.handle(), m_started, m_written - m_started, SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
    }
#endif
}

void AtomicFile::commit()
{
    // Commit flushes the new file to the disk before the rename.
    if (!m_file.commit())
        throw FileCreateError(m_path);
    const QString written = QFileInfo(m_path).canonicalFilePath();
    syncFolderOf(written.isEmpty() ? m_path : written);
}

void AtomicFile::fail()
{
    m_file.cancelWriting();
    throw FileCreateError(m_path);
}

void saveTextFileAtomic(const QString &path, std::string_view text)
{
    AtomicFile file(path);
    file.write(text);
    file.commit();
}

} // namespace carnetix
