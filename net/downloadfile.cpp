#include "net/downloadfile.h"

#include "core/errors.h"
#include "core/filebytes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
    discard();
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temporary = m_name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_file = ::openat(m_folder, m_temporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_file >= 0)
            return;
        if (errno != EEXIST)
            break;
    }
    m_temporary.clear();
    throw FileCreateError(m_path);
}

bool DownloadFile::write(const char *data, std::size_t size)
{
    return writeAllTo(m_file, data, size);
}

bool DownloadFile::commit()
{
    if (m_file < 0)
        return false;
    bool ok = ::fsync(m_file) == 0;
    ok = ::close(m_file) == 0 && ok;
    m_file = -1;
    ok = ok && ::renameat(m_folder, m_temporary.constData(), m_folder, m_name.constData()) == 0;
    if (!ok) {
        ::unlinkat(m_folder, m_temporary.constData(), 0);
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    ::fsync(m_folder);
    return true;
}

void DownloadFile::discard()
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_folder, m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

} // namespace carnetix
