// The LDIF writer, in the form a mail program's address book imports.
#include "io/ldif.h"

#include "core/phonelist.h"
#include "io/exporttext.h"
#include "io/vcardproperty.h"

#include <QByteArray>
#include <QUuid>
#include <algorithm>

namespace carnetix {

namespace {

QByteArray utf8Of(std::string_view field)
{
    return exportText(field).toUtf8();
}

// RFC 2849's SAFE-STRING, and no blank at either end, which readers trim.
bool isSafe(const QByteArray &value)
{
    if (value.isEmpty())
        return true;
    const char first = value.front(), last = value.back();
    if (first == ':' || first == '<' || first == ' ' || first == '\t' || last == ' ' || last == '\t')
        return false;
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0 || u == '\r' || u == '\n' || u >= 0x80;
    });
}

// Lines longer than 76 octets go on in lines that start with a blank.
void appendFolded(std::string &out, const QByteArray &line)
{
    constexpr qsizetype width = 76;
    qsizetype at = 0;
    qsizetype room = width;
    while (line.size() - at > room) {
        out.append(line.constData() + at, std::size_t(room));
        out += "\r\n ";
        at += room;
        room = width - 1;
    }
    out.append(line.constData() + at, std::size_t(line.size() - at));
    out += "\r\n";
}

void appendAttribute(std::string &out, const char *name, const QByteArray &value)
{
    QByteArray line(name);
    if (isSafe(value))
        line += ": " + value;
    else
        line += ":: " + value.toBase64();
    appendFolded(out, line);
}

// A value inside a DN (RFC 4514): the special characters after a
// backslash, and a blank or "#" at the start.
QByteArray dnValue(const QByteArray &value)
{
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool edgeBlank = c == ' ' && (i == 0 || i == value.size() - 1);
        if (QByteArrayView(",+\"\\<>;=").contains(c) || edgeBlank || (c == '#' && i == 0))
            out += '\\';
        out += c;
    }
    return out;
}

// The mail program's own: "cn=Name,mail=address", either alone when the
// other is empty; an entry with neither is named by its identity.
QByteArray distinguishedName(const QByteArray &name, const QByteArray &mail, const QUuid &uid)
{
    QByteArrayList parts;
    if (!name.isEmpty())
        parts << "cn=" + dnValue(name);
    if (!mail.isEmpty())
        parts << "mail=" + dnValue(mail);
    if (parts.isEmpty())
        parts << "uid=" + uid.toByteArray(QUuid::WithoutBraces);
    return parts.join(',');
}

} // namespace

std::string ldifText(const PhoneList &list)
{
    std::string out;
    EntryUids uids;
    for (int row = 0, n = list.count(); row < n; ++row) {
        const QUuid uid = uids(list, row);
        const QByteArray name = utf8Of(list.field(row, FieldName));
        appendAttribute(out, "dn", distinguishedName(name, utf8Of(list.field(row, FieldEmail)), uid));
        out += "objectclass: top\r\nobjectclass: person\r\nobjectclass: organizationalPerson\r\n"
               "objectclass: inetOrgPerson\r\nobjectclass: mozillaAbPersonAlpha\r\n";
        // Given and family name as the vCard's N has them; cn is the name
        // as typed.
        const vcard::NameParts parts = vcard::nameParts(list.field(row, FieldName));
        const std::string given = parts.additional.empty() ? parts.given : parts.given + ' ' + parts.additional;
        if (!given.empty())
            appendAttribute(out, "givenName", utf8Of(given));
        if (!parts.family.empty())
            appendAttribute(out, "sn", utf8Of(parts.family));
        for (const FieldInfo &info : FieldTable) {
            const std::string_view text = list.field(row, info.field);
            if (!text.empty())
                appendAttribute(out, info.ldifAttribute, utf8Of(text));
        }
        out += "\r\n";
    }
    return out;
}

} // namespace carnetix
