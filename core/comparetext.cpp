/*
 * Compares texts byte by byte without regard to ASCII case, and offers the same order as a weight
 * table for sort keys. The two must stay in step, or lists sorted by key would disagree with
 * direct comparison.
 */
#include "core/comparetext.h"

#include "core/sortkey.h"

#include <algorithm>
#include <cstdint>

namespace carnetix {

int CompareText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so bytes from 0x80 up sort after ASCII. Folding goes upwards, so 'a' (as 0x41)
        // comes before '_' (0x5F).
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - ('a' - 'A'));
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - ('a' - 'A'));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

const SortWeights &compareTextWeights()
{
    // The table is the eight-byte fold's, so the keys may use either.
    static const SortWeights::Table folded = [] {
        SortWeights::Table t{};
        for (std::uint64_t b = 0; b < 256; ++b)
            t[b] = static_cast<unsigned char>(SortWeights::foldAscii(b));
        return t;
    }();
    static const SortWeights weights{{&folded}, 1, true};
    return weights;
}

} // namespace carnetix
