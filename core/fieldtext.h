#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <string>
#include <string_view>

namespace carnetix {

// The one gate for text that enters a field, whether typed, pasted, searched
// for or imported. A field is one line of code-page bytes, so:
// - each run of line breaks (CR, LF, U+2028, U+2029) becomes one blank, and
//   every other control character but TAB becomes a blank;
// - the comma-below letters ș ț Ș Ț, which a Romanian keyboard types and the
//   code page lacks, become the cedilla letters ş ţ Ş Ţ that it has.
QString cleanFieldText(QStringView text);

// True when the code page has the character (after cleaning).
bool codePageHolds(char32_t c);

// Cleans the text and drops what the code page cannot hold: for typed and
// pasted text, which the user sees before it is kept.
QString keepHeldText(QStringView text);

// Cleans the text and writes each character the code page lacks the nearest
// way it can hold it: other scripts in Latin letters ("Андрей" -> "Andrej"),
// a letter with a mark it lacks without the mark ("ğ" -> "g"); what has no
// such form (emoji, most symbols) is left out. Letters the code page has stay
// as they are. *changed counts the characters it lacked: text that cannot be
// refused (pasted, dropped, imported) is kept readable, never as '?'.
// With a limit, the text is made only up to that many characters (the rest
// would be cut); poll is called between pieces of the slow part, and may
// throw to stop it.
QString nearestHeldText(QStringView text, qsizetype *changed = nullptr, qsizetype limit = -1,
                        const std::function<void()> &poll = {});

// nearestHeldText() in the code page's bytes.
std::string fieldBytes(QStringView text, qsizetype *changed = nullptr, qsizetype limit = -1,
                       const std::function<void()> &poll = {});

// fieldBytes() for a name. A word in a script without capitals (Chinese,
// Korean, Hebrew, Arabic, ...) comes out as a person writes the name in
// Latin letters: capitalised, marks dropped alike, and a Chinese or Korean
// name of two to four characters as family name and given name, the family
// name one character long, two in a name of four ("黄世勇" -> "Huang
// Shiyong", "최유림" -> "Choe Yulim").
std::string nameBytes(QStringView text, qsizetype *changed = nullptr, qsizetype limit = -1,
                      const std::function<void()> &poll = {});

// A field's bytes made fit for one line of the phone book file, in place:
// CR, LF and NUL become blanks, everything else stays as it is.
void blankLineBreaks(char *text, std::size_t size);

} // namespace carnetix
