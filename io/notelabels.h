#pragma once

#include "lang/texttable.h"

#include <QString>
#include <array>

namespace carnetix {

// The words an import or a sync writes into a note ahead of what has no
// field of its own ("Zi de nastere: 1985-12-24", "Fax serviciu: 021 ..."):
// the language table's, the built-in ones unless told otherwise.
class NoteLabels {
public:
    NoteLabels() : NoteLabels(TextTable()) {}
    explicit NoteLabels(const TextTable &texts);

    // line: TextLine::NoteName ... TextLine::NoteColumn.
    const QString &word(int line) const { return m_words[std::size_t(line - TextLine::NoteName)]; }

    bool operator==(const NoteLabels &other) const = default;

private:
    std::array<QString, TextLine::NoteColumn - TextLine::NoteName + 1> m_words;
};

} // namespace carnetix
