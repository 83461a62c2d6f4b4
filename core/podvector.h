#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace carnetix {

// A vector of plain records in one block. Unlike std::vector it grows and
// shrinks by moving the pages of a large block instead of copying them: a
// million-row list never holds two copies of itself, and nothing is zeroed
// that is about to be overwritten. The block always has Slack bytes more than
// it holds, so a scanner may read a few bytes past the end.

// The block under a PodVector: bytes is what the vector asked for, and the
// first used bytes are kept when it moves. A large block is a mapping of its
// own on 2 MiB boundaries, on huge pages where the system gives them, and
// stays on them as it grows: where each 4 KiB page is dear (virtual
// machines), a pass over a store on small pages costs several times more.
// Returns null, leaving the block as it was, when no memory is left.
void *resizeBlock(void *block, std::size_t oldBytes, std::size_t newBytes, std::size_t used);
void freeBlock(void *block, std::size_t bytes);
// Gives the freed large blocks kept for reuse back to the system.
void releaseSpareBlocks();

template <typename T>
class PodVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr std::size_t Slack = 32;

    PodVector() = default;
    PodVector(const PodVector &other) { assign(other.data(), other.size()); }
    PodVector(PodVector &&other) noexcept { swap(other); }
    PodVector &operator=(PodVector other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodVector() { freeBlock(m_data, blockBytes(m_capacity)); }

    void swap(PodVector &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T &operator[](std::size_t i)
    {
        Q_ASSERT(i < m_size);
        return m_data[i];
    }
    const T &operator[](std::size_t i) const
    {
        Q_ASSERT(i < m_size);
        return m_data[i];
    }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }

    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            reallocate(n);
    }
    // New elements are left as they are: the caller writes them.
    void resizeUninitialized(std::size_t n)
    {
        if (n > m_capacity)
            reallocate(std::max(n, m_capacity + m_capacity / 2));
        m_size = n;
    }
    // Gives the unused end of the block back.
    void shrinkToFit()
    {
        if (m_capacity > m_size)
            reallocate(m_size);
    }
    // Keeps the block, whose pages are already paid for.
    void clear() { m_size = 0; }
    void release()
    {
        freeBlock(m_data, blockBytes(m_capacity));
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

    void push_back(const T &value)
    {
        const T copy = value;  // value may live in this vector, which may move
        if (m_size == m_capacity)
            reallocate(std::max<std::size_t>(16, m_capacity * 2));
        m_data[m_size++] = copy;
    }
    void append(const T *values, std::size_t n)
    {
        const std::size_t at = m_size;
        resizeUninitialized(m_size + n);
        if (n)
            std::memcpy(m_data + at, values, n * sizeof(T));
    }
    void insert(std::size_t at, const T &value)
    {
        Q_ASSERT(at <= m_size);
        const T copy = value;  // value may live in this vector
        resizeUninitialized(m_size + 1);
        std::memmove(m_data + at + 1, m_data + at, (m_size - 1 - at) * sizeof(T));
        m_data[at] = copy;
    }
    void erase(std::size_t at) { erase(at, 1); }
    void erase(std::size_t at, std::size_t n)
    {
        Q_ASSERT(at + n <= m_size);
        std::memmove(m_data + at, m_data + at + n, (m_size - at - n) * sizeof(T));
        m_size -= n;
    }
    // values must not lie in this vector.
    void insert(std::size_t at, const T *values, std::size_t n)
    {
        Q_ASSERT(at <= m_size);
        const std::size_t tail = m_size - at;
        resizeUninitialized(m_size + n);
        std::memmove(m_data + at + n, m_data + at, tail * sizeof(T));
        if (n)
            std::memcpy(m_data + at, values, n * sizeof(T));
    }
    // The element at from goes to place to; those between shift by one.
    void move(std::size_t from, std::size_t to)
    {
        Q_ASSERT(from < m_size && to < m_size);
        const T moving = m_data[from];
        if (from < to)
            std::memmove(m_data + from, m_data + from + 1, (to - from) * sizeof(T));
        else if (to < from)
            std::memmove(m_data + to + 1, m_data + to, (from - to) * sizeof(T));
        m_data[to] = moving;
    }

private:
    void assign(const T *values, std::size_t n)
    {
        reallocate(n);
        if (n)
            std::memcpy(m_data, values, n * sizeof(T));
        m_size = n;
    }
    static std::size_t blockBytes(std::size_t capacity) { return capacity * sizeof(T) + Slack; }
    void reallocate(std::size_t capacity)
    {
        void *block = resizeBlock(m_data, m_data ? blockBytes(m_capacity) : 0, blockBytes(capacity),
                                  std::min(m_size, capacity) * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        m_data = static_cast<T *>(block);
        m_capacity = capacity;
        std::memset(reinterpret_cast<char *>(m_data) + capacity * sizeof(T), 0, Slack);
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

using ByteBuffer = PodVector<char>;

inline std::string_view viewOf(const ByteBuffer &bytes)
{
    return std::string_view(bytes.data(), bytes.size());
}

} // namespace carnetix
