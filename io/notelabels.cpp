/*
 * Copies a run of consecutive table lines into m_words, TextLine::NoteName at index 0.
 */
#include "io/notelabels.h"

namespace carnetix {

NoteLabels::NoteLabels(const TextTable &texts)
{
    for (int line = TextLine::NoteName; line <= TextLine::NoteColumn; ++line)
        m_words[std::size_t(line - TextLine::NoteName)] = texts.text(line);
}

} // namespace carnetix
