// The vCard writer (3.0 and 4.0).
#include "io/vcard.h"

#include "core/codepage.h"
#include "core/phonelist.h"
#include "io/exporttext.h"
#include "io/vcardproperty.h"

#include <QByteArray>
#include <QUuid>
#include <algorithm>
#include <array>

namespace carnetix {

namespace vcard {

// The scan goes byte by byte over UTF-8, which is sound because the bytes of a multi-byte
// character are all 0x80 or above and never match the ASCII cases. "a,b;c" becomes "a\,b\;c".
std::string escaped(std::string_view field)
{
    const QByteArray utf8 = exportText(field).toUtf8();
    std::string out;
    out.reserve(std::size_t(utf8.size()));
    for (char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        case ';': out += "\\;"; break;
        // Dropped so that CR LF yields one "\n" escape, written for its LF.
        case '\r': break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

void appendFolded(std::string &out, std::string_view line)
{
    // The limit counts octets without the line break. 200 ASCII bytes go out as pieces of 75, 74
    // and 51; exactly 75 stay on one line.
    std::size_t limit = 75;
    while (line.size() > limit) {
        std::size_t cut = limit;
        // line[cut] would open the next piece, so the cut moves back while that byte is a UTF-8
        // continuation byte (10xxxxxx). A two-byte character at 74 and 75 moves the cut to 74.
        // Stopping at 1 makes every round consume something, even on malformed bytes, so the outer
        // loop ends.
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        // The blank that opens a continuation line counts towards its 75 octets.
        limit = 74;
    }
    out.append(line);
    out += "\r\n";
}

namespace {

// Returns a view into the caller's text, empty when there is nothing but blanks and tabs.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// A single comma says which part is the family name ("Georgescu, Elena");
// with more commas the whole name is the family name; otherwise the name is
// read as people write it in a card: given names first, the family name
// last ("Mihaela Noua Adaugata": Mihaela, Noua, Adaugata). A single word is
// a given name.
NameParts nameParts(std::string_view name)
{
    NameParts out;
    const std::size_t comma = name.find(',');
    if (comma != std::string_view::npos) {
        if (name.find(',', comma + 1) == std::string_view::npos) {
            out.family = trimmed(name.substr(0, comma));
            out.given = trimmed(name.substr(comma + 1));
        } else {
            out.family = name;  // "Pop, Ana, jr.": no order to read
        }
        return out;
    }
    // The words stay views into name; the pointer arithmetic below relies on that.
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < name.size();) {
        // Without a further blank, find_first_of gives npos, which min turns into the end of the
        // name. In a run of blanks end equals at, and no empty word is stored.
        const std::size_t end = std::min(name.find_first_of(" \t", at), name.size());
        if (end > at)
            words.push_back(name.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty())
        return out;
    out.given = words.front();
    if (words.size() > 1) {
        out.family = words.back();
        // The additional names are the stretch from the second word to the last but one, with the
        // spacing between them as written. With two words, last would lie before first, hence the
        // size check before the view is built.
        const char *first = words[1].data();
        const char *last = words[words.size() - 2].data() + words[words.size() - 2].size();
        if (words.size() > 2)
            out.additional = std::string_view(first, std::size_t(last - first));
    }
    return out;
}

std::string structuredName(std::string_view name)
{
    const NameParts n = nameParts(name);
    // Each part is escaped on its own, so a semicolon inside a name can't pass for a separator.
    // The last two of the five components, prefixes and suffixes, stay empty: "Georgescu, Elena"
    // gives "N:Georgescu;Elena;;;".
    return "N:" + escaped(n.family) + ";" + escaped(n.given) + ";" + escaped(n.additional) + ";;";
}

// Backslashes and commas pass unchanged, unlike in escaped(): "a;b,c" becomes "a\;b,c".
std::string escapedLegacy(std::string_view field)
{
    const QByteArray utf8 = exportText(field).toUtf8();
    std::string out;
    out.reserve(std::size_t(utf8.size()));
    for (char c : utf8) {
        if (c == ';')
            out += '\\';
        if (c != '\r')
            out += c;
    }
    return out;
}

std::string legacyLine(std::string_view head, std::string_view value)
{
    // Only the value is tested; head is taken as it is. "TEL;CELL" with "0722" gives
    // "TEL;CELL:0722" and no CHARSET.
    const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string line(head);
    if (!ascii)
        line += ";CHARSET=UTF-8";
    line += ':';
    line.append(value);
    std::string out;
    appendFolded(out, line);
    return out;
}

} // namespace vcard

namespace {

using namespace vcard;

std::string cardUid(EntryUids &uids, const PhoneList &list, int row)
{
    return "UID:urn:uuid:" + uids(list, row).toString(QUuid::WithoutBraces).toStdString();
}

// Only the VERSION line depends on the version. An empty name still gives its two lines, the
// second being "N:;;;;", while other empty fields are left out.
void appendCard(std::string &out, const std::array<std::string_view, FieldCount> &fields, std::string_view uidLine,
                VCardVersion version)
{
    out += version == VCardVersion::V30 ? "BEGIN:VCARD\r\nVERSION:3.0\r\n" : "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    // The name comes first and always, with its structured form.
    constexpr std::array order = fieldsInCardOrder();
    // The loop below starts at 1 because the name is already written; with another field in front,
    // that field would be lost.
    static_assert(order[0] == FieldName);
    const std::string_view name = fields[FieldName];
    appendFolded(out, propertyLine(FieldName, name));
    appendFolded(out, structuredName(name));
    for (std::size_t i = 1; i < order.size(); ++i)
        if (!fields[order[i]].empty())
            appendFolded(out, propertyLine(order[i], fields[order[i]]));
    appendFolded(out, uidLine);
    out += "END:VCARD\r\n";
}

} // namespace

std::string vcard::propertyLine(int field, std::string_view text)
{
    return std::string(fieldInfo(field).vcardProperty) + ':' + value(field, text);
}

// The text around the field goes in unescaped, so any separators in it keep their meaning.
std::string vcard::value(int field, std::string_view text)
{
    const FieldInfo &info = fieldInfo(field);
    return info.valueBefore + escaped(text) + info.valueAfter;
}

std::string vcardText(const PhoneList &list, VCardVersion version)
{
    std::string out;
    // One EntryUids serves all rows of the export.
    EntryUids uids;
    const int n = list.count();
    std::array<std::string_view, FieldCount> fields;
    for (int row = 0; row < n; ++row) {
        for (int f = 0; f < FieldCount; ++f)
            fields[f] = list.field(row, f);
        // The temporary UID string lives until appendCard returns, so passing it as a view is
        // fine.
        appendCard(out, fields, cardUid(uids, list, row), version);
    }
    return out;
}

// The uid is written as given, without the "urn:uuid:" that cardUid puts in front and without
// escaping.
std::string vcardCard(const TPhoneEntry &entry, std::string_view uid, VCardVersion version)
{
    std::array<std::string_view, FieldCount> fields;
    for (int f = 0; f < FieldCount; ++f)
        fields[f] = entry.fields[f];
    std::string out;
    appendCard(out, fields, "UID:" + std::string(uid), version);
    return out;
}

std::string vcardText(const PhoneList &list)
{
    return vcardText(list, VCardVersion::V40);
}

} // namespace carnetix
