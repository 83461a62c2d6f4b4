// The LDIF reader: each record's attributes become one entry, by the
// attributes mail programs and directory servers write.
#include "io/ldif.h"

#include "io/ldifrecords.h"

#include <QHash>
#include <array>

namespace carnetix {

namespace {

enum class Role : unsigned char {
    Other,  // labelled into the note under its own name
    Skip,   // machine data, secrets, pictures
    Name, DisplayName, Given, Family,
    Phone, Mobile, Fax, Pager, Email, Note,
    Street, City, PostalCode, Region, Country, WholeAddress,
    Organization, Unit, Title, Nickname, Web, BirthYear, BirthMonth, BirthDay,
};

enum Place : unsigned char { Home, Work, Places };

struct Known {
    const char *key;  // lower case
    Role role;
    Place place = Home;
};

// Each field's own attribute (the field table's) comes first; these are the
// other names mail programs and directories use.
constexpr Known knownAttributes[] = {
    {"commonname", Role::Name}, {"displayname", Role::DisplayName},
    {"givenname", Role::Given}, {"gn", Role::Given}, {"sn", Role::Family}, {"surname", Role::Family},
    {"telephonenumber", Role::Phone, Work}, {"homephone", Role::Phone}, {"cellphone", Role::Mobile},
    {"carphone", Role::Mobile}, {"facsimiletelephonenumber", Role::Fax}, {"fax", Role::Fax},
    {"pager", Role::Pager}, {"mozillasecondemail", Role::Email}, {"xmozillasecondemail", Role::Email},
    {"mozillahomestreet2", Role::Street}, {"mozillahomelocalityname", Role::City},
    {"mozillahomestate", Role::Region}, {"mozillahomepostalcode", Role::PostalCode},
    {"mozillahomecountryname", Role::Country}, {"homepostaladdress", Role::WholeAddress},
    {"street", Role::Street, Work}, {"streetaddress", Role::Street, Work}, {"mozillaworkstreet2", Role::Street, Work},
    {"postofficebox", Role::Street, Work}, {"l", Role::City, Work}, {"localityname", Role::City, Work},
    {"st", Role::Region, Work}, {"stateorprovincename", Role::Region, Work}, {"postalcode", Role::PostalCode, Work},
    {"c", Role::Country, Work}, {"co", Role::Country, Work}, {"countryname", Role::Country, Work},
    {"friendlycountryname", Role::Country, Work}, {"postaladdress", Role::WholeAddress, Work},
    {"o", Role::Organization}, {"organizationname", Role::Organization}, {"ou", Role::Unit},
    {"organizationalunitname", Role::Unit}, {"department", Role::Unit}, {"title", Role::Title},
    {"mozillanickname", Role::Nickname}, {"xmozillanickname", Role::Nickname},
    {"mozillahomeurl", Role::Web}, {"mozillaworkurl", Role::Web}, {"homeurl", Role::Web}, {"workurl", Role::Web},
    {"labeleduri", Role::Web}, {"birthyear", Role::BirthYear}, {"birthmonth", Role::BirthMonth},
    {"birthday", Role::BirthDay},
    {"dn", Role::Skip}, {"objectclass", Role::Skip}, {"changetype", Role::Skip}, {"control", Role::Skip},
    {"modifytimestamp", Role::Skip}, {"createtimestamp", Role::Skip}, {"modifiersname", Role::Skip},
    {"creatorsname", Role::Skip}, {"entryuuid", Role::Skip}, {"entrycsn", Role::Skip}, {"entrydn", Role::Skip},
    {"structuralobjectclass", Role::Skip}, {"hassubordinates", Role::Skip}, {"subschemasubentry", Role::Skip},
    {"userpassword", Role::Skip}, {"jpegphoto", Role::Skip}, {"photo", Role::Skip}, {"thumbnailphoto", Role::Skip},
    {"usercertificate", Role::Skip}, {"usersmimecertificate", Role::Skip}, {"mozillausehtmlmail", Role::Skip},
    {"xmozillausehtmlmail", Role::Skip}, {"member", Role::Skip}, {"uniquemember", Role::Skip},
    {"memberof", Role::Skip}, {"objectguid", Role::Skip}, {"objectsid", Role::Skip},
};

Role roleOfField(int field)
{
    switch (field) {
    case FieldName: return Role::Name;
    case FieldPhone: return Role::Phone;
    case FieldEmail: return Role::Email;
    case FieldMobile: return Role::Mobile;
    case FieldAddress: return Role::Street;
    default: return Role::Note;
    }
}

const QHash<QByteArray, Known> &attributeTable()
{
    static const QHash<QByteArray, Known> table = [] {
        QHash<QByteArray, Known> t;
        for (const FieldInfo &info : FieldTable)
            t.insert(QByteArray(info.ldifAttribute).toLower(), Known{"", roleOfField(info.field), Home});
        for (const Known &k : knownAttributes)
            if (!t.contains(k.key))
                t.insert(k.key, k);
        return t;
    }();
    return table;
}

Known knownOf(const std::string &key)
{
    return attributeTable().value(QByteArray::fromStdString(key), Known{"", Role::Other, Home});
}

bool isOneOf(const std::string &value, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (vcard::equalsNoCase(value, n))
            return true;
    return false;
}

enum class Kind { Person, NotPerson, Unknown };

// By its object classes; a record without any is read as a person when it
// holds a person's data.
Kind kindOf(const std::vector<ldif::Attribute> &record)
{
    bool classes = false;
    for (const ldif::Attribute &a : record) {
        if (a.key == "changetype" && !vcard::equalsNoCase(a.value, "add"))
            return Kind::NotPerson;
        if (a.key != "objectclass")
            continue;
        classes = true;
        if (isOneOf(a.value, {"person", "organizationalPerson", "inetOrgPerson", "residentialPerson",
                              "mozillaAbPersonAlpha", "mozillaAbPersonObsolete", "user", "contact", "posixAccount"}))
            return Kind::Person;
    }
    return classes ? Kind::NotPerson : Kind::Unknown;
}

QString textOf(const ldif::Attribute &a)
{
    return decodeValue(a.value);
}

// homePostalAddress and postalAddress: lines joined by "$", "\24" a dollar
// and "\5C" a backslash.
QString postalLines(const QString &value)
{
    QStringList lines;
    for (QString line : value.split(QLatin1Char('$'))) {
        line.replace(QStringLiteral("\\24"), QStringLiteral("$")).replace(QStringLiteral("\\5C"), QStringLiteral("\\"))
            .replace(QStringLiteral("\\5c"), QStringLiteral("\\"));
        lines << line.trimmed();
    }
    return joinParts(lines);
}

using W = ImportLabels::Word;

class RecordReader {
public:
    RecordReader(ImportProgress *progress, const ImportLabels &labels) : m_labels(labels)
    {
        m_card.setProgress(progress);
        m_card.setLabels(labels);
    }

    void read(const std::vector<ldif::Attribute> &record, ContactRead &out)
    {
        // The name first: a record's other text may fill what an entry can hold.
        QString cn, displayName, given, family;
        for (const ldif::Attribute &a : record) {
            if (a.url || a.binary || a.value.empty())
                continue;
            switch (knownOf(a.key).role) {
            case Role::Name: keepOrNote(cn, textOf(a), m_labels[W::Name]); break;
            case Role::DisplayName: keepOrNote(displayName, textOf(a), m_labels[W::Name]); break;
            case Role::Given: keepOrNote(given, textOf(a), QString::fromStdString(a.name)); break;
            case Role::Family: keepOrNote(family, textOf(a), QString::fromStdString(a.name)); break;
            default: break;
            }
        }
        m_card.setName(displayName.isEmpty() ? cn : displayName);
        if (!displayName.isEmpty() && !cn.isEmpty() && cn != displayName)
            m_card.addOther(m_labels[W::Name], cn);
        m_card.setNameFallback((given + QLatin1Char(' ') + family).trimmed());

        std::array<PostalAddress, Places> addresses;
        QString organization, birth[3];
        for (const ldif::Attribute &a : record) {
            if (a.url || a.binary || a.value.empty())
                continue;
            const Known known = knownOf(a.key);
            const QString text = textOf(a);
            PostalAddress &address = addresses[known.place];
            switch (known.role) {
            case Role::Skip: case Role::Name: case Role::DisplayName: case Role::Given: case Role::Family: break;
            case Role::Phone:
                m_card.addPhone(known.place == Work ? m_labels.work(W::Phone) : m_labels[W::Phone], text,
                                PhoneKind::Voice, ContactBuilder::NoPreference);
                break;
            case Role::Mobile: m_card.addPhone(m_labels[W::Mobile], text, PhoneKind::Cell, ContactBuilder::NoPreference); break;
            case Role::Fax: m_card.addPhone(m_labels[W::Fax], text, PhoneKind::Fax, ContactBuilder::NoPreference); break;
            case Role::Pager: m_card.addPhone(m_labels[W::Pager], text, PhoneKind::Pager, ContactBuilder::NoPreference); break;
            case Role::Email: m_card.addEmail(m_labels[W::Email], text); break;
            case Role::Note: m_card.addNote(m_labels[W::Note], text); break;
            case Role::Street: address.street << text; break;
            case Role::City: address.city = text; break;
            case Role::PostalCode: address.postalCode = text; break;
            case Role::Region: address.region = text; break;
            case Role::Country: address.country = text; break;
            case Role::WholeAddress: address.whole = postalLines(text); break;
            case Role::Organization: organization.prepend(text + QStringLiteral(", ")); break;
            case Role::Unit: organization.append(text + QStringLiteral(", ")); break;
            case Role::Title: m_card.addOther(m_labels[W::Title], text); break;
            case Role::Nickname: m_card.addOther(m_labels[W::Nickname], text); break;
            case Role::Web: m_card.addOther(m_labels[W::Web], text); break;
            case Role::BirthYear: birth[0] = text; break;
            case Role::BirthMonth: birth[1] = text; break;
            case Role::BirthDay: birth[2] = text; break;
            case Role::Other: m_card.addOther(QString::fromStdString(a.name), text); break;
            }
        }
        m_card.addAddress(m_labels.home(W::Address), addresses[Home].text());
        m_card.addAddress(m_labels.work(W::Address), addresses[Work].text());
        organization.chop(2);
        m_card.addOther(m_labels[W::Organization], organization);
        QStringList date;
        for (const QString &part : birth)
            if (!part.isEmpty())
                date << part;
        m_card.addOther(m_labels[W::Birthday], date.join(QLatin1Char('-')));
        m_card.finish(out);
    }

private:
    // The first value takes the place; another, different one goes to the
    // note.
    void keepOrNote(QString &place, const QString &text, const QString &label)
    {
        if (place.isEmpty())
            place = text;
        else if (text != place)
            m_card.addOther(label, text);
    }

    const ImportLabels &m_labels;
    ContactBuilder m_card;
};

} // namespace

bool looksLikeLdif(std::string_view bytes)
{
    return ldif::looksLikeLdif(bytes);
}

ContactRead readLdif(std::string_view bytes, ImportProgress *progress, const ImportLabels &labels)
{
    ContactRead read;
    ldif::Records records(bytes);
    RecordReader reader(progress, labels);
    std::vector<ldif::Attribute> record;
    ProgressPace pace;
    // A record keeps the text of an entry and a little more; the rest of a
    // hostile record is read past.
    constexpr std::size_t keep = std::size_t(MaxImportedEntryBytes) + 64 * 1024;
    for (;;) {
        reportProgress(progress, pace, records.position(), bytes.size());
        std::size_t dropped = 0;
        if (!records.next(record, keep, &dropped))
            break;
        if (record.front().key != "dn")
            continue;  // no entry: a search's result line
        if (kindOf(record) == Kind::NotPerson) {
            ++read.notPeople;
            continue;
        }
        const qsizetype before = read.shortened;
        const std::size_t entries = read.entries.size();
        reader.read(record, read);
        if (dropped > 0 && read.entries.size() > entries && read.shortened == before)
            ++read.shortened;
    }
    return read;
}

} // namespace carnetix
