#pragma once

#include "core/podvector.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

// A text file as a list of lines: CR LF, a lone CR and a lone LF end a line,
// a NUL ends the text, and a break after the last line adds no empty line.
class TextLines {
public:
    TextLines() = default;
    static TextLines fromBytes(std::string bytes);

    std::size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    // Throws ListIndexError when the text has no such line.
    std::string_view at(std::size_t index) const;

private:
    // The lines lie one after another in m_text with their breaks removed;
    // line i is [m_starts[i], m_starts[i + 1]). Offsets rather than views, so
    // copies and moves stay valid whatever std::string does with its buffer.
    std::string m_text;
    std::vector<std::size_t> m_starts;
};

// Reads a whole file; throws FileOpenError when it cannot be read.
ByteBuffer readWholeFile(const QString &path);
TextLines loadTextFile(const QString &path);

// Appends one line as written to files: the text, then CR LF.
void appendLine(std::string &out, std::string_view line);

} // namespace carnetix
