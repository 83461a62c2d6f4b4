#include "net/downloadfile.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/filebytes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace carnetix {

DownloadFile::DownloadFile(const QString &path)
    : m_path(path), m_name(QFile::encodeName(QFileInfo(path).fileName()))
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    m_folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0 || m_name.isEmpty()) {
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = -1;
        throw FileCreateError(path);
    }
}

DownloadFile::~DownloadFile()
{
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
}

QString DownloadFile::realPath() const
{
    char buffer[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(m_folder);
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    if (n <= 0 || std::size_t(n) >= sizeof buffer)
        return m_path;
    const QString folder = QFile::decodeName(QByteArray(buffer, qsizetype(n)));
    return (folder == QLatin1String("/") ? folder : folder + QLatin1Char('/')) + QFile::decodeName(m_name);
}

void DownloadFile::create()
{
    m_file = std::make_unique<FileInFolder>(m_folder, m_name, m_path);
    m_file->create();
}

bool DownloadFile::write(const char *data, std::size_t size)
{
    return m_file && writeAllTo(m_file->handle(), data, size);
}

bool DownloadFile::commit()
{
    if (!m_file)
        return false;
    try {
        m_file->commit();
        m_file.reset();
        return true;
    } catch (const FileCreateError &) {
        m_file.reset();
        return false;
    }
}

void DownloadFile::discard()
{
    m_file.reset();
}

} // namespace carnetix
