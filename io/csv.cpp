/*
 * Turns CSV bytes into contacts, and a phone list back into CSV text. On the way in, the bytes are
 * brought to UTF-8 and cut into records; the first record settles the layout of the columns or,
 * failing that, a sample of the rows does. One RowReader then files each row that is not blank,
 * cell by cell, into the ContactRead. The way out quotes and guards the fields of the list. Both
 * ways share looksLikeFormula, so the apostrophe put on in writing is the one taken off in
 * reading; the two must change together.
 */
#include "io/csv.h"

#include "core/phonelist.h"
#include "io/csvlayout.h"
#include "io/csvrecords.h"
#include "io/exporttext.h"
#include "io/textencoding.h"
#include "lang/texttable.h"

#include <QStringList>
#include <algorithm>

namespace carnetix {

namespace {

// Cells kept of a header row; of a data row, those of the header and a few
// more, labelled "Column N". The rest of a row is counted, not kept, so a
// row of millions of cells costs no more than the file.
constexpr std::size_t MaxHeaderColumns = 1024;
constexpr std::size_t ExtraColumns = 16;
// Rows read ahead to judge the columns of a file without a header row.
constexpr int ContentSampleRows = 200;

// A spreadsheet takes a cell that begins so for a formula; an apostrophe
// before it makes it text. A phone number ("+40 (21) 311-22.33", "-5") is
// left as it is. Apostrophes already there are skipped, so that a cell
// written with one more reads back as it was.
bool looksLikeFormula(std::string_view cell)
{
    // "''=1" has two apostrophes skipped and counts as a formula, so the writer adds a third and
    // the reader takes just one off.
    std::size_t i = 0;
    while (i < cell.size() && cell[i] == '\'')
        ++i;
    if (i == cell.size())
        return false;
    const char c = cell[i];
    if (c == '=' || c == '@' || c == '\t' || c == '\r')
        return true;
    if (c != '+' && c != '-')
        return false;
    // "+40 21" has only number characters after its sign and stays as it is; "-5+2" has a second
    // plus and is a formula. A lone "+" leaves nothing to check, and all_of holds for an empty
    // range, so it is plain text.
    const std::string_view rest = cell.substr(i + 1);
    return !std::all_of(rest.begin(), rest.end(), [](char d) {
        return (d >= '0' && d <= '9') || d == ' ' || d == '.' || d == '/' || d == '(' || d == ')' || d == '-';
    });
}

// Takes an apostrophe off only where the rest would have needed one: "'=A1" becomes "=A1", but
// "'90s" keeps its own. The result is a view into the caller's text.
std::string_view withoutFormulaGuard(std::string_view cell)
{
    if (!cell.empty() && cell[0] == '\'' && looksLikeFormula(cell.substr(1)))
        cell.remove_prefix(1);
    return cell;
}

QString cellText(const std::string &cell)
{
    return decodeValue(withoutFormulaGuard(cell));
}

// A label the webmail export gave a value: "* Mobile" marks the primary one.
QString cleanLabel(QString label)
{
    label = label.trimmed();
    if (label.startsWith(QLatin1String("* ")))
        label.remove(0, 2);
    return label.trimmed();
}

// Without several, the cell comes back whole and untrimmed, even with " ::: " in it. With several,
// the list may be empty, and the caller's loop then adds nothing.
QStringList valuesOf(const QString &cell, bool several)
{
    if (!several)
        return {cell};
    QStringList values;
    for (const QString &v : cell.split(QStringLiteral(" ::: ")))
        if (!v.trimmed().isEmpty())
            values << v.trimmed();
    return values;
}

bool labelSaysMobile(const QString &label)
{
    return label.contains(QStringLiteral("mobile"), Qt::CaseInsensitive)
           || label.contains(QStringLiteral("cell"), Qt::CaseInsensitive);
}

bool labelSaysFax(const QString &label)
{
    return label.contains(QStringLiteral("fax"), Qt::CaseInsensitive)
           || label.contains(QStringLiteral("pager"), Qt::CaseInsensitive);
}

// "* myContacts ::: Friends ::: * starred": the groups a person is in, less
// the one every contact is in.
QString groupsText(const QString &cell)
{
    QStringList kept;
    for (const QString &g : cell.split(QStringLiteral(" ::: "))) {
        const QString name = cleanLabel(g);
        if (!name.isEmpty() && name.compare(QLatin1String("myContacts"), Qt::CaseInsensitive) != 0)
            kept << name;
    }
    return kept.join(QStringLiteral(", "));
}

// "Street, Postal code City, Region, Country", empty parts left out.
struct AddressParts {
    QStringList street;
    QString city, postalCode, region, country, whole;

    bool isEmpty() const
    {
        return street.isEmpty() && city.isEmpty() && postalCode.isEmpty() && region.isEmpty() && country.isEmpty()
               && whole.isEmpty();
    }

    // The separate parts win: whole is used only when there are none of them, and is not mixed
    // with them. The trim covers a missing postal code or city.
    QString text() const
    {
        if (street.isEmpty() && city.isEmpty() && postalCode.isEmpty() && region.isEmpty() && country.isEmpty())
            return whole;
        const QString town = (postalCode + QLatin1Char(' ') + city).trimmed();
        return joinParts({street.join(QStringLiteral(", ")), town, region, country});
    }
};

// Holds references to the layout and the labels, so both must outlive it. The scratch members
// carry over between rows, so read() has to clear them before it takes a new one.
class RowReader {
public:
    RowReader(const CsvLayout &layout, ImportProgress *progress, const NoteLabels &labels)
        : m_layout(layout), m_labels(labels), m_addresses(layout.addresses.size())
    {
        m_card.setProgress(progress);
        m_card.setLabels(&labels);
    }

    // One row into one contact; cells beyond the kept ones were counted in
    // dropped.
    void read(const std::vector<std::string> &fields, std::size_t dropped, ContactRead &result)
    {
        ContactBuilder &card = m_card;
        std::vector<std::pair<int, QString>> &nameParts = m_nameParts;
        std::vector<int> &addressOrder = m_addressOrder;
        nameParts.clear();
        // Resets just the addresses the previous row touched, which addressOrder still lists.
        // Clearing the list first would leave that row's streets in the next contact.
        for (int a : addressOrder)
            m_addresses[std::size_t(a)] = AddressParts();
        addressOrder.clear();
        const std::size_t columns = m_layout.columns.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].empty())
                continue;
            const QString text = cellText(fields[i]);
            // i counts from 0 and the label from 1: under a layout of 5 columns, the first cell
            // beyond them has i = 5 and is labelled 6.
            if (i >= columns) {
                card.addOther(TextTable::filled(m_labels.word(TextLine::NoteColumn), QString::number(i + 1)), text);
                continue;
            }
            const CsvLayout::Column &c = m_layout.columns[i];
            // The label may stand in another cell of the same row, and a short row may end before
            // it. Below, fax and mobile are judged by this given label alone, not by the column's
            // own.
            const QString given = c.labelColumn >= 0 && std::size_t(c.labelColumn) < fields.size()
                                      ? cleanLabel(cellText(fields[std::size_t(c.labelColumn)]))
                                      : QString();
            const QString label = given.isEmpty() ? c.label : given;
            switch (c.role) {
            case CsvRole::Name: card.setName(text); break;
            case CsvRole::First: nameParts.emplace_back(0, text); break;
            case CsvRole::Middle: nameParts.emplace_back(1, text); break;
            case CsvRole::Last: nameParts.emplace_back(2, text); break;
            case CsvRole::Phone:
                for (const QString &v : valuesOf(text, c.severalValues)) {
                    if (labelSaysFax(given))
                        card.addOther(label, v);
                    else
                        card.addPhone(label, v, labelSaysMobile(given));
                }
                break;
            case CsvRole::Mobile: card.addPhone(label, text, true); break;
            case CsvRole::Fax: card.addOther(label, text); break;
            case CsvRole::Email:
                for (const QString &v : valuesOf(text, c.severalValues))
                    card.addEmail(label, v);
                break;
            case CsvRole::Street: case CsvRole::City: case CsvRole::PostalCode: case CsvRole::Region:
            case CsvRole::Country:
                addAddressPart(c, text, addressOrder);
                break;
            case CsvRole::Address:
                if (c.address >= 0)
                    addAddressPart(c, text, addressOrder);
                else
                    card.addAddress(label, text);
                break;
            case CsvRole::Note: card.addNote(label, text); break;
            case CsvRole::Groups: card.addOther(label, groupsText(text)); break;
            case CsvRole::Skip: break;
            case CsvRole::Other: card.addOther(label, text); break;
            }
        }
        // Parts of one address may lie in columns far apart, so addresses are added once the whole
        // row is read, in the order their first parts came.
        for (int a : addressOrder) {
            const CsvLayout::Address &where = m_layout.addresses[std::size_t(a)];
            QString label = where.labelColumn >= 0 && std::size_t(where.labelColumn) < fields.size()
                                ? cleanLabel(cellText(fields[std::size_t(where.labelColumn)]))
                                : QString();
            card.addAddress(label.isEmpty() ? where.label : label, m_addresses[std::size_t(a)].text());
        }
        // First, middle, last, whatever the order of the columns: "Doe", "Jane" under last and
        // first name gives "Jane Doe". A stable sort keeps cells of equal rank in file order.
        std::stable_sort(nameParts.begin(), nameParts.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList name;
        for (const auto &part : nameParts)
            name << part.second;
        card.setNameFallback(name.join(QLatin1Char(' ')));

        const qsizetype shortenedBefore = result.shortened;
        const std::size_t entriesBefore = result.entries.size();
        card.finish(result);
        // Dropped cells make a row count as shortened only if it gave an entry and finish() did
        // not raise the count itself; otherwise one row would be counted for both reasons.
        if (dropped > 0 && result.entries.size() > entriesBefore && result.shortened == shortenedBefore)
            ++result.shortened;
    }

private:
    // Needs a valid index in c.address; read() checks it only for CsvRole::Address, so the layout
    // must supply it for the other address roles.
    void addAddressPart(const CsvLayout::Column &c, const QString &text, std::vector<int> &order)
    {
        AddressParts &a = m_addresses[std::size_t(c.address)];
        // Tested before the part is stored: an address that is still empty takes its turn in the
        // order now.
        if (a.isEmpty())
            order.push_back(c.address);
        switch (c.role) {
        case CsvRole::Street: a.street << text; break;
        case CsvRole::City: a.city = text; break;
        case CsvRole::PostalCode: a.postalCode = text; break;
        case CsvRole::Region: a.region = text; break;
        case CsvRole::Country: a.country = text; break;
        default: a.whole = text; break;
        }
    }

    const CsvLayout &m_layout;
    const NoteLabels &m_labels;
    // Kept from row to row, so that a row costs no allocations of its own.
    ContactBuilder m_card;
    std::vector<std::pair<int, QString>> m_nameParts;  // rank, text
    std::vector<int> m_addressOrder;
    std::vector<AddressParts> m_addresses;
};

bool blank(const std::vector<std::string> &fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::string &f) { return f.empty(); });
}

std::vector<QString> decoded(const std::vector<std::string> &fields)
{
    std::vector<QString> out;
    out.reserve(fields.size());
    for (const std::string &f : fields)
        out.push_back(cellText(f));
    return out;
}

void appendCsvField(std::string &out, std::string_view field)
{
    // The guard goes on before the quoting, so it ends up inside the quotes: =A1;"x" is written as
    // "'=A1;""x""". A semicolon is quoted too, though the separator is a comma, because readers,
    // readCsv among them, may guess the separator.
    QByteArray utf8 = exportText(field).toUtf8();
    if (looksLikeFormula(std::string_view(utf8.constData(), std::size_t(utf8.size()))))
        utf8.prepend('\'');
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

ContactRead readCsv(std::string_view bytes, ImportProgress *progress, const NoteLabels &labels)
{
    ContactRead read;
    // Text that is not UTF-8 is read whole in the character set it is in.
    std::string converted;
    read.encoding = detectEncoding(bytes);
    if (!read.encoding.isEmpty()) {
        // bytes becomes a view of converted, which is therefore declared outside this block and
        // must stay unchanged until the reading ends. Progress is then measured against the
        // converted size.
        converted = convertToUtf8(bytes, read.encoding);
        bytes = converted;
    }

    CsvRecords records(bytes);
    records.setSeparator(records.guessSeparator());
    // Copied after the separator is set, so that a second reading of the first row splits it the
    // same way.
    const CsvRecords atStart = records;
    std::vector<std::string> fields;
    std::size_t dropped = 0;
    if (!records.next(fields, MaxHeaderColumns, &dropped))
        throw ImportError(TextLine::ImportNeither);
    const std::vector<QString> first = decoded(fields);
    CsvLayout layout = layoutOfHeader(first);
    if (!layout.knowsContacts()) {
        // The sample is read from a copy, which leaves records just after the first row. Blank
        // rows do not count towards the 200.
        CsvRecords ahead = records;
        std::vector<std::vector<QString>> sample;
        std::size_t ignored = 0;
        while (int(sample.size()) < ContentSampleRows && ahead.next(fields, MaxHeaderColumns, &ignored))
            if (!blank(fields))
                sample.push_back(decoded(fields));
        layout = layoutOfContent(first, sample, labels.word(TextLine::NoteColumn));
        if (!layout.knowsContacts())
            throw ImportError(TextLine::ImportNeither);
        read.headerless = !layout.headerRow;
    }

    RowReader rows(layout, progress, labels);
    const std::size_t keep = layout.columns.size() + ExtraColumns;
    if (!layout.headerRow)
        records = atStart;  // the first row is data: read it again, as a row
    ProgressPace pace;
    for (;;) {
        reportProgress(progress, pace, records.position(), bytes.size());
        dropped = 0;
        if (!records.next(fields, keep, &dropped))
            break;
        if (!blank(fields))
            rows.read(fields, dropped, read);
    }
    read.cut = records.cut();
    return read;
}

std::string csvText(const PhoneList &list)
{
    std::string out;
    // The names follow the order of FieldTable, the cells below them the numbers 0 to FieldCount -
    // 1, so the table must be in number order. The names are written unquoted and must need no
    // quotes.
    for (const FieldInfo &info : FieldTable) {
        if (info.field > 0)
            out += ',';
        out += info.csvColumn;
    }
    out += "\r\n";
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
