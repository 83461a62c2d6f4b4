#pragma once
// One vCard property line taken apart, and the text rules of its value.

#include "core/linescanner.h"
#include "io/contactread.h"

#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace carnetix::vcard {

// How backslashes in a value are read. 2.1 knows only "\;" (a semicolon
// inside a value), and "\," that its writers put in anyway; 3.0 and 4.0
// know \n and \\ as well.
enum class Escapes { V21, V30 };

struct Property {
    std::string name;                // upper case, without its group
    std::string group;               // "item1" of item1.TEL, upper case
    std::vector<std::string> types;  // lower case, from TYPE= and 2.1's bare parameters
    std::string charset;
    int pref = INT_MAX;  // 1 is the most preferred (TYPE=pref, a bare PREF, PREF=1)
    bool quotedPrintable = false;
    bool binary = false;
    bool uri = false;
    bool bareParameter = false;  // 2.1 syntax: TEL;CELL
    std::string_view value;      // raw, still encoded
};

bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// A line of its own that begins or ends a card; trailing junk after the
// word ("END:VCARD." from one phone's export) is allowed.
bool isCardBegin(std::string_view line);
bool isCardEnd(std::string_view line);

// Finds the ':' that ends a property's name and parameters, a piece at a
// time as a logical line grows, so that each byte is looked at once.
class HeadScan {
public:
    // Looks at line[from...] (the part added since the last call).
    void feed(std::string_view line, std::size_t from);
    bool found() const { return m_colon != std::string_view::npos; }
    std::size_t colon() const { return m_colon; }
    bool quotedPrintable() const { return m_qp; }

private:
    std::size_t m_colon = std::string_view::npos;
    bool m_quoted = false;
    bool m_qp = false;
};

// The physical lines of a text, one at a time: CR LF, a lone CR or a lone LF
// ends one.
class PhysicalLines {
public:
    explicit PhysicalLines(std::string_view text) : m_text(text), m_scanner(text.data(), text.size()) { advance(); }

    bool atEnd() const { return m_atEnd; }
    std::size_t position() const { return m_scanner.position(); }
    std::string_view peek() const { return m_line; }
    std::string_view take();

private:
    void advance();

    std::string_view m_text;
    PlainLineScanner m_scanner;
    std::string_view m_line;
    bool m_atEnd = false;
};

// The logical lines of a vCard text, one at a time. A line that starts with
// a blank or a tab goes on the one before (folding), and so does the line
// after a 2.1 quoted-printable value's '=' at the end (a soft break), but
// never into a line that begins or ends a card. Each byte is looked at a
// fixed number of times, however long the line grows.
class LogicalLines {
public:
    explicit LogicalLines(std::string_view text) : m_lines(text) {}

    // False at the end of the text.
    bool next();
    const std::string &line() const { return m_logical; }
    const HeadScan &head() const { return m_head; }
    // The line as it stands in the text, folds included, without its break.
    std::string_view raw() const { return m_raw; }
    // How far into the text the lines read so far reach.
    std::size_t position() const { return m_lines.position(); }

private:
    PhysicalLines m_lines;
    std::string m_logical;
    HeadScan m_head;
    std::string_view m_raw;
};

bool hasType(const Property &p, std::initializer_list<std::string_view> names);
PhoneKind phoneKind(const Property &p);

// line[colon] is the ':' that HeadScan found.
Property parse(std::string_view line, std::size_t colon);

// A trailing '=' (a soft break with nothing after it) is dropped.
std::string decodeQuotedPrintable(std::string_view in);

std::string unescape(std::string_view in, Escapes rules);

// The parts of a value split at every unescaped separator, each unescaped:
// ';' for structured values (N, ADR, ORG), ',' for lists (CATEGORIES).
std::vector<std::string> split(std::string_view in, char separator, Escapes rules);

// A stored field as a vCard value: the code page as UTF-8, with 3.0 and 4.0
// escapes for backslash, comma, semicolon and line breaks.
std::string escaped(std::string_view field);

// Lines longer than 75 octets go on in lines that start with a blank; a
// character's UTF-8 bytes stay together. Appends CR LF.
void appendFolded(std::string &out, std::string_view line);

// The name as N's components, and N's line with 3.0 and 4.0 escapes.
struct NameParts {
    std::string family, given, additional;
};
NameParts nameParts(std::string_view name);
std::string structuredName(std::string_view name);

// A stored field as a 2.1 value: the code page as UTF-8, only ';' escaped.
std::string escapedLegacy(std::string_view field);
// A 2.1 property line, folded, with its CR LF: head (name, group and types)
// gets CHARSET=UTF-8 for text beyond ASCII. (Fields hold no line breaks.)
std::string legacyLine(std::string_view head, std::string_view value);

// The property line (unfolded) that carries one field, as the field table
// names it, and the value alone (escaped, with the parts around it).
std::string propertyLine(int field, std::string_view text);
std::string value(int field, std::string_view text);

} // namespace carnetix::vcard
