#pragma once

#include "core/twocores.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace carnetix {

// std::sort on two cores for a large range: split at the median, the lower
// half sorted on a second thread meanwhile. less must be a strict total
// order (no two elements equal), so the split changes nothing in the result.
template <typename It, typename Less>
void sortOnTwoCores(It first, It last, Less less)
{
    constexpr std::ptrdiff_t Worthwhile = 1 << 16;
    if (last - first < Worthwhile) {
        std::sort(first, last, less);
        return;
    }
    const It middle = first + (last - first) / 2;
    std::nth_element(first, middle, last, less);
    onTwoCores([first, middle, less] { std::sort(first, middle, less); },
               [middle, last, less] { std::sort(middle + 1, last, less); });
}

// Sorts keys that stand for long byte strings, 24 bytes at a time. A key
// holds a window of 24 bytes of its string (window[0..2], big-endian) and
// the string has a length; keys sort by window, then by their length within
// the window, then by a last key that keeps equal strings in list order.
// Each run that is equal in its window and goes on past it is refilled with
// the next 24 bytes and sorted again, so strings that share long beginnings
// stay cheap to sort.
inline constexpr std::size_t WindowBytes = 24;

// size(key): the length of the key's string; before(a, b): the last key;
// refill(key, offset): sets the window to the string's bytes from offset.
template <typename Keys, typename Size, typename Before, typename Refill>
void windowSort(Keys &keys, Size size, Before before, Refill refill)
{
    using Key = std::remove_cvref_t<decltype(keys[0])>;
    struct Run {
        std::size_t first;
        std::size_t last;
        std::size_t offset;
    };
    std::vector<Run> work{{0, keys.size(), 0}};
    while (!work.empty()) {
        const Run run = work.back();
        work.pop_back();
        const std::size_t end = run.offset + WindowBytes;
        // Zero bytes pad a string that ends inside the window, so its length
        // there tells it from one that holds those zeros; one more byte of
        // length tells a string that ends with the window from one that goes on.
        const auto within = [&](const Key &k) { return std::min<std::size_t>(size(k), end + 1); };
        const auto same = [&](const Key &a, const Key &b) {
            return a.window[0] == b.window[0] && a.window[1] == b.window[1] && a.window[2] == b.window[2]
                   && within(a) == within(b);
        };
        const auto less = [&](const Key &a, const Key &b) {
            for (std::size_t w = 0; w < 3; ++w)
                if (a.window[w] != b.window[w])
                    return a.window[w] < b.window[w];
            const std::size_t x = within(a);
            const std::size_t y = within(b);
            if (x != y)
                return x < y;
            return before(a, b);
        };
        const auto begin = keys.begin();
        sortOnTwoCores(begin + std::ptrdiff_t(run.first), begin + std::ptrdiff_t(run.last), less);
        for (std::size_t i = run.first; i < run.last;) {
            std::size_t j = i + 1;
            while (j < run.last && same(keys[i], keys[j]))
                ++j;
            if (j - i > 1 && size(keys[i]) > end) {
                for (std::size_t k = i; k < j; ++k)
                    refill(keys[k], end);
                work.push_back({i, j, end});
            }
            i = j;
        }
    }
}

} // namespace carnetix
