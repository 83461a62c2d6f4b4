#include "core/filebytes.h"

#include "core/errors.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carnetix {

ByteBuffer readFileBytes(QFile &file, const QString &path, std::size_t limit)
{
    const std::size_t cap = std::min(limit, std::numeric_limits<std::size_t>::max() - 1) + 1;
    const qint64 expected = file.size();
    ByteBuffer bytes;
    // One byte more than the size reported, so the end is seen without growing.
    bytes.reserve(std::min(expected > 0 ? std::size_t(expected) + 1 : 65536, cap));
    for (;;) {
        if (bytes.size() == bytes.capacity())
            bytes.reserve(std::min(bytes.capacity() * 2 + 65536, cap));
        const std::size_t got = bytes.size();
        const qint64 r = file.read(bytes.data() + got, qint64(bytes.capacity() - got));
        if (r < 0)
            throw FileOpenError(path);
        if (r == 0)
            break;
        bytes.resizeUninitialized(got + std::size_t(r));
        if (bytes.size() == cap)
            break;
    }
    return bytes;
}

void openRegularFile(QFile &file, const QString &path)
{
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileOpenError(path);
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw FileOpenError(path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw NotRegularFileError(path);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileOpenError(path);
    }
}

ByteBuffer readRegularFile(const QString &path, std::size_t limit)
{
    QFile file;
    openRegularFile(file, path);
    return readFileBytes(file, path, limit);
}

bool writeAllTo(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace carnetix
