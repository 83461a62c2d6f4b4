#include "core/filterlist.h"

#include "core/codepage.h"
#include "core/errors.h"
#include "core/filtermatch.h"
#include "core/phonelist.h"
#include "core/prefetch.h"
#include "core/sortkey.h"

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
    const char upperFirst = first >= 'a' && first <= 'z' ? char(first - ('a' - 'A')) : char(first);
    const std::size_t last = name.size() - text.size();
    for (std::size_t p = 0; p <= last; ++p) {
        if (name[p] != char(first) && name[p] != upperFirst)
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

// Base letters, accents, case, then the bytes.
const SortWeights &collationWeights()
{
    static const CollationTables t = buildTables();
    static const SortWeights::Table bytes = [] {
        SortWeights::Table b{};
        for (int i = 0; i < 256; ++i)
            b[std::size_t(i)] = static_cast<unsigned char>(i);
        return b;
    }();
    static const SortWeights weights{{&t.primary, &t.secondary, &t.tertiary, &bytes}, 4};
    return weights;
}

int localeCompare(std::string_view a, std::string_view b)
{
    return compareByWeights(collationWeights(), a, b);
}

FilterList::FilterList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int FilterList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FilterList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QModelIndex FilterList::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || std::size_t(row) >= m_shown.size() || column < 0 || column > FoundColumn)
        return {};
    return createIndex(row, column);
}

bool FilterList::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_shown.empty();
}

QVariant FilterList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() > FoundColumn)
        return {};
    const std::size_t row = m_shown[std::size_t(index.row())];
    if (role == Qt::DisplayRole && index.column() == FoundColumn) {
        // "Mobil: +40 722 123 456"; the name needs no repeating.
        const int field = foundField(index.row());
        if (field == FieldName)
            return m_fieldNames[FieldName];
        return m_fieldNames[std::size_t(field)] + QStringLiteral(": ") + decodeText(m_order.field(row, field));
    }
    if (role == Qt::DisplayRole)
        return decodeText(index.column() == 0 ? m_order.name(row) : m_order.phone(row));
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_image;
    return {};
}

QVariant FilterList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section <= FoundColumn)
        return m_headings[std::size_t(section)];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void FilterList::setHeading(int column, const QString &text)
{
    if (column < 0 || column > FoundColumn)
        return;
    m_headings[std::size_t(column)] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString FilterList::heading(int column) const
{
    if (column < 0 || column > FoundColumn)
        return {};
    return m_headings[std::size_t(column)];
}

void FilterList::setEveryField(bool on)
{
    if (on == m_everyField)
        return;
    m_everyField = on;
    m_shownRevision = 0;  // the rows shown are no longer those of the text
    if (m_order.everyField != on)
        m_orderRevision = 0;  // an order with the fields this needs is made
    if (m_followed)
        m_idle.start();
}

int FilterList::foundField(int row) const
{
    if (row < 0 || row >= rowCount())
        throw ListIndexError(row);
    return m_shownEveryField ? m_found[std::size_t(row)] : FieldName;
}


void FilterList::Texts::append(const char *fields, const std::uint32_t (&size)[FieldCount])
{
    Row row{text.size(), {}};
    std::size_t total = 0;
    for (int f = 0; f < FieldCount; ++f)
        total += row.size[f] = size[f];
    rows.push_back(row);
    text.append(fields, total);
}

// Copied on the list's thread, so that a worker can sort them while the
// list changes on.
FilterList::Texts FilterList::copyNames(const PhoneList &list, bool everyField)
{
    // A row's fields lie together in the store, name and phone first.
    static_assert(FieldName == 0 && FieldPhone == FieldName + 1, "a row's bytes begin with its name, then its phone");
    const EntryStore &store = list.store();
    const std::size_t count = store.count();
    const int copied = everyField ? FieldCount : FieldPhone + 1;
    Texts copy;
    copy.everyField = everyField;
    copy.rows.reserve(count);
    std::size_t total = 0;
    for (const EntryRow &row : store.rows())
        for (int f = 0; f < copied; ++f)
            total += row.size[f];
    copy.text.reserve(total);
    visitPrefetching(
        count, [&store](std::size_t r) { return store.nameData(r); },
        [&](std::size_t r) {
            const EntryRow &row = store.rows()[r];
            std::uint32_t size[FieldCount] = {};
            for (int f = 0; f < copied; ++f)
                size[f] = row.size[f];
            copy.append(store.bytes() + row.at, size);
        });
    return copy;
}

FilterList::Texts FilterList::sortNames(const Texts &copy)
{
    const std::size_t count = copy.rows.size();
    // Names equal in every byte keep the copy's order, as a stable sort would.
    const PodVector<int> sorted =
        sortedRows(count, [&copy](std::size_t r) { return copy.name(r); }, collationWeights());
    Texts order;
    order.everyField = copy.everyField;
    order.rows.reserve(count);
    order.text.reserve(copy.text.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Row &row = copy.rows[std::size_t(sorted[i])];
        order.append(copy.text.data() + row.offset, row.size);
    }
    return order;
}

FilterList::~FilterList()
{
    if (m_next.valid())
        m_next.wait();  // the worker reads only its own copy, but must end first
}

void FilterList::follow(const PhoneList *list)
{
    if (m_followed)
        disconnect(m_followed, nullptr, &m_idle, nullptr);
    m_followed = list;
    m_shownRevision = 0;
    m_idle.setSingleShot(true);
    m_idle.setInterval(250);
    connect(&m_idle, &QTimer::timeout, this, &FilterList::prepare, Qt::UniqueConnection);
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, &FilterList::refresh, Qt::UniqueConnection);
    if (!list)
        return;
    // A sort or a moved row leaves the text revision, and refresh then
    // finds nothing to do.
    const auto changed = [this] {
        m_idle.start();
        if (m_following)
            m_soon.start();
    };
    connect(list, &QAbstractItemModel::rowsInserted, &m_idle, changed);
    connect(list, &QAbstractItemModel::rowsRemoved, &m_idle, changed);
    // A row's image (the marker of the selected row) is no change of its text.
    connect(list, &QAbstractItemModel::dataChanged, &m_idle,
            [changed](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    changed();
            });
    connect(list, &QAbstractItemModel::layoutChanged, &m_idle, changed);
    connect(list, &QAbstractItemModel::modelReset, &m_idle, changed);
    m_idle.start();
}

void FilterList::prepare()
{
    if (!m_followed || orderReady(*m_followed))
        return;
    if (nextIsFor(*m_followed))
        return;  // already being sorted
    if (m_next.valid() && m_next.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        m_idle.start();  // one worker at a time: come back when it is done
        return;
    }
    const quint64 revision = m_followed->textRevision();
    m_nextRevision = revision;
    m_nextEveryField = m_everyField;
    m_next = std::async(std::launch::async, [this, revision, copy = copyNames(*m_followed, m_everyField)] {
        Texts order = sortNames(copy);
        // Queued to the model's thread; the destructor waits for this worker,
        // and a call still queued then is dropped with the model.
        QMetaObject::invokeMethod(this, [this, revision] { workerDone(revision); }, Qt::QueuedConnection);
        return order;
    });
}

void FilterList::workerDone(quint64 revision)
{
    // The worker's last step was to post this: its result is a moment away.
    if (m_next.valid() && m_nextRevision == revision)
        m_next.wait();
    if (m_following)
        refresh();
    else if (m_followed && !orderReady(*m_followed))
        m_idle.start();  // the list changed while it sorted
}

void FilterList::refresh()
{
    if (!m_following || !m_followed || upToDate(*m_followed))
        return;
    if (!orderReady(*m_followed)) {
        prepare();  // the worker's end comes back here
        return;
    }
    emit aboutToRefresh();
    const std::string text = m_text;
    rebuild(*m_followed, text);
    emit refreshed();
}

void FilterList::stopFollowing()
{
    m_following = false;
    m_soon.stop();
}

bool FilterList::upToDate(const PhoneList &list) const
{
    return m_shownRevision == list.textRevision();
}

bool FilterList::orderReady(const PhoneList &list) const
{
    if (m_orderRevision == list.textRevision() && m_order.everyField == m_everyField)
        return true;
    return nextIsFor(list) && m_next.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool FilterList::nextIsFor(const PhoneList &list) const
{
    return m_next.valid() && m_nextRevision == list.textRevision() && m_nextEveryField == m_everyField;
}

void FilterList::rebuild(const PhoneList &list, std::string_view text)
{
    // The rows shown are places in the order: a new one takes the old one's
    // place only inside the reset, while no view looks.
    const bool newOrder = m_orderRevision != list.textRevision() || m_order.everyField != m_everyField;
    Texts order;
    if (newOrder) {
        if (nextIsFor(list))
            order = m_next.get();  // waits while the worker is still at it
        else
            order = sortNames(copyNames(list, m_everyField));
    }

    beginResetModel();
    if (newOrder) {
        m_order = std::move(order);
        m_orderRevision = list.textRevision();
    }
    const std::size_t count = m_order.rows.size();
    // Room for every row at once: growing a block of fresh pages step by
    // step costs more than the search.
    m_shown.clear();
    m_shown.reserve(count);
    m_found.clear();
    if (m_everyField) {
        // Each keystroke is still one pass over the copy, field by field.
        const FilterMatcher matcher(text, true);
        std::array<std::string_view, FieldCount> fields;
        for (std::size_t i = 0; i < count; ++i) {
            for (int f = 0; f < FieldCount; ++f)
                fields[std::size_t(f)] = m_order.field(i, f);
            const int found = matcher.match(fields);
            if (found >= 0) {
                m_shown.push_back(std::uint32_t(i));
                m_found.push_back(std::uint8_t(found));
            }
        }
    } else {
        std::string lowered(text);
        for (char &c : lowered)
            c = static_cast<char>(lowerAscii(c));
        for (std::size_t i = 0; i < count; ++i) {
            if (containsLowered(m_order.name(i), lowered))
                m_shown.push_back(std::uint32_t(i));
        }
    }
    m_shownEveryField = m_everyField;
    m_text = std::string(text);
    m_shownRevision = list.textRevision();
    m_following = true;
    m_soon.stop();
    endResetModel();
}

std::string FilterList::name(int row) const
{
    if (row < 0 || row >= rowCount())
        throw ListIndexError(row);
    return std::string(m_order.name(m_shown[std::size_t(row)]));
}

std::string FilterList::phone(int row) const
{
    if (row < 0 || row >= rowCount())
        throw ListIndexError(row);
    return std::string(m_order.phone(m_shown[std::size_t(row)]));
}

int FilterList::findRow(std::string_view name, std::string_view phone) const
{
    // The rows shown keep the order's sequence, and the order is sorted by
    // these weights: equal names stand together.
    const auto first = std::partition_point(m_shown.begin(), m_shown.end(), [&](std::uint32_t place) {
        return localeCompare(m_order.name(place), name) < 0;
    });
    for (auto it = first; it != m_shown.end() && m_order.name(*it) == name; ++it)
        if (m_order.phone(*it) == phone)
            return int(it - m_shown.begin());
    return -1;
}

} // namespace carnetix
