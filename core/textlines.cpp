/*
 * Turns a file's bytes into lines packed into one string with a table of offsets, and writes
 * single lines back out with their break.
 */
#include "core/textlines.h"

#include "core/errors.h"
#include "core/filebytes.h"
#include "core/linescanner.h"

#include <QFile>
#include <cstring>

namespace carnetix {

TextLines TextLines::fromBytes(std::string bytes)
{
    TextLines lines;
    std::string &s = lines.m_text;
    s = std::move(bytes);
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);

    // Move each line down over the breaks before it, in place.
    const std::size_t n = s.size();
    char *data = s.data();
    PlainLineScanner scanner(data, n);
    std::size_t read = 0;
    std::size_t length = 0;
    std::size_t write = 0;
    // Packing in place works because write never passes read. "ab\r\ncd" becomes "abcd" with
    // starts 0 and 2; an empty line starts where the next one does.
    while (scanner.next(read, length)) {
        if (write != read)
            std::memmove(data + write, data + read, length);
        lines.m_starts.push_back(write);
        write += length;
    }
    // The closing offset, 4 in that example, gives the last line an end, so at() needs no special
    // case. A text without lines gets none and its size stays 0.
    if (!lines.m_starts.empty())
        lines.m_starts.push_back(write);
    s.resize(write);
    return lines;
}

std::string_view TextLines::at(std::size_t index) const
{
    if (index >= size())
        throw ListIndexError(static_cast<long long>(index));
    return std::string_view(m_text).substr(m_starts[index], m_starts[index + 1] - m_starts[index]);
}

ByteBuffer readWholeFile(const QString &path)
{
    return readRegularFile(path);
}

TextLines loadTextFile(const QString &path)
{
    const ByteBuffer bytes = readWholeFile(path);
    return TextLines::fromBytes(std::string(viewOf(bytes)));
}

void appendLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append("\r\n", 2);
}

} // namespace carnetix
