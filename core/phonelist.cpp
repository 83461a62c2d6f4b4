/*
 * Serves the phone book's rows to Qt views as a table model and keeps its revisions, its undo
 * steps and its knowledge of the sort order in step with each edit. Text edits go through
 * writeField, moves through moveRow and applyOrder; these change the store, take a new revision,
 * and signal the views. While m_recording points to a ListChange, edits also append their steps to
 * it. The pair m_orderedBy and m_looseRow lets a rename under automatic sorting move one row by
 * binary search, without sorting the whole list. Code that moves rows forgets the order first, so
 * knowOrder must come last.
 */
#include "core/phonelist.h"

#include "core/codepage.h"
#include "core/comparetext.h"
#include "core/errors.h"
#include "core/prefetch.h"
#include "core/sortkey.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <vector>

namespace carnetix {

namespace {

// One counter for all lists, which is what makes revisions differ between them. It is raised
// before it is read, so the first list gets 1 and 0 stays free to mean "no find yet" in
// m_lastFind.
std::atomic<quint64> revisions{0};

} // namespace

// m_textRevision copies m_revision, which works because m_revision is declared before it. The
// selection model has the list as its parent and is deleted with it.
PhoneList::PhoneList(QObject *parent)
    : QAbstractTableModel(parent), m_revision(++revisions), m_textRevision(m_revision), m_selection(new QItemSelectionModel(this, this))
{
    // Each change starts the timer again, so it fires 30 seconds after the last one. The spare
    // blocks are shared by the whole process, so one list's timer also gives back those that other
    // lists freed.
    m_releaseSpares.setSingleShot(true);
    m_releaseSpares.setInterval(30000);
    connect(&m_releaseSpares, &QTimer::timeout, this, &releaseSpareBlocks);
}

void PhoneList::changed()
{
    // Must come first: it draws the new number that the text revision then takes over. Calling
    // reordered() alone leaves m_textRevision behind, which marks a change of order only.
    reordered();
    m_textRevision = m_revision;
}

void PhoneList::reordered()
{
    m_revision = ++revisions;
    // A list on a thread without an event loop keeps them till it ends.
    if (QAbstractEventDispatcher::instance(m_releaseSpares.thread()))
        m_releaseSpares.start();
}

void PhoneList::loosen(int row)
{
    // Forgetting the order leaves m_looseRow as it is. That does no harm, since it counts only
    // while m_orderedBy names a field, and knowOrder resets both together.
    if (m_looseRow >= 0 && m_looseRow != row)
        forgetOrder();  // two rows may be out of place: no longer one step
    m_looseRow = row;
}

// Adds a step to the change being recorded, if there is one. The step is built by the caller even
// when nothing records, so callers whose step copies rows or texts test m_recording themselves
// first.
template <class Step>
void PhoneList::record(Step &&step)
{
    if (m_recording)
        m_recording->m_steps.emplace_back(std::forward<Step>(step));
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
    // A place outside the table gives an invalid index, which data() and flags() answer with
    // nothing. Callers in this class may thus build an index before they know that the row exists.
    if (parent.isValid() || row < 0 || row >= count() || column < 0 || column >= FieldCount)
        return {};
    return createIndex(row, column);
}

bool PhoneList::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_store.empty();
}

QVariant PhoneList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= FieldCount)
        return {};
    const std::size_t row = std::size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return decodeText(m_store.field(row, index.column()));
    case Qt::DecorationRole: {
        // The image number is not checked when it is set, so one outside the image list is
        // possible here and shows no picture. ImageRole still hands out the raw number, in
        // whatever column.
        const int image = m_store.rows()[row].image;
        if (index.column() == 0 && image >= 0 && image < m_images.size())
            return m_images[image];
        return {};
    }
    case ImageRole:
        return m_store.rows()[row].image;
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
    // With no rows the last index would be for row -1 and so invalid; there is also nothing to
    // repaint then.
    if (!m_store.empty())
        emit dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void PhoneList::checkRow(int row) const
{
    if (row < 0 || row >= count())
        throw ListIndexError(row);
}

TPhoneEntry PhoneList::entry(int row) const
{
    checkRow(row);
    return m_store.entry(std::size_t(row));
}

std::string_view PhoneList::field(int row, int field) const
{
    checkRow(row);
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    return m_store.field(std::size_t(row), field);
}

int PhoneList::image(int row) const
{
    checkRow(row);
    return m_store.rows()[std::size_t(row)].image;
}

void PhoneList::insertEmptyRow(int row)
{
    // A row equal to count() is allowed and appends.
    if (row < 0 || row > count())
        throw ListIndexError(row);
    beginInsertRows({}, row, row);
    m_store.insertEmpty(std::size_t(row));
    changed();
    // The loose row moves down with the rows below the new one. It then differs from the new row,
    // so loosen() sees two rows that may be out of place and forgets the order. With no loose row
    // before, the new one becomes the loose row and the order stays usable.
    if (m_looseRow >= row)
        ++m_looseRow;
    loosen(row);
    endInsertRows();
    record(ListChange::RowsIn{row, 1, {}});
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
    for (const TPhoneEntry &e : entries)
        m_store.append(e);
    // Counted before the clear, because the recorded step still needs the number afterwards.
    const int added = int(entries.size());
    entries.clear();
    changed();
    forgetOrder();
    endInsertRows();
    record(ListChange::RowsIn{first, added, {}});
}

void PhoneList::appendStore(EntryStore &&entries)
{
    if (entries.empty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + int(entries.count()) - 1);
    // Read before the store is moved from, since its count cannot be relied on after that. The
    // clear() below then leaves the caller's store empty in both cases.
    const int added = int(entries.count());
    if (m_store.empty())
        m_store = std::move(entries);  // the usual case: a whole phone book at once
    else
        m_store.append(entries);
    entries.clear();
    changed();
    forgetOrder();
    endInsertRows();
    record(ListChange::RowsIn{first, added, {}});
}

// Unlike the public inserting methods, this neither checks the place nor records a step; the same
// holds for removeRows, where removeEntry does both beforehand.
void PhoneList::insertRows(int at, const EntryStore &rows)
{
    if (rows.empty())
        return;
    beginInsertRows({}, at, at + int(rows.count()) - 1);
    m_store.insert(std::size_t(at), rows);
    changed();
    forgetOrder();
    endInsertRows();
}

void PhoneList::removeRows(int at, int count)
{
    if (count <= 0)
        return;
    beginRemoveRows({}, at, at + count - 1);
    m_store.remove(std::size_t(at), std::size_t(count));
    changed();
    // Taking rows out of an ordered list leaves it ordered, so only the loose row needs care. With
    // rows 2 and 3 removed, a loose row 5 becomes 3, a loose row 2 or 3 is gone and every row is
    // in place again, and a loose row 1 stays.
    if (m_looseRow >= at + count)
        m_looseRow -= count;
    else if (m_looseRow >= at)
        m_looseRow = -1;
    endRemoveRows();
}

void PhoneList::removeEntry(int row)
{
    checkRow(row);
    // The copy must be taken before the removal, as it is the only place where the row's contents
    // live on.
    if (m_recording)
        record(ListChange::RowsOut{row, m_store.copyRows(std::size_t(row), 1)});
    removeRows(row, 1);
}

void PhoneList::clear()
{
    if (m_recording && !m_store.empty())
        record(ListChange::RowsOut{0, m_store.copyRows(0, m_store.count())});
    beginResetModel();
    m_store.clear();
    changed();
    forgetOrder();
    endResetModel();
}

// Writes one field without re-sorting. The row and field are not checked here, so callers must
// have done it.
void PhoneList::writeField(int row, int field, std::string_view text)
{
    // The same text again is no change: the book on disk still holds it.
    const std::string_view before = m_store.field(std::size_t(row), field);
    if (before == text)
        return;
    // Both texts are copied before the store changes, because the old one is only a view into the
    // store's bytes.
    if (m_recording)
        record(ListChange::FieldSet{row, field, std::string(before), std::string(text)});
    m_store.setField(std::size_t(row), field, text);
    changed();
    // A change in another field cannot disturb the known order, so the row stays firm. This tests
    // the field the list is ordered by, which need not be the name or the current m_sortColumn.
    if (field == m_orderedBy)
        loosen(row);
    const QModelIndex cell = index(row, field);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int PhoneList::setName(int row, std::string text)
{
    checkRow(row);
    writeField(row, FieldName, text);
    // The re-sort goes by m_sortColumn, whatever field that is, not necessarily by the name just
    // set.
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
    writeField(row, field, text);
    return row;
}

void PhoneList::setImage(int row, int image)
{
    checkRow(row);
    // Only the views are told. The revisions stay, so the row remembered by the last prefix find
    // remains usable.
    m_store.rows()[std::size_t(row)].image = image;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::DecorationRole, ImageRole});
}

int PhoneList::copyRow(int from, int to)
{
    checkRow(from);
    checkRow(to);
    // Taken before the name is set: the re-sort may move both rows.
    const TPhoneEntry source = m_store.entry(std::size_t(from));
    const int sourceImage = m_store.rows()[std::size_t(from)].image;
    // The name may carry the row elsewhere, so everything after it goes to the returned place, not
    // to the old one. The later fields never move the row.
    int target = setName(to, source.fields[FieldName]);
    for (int f = FieldName + 1; f < FieldCount; ++f)
        target = setField(target, f, source.fields[std::size_t(f)]);
    setImage(target, sourceImage);
    return target;
}

// Puts the list in order by m_sortColumn after an edit of one row and returns that row's new
// place. It moves the single row if the others are in order, and falls back on a full sort if not.
int PhoneList::resortKeeping(int row)
{
    const int field = m_sortColumn;
    const int n = count();
    const auto text = [&](int r) { return m_store.field(std::size_t(r), field); };
    // Usually only this row is out of order: then it alone moves, to the
    // place a stable sort of the whole list would give it. Known after any
    // sort or re-sort, as long as no other row changed since.
    const bool known = m_orderedBy == field && (m_looseRow < 0 || m_looseRow == row);
    bool othersSorted = true;
    // Checks the neighbours among the other rows, skipping the edited one, and stops at the first
    // pair out of order. When the order is known the loop does not run at all.
    for (int r = 1, previous = 0; !known && r < n && othersSorted; ++r) {
        if (r == row)
            continue;
        // Only happens when the edited row is row 0, where previous starts: row 1 then has no
        // other row above it to be compared with.
        if (previous == row) {
            previous = r;
            continue;
        }
        othersSorted = CompareText(text(previous), text(r)) <= 0;
        previous = r;
    }
    if (!othersSorted) {
        // A persistent index follows its row through the sort, which is how the new place is found
        // afterwards.
        const QPersistentModelIndex place(index(row, 0));
        sortByField(m_sortColumn);
        return place.row();
    }

    const std::string_view key = text(row);
    // Numbers the rows as if the edited one were taken out: with row 2 edited, other(1) is row 1
    // and other(2) is row 3.
    const auto other = [&](int i) { return text(i < row ? i : i + 1); };
    // Among the other rows: the first not below the key, the first above it.
    const auto others = std::views::iota(0, n - 1);
    // For example, row 0 of A, B, C, D is renamed to C. The others are B, C, D, so lo is 1 and hi
    // is 2; clamping 0 between them gives 1, and the result is B, C (renamed), C, D.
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
    // Needed after moveRow, which forgets the order, and also when the row stayed where it was,
    // since it is no longer loose.
    knowOrder(field);
    return place;
}

void PhoneList::moveRow(int from, int to)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_store.rows().move(std::size_t(from), std::size_t(to));
    reordered();
    forgetOrder();
    record(ListChange::RowMoved{from, to});
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before) {
        // Moving row 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; rows outside that span keep
        // their numbers.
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

void PhoneList::applyOrder(PodVector<int> order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The order is moved into the recorded step at the end, so it must not be read after that.
    const std::size_t n = order.size();
    m_store.reorder(order);
    reordered();
    forgetOrder();

    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        // Only the rows that persistent indexes hold (the selection, the
        // current row) need their new places: one pass over the order finds
        // them, where the whole inverse cost random writes all over memory.
        std::vector<int> held;
        held.reserve(std::size_t(before.size()));
        for (const QModelIndex &idx : before)
            held.push_back(idx.row());
        std::sort(held.begin(), held.end());
        held.erase(std::unique(held.begin(), held.end()), held.end());
        std::vector<int> place(held.size(), -1);
        std::size_t found = 0;
        // order[i] is the old row that now stands at place i. With the order 2, 0, 1 and old row 0
        // held, the match comes at i = 1, so its place is 1. The pass ends as soon as all held
        // rows are found.
        for (std::size_t i = 0; i < n && found < held.size(); ++i) {
            const auto at = std::lower_bound(held.begin(), held.end(), order[i]);
            if (at != held.end() && *at == order[i]) {
                place[std::size_t(at - held.begin())] = int(i);
                ++found;
            }
        }
        QModelIndexList after;
        after.reserve(before.size());
        // The new indexes must stand in the same sequence as the old ones, because Qt pairs the
        // two lists by position.
        for (const QModelIndex &idx : before) {
            const auto at = std::lower_bound(held.begin(), held.end(), idx.row());
            after.append(index(place[std::size_t(at - held.begin())], idx.column()));
        }
        changePersistentIndexList(before, after);
    }
    if (m_recording)
        record(ListChange::Reordered{std::move(order)});
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

namespace {

// First row whose name begins with (or, when whole, equals) the text, both
// folded through the code page's lower case. The rows' heads hold the first
// four folded bytes, so most rows are passed over without reading the store.
int findName(const EntryStore &store, std::string_view text, bool whole, std::size_t from = 0)
{
    const auto &fold = foldTable();
    std::string folded(text);
    for (char &c : folded)
        c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    const std::size_t n = folded.size();
    const std::size_t known = std::min<std::size_t>(n, 4);
    // The first bytes of a name sit in the high end of its head. A text of two bytes gives the
    // mask 0xFFFF0000, so only those two are compared; four or more use the full head. An empty
    // text needs its own case, since shifting a 32-bit value by 32 is undefined.
    const std::uint32_t mask = known == 0 ? 0 : ~std::uint32_t(0) << (8 * (4 - known));
    const std::uint32_t head = EntryStore::headOf(folded) & mask;
    int found = -1;
    store.rows().visitRuns(from, store.count(), [&](std::size_t first, const EntryRow *rows, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            const EntryRow &row = rows[k];
            if ((row.head & mask) != head)
                continue;
            // Must precede the byte comparison, which would otherwise run past the end of a
            // shorter name into the bytes behind it.
            const std::size_t size = row.size[FieldName];
            if (whole ? size != n : size < n)
                continue;
            const char *name = store.bytes() + row.at;
            // The head has already settled the first known bytes. For a text of up to four bytes
            // the loop therefore ends at once and the name's bytes are not read.
            std::size_t i = known;
            while (i < n && char(fold[static_cast<unsigned char>(name[i])]) == folded[i])
                ++i;
            if (i == n) {
                found = int(first + k);
                // Returning false ends the visit of the runs, so the topmost match is the one
                // kept.
                return false;
            }
        }
        return true;
    });
    return found;
}

} // namespace

int PhoneList::findPrefix(std::string_view text) const
{
    // Typing on: no row above the one the shorter text found begins with
    // the longer one, and none at all when the shorter found none.
    std::size_t from = 0;
    // The revision must match too, as an edit or a sort may have changed which row comes first. A
    // shortened text does not begin with the last one and is searched from the top.
    if (m_lastFind.revision == m_revision && text.starts_with(m_lastFind.text)) {
        if (m_lastFind.row < 0)
            return -1;
        // The search starts at the found row itself, not below it: if "an" found row 40, that row
        // may well begin with "ann" too.
        from = std::size_t(m_lastFind.row);
    }
    const int row = findName(m_store, text, false, from);
    m_lastFind = {std::string(text), row, m_revision};
    return row;
}

int PhoneList::findExact(std::string_view text) const
{
    return findName(m_store, text, true);
}

// Sorts only when some pair is out of order; otherwise no revision is taken and no signal sent. It
// leaves m_sortColumn alone, so the column for automatic sorting must be set separately.
void PhoneList::sortByField(int field)
{
    if (field < 0 || field >= FieldCount)
        throw ListIndexError(field);
    const std::size_t n = m_store.count();
    const auto text = [&](std::size_t r) { return m_store.field(r, field); };
    // Most sorts meet a list that is already in order; leave it and its
    // views alone.
    bool sorted = m_orderedBy == field && m_looseRow < 0;
    // Without knowledge of the order, neighbouring rows are compared until one pair is wrong.
    // Equal neighbours count as sorted, and a list of no or one row passes without a comparison.
    if (!sorted) {
        sorted = true;
        for (std::size_t r = 1; r < n && sorted; ++r)
            sorted = CompareText(text(r - 1), text(r)) <= 0;
    }
    if (!sorted)
        applyOrder(sortedRows(n, text, compareTextWeights()));
    // Comes after applyOrder, which forgets the order, and also records what the comparison above
    // has just proved.
    knowOrder(field);
}

int PhoneList::selectedRow() const
{
    const QItemSelection selection = m_selection->selection();
    // The ranges of a selection come in no particular order, so the smallest top row is looked
    // for.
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
    // The range spans all columns, and ClearAndSelect drops any earlier selection in the same
    // step.
    m_selection->select(QItemSelection(index(row, 0), index(row, FieldCount - 1)),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PhoneList::clearSelection()
{
    m_selection->clearSelection();
}

} // namespace carnetix
