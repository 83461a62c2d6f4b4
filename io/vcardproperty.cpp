/*
 * Turns raw vCard bytes into properties in two stages. PhysicalLines yields the text's lines with
 * one line of lookahead, and LogicalLines joins folds and quoted-printable soft breaks while
 * HeadScan watches for the colon that ends the head. parse then takes a joined line and that colon
 * and fills a Property with upper-case name, lower-case types and flags, leaving the value
 * undecoded. Callers decode afterwards in a fixed order: decodeQuotedPrintable, then unescape or
 * split, then the character set.
 */
#include "io/vcardproperty.h"

#include "core/numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace carnetix::vcard {

namespace {

char upperOf(char c)
{
    // toupper is undefined for negative values, which bytes above 0x7F are where char is signed,
    // hence the cast.
    return char(std::toupper(static_cast<unsigned char>(c)));
}

std::string upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), upperOf);
    return out;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view unquote(std::string_view s)
{
    // The size test keeps a lone quote as it is; its one character is both front and back, and
    // size() - 2 would wrap around.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

// "BEGIN:VCARD" with nothing after it but blanks and punctuation.
bool isCardLine(std::string_view line, std::string_view word)
{
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    line.remove_prefix(start);
    if (!startsWithNoCase(line, word))
        return false;
    return std::none_of(line.begin() + std::ptrdiff_t(word.size()), line.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Types are stored in lower case because hasType compares them exactly. "pref" sets rank 1, the
// best PREF can give, and also stays in the list as a type.
void addTypes(Property &p, std::string_view list)
{
    // TYPE=cell,voice  TYPE="cell,voice"  TYPE=CELL;TYPE=VOICE  CELL
    list = unquote(list);
    std::size_t s = 0;
    for (std::size_t j = 0; j <= list.size(); ++j)
        if (j == list.size() || list[j] == ',') {
            if (j > s) {
                std::string type = lower(unquote(list.substr(s, j - s)));
                if (type == "pref")
                    p.pref = 1;
                p.types.push_back(std::move(type));
            }
            s = j + 1;
        }
}

// A parameter without '=' is how 2.1 writes types and encodings, so bareParameter is recorded for
// callers that must guess the version. Encodings return early and so don't end up among the types:
// "TEL;HOME;QUOTED-PRINTABLE" gives the type "home" and the quotedPrintable flag.
void addParameter(Property &p, std::string_view piece)
{
    const std::size_t eq = piece.find('=');
    const bool bare = eq == std::string_view::npos;
    const std::string_view key = bare ? std::string_view() : piece.substr(0, eq);
    const std::string_view value = unquote(bare ? piece : piece.substr(eq + 1));
    p.bareParameter = p.bareParameter || bare;
    if (bare || equalsNoCase(key, "ENCODING")) {
        if (equalsNoCase(value, "QUOTED-PRINTABLE")) {
            p.quotedPrintable = true;
            return;
        }
        if (equalsNoCase(value, "BASE64") || equalsNoCase(value, "B")) {
            p.binary = true;
            return;
        }
    }
    if (equalsNoCase(key, "CHARSET")) {
        p.charset = std::string(value);
    } else if (equalsNoCase(key, "VALUE")) {
        p.uri = equalsNoCase(value, "uri");
    } else if (equalsNoCase(key, "PREF")) {
        int rank = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rank);
        // The whole value must be a positive number that fits an int, so "1x" and "0" are ignored.
        // Among several ranks the lowest is kept.
        if (error == std::errc() && end == value.data() + value.size() && rank > 0)
            p.pref = std::min(p.pref, rank);
    } else if (bare || equalsNoCase(key, "TYPE")) {
        addTypes(p, value);
    }
}

} // namespace

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upperOf(x) == upperOf(y); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool isCardBegin(std::string_view line)
{
    return isCardLine(line, "BEGIN:VCARD");
}

bool isCardEnd(std::string_view line)
{
    return isCardLine(line, "END:VCARD");
}

// May be called again as a folded line grows: from is where the new text starts, so no quote is
// counted twice, and m_quoted carries an open quote over the fold. A colon inside quotes doesn't
// end the head. Once the colon is found, further calls do nothing.
void HeadScan::feed(std::string_view line, std::size_t from)
{
    if (found())
        return;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] == '"') {
            m_quoted = !m_quoted;
        } else if (line[i] == ':' && !m_quoted) {
            m_colon = i;
            // Only the head is searched, and only once.
            static constexpr std::string_view qp = "QUOTED-PRINTABLE";
            const std::string_view head = line.substr(0, i);
            for (std::size_t j = 0; !m_qp && j + qp.size() <= head.size(); ++j)
                m_qp = (head[j] == 'Q' || head[j] == 'q') && equalsNoCase(head.substr(j, qp.size()), qp);
            return;
        }
    }
}

// colon must be the index HeadScan found in this same line. The value is a view into line, so the
// line's storage must outlive the Property and stay where it is.
Property parse(std::string_view line, std::size_t colon)
{
    Property p;
    p.value = line.substr(colon + 1);
    const std::string_view head = line.substr(0, colon);
    // The name, then parameters split at ';' outside quotes.
    bool quoted = false;
    std::size_t start = 0;
    bool first = true;
    // Runs one step past the end so that the last piece is handled like the others.
    // "item1.TEL;TYPE=cell" gives group "ITEM1", name "TEL" and one parameter; empty pieces, as in
    // "TEL;;HOME", are skipped.
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"')
            quoted = !quoted;
        if (i < head.size() && (head[i] != ';' || quoted))
            continue;
        const std::string_view piece = head.substr(start, i - start);
        start = i + 1;
        if (first) {
            std::string_view name = piece;
            if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
                p.group = upper(name.substr(0, dot));
                name = name.substr(dot + 1);  // item1.TEL
            }
            p.name = upper(name);
            first = false;
        } else if (!piece.empty()) {
            addParameter(p, piece);
        }
    }
    return p;
}

bool hasType(const Property &p, std::initializer_list<std::string_view> names)
{
    return std::any_of(p.types.begin(), p.types.end(), [&](const std::string &t) {
        return std::find(names.begin(), names.end(), t) != names.end();
    });
}

// The order decides when a number has several types: one marked both cell and fax counts as a fax.
PhoneKind phoneKind(const Property &p)
{
    if (hasType(p, {"fax", "x-fax"}))
        return PhoneKind::Fax;
    if (hasType(p, {"pager", "x-pager"}))
        return PhoneKind::Pager;
    if (hasType(p, {"cell", "mobile", "iphone", "x-mobile", "x-cell"}))
        return PhoneKind::Cell;
    return PhoneKind::Voice;
}

// Yields bytes, not characters: "=C3=A9" becomes the two bytes C3 A9, still to be decoded from the
// property's character set. A '=' at the very end is dropped as a soft break, and one not followed
// by two hex digits is copied as it stands.
std::string decodeQuotedPrintable(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 1 == in.size())
            break;
        if (in[i] == '=' && i + 2 < in.size()) {
            const int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

std::string unescape(std::string_view in, Escapes rules)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        const char next = in[i + 1];
        // In 2.1 a backslash counts only before ';' or ',', so "C:\new" stays whole; under 3.0's
        // rules the same text has a line break in place of "\n".
        if (rules == Escapes::V21) {
            if (next == ';' || next == ',')
                ++i;
            out += in[i];
            continue;
        }
        ++i;
        out += (next == 'n' || next == 'N') ? '\n' : next;
    }
    return out;
}

// Parts are unescaped only after the cut, so an escaped separator stays in its part: "a\;b;c"
// split at ';' gives "a;b" and "c". There is at least one part, an empty one for empty input.
std::vector<std::string> split(std::string_view in, char separator, Escapes rules)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= in.size(); ++i) {
        // A backslash hides the character after it; in 2.1 only a ';'.
        if (i + 1 < in.size() && in[i] == '\\' && (rules == Escapes::V30 || in[i + 1] == ';' || in[i + 1] == ',')) {
            ++i;
            continue;
        }
        if (i == in.size() || in[i] == separator) {
            parts.push_back(unescape(in.substr(start, i - start), rules));
            start = i + 1;
        }
    }
    return parts;
}

std::string_view PhysicalLines::take()
{
    const std::string_view line = m_line;
    advance();
    return line;
}

// m_line holds the line not yet taken, which lets LogicalLines peek at it before deciding whether
// to join it.
void PhysicalLines::advance()
{
    std::size_t start = 0;
    std::size_t length = 0;
    m_atEnd = !m_scanner.next(start, length);
    m_line = m_atEnd ? std::string_view() : m_text.substr(start, length);
}

bool LogicalLines::next()
{
    if (m_lines.atEnd())
        return false;
    const std::string_view first = m_lines.take();
    std::string_view last = first;
    m_logical.assign(first);
    m_head = HeadScan();
    m_head.feed(m_logical, 0);
    while (!m_lines.atEnd()) {
        const std::string_view next = m_lines.peek();
        const std::size_t from = m_logical.size();
        // The soft break is tested before the fold because it keeps the next line's leading blank,
        // while a fold loses one. A BEGIN or END line is not joined, or a value ending in '='
        // would swallow the card's end.
        if (m_head.quotedPrintable() && !m_logical.empty() && m_logical.back() == '=' && !isCardBegin(next)
            && !isCardEnd(next)) {
            m_logical.pop_back();
            m_logical.append(next);
        } else if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) {
            m_logical.append(next.substr(1));
        } else {
            break;
        }
        last = m_lines.take();
        m_head.feed(m_logical, from);
    }
    // Both lines are views into the same text, so the span from the first one's start to the last
    // one's end covers the folds and breaks between them exactly as written.
    m_raw = std::string_view(first.data(), std::size_t(last.data() + last.size() - first.data()));
    return true;
}

} // namespace carnetix::vcard
