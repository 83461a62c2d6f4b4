// Changing the six fields inside a card another program wrote: only the
// lines they are read from change, every other line is kept byte for byte.
#include "io/vcard.h"

#include "core/fieldtext.h"
#include "io/vcardproperty.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <optional>
#include <utility>

namespace carnetix {

using namespace vcard;

namespace {

// One logical line of the card and where it stands in the text.
struct CardLine {
    std::string_view raw;  // with its folds, without the final line break
    std::string logical;
    Property property;  // views into logical: parsed once the lines stay put
    bool isProperty = false;
    // Ends in '=' under a head that the line splitter takes for quoted-
    // printable: the next line would be joined to it.
    bool softBreak = false;
    std::size_t colon = 0;
};

// The lines from the first BEGIN:VCARD to its END:VCARD, unfolded as the
// reader unfolds them. As for the reader, a BEGIN:VCARD inside the card
// (but for a 2.1 AGENT's) ends it; *open is how many ENDs it still lacks.
std::vector<CardLine> firstCard(std::string_view text, int *open)
{
    std::vector<CardLine> lines;
    int depth = 0;
    bool agentNext = false;
    LogicalLines logical(text);
    while (logical.next()) {
        CardLine line;
        line.logical = logical.line();
        line.raw = logical.raw();
        const HeadScan &head = logical.head();
        const bool agent = !line.logical.empty() ? std::exchange(agentNext, false) : agentNext;
        line.softBreak = head.quotedPrintable() && line.logical.ends_with('=');
        if (isCardBegin(line.logical)) {
            if (depth > 0 && !agent)
                break;
            ++depth;
        } else if (isCardEnd(line.logical)) {
            if (depth > 0 && --depth == 0) {
                lines.push_back(std::move(line));
                break;
            }
        } else if (depth > 0 && head.found() && head.colon() > 0) {
            line.colon = head.colon();
            line.isProperty = depth == 1;
            const Property p = parse(line.logical, line.colon);
            agentNext = p.name == "AGENT" && p.value.empty();
        }
        if (depth > 0)
            lines.push_back(std::move(line));
    }
    *open = depth;
    // A short line's text moves with its string (it is kept inside it), so
    // the views are taken only now.
    for (CardLine &line : lines)
        if (line.isProperty)
            line.property = parse(line.logical, line.colon);
    return lines;
}

// A property's value as the field the reader makes of it.
std::string fieldText(const Property &p, Escapes rules)
{
    std::string decoded;
    std::string_view value = p.value;
    if (p.quotedPrintable) {
        decoded = decodeQuotedPrintable(value);
        value = decoded;
    }
    QString text;
    if (p.name == "ADR") {
        QStringList parts;
        for (const std::string &part : split(value, ';', rules))
            parts << decodeValue(part, p.charset);
        text = joinParts(parts);
    } else {
        text = decodeValue(unescape(value, rules), p.charset);
        if (p.name == "TEL" && p.uri && text.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
            text.remove(0, 4);
    }
    return fieldBytes(text);
}

// The fields of a card that begins with its BEGIN line, also when they are
// too few for the reader to take it as a contact (no name, number or
// e-mail): it is then read with a stand-in e-mail, left out again.
TPhoneEntry entryOfCard(std::string_view card, const ImportLabels &labels)
{
    ContactRead read = readVCards(card, nullptr, labels);
    if (!read.entries.empty())
        return std::move(read.entries.front());
    std::size_t afterBegin = std::min(card.find_first_of("\r\n"), card.size());
    afterBegin += card.substr(afterBegin, 2) == "\r\n" ? 2 : 1;
    std::string standIn(card.substr(0, std::min(afterBegin, card.size())));
    standIn += "EMAIL:x\r\n";
    standIn.append(card.substr(std::min(afterBegin, card.size())));
    read = readVCards(standIn, nullptr, labels);
    if (read.entries.empty())
        return {};
    read.entries.front().fields[FieldEmail].clear();
    return std::move(read.entries.front());
}

// The lines of the card that the fields were read from (-1: none).
struct FieldLines {
    FieldLines() { line.fill(-1); }  // every field's, however many there are
    std::array<int, FieldCount> line;
    int structuredName = -1;
};

FieldLines findFieldLines(const std::vector<CardLine> &lines, const std::vector<bool> &legacy,
                          const TPhoneEntry &read)
{
    FieldLines found;
    auto matches = [&](int field, int index, const Property &p) {
        const Escapes rules = legacy[std::size_t(index)] ? Escapes::V21 : Escapes::V30;
        return !read.fields[field].empty() && fieldText(p, rules) == read.fields[field];
    };
    auto take = [&](int field, int index, const Property &p) {
        if (found.line[field] < 0 && matches(field, index, p))
            found.line[field] = index;
    };
    // A number is the first of the most preferred of its kind; the reader
    // gives a fax or pager number the phone field only when there is no
    // other.
    int faxPhone = -1;
    int mobilePref = INT_MAX, phonePref = INT_MAX, faxPref = INT_MAX;
    auto takeNumber = [&](int field, int index, const Property &p, int &line, int &best) {
        if ((line < 0 || p.pref < best) && matches(field, index, p)) {
            line = index;
            best = p.pref;
        }
    };
    for (int i = 0; i < int(lines.size()); ++i) {
        if (!lines[i].isProperty)
            continue;
        const Property &p = lines[i].property;
        if (p.name == "FN" && found.line[FieldName] < 0)
            found.line[FieldName] = i;
        else if (p.name == "N" && found.structuredName < 0)
            found.structuredName = i;
        else if (p.name == "TEL" && phoneKind(p) == PhoneKind::Cell)
            takeNumber(FieldMobile, i, p, found.line[FieldMobile], mobilePref);
        else if (p.name == "TEL" && phoneKind(p) == PhoneKind::Voice)
            takeNumber(FieldPhone, i, p, found.line[FieldPhone], phonePref);
        else if (p.name == "TEL")
            takeNumber(FieldPhone, i, p, faxPhone, faxPref);
        else if (p.name == "EMAIL")
            take(FieldEmail, i, p);
        else if (p.name == "ADR")
            take(FieldAddress, i, p);
        else if (p.name == "NOTE" && found.line[FieldNote] < 0)
            found.line[FieldNote] = i;  // the note begins with the first one
    }
    if (found.line[FieldPhone] < 0)
        found.line[FieldPhone] = faxPhone;
    return found;
}

// Whether each line is read in 2.1: as for the reader, the last VERSION
// before it decides (the card begins with one, see editFields).
std::vector<bool> legacyLines(const std::vector<CardLine> &lines)
{
    std::vector<bool> legacy(lines.size());
    bool now = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].isProperty && lines[i].property.name == "VERSION")
            now = lines[i].property.value.substr(0, 2) == "2.";
        legacy[i] = now;
    }
    return legacy;
}

// The head of a 2.1 line without how its old value was written.
std::string legacyHead(std::string_view head)
{
    std::string out;
    std::size_t at = 0;
    for (bool first = true; at <= head.size(); first = false) {
        const std::size_t end = std::min(head.find(';', at), head.size());
        const std::string_view piece = head.substr(at, end - at);
        auto starts = [&](std::string_view word) {
            return piece.size() >= word.size()
                   && std::equal(word.begin(), word.end(), piece.begin(),
                                 [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
        };
        const bool encoding = starts("ENCODING=") || starts("CHARSET=") || starts("QUOTED-PRINTABLE")
                              || starts("BASE64") || starts("8BIT");
        if (first || !encoding) {
            if (!first)
                out += ';';
            out.append(piece);
        }
        at = end + 1;
    }
    return out;
}

// Whether the line splitter would join the line after a value ending in '='
// under this head: it looks for "QUOTED-PRINTABLE" anywhere in it.
bool splitsAsQuotedPrintable(std::string_view head)
{
    const std::string line = std::string(head) + ':';
    HeadScan scan;
    scan.feed(line, 0);
    return scan.quotedPrintable();
}

// The field's value in 2.1, with the parts around it its property has.
std::string legacyValue(int field, std::string_view text)
{
    const FieldInfo &info = fieldInfo(field);
    const std::string escaped = escapedLegacy(text);
    // 2.1 has no escape for a backslash: one at the end would hide the ';'
    // after it, so the empty parts that follow are left out.
    if (escaped.ends_with('\\'))
        return info.valueBefore + escaped;
    return info.valueBefore + escaped + info.valueAfter;
}

std::string legacyStructuredName(std::string_view name)
{
    const NameParts n = nameParts(name);
    return legacyLine("N", escapedLegacy(n.family) + ";" + escapedLegacy(n.given) + ";" + escapedLegacy(n.additional) + ";;");
}

// A new line for the field, folded, with its CR LF: in the card's own
// version's syntax.
std::string newLine(int field, std::string_view text, bool legacy)
{
    if (legacy) {
        // "TEL;TYPE=home,voice" is written as 2.1 writes types: "TEL;HOME;VOICE".
        std::string head;
        for (char c : std::string_view(fieldInfo(field).vcardProperty))
            head += c == ',' ? ';' : char(std::toupper(static_cast<unsigned char>(c)));
        for (std::size_t at; (at = head.find(";TYPE=")) != std::string::npos;)
            head.erase(at + 1, 5);
        return legacyLine(head, legacyValue(field, text));
    }
    std::string out;
    appendFolded(out, propertyLine(field, text));
    return out;
}

// The line with a new value, folded, with its CR LF; the property's name,
// group and types stay unless its value was in an encoding the new text is
// not written in.
std::string rewritten(const CardLine &line, int field, std::string_view text, bool legacy)
{
    const Property &p = line.property;
    const std::string head = line.logical.substr(0, line.colon);
    if (legacy) {
        // A head whose parameters the rewrite would cut inside a quote is
        // written anew.
        const std::string kept = legacyHead(head);
        if (field == FieldName || p.binary || splitsAsQuotedPrintable(kept)
            || std::count(kept.begin(), kept.end(), '"') % 2 != 0)
            return newLine(field, text, true);
        const bool telUri = p.uri && (field == FieldPhone || field == FieldMobile);
        return legacyLine(kept, (telUri ? "tel:" : "") + legacyValue(field, text));
    }
    if (p.quotedPrintable || p.binary || !p.charset.empty() || field == FieldName || splitsAsQuotedPrintable(head))
        return newLine(field, text, false);
    const bool telUri = p.uri && (field == FieldPhone || field == FieldMobile);
    std::string out;
    appendFolded(out, head + (telUri ? ":tel:" : ":") + value(field, text));
    return out;
}

// What the card's other properties add to the note ("Zi de nastere: ...")
// stays in them; writing it into NOTE as well would double it at each
// round trip.
std::string ownNote(const std::vector<CardLine> &lines, int noteLine, const std::string &note,
                    const ImportLabels &labels);

// The note may have been read in another language than the one in use: the
// built-in words are tried as well.
std::string ownNoteInAnyLanguage(const std::vector<CardLine> &lines, int noteLine, const std::string &note,
                                 const ImportLabels &labels)
{
    std::string own = ownNote(lines, noteLine, note, labels);
    const ImportLabels builtIn;
    if (own == note && !(labels == builtIn))
        own = ownNote(lines, noteLine, note, builtIn);
    return own;
}

std::string ownNote(const std::vector<CardLine> &lines, int noteLine, const std::string &note,
                    const ImportLabels &labels)
{
    std::string rest = "BEGIN:VCARD\r\n";
    for (int i = 0; i < int(lines.size()); ++i)
        if (i != noteLine && lines[i].isProperty) {
            rest.append(lines[i].logical);
            rest += "\r\n";
        }
    rest += "END:VCARD\r\n";
    const std::string added = entryOfCard(rest, labels).fields[FieldNote];
    if (added.empty())
        return note;
    if (note == added)
        return {};
    // It follows the card's own note, and text may have been added after it.
    const std::string suffix = "; " + added;
    if (note.size() > suffix.size() && note.compare(note.size() - suffix.size(), suffix.size(), suffix) == 0)
        return note.substr(0, note.size() - suffix.size());
    if (note.compare(0, added.size() + 2, added + "; ") == 0)
        return note.substr(added.size() + 2);
    const std::size_t inside = note.rfind(suffix + "; ");
    if (inside != std::string::npos)
        return note.substr(0, inside) + note.substr(inside + suffix.size());
    return note;
}

std::string editFields(std::string_view card, const TPhoneEntry &entry, bool mayEnd, const ImportLabels &labels)
{
    int open = 0;
    const std::vector<CardLine> lines = firstCard(card, &open);
    if (lines.empty())
        return vcardCard(entry, {}, VCardVersion::V30);
    // Before its first VERSION the reader takes 3.0's rules until the card
    // shows syntax only 2.1 has.
    bool versioned = false, legacySyntax = false, firstProperty = true;
    for (const CardLine &line : lines) {
        if (!line.isProperty)
            continue;
        if (line.property.name == "VERSION") {
            versioned = firstProperty;
            break;
        }
        firstProperty = false;
        legacySyntax = legacySyntax || line.property.bareParameter || line.property.quotedPrintable;
    }
    if ((open > 0 || !versioned) && mayEnd) {
        // A card that never ends is edited as the card it is read as, ended;
        // one that does not begin with its VERSION gets the one its first
        // lines are read in.
        std::string ended;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ended.append(lines[i].raw);
            ended += "\r\n";
            if (i == 0 && !versioned)
                ended += legacySyntax ? "VERSION:2.1\r\n" : "VERSION:3.0\r\n";
        }
        for (int i = 0; i < open; ++i)
            ended += "END:VCARD\r\n";
        return editFields(ended, entry, false, labels);
    }
    // What the fields were read from is this card alone: the reader skips a
    // card with nothing to read and would give the next one's.
    const std::string_view own(lines.front().raw.data(),
                               std::size_t(lines.back().raw.data() + lines.back().raw.size() - lines.front().raw.data()));
    const TPhoneEntry before = entryOfCard(own, labels);
    const std::vector<bool> legacy = legacyLines(lines);
    FieldLines at = findFieldLines(lines, legacy, before);
    // A fax or pager number holds the phone field only while the card has
    // no other number: beside a mobile it keeps its line and the phone gets
    // a line of its own.
    bool phoneApart = false;
    if (at.line[FieldPhone] >= 0 && !entry.fields[FieldPhone].empty() && !entry.fields[FieldMobile].empty()) {
        const PhoneKind kind = phoneKind(lines[std::size_t(at.line[FieldPhone])].property);
        phoneApart = kind == PhoneKind::Fax || kind == PhoneKind::Pager;
        if (phoneApart)
            at.line[FieldPhone] = -1;
    }

    // What replaces each changed line; an empty text drops it.
    std::vector<std::optional<std::string>> replacement(lines.size());
    std::vector<std::string> added;
    for (int f = 0; f < FieldCount; ++f) {
        if (entry.fields[f] == before.fields[f] && !(f == FieldPhone && phoneApart))
            continue;
        const std::string text = f == FieldNote ? ownNoteInAnyLanguage(lines, at.line[f], entry.fields[f], labels) : entry.fields[f];
        if (f == FieldName && at.structuredName >= 0) {
            const bool legacyName = legacy[std::size_t(at.structuredName)];
            std::string n;
            if (!legacyName)
                appendFolded(n, structuredName(text));
            replacement[at.structuredName] = legacyName ? legacyStructuredName(text) : n;
        }
        if (at.line[f] >= 0)
            replacement[at.line[f]] = text.empty() && f != FieldName
                                          ? std::string()
                                          : rewritten(lines[at.line[f]], f, text, legacy[std::size_t(at.line[f])]);
        else if (!text.empty())
            added.push_back(newLine(f, text, legacy.back()));  // before the END
    }

    // New lines go before the END, or before a quoted-printable line that
    // ends in a soft break, which would take them in (only the END stops it).
    std::size_t addAt = lines.size() - 1;
    if (addAt > 0) {
        const CardLine &last = lines[addAt - 1];
        if (last.softBreak && !replacement[addAt - 1])
            --addAt;
    }
    std::string out;
    out.reserve(card.size() + 256);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == addAt)
            for (const std::string &line : added)
                out += line;
        if (!replacement[i]) {
            out.append(lines[i].raw);
            out += "\r\n";
        } else {
            out += *replacement[i];
        }
    }
    return out;
}

} // namespace

std::string editVCardFields(std::string_view card, const TPhoneEntry &entry, const ImportLabels &labels)
{
    return editFields(card, entry, true, labels);
}

} // namespace carnetix
