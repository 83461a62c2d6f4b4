#pragma once

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace carnetix {

// Walks the lines of a text in place: CR LF, a lone CR and a lone LF end a
// line, and a break after the last line adds no empty line. The text must
// hold no NUL and be followed by at least 16 readable bytes (a PodVector's
// slack): the scanner looks at 16 bytes at a time.
class LineScanner {
public:
    LineScanner(const char *text, std::size_t size) : m_text(text), m_size(size) {}

    // The next line without its break; false when the text has no more.
    bool next(std::size_t &start, std::size_t &length)
    {
        if (m_pos >= m_size)
            return false;
        const std::size_t end = breakFrom(m_pos);
        start = m_pos;
        length = end - m_pos;
        m_pos = end + (end + 1 < m_size && m_text[end] == '\r' && m_text[end + 1] == '\n' ? 2 : 1);
        return true;
    }

private:
    std::size_t breakFrom(std::size_t i) const
    {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; i < m_size; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_text + i));
            const unsigned hits = unsigned(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
            if (hits)
                return std::min(i + std::size_t(__builtin_ctz(hits)), m_size);
        }
        return m_size;
#else
        while (i < m_size && m_text[i] != '\r' && m_text[i] != '\n')
            ++i;
        return i;
#endif
    }

    const char *m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace carnetix
