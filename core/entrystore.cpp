/*
 * Keeps the texts of all entries in one byte buffer, where a row record holds the start of its
 * bytes, the size of each field and a sortable head of the name. The fields of a row lie back to
 * back in field order. Changes write new bytes at the end and leave the old ones behind, counted
 * in m_dead, until compaction or a reorder packs the live bytes in row order. The buffer may move
 * with any change, so a view from field() holds only until the next one.
 */
#include "core/entrystore.h"

#include "core/codepage.h"
#include "core/prefetch.h"
#include "core/twocores.h"

#include <functional>
#include <stdexcept>

namespace carnetix {

namespace {

// memcpy wants real pointers even for no bytes, and an empty store has none.
void copyBytes(char *to, const char *from, std::size_t n)
{
    if (n)
        std::memcpy(to, from, n);
}

std::uint32_t fieldSize(std::size_t size)
{
    if (size > UINT32_MAX)
        throw std::length_error("field longer than 4 GiB");
    return std::uint32_t(size);
}

} // namespace

EntryStore::EntryStore(ByteBuffer bytes, EntryRows rows)
    : m_bytes(std::move(bytes)), m_rows(std::move(rows))
{
}

std::string_view EntryStore::field(std::size_t row, int field) const
{
    // Only the row's start is stored: with sizes 5 and 9 before it, field 2 begins 14 bytes in.
    const EntryRow &r = m_rows[row];
    std::size_t at = r.at;
    for (int f = 0; f < field; ++f)
        at += r.size[f];
    return std::string_view(m_bytes.data() + at, r.size[field]);
}

TPhoneEntry EntryStore::entry(std::size_t row) const
{
    TPhoneEntry e;
    for (int f = 0; f < FieldCount; ++f)
        e.fields[std::size_t(f)] = field(row, f);
    return e;
}

// Packs the first four folded bytes with the first one highest, so comparing two heads as numbers
// compares those bytes in order. Shorter names are filled with zeros: "Ab" gives 0x61620000, an
// empty name 0.
std::uint32_t EntryStore::headOf(std::string_view name)
{
    const auto &fold = foldTable();
    std::uint32_t head = 0;
    for (std::size_t i = 0; i < 4; ++i)
        head = (head << 8) | (i < name.size() ? fold[static_cast<unsigned char>(name[i])] : 0u);
    return head;
}

void EntryStore::append(const TPhoneEntry &entry)
{
    EntryRow row{m_bytes.size(), {}, 0, headOf(entry.name())};
    for (int f = 0; f < FieldCount; ++f) {
        const std::string &text = entry.fields[std::size_t(f)];
        row.size[f] = fieldSize(text.size());
        m_bytes.append(text.data(), text.size());
    }
    m_rows.push_back(row);
}

void EntryStore::append(const EntryStore &other)
{
    // The other store's offsets count from its own buffer: after 100 bytes here, its offset 20
    // becomes 120. Its dead bytes come along, so they are added to the count too.
    const std::size_t shift = m_bytes.size();
    m_bytes.append(other.m_bytes.data(), other.m_bytes.size());
    const std::size_t first = m_rows.size();
    m_rows.append(other.m_rows);
    for (std::size_t r = first; r < m_rows.size(); ++r)
        m_rows[r].at += shift;
    m_dead += other.m_dead;
}

void EntryStore::insertEmpty(std::size_t at)
{
    m_rows.insert(at, EntryRow{m_bytes.size(), {}, 0, 0});
}

void EntryStore::insert(std::size_t at, const EntryStore &rows)
{
    const std::size_t n = rows.count();
    if (n == 0)
        return;
    const std::size_t shift = m_bytes.size();
    m_bytes.append(rows.m_bytes.data(), rows.m_bytes.size());
    m_rows.insert(at, rows.m_rows);
    for (std::size_t r = at; r < at + n; ++r)
        m_rows[r].at += shift;
    m_dead += rows.m_dead;
}

void EntryStore::remove(std::size_t at, std::size_t n)
{
    // Lengths are counted before the erase, which takes the records holding them.
    for (std::size_t r = at; r < at + n; ++r)
        m_dead += m_rows[r].length();
    m_rows.erase(at, n);
    compactIfWasteful();
}

EntryStore EntryStore::copyRows(std::size_t at, std::size_t n) const
{
    // Only the bytes of live rows are copied, so the copy starts without waste, whatever this
    // store carries.
    EntryStore copy;
    std::size_t bytes = 0;
    for (std::size_t r = at; r < at + n; ++r)
        bytes += m_rows[r].length();
    copy.m_bytes.reserve(bytes);
    for (std::size_t r = at; r < at + n; ++r) {
        EntryRow row = m_rows[r];
        copy.m_bytes.append(m_bytes.data() + row.at, row.length());
        row.at = copy.m_bytes.size() - row.length();
        copy.m_rows.push_back(row);
    }
    return copy;
}

// Writes the whole row anew at the end of the buffer, since its fields must stay together.
// Changing a 5-byte field to 8 in a row of 20 bytes appends 23 and leaves 20 dead. An oversized
// text throws before anything has changed.
void EntryStore::setField(std::size_t row, int field, std::string_view text)
{
    EntryRow &r = m_rows[row];
    const std::size_t oldLength = r.length();
    const std::uint32_t newSize = fieldSize(text.size());
    // The text may be a view into this store, which may move as it grows.
    const char *base = m_bytes.data();
    // std::less orders pointers even into unrelated memory, where a plain < promises nothing.
    const std::less<const char *> before;
    const bool inside = !before(text.data(), base) && before(text.data(), base + m_bytes.size());
    const std::size_t textAt = inside ? std::size_t(text.data() - base) : 0;

    const std::size_t at = m_bytes.size();
    m_bytes.resizeUninitialized(at + oldLength - r.size[field] + newSize);
    char *bytes = m_bytes.data();
    const char *source = inside ? bytes + textAt : text.data();
    std::size_t from = r.at;
    std::size_t to = at;
    for (int f = 0; f < FieldCount; ++f) {
        if (f == field) {
            copyBytes(bytes + to, source, newSize);
            to += newSize;
        } else {
            copyBytes(bytes + to, bytes + from, r.size[f]);
            to += r.size[f];
        }
        // Steps by the old size, so r.size[field] may change only after the loop.
        from += r.size[f];
    }
    r.at = at;
    r.size[field] = newSize;
    // Read from the new place, as text may point into the buffer's former memory.
    if (field == FieldName)
        r.head = headOf(text.empty() ? std::string_view() : std::string_view(bytes + at, newSize));
    m_dead += oldLength;
    compactIfWasteful();
}

void EntryStore::clear()
{
    m_bytes.release();
    m_rows.release();
    m_dead = 0;
}

void EntryStore::reorder(const PodVector<int> &order)
{
    // order[i] is the old row that goes to place i. Each row must appear exactly once, because
    // packing sizes its buffer by the live bytes, which a repeated row could overrun.
    const std::size_t n = order.size();
    Q_ASSERT(n == m_rows.size());
    // Rows are small plain records: gathering them into a new block is
    // quicker than following the permutation's cycles.
    EntryRows sorted;
    sorted.reserve(n);
    sorted.resize(n);
    const EntryRows &rows = m_rows;
    inTwoHalves(n, [&](std::size_t first, std::size_t last) {
        visitPrefetching(
            last - first, [&](std::size_t i) { return &rows[std::size_t(order[first + i])]; },
            [&](std::size_t i) { sorted[first + i] = rows[std::size_t(order[first + i])]; });
    });
    m_rows = std::move(sorted);
    packInRowOrder();
}

void EntryStore::compactIfWasteful()
{
    constexpr std::size_t SmallWaste = 1 << 16;
    // Packs only when more than 64 KiB are dead and they outweigh the live bytes, so a pass copies
    // less than it frees. With 100000 dead, a buffer of 180000 is packed, one of 250000 is not.
    if (m_dead <= SmallWaste || m_dead <= m_bytes.size() - m_dead)
        return;
    packInRowOrder();
}

void EntryStore::packInRowOrder()
{
    ByteBuffer live;
    // Relies on m_dead being exact: a count too high would make this buffer too small.
    live.resizeUninitialized(m_bytes.size() - m_dead);
    const char *const from = m_bytes.data();
    inTwoHalves(m_rows.size(), [&](std::size_t first, std::size_t last) {
        // The rows before this part fill the bytes before it (only their
        // sizes are read; the other part sets their places).
        std::size_t at = 0;
        // With row lengths 10, 20 and 30, a part beginning at row 2 writes from byte 30.
        for (std::size_t r = 0; r < first; ++r)
            at += m_rows[r].length();
        // After a sort the rows' bytes lie all over the old buffer.
        visitPrefetching<2>(
            last - first, [&](std::size_t i) { return from + m_rows[first + i].at; },
            [&](std::size_t i) {
                EntryRow &row = m_rows[first + i];
                const std::size_t length = row.length();
                copyBytes(live.data() + at, from + row.at, length);
                row.at = at;
                at += length;
            });
        Q_ASSERT(last < m_rows.size() || at == live.size());
    });
    m_bytes = std::move(live);
    m_dead = 0;
}

} // namespace carnetix
