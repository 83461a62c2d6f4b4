#pragma once

#include "core/podvector.h"
#include "core/prefetch.h"
#include "core/windowsort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace carnetix {

// An order of texts as one byte string per text, compared byte by byte: the
// text's bytes through the first table of weights, a 0, the bytes through
// the second table, a 0, and so on. With weights of 1 or more, a 0 ends a
// level the way the shorter text comes first there. A single level needs no
// end: the sort tells a shorter text by its length.
struct SortWeights {
    using Table = std::array<unsigned char, 256>;

    std::array<const Table *, 4> levels{};
    std::size_t count = 0;
    // The one level turns 'a'..'z' into 'A'..'Z' and keeps every other
    // byte: then eight bytes are weighed at once, without the table.
    bool foldsAsciiOnly = false;

    // The length of a text's key.
    std::size_t keySize(std::size_t textSize) const { return count * (textSize + 1) - 1; }

    // window[0..2] = the key's bytes from offset on, big-endian, 0 past its end.
    template <typename Key>
    void setWindow(Key &key, std::string_view text, std::size_t from) const
    {
        std::uint64_t bits[3] = {0, 0, 0};
        const std::size_t n = text.size();
        if (foldsAsciiOnly) {
            // One level: past the text's end every byte is 0.
            char window[WindowBytes] = {};
            if (from < n)
                std::memcpy(window, text.data() + from, std::min(WindowBytes, n - from));
            for (std::size_t w = 0; w < 3; ++w) {
                std::uint64_t bytes;
                std::memcpy(&bytes, window + 8 * w, 8);
                if constexpr (std::endian::native == std::endian::little)
                    bytes = __builtin_bswap64(bytes);
                bits[w] = foldAscii(bytes);
            }
        } else if (from + WindowBytes <= n) {
            // The usual case: all 24 bytes from the first level.
            const Table &first = *levels[0];
            for (std::size_t i = 0; i < WindowBytes; ++i)
                bits[i / 8] = (bits[i / 8] << 8) | first[static_cast<unsigned char>(text[from + i])];
        } else {
            // Level and place counted along, not divided out for each byte.
            std::size_t level = from / (n + 1);
            std::size_t i = from % (n + 1);
            for (std::size_t k = 0; k < WindowBytes; ++k) {
                const unsigned char b = level < count && i < n ? (*levels[level])[static_cast<unsigned char>(text[i])] : 0;
                bits[k / 8] = (bits[k / 8] << 8) | b;
                if (++i > n) {
                    i = 0;
                    ++level;
                }
            }
        }
        for (std::size_t w = 0; w < 3; ++w)
            key.window[w] = bits[w];
    }

    // 'a'..'z' in each of the eight bytes turned into 'A'..'Z'.
    static std::uint64_t foldAscii(std::uint64_t bytes)
    {
        constexpr std::uint64_t High = 0x8080808080808080u;
        const std::uint64_t low = bytes & ~High;
        // Per byte, without carries: its high bit set from 'a' on, and from '{' on.
        const std::uint64_t fromA = low + 0x1F1F1F1F1F1F1F1Fu;
        const std::uint64_t pastZ = low + 0x0505050505050505u;
        const std::uint64_t lower = fromA & ~pastZ & ~bytes & High;
        return bytes ^ (lower >> 2);
    }
};

// Below, at or above 0 as the texts' keys compare.
inline int compareByWeights(const SortWeights &weights, std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t level = 0; level < weights.count; ++level) {
        const SortWeights::Table &weight = *weights.levels[level];
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char x = weight[static_cast<unsigned char>(a[i])];
            const unsigned char y = weight[static_cast<unsigned char>(b[i])];
            if (x != y)
                return x < y ? -1 : 1;
        }
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
    }
    return 0;
}

// The rows 0 .. count - 1 in the order of their texts' keys; rows whose
// keys are equal keep their order, as in a stable sort. text(row) gives a
// row's text; it is asked for again where 24 bytes of key do not decide.
template <typename Text>
PodVector<int> sortedRows(std::size_t count, Text text, const SortWeights &weights)
{
    struct Key {
        std::uint64_t window[3];
        std::uint32_t size;
        int row;
    };
    // Plain blocks, not vectors: fresh zeroed pages would cost more here
    // than the sort itself.
    PodVector<Key> keys;
    keys.resizeUninitialized(count);
    // Texts may lie all over memory: ask for them early.
    inTwoHalves(count, [&](std::size_t from, std::size_t to) {
        visitPrefetching(
            to - from, [&](std::size_t i) { return text(from + i).data(); },
            [&](std::size_t i) {
                const std::size_t r = from + i;
                const std::string_view t = text(r);
                keys[r].size = std::uint32_t(t.size());
                keys[r].row = int(r);
                weights.setWindow(keys[r], t, 0);
            });
    });
    windowSort(
        keys, [&weights](const Key &k) { return weights.keySize(k.size); },
        [](const Key &a, const Key &b) { return a.row < b.row; },
        [&](Key &k, std::size_t from) { weights.setWindow(k, text(std::size_t(k.row)), from); });
    PodVector<int> order;
    order.resizeUninitialized(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = keys[i].row;
    return order;
}

} // namespace carnetix
