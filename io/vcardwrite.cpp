// The vCard writer (3.0 and 4.0).
#include "io/vcard.h"

#include "core/codepage.h"
#include "core/phonelist.h"
#include "io/exporttext.h"

#include <QByteArray>
#include <QHash>
#include <QUuid>

namespace carnetix {

namespace {

// vCard text escapes: backslash, comma, semicolon, line breaks.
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

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The name as N's components. Only a single comma says which part is the
// family name ("Georgescu, Elena"); otherwise the order is unknown
// (Romanian lists often put the family name first), so the whole name is
// the family name, which readers show as it is and sort by.
std::string structuredName(std::string_view name)
{
    const std::size_t comma = name.find(',');
    if (comma != std::string_view::npos && name.find(',', comma + 1) == std::string_view::npos)
        return "N:" + escaped(trimmed(name.substr(0, comma))) + ";" + escaped(trimmed(name.substr(comma + 1))) + ";;;";
    return "N:" + escaped(name) + ";;;;";
}

// Name-based UUIDs in a namespace of our own.
const QUuid uidNamespace(0x7041616c, 0x8bb1, 0x44b3, 0xa4, 0x07, 0x00, 0x5a, 0xfd, 0x77, 0xc6, 0x8c);

class UidMaker {
public:
    std::string operator()(const PhoneList &list, int row)
    {
        QByteArray data;
        for (int f = 0; f < FieldCount; ++f) {
            const std::string_view text = list.field(row, f);
            data += QByteArray::number(qsizetype(text.size())) + ':';
            data.append(text.data(), qsizetype(text.size()));
        }
        const QUuid first = QUuid::createUuidV5(uidNamespace, data);
        const int before = m_seen[first]++;
        const QUuid uid = before == 0 ? first : QUuid::createUuidV5(uidNamespace, data + '#' + QByteArray::number(before));
        return "UID:urn:uuid:" + uid.toString(QUuid::WithoutBraces).toStdString();
    }

private:
    QHash<QUuid, int> m_seen;
};

} // namespace

std::string vcardText(const PhoneList &list, VCardVersion version)
{
    std::string out;
    UidMaker uidOf;
    const int n = list.count();
    for (int row = 0; row < n; ++row) {
        out += version == VCardVersion::V30 ? "BEGIN:VCARD\r\nVERSION:3.0\r\n" : "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        const std::string_view name = list.field(row, FieldName);
        appendFolded(out, "FN:" + escaped(name));
        appendFolded(out, structuredName(name));
        auto put = [&](int field, const char *prefix, const char *suffix = "") {
            const std::string_view text = list.field(row, field);
            if (!text.empty())
                appendFolded(out, prefix + escaped(text) + suffix);
        };
        // A bare TYPE=voice is not read as a phone number everywhere.
        put(FieldPhone, "TEL;TYPE=home,voice:");
        put(FieldMobile, "TEL;TYPE=cell:");
        put(FieldEmail, "EMAIL:");
        put(FieldAddress, "ADR:;;", ";;;;");
        put(FieldNote, "NOTE:");
        out += uidOf(list, row);
        out += "\r\nEND:VCARD\r\n";
    }
    return out;
}

std::string vcardText(const PhoneList &list)
{
    return vcardText(list, VCardVersion::V40);
}

} // namespace carnetix
