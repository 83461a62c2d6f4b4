#include "core/phonelist.h"

#include "core/codepage.h"
#include "core/comparetext.h"
#include "core/errors.h"
#include "core/windowsort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <ranges>

namespace carnetix {

PhoneList::PhoneList(QObject *parent)
    : QAbstractTableModel(parent), m_selection(new QItemSelectionModel(this, this))
{
}

int PhoneList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int PhoneList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FieldCount;
}

QModelIndex PhoneList::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= count() || column < 0 || column >= FieldCount)
        return {};
    return createIndex(row, column);
}

bool PhoneList::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_rows.empty();
}

QVariant PhoneList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= FieldCount)
        return {};
    const std::size_t row = std::size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return decodeText(m_rows[row].fields[std::size_t(index.column())]);
    case Qt::DecorationRole: {
        const int image = m_rowImages[row];
        if (index.column() == 0 && image >= 0 && image < m_images.size())
            return m_images[image];
        return {};
    }
    case ImageRole:
        return m_rowImages[row];
    default:
        return {};
    }
}

QVariant PhoneList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < FieldCount)
        return m_headings[std::size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PhoneList::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void PhoneList::setHeading(int field, const QString &text)
{
    if (field < 0 || field >= FieldCount)
        return;
    m_headings[std::size_t(field)] = text;
    emit headerDataChanged(Qt::Horizontal, field, field);
}

QString PhoneList::heading(int field) const
{
    if (field < 0 || field >= FieldCount)
        return {};
    return m_headings[std::size_t(field)];
}

void PhoneList::setImageList(const QList<QVariant> &images)
{
    m_images = images;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void PhoneList::checkRow(int row) const
{
    if (row < 0 || row >= count())
        throw ListIndexError(row);
}

const TPhoneEntry &PhoneList::entry(int row) const
{
    checkRow(row);
    return m_rows[std::size_t(row)];
}

const std::string &PhoneList::field(int row, int field) const
{
    checkRow(row);
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    return m_rows[std::size_t(row)].fields[std::size_t(field)];
}

int PhoneList::image(int row) const
{
    checkRow(row);
    return m_rowImages[std::size_t(row)];
}

void PhoneList::insertEmptyRow(int row)
{
    if (row < 0 || row > count())
        throw ListIndexError(row);
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, TPhoneEntry{});
    m_rowImages.insert(m_rowImages.begin() + row, 0);
    endInsertRows();
}

int PhoneList::appendEmptyRow()
{
    const int row = count();
    insertEmptyRow(row);
    return row;
}

void PhoneList::appendEntries(std::vector<TPhoneEntry> &&entries)
{
    if (entries.empty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    if (m_rows.empty()) {
        m_rows = std::move(entries);  // the usual case: a whole phone book at once
    } else {
        m_rows.insert(m_rows.end(), std::make_move_iterator(entries.begin()),
                      std::make_move_iterator(entries.end()));
    }
    entries.clear();
    m_rowImages.resize(m_rows.size(), 0);
    endInsertRows();
}

void PhoneList::removeEntry(int row)
{
    checkRow(row);
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    m_rowImages.erase(m_rowImages.begin() + row);
    endRemoveRows();
}

void PhoneList::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rowImages.clear();
    endResetModel();
}

int PhoneList::setName(int row, std::string text)
{
    checkRow(row);
    m_rows[std::size_t(row)].fields[FieldName] = std::move(text);
    const QModelIndex cell = index(row, FieldName);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    if (m_autoSort)
        return resortKeeping(row);
    return row;
}

int PhoneList::setField(int row, int field, std::string text)
{
    if (field == FieldName)
        return setName(row, std::move(text));
    checkRow(row);
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    m_rows[std::size_t(row)].fields[std::size_t(field)] = std::move(text);
    const QModelIndex cell = index(row, field);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return row;
}

void PhoneList::setImage(int row, int image)
{
    checkRow(row);
    m_rowImages[std::size_t(row)] = image;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole, ImageRole});
}

int PhoneList::copyRow(int from, int to)
{
    checkRow(from);
    checkRow(to);
    // Taken before the name is set: the re-sort may move both rows.
    const TPhoneEntry source = m_rows[std::size_t(from)];
    const int sourceImage = m_rowImages[std::size_t(from)];
    int target = setName(to, source.fields[FieldName]);
    for (int f = FieldName + 1; f < FieldCount; ++f)
        target = setField(target, f, source.fields[std::size_t(f)]);
    setImage(target, sourceImage);
    return target;
}

int PhoneList::resortKeeping(int row)
{
    const std::size_t field = std::size_t(m_sortColumn);
    const int n = count();
    // Usually only this row is out of order: then it alone moves, to the
    // place a stable sort of the whole list would give it.
    bool othersSorted = true;
    for (int r = 1, previous = 0; r < n && othersSorted; ++r) {
        if (r == row)
            continue;
        if (previous == row) {
            previous = r;
            continue;
        }
        othersSorted = CompareText(m_rows[std::size_t(previous)].fields[field],
                                   m_rows[std::size_t(r)].fields[field]) <= 0;
        previous = r;
    }
    if (!othersSorted) {
        const QPersistentModelIndex place(index(row, 0));
        sortByField(m_sortColumn);
        return place.row();
    }

    const std::string_view key = m_rows[std::size_t(row)].fields[field];
    const auto other = [&](int i) -> std::string_view {
        return m_rows[std::size_t(i < row ? i : i + 1)].fields[field];
    };
    // Among the other rows: the first not below the key, the first above it.
    const auto others = std::views::iota(0, n - 1);
    const auto lo = int(std::ranges::partition_point(others, [&](int i) {
                            return CompareText(other(i), key) < 0;
                        }) - others.begin());
    const auto hi = int(std::ranges::partition_point(others, [&](int i) {
                            return CompareText(other(i), key) <= 0;
                        }) - others.begin());
    // Equal rows keep their order, so the row stays behind those that were
    // above it and ahead of those that were below it.
    const int place = std::clamp(row, lo, hi);
    if (place != row)
        moveRow(row, place);
    return place;
}

void PhoneList::moveRow(int from, int to)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const auto rows = m_rows.begin();
    const auto images = m_rowImages.begin();
    if (from < to) {
        std::rotate(rows + from, rows + from + 1, rows + to + 1);
        std::rotate(images + from, images + from + 1, images + to + 1);
    } else {
        std::rotate(rows + to, rows + from, rows + from + 1);
        std::rotate(images + to, images + from, images + from + 1);
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before) {
        int r = idx.row();
        if (r == from)
            r = to;
        else if (from < to && r > from && r <= to)
            --r;
        else if (to < from && r >= to && r < from)
            ++r;
        after.append(index(r, idx.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PhoneList::applyOrder(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::size_t n = order.size();
    std::vector<int> newPlace(n);
    for (std::size_t i = 0; i < n; ++i)
        newPlace[std::size_t(order[i])] = int(i);
    // In place, one cycle of the permutation at a time: no second copy of a
    // million rows.
    std::vector<bool> placed(n);
    for (std::size_t start = 0; start < n; ++start) {
        if (placed[start] || std::size_t(order[start]) == start)
            continue;
        TPhoneEntry entry = std::move(m_rows[start]);
        const int image = m_rowImages[start];
        std::size_t to = start;
        for (;;) {
            placed[to] = true;
            const std::size_t from = std::size_t(order[to]);
            if (from == start)
                break;
            m_rows[to] = std::move(m_rows[from]);
            m_rowImages[to] = m_rowImages[from];
            to = from;
        }
        m_rows[to] = std::move(entry);
        m_rowImages[to] = image;
    }

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(newPlace[std::size_t(idx.row())], idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// First row whose name begins with (or, when whole, equals) the text, both
// folded through the code page's lower case.
int findName(const std::vector<TPhoneEntry> &rows, std::string_view text, bool whole)
{
    const auto &fold = foldTable();
    std::string folded(text);
    for (char &c : folded)
        c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    const std::size_t n = folded.size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string &name = rows[r].fields[FieldName];
        if (whole ? name.size() != n : name.size() < n)
            continue;
        std::size_t i = 0;
        while (i < n && char(fold[static_cast<unsigned char>(name[i])]) == folded[i])
            ++i;
        if (i == n)
            return int(r);
    }
    return -1;
}

} // namespace

int PhoneList::findPrefix(std::string_view text) const
{
    return findName(m_rows, text, false);
}

int PhoneList::findExact(std::string_view text) const
{
    return findName(m_rows, text, true);
}

namespace {

// 24 bytes of a text from some offset, as CompareText sees them, in three
// numbers: most comparisons end there without touching the text itself.

struct SortKey {
    std::uint64_t window[3];
    std::uint32_t size;
    int row;
};

std::uint64_t prefixBits(const SortKey &key, const char *text, std::size_t from)
{
    if (from + 8 <= key.size) {
        // Eight whole bytes: 'a'..'z' turned to upper case all at once.
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highBits = 0x8080808080808080;
        std::uint64_t x;
        std::memcpy(&x, text + from, 8);
        const std::uint64_t low7 = x & ~highBits;
        const std::uint64_t atLeastA = low7 + (0x80 - 'a') * ones;
        const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * ones;
        const std::uint64_t lower = atLeastA & ~aboveZ & ~x & highBits;
        x -= lower >> 2;
        if constexpr (std::endian::native == std::endian::little)
            x = __builtin_bswap64(x);
        return x;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        unsigned char c = i < key.size ? static_cast<unsigned char>(text[i]) : 0;
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - ('a' - 'A'));
        bits = (bits << 8) | c;
    }
    return bits;
}

void setWindow(SortKey &key, const char *text, std::size_t offset)
{
    for (std::size_t w = 0; w < 3; ++w)
        key.window[w] = prefixBits(key, text, offset + 8 * w);
}

} // namespace

void PhoneList::sortByField(int field)
{
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    const std::size_t n = m_rows.size();
    const auto key = [&](std::size_t r) -> std::string_view {
        return m_rows[r].fields[std::size_t(field)];
    };
    // Most sorts meet a list that is already in order; leave it and its
    // views alone.
    bool sorted = true;
    for (std::size_t r = 1; r < n && sorted; ++r)
        sorted = CompareText(key(r - 1), key(r)) <= 0;
    if (sorted)
        return;

    std::vector<SortKey> keys(n);
    constexpr std::size_t ahead = 16;
    for (std::size_t r = 0; r < n; ++r) {
        // The texts lie all over the heap once the rows have been sorted by
        // another field: ask for them early.
        if (r + ahead < n)
            __builtin_prefetch(m_rows[r + ahead].fields[std::size_t(field)].data());
        const std::string &text = m_rows[r].fields[std::size_t(field)];
        keys[r].size = std::uint32_t(std::min<std::size_t>(text.size(), UINT32_MAX));
        keys[r].row = int(r);
        setWindow(keys[r], text.data(), 0);
    }
    // A stable sort by CompareText: equal texts keep their order by row.
    windowSort(
        keys, [](const SortKey &k) { return std::size_t(k.size); },
        [](const SortKey &a, const SortKey &b) { return a.row < b.row; },
        [&](SortKey &k, std::size_t from) {
            setWindow(k, m_rows[std::size_t(k.row)].fields[std::size_t(field)].data(), from);
        });
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = keys[i].row;
    keys = {};
    applyOrder(order);
}

int PhoneList::selectedRow() const
{
    const QItemSelection selection = m_selection->selection();
    int row = -1;
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid() && (row < 0 || range.top() < row))
            row = range.top();
    }
    return row;
}

void PhoneList::selectRow(int row)
{
    if (row < 0 || row >= count())
        return;
    m_selection->select(QItemSelection(index(row, 0), index(row, FieldCount - 1)),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PhoneList::clearSelection()
{
    m_selection->clearSelection();
}

} // namespace carnetix
