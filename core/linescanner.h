#pragma once

#include "core/podvector.h"

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace carnetix {

namespace linescan {

// Where the next CR or LF stands at or after from; size when none does.
inline std::size_t breakPlain(const char *text, std::size_t from, std::size_t size)
{
    while (from < size && text[from] != '\r' && text[from] != '\n')
        ++from;
    return from;
}

#if defined(__SSE2__)
// One bit per byte of the block that ends a line: a CR or an LF.
inline unsigned breakBits(__m128i block)
{
    return unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))));
}

// The same as breakPlain, 16 bytes at a time: it may read up to 15 bytes past size.
inline std::size_t breakSse2(const char *text, std::size_t from, std::size_t size)
{
    for (; from < size; from += 16) {
        const unsigned hits = breakBits(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from)));
        if (hits)
            return std::min(from + std::size_t(__builtin_ctz(hits)), size);
    }
    return size;
}
#endif

} // namespace linescan

// Walks the lines of a text in place: CR LF, a lone CR and a lone LF end a
// line, and a break after the last line adds no empty line. Every reader of
// lines splits them here. With Padded, the text must be followed by at least
// ReadsPast readable bytes (a PodVector's slack): the scanner then looks at
// 16 bytes at a time. Without, it reads nothing past the text.
template <bool Padded>
class BasicLineScanner {
public:
    static constexpr std::size_t ReadsPast = Padded ? 15 : 0;

    BasicLineScanner(const char *text, std::size_t size) : m_text(text), m_size(size) {}

    // The next line without its break; false when the text has no more.
    bool next(std::size_t &start, std::size_t &length)
    {
        if (m_pos >= m_size)
            return false;
#if defined(__SSE2__)
        const std::size_t end = Padded ? linescan::breakSse2(m_text, m_pos, m_size)
                                       : linescan::breakPlain(m_text, m_pos, m_size);
#else
        const std::size_t end = linescan::breakPlain(m_text, m_pos, m_size);
#endif
        start = m_pos;
        length = end - m_pos;
        m_pos = end + (end + 1 < m_size && m_text[end] == '\r' && m_text[end + 1] == '\n' ? 2 : 1);
        return true;
    }

    // Where the line after the last one returned begins.
    std::size_t position() const { return std::min(m_pos, m_size); }

private:
    const char *m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

using LineScanner = BasicLineScanner<true>;
using PlainLineScanner = BasicLineScanner<false>;

static_assert(ByteBuffer::Slack >= LineScanner::ReadsPast, "a buffer's slack covers what the scanner reads past");

} // namespace carnetix
