/*
 * Holds the applier of a language file to LanguageReadOrder: take() checks and decodes one line at
 * a time, and finish() confirms that the whole order was used.
 */
#include "lang/languageorder.h"

#include "core/codepage.h"

#include <stdexcept>

namespace carnetix {

QString LanguageReader::take(int line)
{
    if (m_step >= LanguageReadOrder.size() || LanguageReadOrder[m_step] != line)
        throw std::logic_error("language file line read out of order");
    // When at() throws for a missing line, m_step has not moved yet.
    const QString text = decodeText(m_lines.at(std::size_t(line)));
    ++m_step;
    return text;
}

void LanguageReader::finish() const
{
    if (m_step != LanguageReadOrder.size())
        throw std::logic_error("language file lines left unread");
}

} // namespace carnetix
