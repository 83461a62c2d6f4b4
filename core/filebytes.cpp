#include "core/filebytes.h"

#include "core/errors.h"

#include <QFile>
#include <algorithm>

namespace carnetix {

std::string readFileBytes(QFile &file, const QString &path, std::size_t limit)
{
    const std::size_t cap = std::min(limit, std::numeric_limits<std::size_t>::max() - 1) + 1;
    const qint64 expected = file.size();
    // One byte more than the size reported, so the end is seen without growing.
    std::string bytes(std::min(expected > 0 ? std::size_t(expected) + 1 : 65536, cap), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(std::min(bytes.size() * 2 + 65536, cap));
        const qint64 r = file.read(bytes.data() + got, qint64(bytes.size() - got));
        if (r < 0)
            throw FileOpenError(path);
        if (r == 0)
            break;
        got += std::size_t(r);
        if (got == cap)
            break;
    }
    bytes.resize(got);
    return bytes;
}

} // namespace carnetix
