#include "io/csvrecords.h"

namespace carnetix {

char CsvRecords::guessSeparator() const
{
    int counts[3] = {0, 0, 0};
    const char seps[3] = {',', ';', '\t'};
    bool quoted = false;
    for (std::size_t i = m_pos; i < m_text.size(); ++i) {
        const char c = m_text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\r' || c == '\n'))
            break;
        else if (!quoted)
            for (int k = 0; k < 3; ++k)
                counts[k] += c == seps[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return seps[best];
}

bool CsvRecords::next(std::vector<std::string> &fields, std::size_t keep, std::size_t *dropped)
{
    fields.clear();
    const std::size_t n = m_text.size();
    if (m_pos >= n)
        return false;
    std::string field;
    for (;;) {
        const bool kept = fields.size() < keep;
        if (m_pos < n && m_text[m_pos] == '"') {
            ++m_pos;
            for (;;) {
                const std::size_t quote = m_text.find('"', m_pos);
                if (quote == std::string_view::npos) {
                    m_cut = true;
                    m_pos = n;
                    return false;
                }
                if (kept)
                    field.append(m_text.substr(m_pos, quote - m_pos));
                m_pos = quote + 1;
                if (m_pos < n && m_text[m_pos] == '"') {
                    if (kept)
                        field += '"';
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what stands after a closing quote.
        std::size_t end = m_pos;
        while (end < n && m_text[end] != m_sep && m_text[end] != '\r' && m_text[end] != '\n')
            ++end;
        if (kept) {
            field.append(m_text.substr(m_pos, end - m_pos));
            fields.push_back(std::move(field));
            field.clear();
        } else {
            ++*dropped;
        }
        m_pos = end;
        if (m_pos >= n)
            return true;
        const char c = m_text[m_pos++];
        if (c == m_sep)
            continue;
        if (c == '\r' && m_pos < n && m_text[m_pos] == '\n')
            ++m_pos;
        return true;
    }
}

} // namespace carnetix
