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
