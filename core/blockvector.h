#pragma once

#include "core/podvector.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace carnetix {

// A sequence of plain records in blocks of BlockSize, every block full but
// the last: record k lies in block k / BlockSize, so finding it is a shift
// and two masks, with no search. Each block is a ring whose first record may
// lie anywhere in it. That is what makes a change in the middle cheap: an
// insert shifts part of one block and then hands one record on from each
// later block to the next, an erase the other way round. A change costs
// at most half a block plus a step per later block, where a flat array moves
// every record behind it.
//
// The blocks lie in one arena that grows like a PodVector (by realloc, with
// huge pages), so the rows of a large list cost no more page faults than a
// flat array; a list of a few records holds a small arena.
template <typename T, std::size_t BlockSize = 4096>
class BlockVector {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(BlockSize >= 2 && std::has_single_bit(BlockSize));

public:
    static constexpr std::size_t Block = BlockSize;

    BlockVector() = default;
    BlockVector(const BlockVector &other) { append(other); }
    BlockVector(BlockVector &&other) noexcept { swap(other); }
    BlockVector &operator=(BlockVector other) noexcept
    {
        swap(other);
        return *this;
    }
    ~BlockVector() { release(); }

    void swap(BlockVector &other) noexcept
    {
        m_arena.swap(other.m_arena);
        m_blocks.swap(other.m_blocks);
        m_free.swap(other.m_free);
        std::swap(m_size, other.m_size);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t blockCount() const { return m_blocks.size(); }

    T &operator[](std::size_t i)
    {
        Q_ASSERT(i < m_size);
        const Ring &ring = m_blocks[i / Block];
        return m_arena.data()[ring.base + ((ring.head + i) & Mask)];
    }
    const T &operator[](std::size_t i) const
    {
        Q_ASSERT(i < m_size);
        const Ring &ring = m_blocks[i / Block];
        return m_arena.data()[ring.base + ((ring.head + i) & Mask)];
    }
    T &back() { return (*this)[m_size - 1]; }
    const T &back() const { return (*this)[m_size - 1]; }

    // Calls visit(first, records, n) for runs of records lying one after
    // another in memory that together are from .. to - 1, in order: for
    // passes over many records at the speed of a flat array. A visit that
    // returns false ends the pass.
    template <typename Visit>
    void visitRuns(std::size_t from, std::size_t to, Visit visit) const
    {
        Q_ASSERT(from <= to && to <= m_size);
        for (std::size_t i = from; i < to;) {
            const Ring &ring = m_blocks[i / Block];
            const std::size_t slot = (ring.head + i) & Mask;
            const std::size_t n = std::min({to - i, Block - (i & Mask), Block - slot});
            const T *run = m_arena.data() + ring.base + slot;
            if constexpr (std::is_same_v<decltype(visit(i, run, n)), bool>) {
                if (!visit(i, run, n))
                    return;
            } else {
                visit(i, run, n);
            }
            i += n;
        }
    }

    class const_iterator {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const BlockVector *v, std::size_t i) : m_v(v), m_i(i) {}
        const T &operator*() const { return (*m_v)[m_i]; }
        const T *operator->() const { return &(*m_v)[m_i]; }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_i;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const BlockVector *m_v = nullptr;
        std::size_t m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    void push_back(const T &value)
    {
        const T copy = value;  // value may live in this vector
        if (m_size == capacity())
            grow();
        ++m_size;
        back() = copy;
    }
    void append(const T *values, std::size_t n)
    {
        while (n > 0) {
            if (m_size == capacity())
                grow();
            const Ring &ring = m_blocks[m_size / Block];
            const std::size_t slot = (ring.head + m_size) & Mask;
            const std::size_t run = std::min({n, capacity() - m_size, Block - slot});
            std::memcpy(m_arena.data() + ring.base + slot, values, run * sizeof(T));
            m_size += run;
            values += run;
            n -= run;
        }
    }
    void append(const BlockVector &other)
    {
        Q_ASSERT(&other != this);
        other.visitRuns(0, other.size(), [this](std::size_t, const T *run, std::size_t n) { append(run, n); });
    }

    void insert(std::size_t at, const T &value)
    {
        Q_ASSERT(at <= m_size);
        const T copy = value;  // value may live in this vector
        if (m_size == capacity())
            grow();
        makeRings();
        const std::size_t target = at / Block;
        const std::size_t last = m_size / Block;  // where the new last record goes
        const std::size_t room = last == target ? m_size - target * Block : Block - 1;
        for (std::size_t b = last; b > target; --b)
            pushFront(ring(b), popBack(ring(b - 1), Block));
        ringInsert(ring(target), room, at & Mask, copy);
        ++m_size;
    }
    // The other vector's records go in before record at, in their order.
    void insert(std::size_t at, const BlockVector &other)
    {
        Q_ASSERT(at <= m_size && &other != this);
        const std::size_t n = other.size();
        if (n == 0)
            return;
        if (at == m_size) {
            append(other);
        } else if (n * stepCost() <= m_size - at) {
            for (std::size_t i = 0; i < n; ++i)
                insert(at + i, other[i]);
        } else {
            // Many records: every later one moves up by n once.
            const std::size_t old = m_size;
            resize(old + n);
            for (std::size_t i = old; i > at; --i)
                (*this)[i - 1 + n] = (*this)[i - 1];
            for (std::size_t i = 0; i < n; ++i)
                (*this)[at + i] = other[i];
        }
    }

    void erase(std::size_t at) { erase(at, 1); }
    void erase(std::size_t at, std::size_t n)
    {
        Q_ASSERT(at + n <= m_size);
        if (n == 0)
            return;
        if (at + n == m_size) {
            resize(at);
        } else if (n * stepCost() <= m_size - at - n) {
            makeRings();
            for (std::size_t i = 0; i < n; ++i)
                eraseOne(at);
        } else {
            for (std::size_t i = at + n; i < m_size; ++i)
                (*this)[i - n] = (*this)[i];
            resize(m_size - n);
        }
    }

    // The record at from goes to place to; those between shift by one. Only
    // the blocks from one place to the other are touched.
    void move(std::size_t from, std::size_t to)
    {
        Q_ASSERT(from < m_size && to < m_size);
        if (from == to)
            return;
        makeRings();
        const std::size_t source = from / Block;
        const std::size_t target = to / Block;
        const T moving = ringErase(ring(source), countIn(source), from & Mask);
        if (from < to) {
            for (std::size_t b = source + 1; b <= target; ++b)
                pushBack(ring(b - 1), Block - 1, popFront(ring(b)));
        } else {
            for (std::size_t b = source; b > target; --b)
                pushFront(ring(b), popBack(ring(b - 1), Block));
        }
        ringInsert(ring(target), countIn(target) - 1, to & Mask, moving);
    }

    // Grows with records left as they are (the caller writes them) or
    // shrinks, handing back the blocks no longer used.
    void resize(std::size_t n)
    {
        while (capacity() < n)
            grow();
        m_size = n;
        const std::size_t used = (n + Block - 1) / Block;
        while (m_blocks.size() > used) {
            if (m_arena.size() >= Block)  // a whole block, to be used again
                m_free.push_back(m_blocks.back().base);
            m_blocks.pop_back();
        }
    }
    // Room for n records without a move of the arena.
    void reserve(std::size_t n)
    {
        if (n > Block)
            m_arena.reserve((n + Block - 1) / Block * Block);
    }
    void clear() { resize(0); }
    void release()
    {
        m_arena.release();
        m_blocks = {};
        m_free = {};
        m_size = 0;
    }

private:
    static constexpr std::size_t Mask = Block - 1;
    // A block: where it lies in the arena, and where its first record lies
    // in it.
    struct Ring {
        std::size_t base;
        std::size_t head;
    };
    // What the ring functions work on.
    struct RingView {
        T *data;
        std::size_t &head;
    };
    RingView ring(std::size_t block)
    {
        Ring &r = m_blocks[block];
        return RingView{m_arena.data() + r.base, r.head};
    }

    // What a change by single steps pays per record, in record moves, set
    // against a pass that moves every later record once.
    std::size_t stepCost() const { return Block / 2 + m_blocks.size(); }
    // A vector that has only ever been appended to may hold its one block in
    // less than a block's room: the records of an undo step cost what they
    // hold.
    std::size_t capacity() const
    {
        if (m_arena.size() < Block)
            return m_blocks.empty() ? 0 : m_arena.size();
        return m_blocks.size() * Block;
    }
    std::size_t countIn(std::size_t block) const
    {
        return block + 1 < m_blocks.size() ? Block : m_size - block * Block;
    }

    static T &slot(const RingView &ring, std::size_t i) { return ring.data[(ring.head + i) & Mask]; }
    static T popFront(const RingView &ring)
    {
        const T value = slot(ring, 0);
        ring.head = (ring.head + 1) & Mask;
        return value;
    }
    static void pushFront(const RingView &ring, const T &value)
    {
        ring.head = (ring.head - 1) & Mask;
        slot(ring, 0) = value;
    }
    static T popBack(const RingView &ring, std::size_t count) { return slot(ring, count - 1); }
    static void pushBack(const RingView &ring, std::size_t count, const T &value) { slot(ring, count) = value; }

    // Puts value at place i of a ring holding count < Block records, moving
    // whichever side of it is shorter.
    static void ringInsert(const RingView &ring, std::size_t count, std::size_t i, const T &value)
    {
        Q_ASSERT(count < Block && i <= count);
        if (i < count - i) {
            ring.head = (ring.head - 1) & Mask;
            for (std::size_t k = 0; k < i; ++k)
                slot(ring, k) = slot(ring, k + 1);
        } else {
            for (std::size_t k = count; k > i; --k)
                slot(ring, k) = slot(ring, k - 1);
        }
        slot(ring, i) = value;
    }
    // Takes the record at place i out of a ring holding count records.
    static T ringErase(const RingView &ring, std::size_t count, std::size_t i)
    {
        Q_ASSERT(i < count);
        const T value = slot(ring, i);
        if (i < count - 1 - i) {
            for (std::size_t k = i; k > 0; --k)
                slot(ring, k) = slot(ring, k - 1);
            ring.head = (ring.head + 1) & Mask;
        } else {
            for (std::size_t k = i; k + 1 < count; ++k)
                slot(ring, k) = slot(ring, k + 1);
        }
        return value;
    }

    void eraseOne(std::size_t at)
    {
        const std::size_t source = at / Block;
        const std::size_t last = (m_size - 1) / Block;
        ringErase(ring(source), countIn(source), at & Mask);
        for (std::size_t b = source + 1; b <= last; ++b)
            pushBack(ring(b - 1), Block - 1, popFront(ring(b)));
        resize(m_size - 1);
    }

    void grow()
    {
        if (m_arena.size() < Block) {
            // The one block grows as a vector does until it is whole.
            const bool first = m_blocks.empty();
            if (first)
                m_blocks.push_back(Ring{0, 0});
            if (!first || m_arena.size() == 0)
                m_arena.resizeUninitialized(std::min(Block, std::max<std::size_t>(16, 2 * m_arena.size())));
            return;
        }
        std::size_t base = m_arena.size();
        if (!m_free.empty()) {
            base = m_free.back();
            m_free.pop_back();
        } else {
            m_arena.resizeUninitialized(base + Block);
        }
        m_blocks.push_back(Ring{base, 0});
    }
    // Before records move inside a block: each takes a whole block's room.
    void makeRings()
    {
        if (m_arena.size() < Block && !m_blocks.empty())
            m_arena.resizeUninitialized(Block);
    }

    PodVector<T> m_arena;
    std::vector<Ring> m_blocks;
    // Blocks of the arena no longer used, for the next ones.
    std::vector<std::size_t> m_free;
    std::size_t m_size = 0;
};

} // namespace carnetix
