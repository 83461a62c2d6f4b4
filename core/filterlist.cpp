#include "core/filterlist.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/phonelist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

namespace carnetix {

namespace {

// Weights of each code-page byte for the filter pane's order, in three levels
// compared one after the other over the whole text: the base letter (case and
// accent ignored; other signs before digits before letters), then the accent
// (plain first), then the case (lower first). Each level is a rank from 1 up.
struct CollationTables {
    std::array<unsigned char, 256> primary{};
    std::array<unsigned char, 256> secondary{};
    std::array<unsigned char, 256> tertiary{};
};

// Letters that carry a mark without a canonical decomposition.
QChar unmarkedBase(QChar c)
{
    switch (c.unicode()) {
    case 0x0142: return QChar(u'l');  // ł
    case 0x0111: return QChar(u'd');  // đ
    case 0x00DF: return QChar(u's');  // ß
    default: return c;
    }
}

template <typename Weight>
std::array<unsigned char, 256> ranks(const std::array<Weight, 256> &weights)
{
    std::map<Weight, unsigned char> rankOf;
    for (Weight w : weights)
        rankOf.emplace(w, 0);
    unsigned char next = 1;
    for (auto &[weight, rank] : rankOf)
        rank = next++;
    std::array<unsigned char, 256> out{};
    for (std::size_t b = 0; b < 256; ++b)
        out[b] = rankOf.at(weights[b]);
    return out;
}

CollationTables buildTables()
{
    std::array<unsigned, 256> primary{};
    std::array<unsigned, 256> secondary{};
    std::array<unsigned, 256> tertiary{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString decoded = decodeText(std::string_view(&byte, 1));
        const QChar c = decoded.size() == 1 ? decoded.at(0) : QChar(char16_t(b));
        const std::size_t i = std::size_t(b);
        if (c.isLetter()) {
            QChar base = c;
            unsigned mark = 0;
            while (base.decompositionTag() == QChar::Canonical) {
                const QString parts = base.decomposition();
                if (parts.size() > 1 && mark == 0)
                    mark = parts.at(1).unicode();
                base = parts.at(0);
            }
            const QChar lower = base.toLower();
            const QChar unmarked = unmarkedBase(lower);
            if (unmarked != lower)
                mark = 0xFFFF;
            primary[i] = 0x30000 + unmarked.unicode();
            secondary[i] = mark;
            tertiary[i] = c.isUpper() ? 1 : 0;
        } else if (c.isDigit()) {
            primary[i] = 0x20000 + unsigned(c.digitValue());
        } else {
            primary[i] = 0x10000 + c.unicode();
        }
    }
    return {ranks(primary), ranks(secondary), ranks(tertiary)};
}

const CollationTables &tables()
{
    static const CollationTables t = buildTables();
    return t;
}

int compareLevel(const std::array<unsigned char, 256> &weight, std::string_view a,
                 std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = weight[static_cast<unsigned char>(a[i])];
        const unsigned char y = weight[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

unsigned char lowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// text must be lowered already.
bool containsLowered(std::string_view name, std::string_view text)
{
    if (text.empty())
        return true;
    if (name.size() < text.size())
        return false;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    const std::size_t last = name.size() - text.size();
    for (std::size_t p = 0; p <= last; ++p) {
        if (lowerAscii(name[p]) != first)
            continue;
        std::size_t i = 1;
        while (i < text.size() && lowerAscii(name[p + i]) == static_cast<unsigned char>(text[i]))
            ++i;
        if (i == text.size())
            return true;
    }
    return false;
}

} // namespace

bool nameContains(std::string_view name, std::string_view text)
{
    std::string lowered(text);
    for (char &c : lowered)
        c = static_cast<char>(lowerAscii(c));
    return containsLowered(name, lowered);
}

int localeCompare(std::string_view a, std::string_view b)
{
    const CollationTables &t = tables();
    if (int r = compareLevel(t.primary, a, b))
        return r;
    if (int r = compareLevel(t.secondary, a, b))
        return r;
    if (int r = compareLevel(t.tertiary, a, b))
        return r;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

FilterList::FilterList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int FilterList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FilterList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FilterList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 2)
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return decodeText(index.column() == 0 ? row.name : row.phone);
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_image;
    return {};
}

QVariant FilterList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return m_headings[std::size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void FilterList::setHeading(int column, const QString &text)
{
    if (column < 0 || column >= 2)
        return;
    m_headings[std::size_t(column)] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString FilterList::heading(int column) const
{
    if (column < 0 || column >= 2)
        return {};
    return m_headings[std::size_t(column)];
}

void FilterList::rebuild(const PhoneList &list, std::string_view text)
{
    beginResetModel();
    m_rows.clear();
    std::string lowered(text);
    for (char &c : lowered)
        c = static_cast<char>(lowerAscii(c));
    const int count = list.count();
    for (int r = 0; r < count; ++r) {
        const TPhoneEntry &e = list.entry(r);
        if (containsLowered(e.fields[FieldName], lowered))
            m_rows.push_back({e.fields[FieldName], e.fields[FieldPhone]});
    }

    // One stable sort at the end gives the order of sorting after every row.
    // Keys hold the base-letter weights of the first 16 bytes, which settle
    // most comparisons without touching the names.
    const CollationTables &t = tables();
    const auto primaryBits = [&t](std::string_view name, std::size_t from) {
        std::uint64_t bits = 0;
        for (std::size_t i = from; i < from + 8; ++i)
            bits = (bits << 8) | (i < name.size() ? t.primary[static_cast<unsigned char>(name[i])] : 0);
        return bits;
    };
    struct Key {
        std::uint64_t high;
        std::uint64_t low;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        keys.push_back({primaryBits(m_rows[i].name, 0), primaryBits(m_rows[i].name, 8), int(i)});
    std::stable_sort(keys.begin(), keys.end(), [this](const Key &a, const Key &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return localeCompare(m_rows[std::size_t(a.row)].name, m_rows[std::size_t(b.row)].name) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const Key &key : keys)
        sorted.push_back(std::move(m_rows[std::size_t(key.row)]));
    m_rows.swap(sorted);
    endResetModel();
}

const std::string &FilterList::name(int row) const
{
    if (row < 0 || row >= rowCount())
        throw ListIndexError(row);
    return m_rows[std::size_t(row)].name;
}

const std::string &FilterList::phone(int row) const
{
    if (row < 0 || row >= rowCount())
        throw ListIndexError(row);
    return m_rows[std::size_t(row)].phone;
}

} // namespace carnetix
