#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace carnetix {

// RFC 4180 records over a text: fields may be quoted, "" is a quote, and a
// quoted field may hold separators and line breaks. Copies are cheap (a view
// and a position), so a reader can look ahead with a copy.
class CsvRecords {
public:
    explicit CsvRecords(std::string_view text, std::size_t from = 0) : m_text(text), m_pos(from) {}

    // Comma, semicolon or tab: the one the first record holds most of.
    char guessSeparator() const;
    void setSeparator(char sep) { m_sep = sep; }

    // The next record into fields, keeping at most keep of its cells; the
    // others are read past and counted in *dropped. False at the end of the
    // text, and when the text ends inside quotes (then cut() is true and that
    // record is not returned).
    bool next(std::vector<std::string> &fields, std::size_t keep, std::size_t *dropped);

    bool cut() const { return m_cut; }
    std::size_t position() const { return m_pos; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    char m_sep = ',';
    bool m_cut = false;
};

} // namespace carnetix
