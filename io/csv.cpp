#include "io/csv.h"

#include "lang/texttable.h"

#include "core/codepage.h"
#include "core/phonelist.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>

namespace carnetix {

namespace {

enum class Column { Other, Name, First, Middle, Last, Phone, Mobile, Email, Address, Note, Skip };

struct Header {
    Column role = Column::Other;
    QString label;   // as written, for the note
    int typeColumn = -1;  // "Phone 1 - Type" beside "Phone 1 - Value"
};

Column roleOf(const QString &key)
{
    static const std::map<QString, Column> known = {
        {QStringLiteral("name"), Column::Name},
        {QStringLiteral("full name"), Column::Name},
        {QStringLiteral("display name"), Column::Name},
        {QStringLiteral("nume"), Column::Name},
        {QStringLiteral("first name"), Column::First},
        {QStringLiteral("given name"), Column::First},
        {QStringLiteral("middle name"), Column::Middle},
        {QStringLiteral("additional name"), Column::Middle},
        {QStringLiteral("last name"), Column::Last},
        {QStringLiteral("family name"), Column::Last},
        {QStringLiteral("surname"), Column::Last},
        {QStringLiteral("phone"), Column::Phone},
        {QStringLiteral("telephone"), Column::Phone},
        {QStringLiteral("phone number"), Column::Phone},
        {QStringLiteral("primary phone"), Column::Phone},
        {QStringLiteral("home phone"), Column::Phone},
        {QStringLiteral("home phone 2"), Column::Phone},
        {QStringLiteral("business phone"), Column::Phone},
        {QStringLiteral("business phone 2"), Column::Phone},
        {QStringLiteral("work phone"), Column::Phone},
        {QStringLiteral("other phone"), Column::Phone},
        {QStringLiteral("telefon"), Column::Phone},
        {QStringLiteral("mobile"), Column::Mobile},
        {QStringLiteral("mobile phone"), Column::Mobile},
        {QStringLiteral("mobile number"), Column::Mobile},
        {QStringLiteral("cell phone"), Column::Mobile},
        {QStringLiteral("cellular phone"), Column::Mobile},
        {QStringLiteral("mobil"), Column::Mobile},
        {QStringLiteral("e-mail"), Column::Email},
        {QStringLiteral("email"), Column::Email},
        {QStringLiteral("e-mail address"), Column::Email},
        {QStringLiteral("email address"), Column::Email},
        {QStringLiteral("primary email"), Column::Email},
        {QStringLiteral("secondary email"), Column::Email},
        {QStringLiteral("e-mail 2 address"), Column::Email},
        {QStringLiteral("e-mail 3 address"), Column::Email},
        {QStringLiteral("address"), Column::Address},
        {QStringLiteral("home address"), Column::Address},
        {QStringLiteral("work address"), Column::Address},
        {QStringLiteral("business address"), Column::Address},
        {QStringLiteral("adresa"), Column::Address},
        {QStringLiteral("note"), Column::Note},
        {QStringLiteral("notes"), Column::Note},
        {QStringLiteral("nota"), Column::Note},
    };
    const auto it = known.find(key);
    return it == known.end() ? Column::Other : it->second;
}

// Columns numbered by the webmail export: "Phone 1 - Value", "E-mail 2 - Type",
// "Address 1 - Formatted", "Address 1 - City".
const QRegularExpression &numberedColumn()
{
    static const QRegularExpression re(QStringLiteral("^(phone|e-mail|email|address) (\\d+) - (.+)$"));
    return re;
}

std::vector<Header> headersOf(const std::vector<QString> &names)
{
    std::vector<Header> headers(names.size());
    std::map<QString, int> index;
    for (std::size_t i = 0; i < names.size(); ++i) {
        headers[i].label = names[i].trimmed();
        index[headers[i].label.toLower()] = int(i);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString key = headers[i].label.toLower();
        Header &h = headers[i];
        h.role = roleOf(key);
        const QRegularExpressionMatch m = numberedColumn().match(key);
        if (h.role != Column::Other || !m.hasMatch())
            continue;
        const QString kind = m.captured(1), number = m.captured(2), part = m.captured(3);
        const QString stem = kind + QLatin1Char(' ') + number + QStringLiteral(" - ");
        const auto sibling = [&](const char *what) {
            const auto it = index.find(stem + QLatin1String(what));
            return it == index.end() ? -1 : it->second;
        };
        if (part == QLatin1String("type")) {
            if (sibling(kind == QLatin1String("address") ? "formatted" : "value") >= 0)
                h.role = Column::Skip;  // read with its value
        } else if (kind == QLatin1String("address")) {
            if (part == QLatin1String("formatted"))
                h.role = Column::Address;
            else if (sibling("formatted") >= 0)
                h.role = Column::Skip;  // a piece of the formatted address
            h.typeColumn = sibling("type");
        } else if (part == QLatin1String("value")) {
            h.role = kind == QLatin1String("phone") ? Column::Phone : Column::Email;
            h.typeColumn = sibling("type");
        }
    }
    return headers;
}

// RFC 4180 records: fields may be quoted, "" is a quote, and a quoted field
// may hold separators and line breaks.
class Records {
public:
    explicit Records(std::string_view text) : m_text(text) {}

    char guessSeparator() const
    {
        int counts[3] = {0, 0, 0};
        const char seps[3] = {',', ';', '\t'};
        bool quoted = false;
        for (char c : m_text) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\r' || c == '\n'))
                break;
            else if (!quoted)
                for (int k = 0; k < 3; ++k)
                    counts[k] += c == seps[k];
        }
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (counts[k] > counts[best])
                best = k;
        return seps[best];
    }

    // False at the end of the text. *cut is set when the text ends inside
    // quotes; that record is not returned.
    bool next(char sep, std::vector<std::string> &fields, bool *cut)
    {
        fields.clear();
        const std::size_t n = m_text.size();
        if (m_pos >= n)
            return false;
        std::string field;
        for (;;) {
            if (m_pos < n && m_text[m_pos] == '"') {
                ++m_pos;
                for (;;) {
                    if (m_pos >= n) {
                        *cut = true;
                        m_pos = n;
                        return false;
                    }
                    const std::size_t quote = m_text.find('"', m_pos);
                    if (quote == std::string_view::npos) {
                        m_pos = n;
                        continue;
                    }
                    field.append(m_text.substr(m_pos, quote - m_pos));
                    m_pos = quote + 1;
                    if (m_pos < n && m_text[m_pos] == '"') {
                        field += '"';
                        ++m_pos;
                        continue;
                    }
                    break;
                }
            }
            // Unquoted text, or what stands after a closing quote.
            while (m_pos < n && m_text[m_pos] != sep && m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
                field += m_text[m_pos++];
            fields.push_back(std::move(field));
            field.clear();
            if (m_pos >= n)
                return true;
            const char c = m_text[m_pos++];
            if (c == sep)
                continue;
            if (c == '\r' && m_pos < n && m_text[m_pos] == '\n')
                ++m_pos;
            return true;
        }
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool blank(const std::vector<std::string> &fields)
{
    for (const std::string &f : fields)
        if (!f.empty())
            return false;
    return true;
}

bool typedCell(const QString &type)
{
    return type.contains(QStringLiteral("mobile"), Qt::CaseInsensitive)
           || type.contains(QStringLiteral("cell"), Qt::CaseInsensitive);
}

void appendCsvField(std::string &out, std::string_view field)
{
    const QByteArray utf8 = decodeText(field).toUtf8();
    if (utf8.contains(',') || utf8.contains('"') || utf8.contains(';') || utf8.contains('\r')
        || utf8.contains('\n')) {
        out += '"';
        for (char c : utf8) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    } else {
        out.append(utf8.constData(), std::size_t(utf8.size()));
    }
}

} // namespace

ContactRead readCsv(std::string_view bytes)
{
    ContactRead read;
    Records records(bytes);
    const char sep = records.guessSeparator();
    std::vector<std::string> fields;
    bool cut = false;
    if (!records.next(sep, fields, &cut))
        throw ImportError(TextLine::ImportNeither);
    std::vector<QString> names;
    for (const std::string &f : fields)
        names.push_back(decodeValue(f));
    const std::vector<Header> headers = headersOf(names);
    const bool known = std::any_of(headers.begin(), headers.end(), [](const Header &h) {
        return h.role == Column::Name || h.role == Column::First || h.role == Column::Last
               || h.role == Column::Phone || h.role == Column::Mobile || h.role == Column::Email;
    });
    if (!known)
        throw ImportError(TextLine::ImportNeither);

    ContactBuilder card;
    while (records.next(sep, fields, &cut)) {
        if (blank(fields))
            continue;
        QString first, middle, last;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].empty())
                continue;
            const QString text = decodeValue(fields[i]);
            if (i >= headers.size()) {
                card.addOther(QStringLiteral("Column %1").arg(i + 1), text);
                continue;
            }
            const Header &h = headers[i];
            const QString type = h.typeColumn >= 0 && std::size_t(h.typeColumn) < fields.size()
                                     ? decodeValue(fields[std::size_t(h.typeColumn)])
                                     : QString();
            const QString label = type.isEmpty() ? h.label : h.label + QStringLiteral(" (") + type + QLatin1Char(')');
            switch (h.role) {
            case Column::Name: card.setName(text); break;
            case Column::First: first = text; break;
            case Column::Middle: middle = text; break;
            case Column::Last: last = text; break;
            case Column::Phone: card.addPhone(label, text, typedCell(type)); break;
            case Column::Mobile: card.addPhone(label, text, true); break;
            case Column::Email: card.addEmail(label, text); break;
            case Column::Address: card.addAddress(label, text); break;
            case Column::Note: card.addNote(label, text); break;
            case Column::Skip: break;
            case Column::Other: card.addOther(h.label, text); break;
            }
        }
        QStringList parts;
        for (const QString &p : {first, middle, last})
            if (!p.isEmpty())
                parts << p;
        card.setNameFallback(parts.join(QLatin1Char(' ')));
        card.finish(read);
    }
    read.cut = cut;
    return read;
}

std::string csvText(const PhoneList &list)
{
    std::string out = "Name,Phone,E-mail,Mobile,Address,Note\r\n";
    const int n = list.count();
    for (int row = 0; row < n; ++row) {
        for (int f = 0; f < FieldCount; ++f) {
            if (f > 0)
                out += ',';
            appendCsvField(out, list.field(row, f));
        }
        out += "\r\n";
    }
    return out;
}

} // namespace carnetix
