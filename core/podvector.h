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

// A vector of plain records in one malloc'd block. Unlike std::vector it
// grows and shrinks with realloc, which moves the pages of a large block
// instead of copying them: a million-row list never holds two copies of
// itself, and nothing is zeroed that is about to be overwritten. A large
// block asks for huge pages: where the first touch of each 4 KiB page is
// dear (virtual machines), that cost would otherwise outweigh the work.
// The block always has Slack bytes more than it holds, so a scanner may read
// a few bytes past the end.
// Asks for huge pages over the whole 2 MiB pages inside a large block.
void adviseHugePages(void *block, std::size_t bytes);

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
    ~PodVector() { std::free(m_data); }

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
        std::free(m_data);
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
    void erase(std::size_t at)
    {
        Q_ASSERT(at < m_size);
        std::memmove(m_data + at, m_data + at + 1, (m_size - at - 1) * sizeof(T));
        --m_size;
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
    void reallocate(std::size_t capacity)
    {
        void *block = std::realloc(m_data, capacity * sizeof(T) + Slack);
        if (!block)
            throw std::bad_alloc();
        m_data = static_cast<T *>(block);
        m_capacity = capacity;
        std::memset(reinterpret_cast<char *>(m_data) + capacity * sizeof(T), 0, Slack);
        adviseHugePages(m_data, capacity * sizeof(T));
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
