#pragma once

#include "core/podvector.h"
#include "core/twocores.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

namespace carnetix {

// std::sort on two cores for a large range: each core sorts one half, then
// each merges one half of the result into a buffer, which is copied back.
// less must be a strict total order (no two elements equal).
template <typename It, typename Less>
void sortOnTwoCores(It first, It last, Less less)
{
    using T = std::iter_value_t<It>;
    const std::ptrdiff_t n = last - first;
    if (n < std::ptrdiff_t(WorthTwoCores)) {
        std::sort(first, last, less);
        return;
    }
    const It middle = first + n / 2;
    onTwoCores([&] { std::sort(first, middle, less); }, [&] { std::sort(middle, last, less); });

    // The first k of the result are the first i of the left half and the
    // first k - i of the right: the least i whose next left element comes
    // before the right's last one taken.
    const std::ptrdiff_t nl = middle - first;
    const std::ptrdiff_t nr = last - middle;
    const std::ptrdiff_t k = n / 2;
    std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, k - nr);
    std::ptrdiff_t hi = std::min(k, nl);
    while (lo < hi) {
        const std::ptrdiff_t i = lo + (hi - lo) / 2;
        if (less(first[i], middle[k - i - 1]))
            lo = i + 1;
        else
            hi = i;
    }
    const std::ptrdiff_t i = lo;
    PodVector<T> merged;
    merged.resizeUninitialized(std::size_t(n));
    T *const out = merged.data();
    onTwoCores([&] { std::merge(first, first + i, middle, middle + (k - i), out, less); },
               [&] { std::merge(first + i, middle, middle + (k - i), last, out + k, less); });
    onTwoCores([&] { std::copy(out, out + k, first); }, [&] { std::copy(out + k, out + n, first + k); });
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
