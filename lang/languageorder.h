#pragma once

#include "core/textlines.h"
#include "lang/languagefiles.h"

#include <QString>
#include <array>
#include <cstddef>

namespace carnetix {

// The order in which applying a language file reads its lines. Applying stops
// at the first line the file lacks and keeps what it set before, so this
// order decides what a short file changes. Some lines are read more than once.
inline constexpr std::array LanguageReadOrder = {
    TextLine::Caption,
    // main list headings, by place on screen
    TextLine::Name, TextLine::Phone, TextLine::Mobile, TextLine::Address, TextLine::Note,
    TextLine::Email,
    // filter list headings
    TextLine::Name, TextLine::Phone,
    // menus and buttons of the main window
    TextLine::FileMenu, TextLine::ManagerMenu, TextLine::HelpMenu, TextLine::SaveMenu,
    TextLine::Exit, TextLine::Add, TextLine::Delete, TextLine::EditButton,
    TextLine::Add, TextLine::Delete, TextLine::EditItem,
    TextLine::Add, TextLine::Delete, TextLine::EditItem, TextLine::About,
    // entry dialog
    TextLine::Name, TextLine::Phone, TextLine::Mobile, TextLine::Address, TextLine::Note,
    TextLine::Email, TextLine::DateButton, TextLine::OkButton, TextLine::CancelButton,
    TextLine::LatestVersion,
    TextLine::January, TextLine::February, TextLine::March, TextLine::April, TextLine::May,
    TextLine::June, TextLine::July, TextLine::August, TextLine::September, TextLine::October,
    TextLine::November, TextLine::December,
    // about box
    TextLine::AboutIntro, TextLine::AboutCredit, TextLine::AboutExtra, TextLine::AboutOk,
    TextLine::Caption,
    // messages and the rest of the menus
    TextLine::StatusSuffix, TextLine::LanguageMenu, TextLine::DeletePrompt, TextLine::UpdateItem,
    TextLine::NotConnected, TextLine::SaveNow, TextLine::EveryMenu, TextLine::Off,
    TextLine::SortMenu, TextLine::ByName, TextLine::NoSort,
};

// Hands out a language file's texts in LanguageReadOrder. The applier names
// the line it wants, which must be the next one of the order: a change to the
// applier that reads in another order fails at once instead of quietly
// changing what short files do.
class LanguageReader {
public:
    explicit LanguageReader(const TextLines &lines) : m_lines(lines) {}

    // The decoded text of the next line of the order. Throws ListIndexError
    // when the file lacks it, std::logic_error when line is not the next one.
    QString take(int line);
    // Throws std::logic_error when lines of the order were not taken.
    void finish() const;

    std::size_t step() const { return m_step; }

private:
    const TextLines &m_lines;
    std::size_t m_step = 0;
};

} // namespace carnetix
