#include "io/vcard.h"

#include "core/codepage.h"
#include "core/numbers.h"
#include "core/phonelist.h"

#include <algorithm>
#include <cctype>

namespace carnetix {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                  return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
              });
}

bool containsNoCase(std::string_view text, std::string_view word)
{
    if (word.size() > text.size())
        return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, word.size()), word))
            return true;
    return false;
}

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Where the property's name and parameters end: the first ':' outside quotes.
std::size_t valueColon(std::string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

bool isQuotedPrintable(std::string_view line)
{
    const std::size_t colon = valueColon(line);
    return colon != std::string_view::npos && containsNoCase(line.substr(0, colon), "QUOTED-PRINTABLE");
}

std::string decodeQuotedPrintable(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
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

// Undoes the backslash escapes of text values.
std::string unescape(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        const char next = in[++i];
        out += (next == 'n' || next == 'N') ? '\n' : next;
    }
    return out;
}

// The components of a structured value (N, ADR, ORG): split at every ';'
// that is not escaped, each then unescaped.
std::vector<std::string> components(std::string_view in)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= in.size(); ++i) {
        if (i < in.size() && in[i] == '\\') {
            ++i;
            continue;
        }
        if (i == in.size() || in[i] == ';') {
            parts.push_back(unescape(in.substr(start, std::min(i, in.size()) - start)));
            start = i + 1;
        }
    }
    return parts;
}

std::string_view unquote(std::string_view s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        return s.substr(1, s.size() - 2);
    return s;
}

struct Property {
    std::string name;           // upper case, without its group
    std::vector<std::string> types;  // lower case
    std::string charset;
    bool quotedPrintable = false;
    bool binary = false;
    bool uri = false;
    std::string_view value;
};

// pieces is scratch space, kept by the caller so that a million lines do
// not allocate a million lists.
Property parse(std::string_view line, std::size_t colon, std::vector<std::string_view> &pieces)
{
    Property p;
    p.value = line.substr(colon + 1);
    std::string_view head = line.substr(0, colon);
    // Parameters, split at ';' outside quotes.
    pieces.clear();
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"')
            quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            pieces.push_back(head.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view name = pieces.front();
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(dot + 1);  // item1.TEL
    p.name = upper(name);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        const std::size_t eq = piece.find('=');
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : piece.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? piece : piece.substr(eq + 1);
        if (equalsNoCase(key, "ENCODING") || key.empty()) {
            if (equalsNoCase(value, "QUOTED-PRINTABLE")) {
                p.quotedPrintable = true;
                continue;
            }
            if (equalsNoCase(value, "BASE64") || equalsNoCase(value, "B")) {
                p.binary = true;
                continue;
            }
        }
        if (equalsNoCase(key, "CHARSET")) {
            p.charset = std::string(unquote(value));
        } else if (equalsNoCase(key, "VALUE")) {
            p.uri = equalsNoCase(unquote(value), "uri");
        } else if (equalsNoCase(key, "TYPE") || key.empty()) {
            // TYPE=cell,voice  TYPE="cell,voice"  TYPE=CELL;TYPE=VOICE  CELL
            std::string_view list = unquote(value);
            std::size_t s = 0;
            for (std::size_t j = 0; j <= list.size(); ++j)
                if (j == list.size() || list[j] == ',') {
                    if (j > s)
                        p.types.push_back(lower(unquote(list.substr(s, j - s))));
                    s = j + 1;
                }
        }
    }
    return p;
}

bool isCell(const Property &p)
{
    return std::any_of(p.types.begin(), p.types.end(),
                       [](const std::string &t) { return t == "cell" || t == "mobile" || t == "x-mobile"; });
}

// "TEL (work)": the property's name and the types that tell it apart.
QString labelOf(const Property &p)
{
    QStringList shown;
    for (const std::string &t : p.types)
        if (t != "pref" && t != "internet" && t != "voice" && t != "x400")
            shown << QString::fromLatin1(t.data(), qsizetype(t.size()));
    QString label = QString::fromLatin1(p.name.data(), qsizetype(p.name.size()));
    if (!shown.isEmpty())
        label += QStringLiteral(" (") + shown.join(QLatin1Char(',')) + QLatin1Char(')');
    return label;
}

bool ignored(const std::string &name)
{
    static const char *const names[] = {"VERSION", "PRODID", "UID",   "REV",      "PHOTO",        "LOGO",
                                        "SOUND",   "KEY",    "KIND",  "SORT-STRING", "CLIENTPIDMAP", "X-ABLABEL",
                                        "X-ABUID", "LABEL"};
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return name == n; });
}

class CardReader {
public:
    explicit CardReader(ContactRead &read) : m_read(read) {}

    void line(std::string_view text)
    {
        const std::size_t colon = valueColon(text);
        if (colon == std::string_view::npos || colon == 0)
            return;
        Property p = parse(text, colon, m_pieces);
        if (p.name == "BEGIN" && equalsNoCase(p.value, "VCARD")) {
            if (++m_depth == 1)
                m_card = ContactBuilder();
            return;
        }
        if (p.name == "END" && equalsNoCase(p.value, "VCARD")) {
            if (m_depth == 1)
                m_card.finish(m_read);
            if (m_depth > 0)
                --m_depth;
            return;
        }
        if (m_depth != 1 || p.binary || ignored(p.name))
            return;  // outside a card, a card inside a card, or data
        std::string raw;
        if (p.quotedPrintable) {
            raw = decodeQuotedPrintable(p.value);
            p.value = raw;
        }
        if (p.name == "N" || p.name == "ADR" || p.name == "ORG") {
            structured(p);
            return;
        }
        QString text1 = p.value.find('\\') == std::string_view::npos ? textOf(p.value, p)
                                                                      : textOf(unescape(p.value), p);
        if (p.name == "FN") {
            m_card.setName(text1);
        } else if (p.name == "TEL") {
            if (p.uri && text1.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                text1.remove(0, 4);
            m_card.addPhone(labelOf(p), text1, isCell(p));
        } else if (p.name == "EMAIL") {
            m_card.addEmail(labelOf(p), text1);
        } else if (p.name == "NOTE") {
            m_card.addNote(labelOf(p), text1);
        } else {
            m_card.addOther(labelOf(p), text1);
        }
    }

    bool insideCard() const { return m_depth > 0; }

private:
    QString textOf(std::string_view bytes, const Property &p) const { return decodeValue(bytes, p.charset); }

    void structured(const Property &p)
    {
        QStringList parts;
        for (const std::string &c : components(p.value))
            parts << textOf(c, p);
        if (p.name == "N") {
            // family; given; additional; prefixes; suffixes
            QStringList ordered;
            for (int i : {3, 1, 2, 0, 4})
                if (i < parts.size() && !parts[i].isEmpty())
                    ordered << parts[i];
            m_card.setNameFallback(ordered.join(QLatin1Char(' ')));
        } else if (p.name == "ADR") {
            m_card.addAddress(labelOf(p), joinParts(parts));
        } else {
            m_card.addOther(labelOf(p), joinParts(parts));
        }
    }

    ContactRead &m_read;
    ContactBuilder m_card;
    std::vector<std::string_view> m_pieces;
    int m_depth = 0;
};

// Splits at CR LF, a lone CR or a lone LF.
std::vector<std::string_view> physicalLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.push_back(bytes.substr(start));
    return lines;
}

// vCard text escapes: backslash, comma, semicolon, line breaks.
std::string escaped(std::string_view field)
{
    const QByteArray utf8 = decodeText(field).toUtf8();
    std::string out;
    out.reserve(std::size_t(utf8.size()));
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        case '\r': break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// Lines longer than 75 octets go on in lines that start with a blank; a
// character's UTF-8 bytes stay together.
void appendFolded(std::string &out, std::string_view line)
{
    std::size_t limit = 75;
    while (line.size() > limit) {
        std::size_t cut = limit;
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = 74;
    }
    out.append(line);
    out += "\r\n";
}

} // namespace

ContactRead readVCards(std::string_view bytes)
{
    ContactRead read;
    CardReader cards(read);
    // Blanks before the first card would read as a folded line.
    while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front())))
        bytes.remove_prefix(1);
    const std::vector<std::string_view> lines = physicalLines(bytes);
    std::string logical;
    std::size_t i = 0;
    while (i < lines.size()) {
        logical.assign(lines[i++]);
        for (;;) {
            // A 2.1 quoted-printable value goes on after a '=' at the end.
            if (i < lines.size() && !logical.empty() && logical.back() == '=' && isQuotedPrintable(logical)) {
                logical.pop_back();
                logical.append(lines[i++]);
                continue;
            }
            if (i < lines.size() && !lines[i].empty() && (lines[i][0] == ' ' || lines[i][0] == '\t')) {
                logical.append(lines[i++].substr(1));
                continue;
            }
            break;
        }
        if (!logical.empty())
            cards.line(logical);
    }
    read.cut = cards.insideCard();
    return read;
}

std::string vcardText(const PhoneList &list)
{
    std::string out;
    const int n = list.count();
    for (int row = 0; row < n; ++row) {
        out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        const std::string_view name = list.field(row, FieldName);
        appendFolded(out, "FN:" + escaped(name));
        if (!name.empty()) {
            const std::size_t blank = name.rfind(' ');
            const std::string_view given = blank == std::string_view::npos ? name : name.substr(0, blank);
            const std::string_view family = blank == std::string_view::npos ? std::string_view() : name.substr(blank + 1);
            appendFolded(out, "N:" + escaped(family) + ";" + escaped(given) + ";;;");
        }
        auto put = [&](int field, const char *prefix, const char *suffix = "") {
            const std::string_view text = list.field(row, field);
            if (!text.empty())
                appendFolded(out, prefix + escaped(text) + suffix);
        };
        put(FieldPhone, "TEL;TYPE=voice:");
        put(FieldMobile, "TEL;TYPE=cell:");
        put(FieldEmail, "EMAIL:");
        put(FieldAddress, "ADR:;;", ";;;;");
        put(FieldNote, "NOTE:");
        out += "END:VCARD\r\n";
    }
    return out;
}

} // namespace carnetix
