#pragma once

#include "core/blockvector.h"
#include "core/phoneentry.h"
#include "core/podvector.h"

#include <cstdint>
#include <string_view>

namespace carnetix {

// One row of the list: where its six fields lie in the store and its image.
// The fields of a row lie one after another, name first, so a row is one
// offset and six lengths.
struct EntryRow {
    std::uint64_t at;
    std::uint32_t size[FieldCount];
    std::int32_t image;
    // The name's first four bytes folded to lower case (zeros past its end),
    // so a find rejects most rows without touching the store.
    std::uint32_t head;

    std::size_t length() const
    {
        std::size_t n = 0;
        for (std::uint32_t s : size)
            n += s;
        return n;
    }
};
// Its members and no padding but the last to 8 bytes: 40 bytes for six fields.
static_assert(sizeof(EntryRow) == (sizeof(std::uint64_t) + sizeof(std::uint32_t) * (FieldCount + 2) + 7) / 8 * 8);
static_assert(FieldName == 0, "a row's bytes begin with its name");

// The rows in blocks: adding, removing or moving one costs the same in a
// list of ten or of ten million.
using EntryRows = BlockVector<EntryRow>;

// The entries of a list: their bytes in one buffer and a fixed-size record
// per row. Changing a field writes the row's new bytes at the end and leaves
// the old ones dead; the buffer is compacted when the dead bytes outweigh the
// live ones. Views into it last until the next change.
class EntryStore {
public:
    EntryStore() = default;
    // For the reader, which lays out the bytes and rows itself.
    explicit EntryStore(ByteBuffer bytes, EntryRows rows);

    std::size_t count() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    std::string_view field(std::size_t row, int field) const;
    std::string_view name(std::size_t row) const { return field(row, FieldName); }
    TPhoneEntry entry(std::size_t row) const;
    // The bytes of row's name; for prefetching while walking many rows.
    const char *nameData(std::size_t row) const { return m_bytes.data() + m_rows[row].at; }
    // Every row's fields lie at bytes() + row.at, name first.
    const char *bytes() const { return m_bytes.data(); }

    EntryRows &rows() { return m_rows; }
    const EntryRows &rows() const { return m_rows; }

    void append(const TPhoneEntry &entry);
    // Copies every row of the other store to the end.
    void append(const EntryStore &other);
    void insertEmpty(std::size_t at);
    // The other store's rows go in before row at, in their order.
    void insert(std::size_t at, const EntryStore &rows);
    void remove(std::size_t at) { remove(at, 1); }
    void remove(std::size_t at, std::size_t n);
    // A store of its own with rows at .. at + n - 1, their bytes packed.
    EntryStore copyRows(std::size_t at, std::size_t n) const;
    void setField(std::size_t row, int field, std::string_view text);
    // Puts row order[i] at place i and lays the bytes out again in the new
    // order, so that a pass over the rows (the save) reads the store from
    // front to back. order holds every row once.
    void reorder(const PodVector<int> &order);
    void clear();

    static std::uint32_t headOf(std::string_view name);
    // Live and dead bytes together.
    std::size_t bytesHeld() const { return m_bytes.size(); }

private:
    void compactIfWasteful();
    // Copies the live bytes into a buffer of their own, in row order.
    void packInRowOrder();

    ByteBuffer m_bytes;
    EntryRows m_rows;
    std::size_t m_dead = 0;
};

} // namespace carnetix
