#include "io/csvlayout.h"
#include "lang/texttable.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace carnetix {

namespace {

// Columns numbered by the webmail export: "Phone 1 - Value", "E-mail 2 - Label",
// "Address 1 - Formatted", "Address 1 - City".
const QRegularExpression &numberedColumn()
{
    static const QRegularExpression re(QStringLiteral("^(.+) (\\d+) - (.+)$"));
    return re;
}

CsvRole addressPartRole(const QString &part)
{
    static const QHash<QString, CsvRole> parts = {
        {QStringLiteral("formatted"), CsvRole::Address},
        {QStringLiteral("street"), CsvRole::Street},
        {QStringLiteral("po box"), CsvRole::Street},
        {QStringLiteral("extended address"), CsvRole::Street},
        {QStringLiteral("city"), CsvRole::City},
        {QStringLiteral("region"), CsvRole::Region},
        {QStringLiteral("postal code"), CsvRole::PostalCode},
        {QStringLiteral("country"), CsvRole::Country},
    };
    return parts.value(part, CsvRole::Other);
}

bool isLabelPart(const QString &part)
{
    return part == QLatin1String("label") || part == QLatin1String("type");
}

} // namespace

bool CsvLayout::knowsContacts() const
{
    return std::any_of(columns.begin(), columns.end(), [](const Column &c) {
        switch (c.role) {
        case CsvRole::Name: case CsvRole::First: case CsvRole::Middle: case CsvRole::Last:
        case CsvRole::Phone: case CsvRole::Mobile: case CsvRole::Fax: case CsvRole::Email:
            return true;
        default:
            return false;
        }
    });
}

CsvLayout layoutOfHeader(const std::vector<QString> &names)
{
    CsvLayout layout;
    layout.columns.resize(names.size());
    QHash<QString, int> index;  // key -> column
    for (std::size_t i = 0; i < names.size(); ++i) {
        layout.columns[i].label = names[i].trimmed();
        index.insert(csvColumnKey(names[i]), int(i));
    }
    QHash<QString, int> addressOf;  // "home", "address 2" -> index into addresses
    const auto addressFor = [&](const QString &key, int column, int labelColumn) {
        auto it = addressOf.find(key);
        if (it == addressOf.end()) {
            it = addressOf.insert(key, int(layout.addresses.size()));
            layout.addresses.push_back({layout.columns[std::size_t(column)].label, labelColumn});
        }
        return *it;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        CsvLayout::Column &c = layout.columns[i];
        const QString key = csvColumnKey(names[i]);
        const CsvColumn known = csvColumnOf(key);
        c.role = known.role;
        if (known.place != CsvPlace::None) {
            c.address = addressFor(QString::number(int(known.place)), int(i), -1);
            continue;
        }
        const QRegularExpressionMatch m = numberedColumn().match(key);
        if (known.role != CsvRole::Other || !m.hasMatch())
            continue;
        const QString kind = m.captured(1), part = m.captured(3);
        const QString stem = kind + QLatin1Char(' ') + m.captured(2) + QStringLiteral(" - ");
        const int labelColumn = index.value(stem + QStringLiteral("label"), index.value(stem + QStringLiteral("type"), -1));
        const bool address = kind == QLatin1String("address");
        if (isLabelPart(part)) {
            // Read with its value.
            const bool hasValue = address ? index.contains(stem + QStringLiteral("formatted"))
                                                || index.contains(stem + QStringLiteral("street"))
                                          : index.contains(stem + QStringLiteral("value"));
            if (hasValue)
                c.role = CsvRole::Skip;
        } else if (address) {
            const CsvRole role = addressPartRole(part);
            if (role != CsvRole::Other) {
                c.role = role;
                c.address = addressFor(stem, int(i), labelColumn);
                layout.addresses[std::size_t(c.address)].label = names[i].trimmed().section(QStringLiteral(" - "), 0, 0);
            }
        } else if (part == QLatin1String("value")) {
            if (kind == QLatin1String("phone"))
                c.role = CsvRole::Phone;
            else if (kind == QLatin1String("e-mail") || kind == QLatin1String("email"))
                c.role = CsvRole::Email;
            c.labelColumn = labelColumn;
            c.severalValues = true;
        }
    }
    return layout;
}

namespace {

enum class Held { Nothing, Phone, Email, Name, Other };

Held heldBy(const QString &cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return Held::Nothing;
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at > 0 && at < text.size() - 1 && text.indexOf(QLatin1Char('@'), at + 1) < 0 && !text.contains(QLatin1Char(' ')))
        return Held::Email;
    int digits = 0;
    bool phone = true, letters = false;
    for (QChar c : text) {
        if (c.isDigit())
            ++digits;
        else if (!QStringView(u"+()-./ ").contains(c))
            phone = false;
        if (c.isLetter())
            letters = true;
    }
    if (phone && digits >= 5)
        return Held::Phone;
    if (letters && digits == 0)
        return Held::Name;
    return Held::Other;
}

} // namespace

CsvLayout layoutOfContent(const std::vector<QString> &first, const std::vector<std::vector<QString>> &rows,
                          const QString &columnLabel)
{
    // With only one row, that row is all there is to judge by.
    const std::vector<std::vector<QString>> only{first};
    const std::vector<std::vector<QString>> &sample = rows.empty() ? only : rows;
    std::size_t width = first.size();
    for (const auto &row : sample)
        width = std::max(width, row.size());

    std::vector<Held> held(width, Held::Other);
    for (std::size_t col = 0; col < width; ++col) {
        std::array<int, 5> counts{};
        int filled = 0;
        for (const auto &row : sample) {
            const Held h = col < row.size() ? heldBy(row[col]) : Held::Nothing;
            if (h == Held::Nothing)
                continue;
            ++filled;
            ++counts[std::size_t(h)];
        }
        for (Held h : {Held::Phone, Held::Email, Held::Name})
            if (counts[std::size_t(h)] * 2 > filled)
                held[col] = h;
    }
    if (std::none_of(held.begin(), held.end(), [](Held h) { return h == Held::Phone || h == Held::Email; }))
        return {};

    CsvLayout layout;
    // The first row is data when its phones and e-mails are phones and e-mails.
    layout.headerRow = false;
    for (std::size_t col = 0; col < first.size(); ++col) {
        const Held h = heldBy(first[col]);
        if ((held[col] == Held::Phone || held[col] == Held::Email) && h != Held::Nothing && h != held[col])
            layout.headerRow = true;
    }
    layout.columns.resize(width);
    int names = 0;
    for (std::size_t col = 0; col < width; ++col) {
        CsvLayout::Column &c = layout.columns[col];
        c.label = layout.headerRow && col < first.size() && !first[col].trimmed().isEmpty()
                      ? first[col].trimmed()
                      : TextTable::filled(columnLabel, QString::number(col + 1));
        switch (held[col]) {
        case Held::Phone: c.role = CsvRole::Phone; break;
        case Held::Email: c.role = CsvRole::Email; break;
        case Held::Name:
            // A first and a last name side by side; later words are notes.
            if (names == 0 || (names == 1 && held[col - 1] == Held::Name)) {
                c.role = names == 0 ? CsvRole::First : CsvRole::Last;
                ++names;
            }
            break;
        default: break;
        }
    }
    return layout;
}

} // namespace carnetix
