#include "core/phonelist.h"

#include "core/codepage.h"
#include "core/comparetext.h"
#include "core/errors.h"

#include <algorithm>
#include <numeric>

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

QVariant PhoneList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= FieldCount)
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return decodeText(row.entry.fields[std::size_t(index.column())]);
    case Qt::DecorationRole:
        if (index.column() == 0 && row.image >= 0 && row.image < m_images.size())
            return m_images[row.image];
        return {};
    case ImageRole:
        return row.image;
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
    return m_rows[std::size_t(row)].entry;
}

const std::string &PhoneList::field(int row, int field) const
{
    checkRow(row);
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    return m_rows[std::size_t(row)].entry.fields[std::size_t(field)];
}

int PhoneList::image(int row) const
{
    checkRow(row);
    return m_rows[std::size_t(row)].image;
}

void PhoneList::insertEmptyRow(int row)
{
    if (row < 0 || row > count())
        throw ListIndexError(row);
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, Row{});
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
    m_rows.reserve(m_rows.size() + entries.size());
    for (TPhoneEntry &e : entries)
        m_rows.push_back(Row{std::move(e), 0});
    entries.clear();
    endInsertRows();
}

void PhoneList::removeEntry(int row)
{
    checkRow(row);
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void PhoneList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int PhoneList::setName(int row, std::string text)
{
    checkRow(row);
    m_rows[std::size_t(row)].entry.fields[FieldName] = std::move(text);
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
    m_rows[std::size_t(row)].entry.fields[std::size_t(field)] = std::move(text);
    const QModelIndex cell = index(row, field);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return row;
}

void PhoneList::setImage(int row, int image)
{
    checkRow(row);
    m_rows[std::size_t(row)].image = image;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole, ImageRole});
}

int PhoneList::copyRow(int from, int to)
{
    checkRow(from);
    checkRow(to);
    // Taken before the name is set: the re-sort may move both rows.
    const Row source = m_rows[std::size_t(from)];
    int target = setName(to, source.entry.fields[FieldName]);
    for (int f = FieldName + 1; f < FieldCount; ++f)
        target = setField(target, f, source.entry.fields[std::size_t(f)]);
    setImage(target, source.image);
    return target;
}

int PhoneList::resortKeeping(int row)
{
    const QPersistentModelIndex place(index(row, 0));
    sortByField(m_sortColumn);
    return place.row();
}

int PhoneList::findPrefix(std::string_view text) const
{
    const auto &fold = foldTable();
    std::string folded(text);
    for (char &c : folded)
        c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    const std::size_t n = folded.size();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const std::string &name = m_rows[r].entry.fields[FieldName];
        if (name.size() < n)
            continue;
        std::size_t i = 0;
        while (i < n && char(fold[static_cast<unsigned char>(name[i])]) == folded[i])
            ++i;
        if (i == n)
            return int(r);
    }
    return -1;
}

int PhoneList::findExact(std::string_view text) const
{
    const auto &fold = foldTable();
    std::string folded(text);
    for (char &c : folded)
        c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    const std::size_t n = folded.size();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const std::string &name = m_rows[r].entry.fields[FieldName];
        if (name.size() != n)
            continue;
        std::size_t i = 0;
        while (i < n && char(fold[static_cast<unsigned char>(name[i])]) == folded[i])
            ++i;
        if (i == n)
            return int(r);
    }
    return -1;
}

void PhoneList::sortByField(int field)
{
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    const std::size_t n = m_rows.size();
    const auto key = [&](std::size_t r) -> std::string_view {
        return m_rows[r].entry.fields[std::size_t(field)];
    };
    // Most sorts meet a list that is already in order (a re-sort after a name
    // that kept its place); leave it and its views alone.
    bool sorted = true;
    for (std::size_t r = 1; r < n && sorted; ++r)
        sorted = CompareText(key(r - 1), key(r)) <= 0;
    if (sorted)
        return;

    struct Key {
        std::string_view text;
        int row;
    };
    std::vector<Key> order;
    order.reserve(n);
    for (std::size_t r = 0; r < n; ++r)
        order.push_back({key(r), int(r)});
    std::stable_sort(order.begin(), order.end(), [](const Key &a, const Key &b) {
        return CompareText(a.text, b.text) < 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPlace(n);
    std::vector<Row> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        newPlace[std::size_t(order[i].row)] = int(i);
        rows.push_back(std::move(m_rows[std::size_t(order[i].row)]));
    }
    order = {};
    m_rows.swap(rows);

    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(newPlace[std::size_t(idx.row())], idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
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
