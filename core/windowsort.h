#pragma once

#include "core/podvector.h"
#include "core/twocores.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace carnetix {

inline constexpr std::size_t WindowBytes = 24;

namespace windowsort {

// A range this small is left to comparisons.
inline constexpr std::size_t FewKeys = 64;

inline unsigned byteAt(const std::uint64_t (&window)[3], std::size_t at)
{
    return unsigned(window[at / 8] >> (56 - 8 * (at % 8))) & 0xFF;
}

// The first byte of the window in which the keys are not all alike, or
// WindowBytes when their windows are all equal. The keys are alike before
// byte from, so a difference there ends the look at once: below the top,
// the next byte mostly differs within a few keys.
template <typename Key>
std::size_t firstDifference(const Key *keys, std::size_t n, std::size_t from)
{
    std::uint64_t differ[3] = {0, 0, 0};
    for (std::size_t i = 1; i < n; ++i) {
        for (std::size_t w = 0; w < 3; ++w)
            differ[w] |= keys[i].window[w] ^ keys[0].window[w];
        if (i % 16 == 0 && from < WindowBytes && byteAt(differ, from) != 0)
            return from;
    }
    for (std::size_t w = 0; w < 3; ++w)
        if (differ[w])
            return 8 * w + std::size_t(std::countl_zero(differ[w])) / 8;
    return WindowBytes;
}

using Counts = std::array<std::size_t, 256>;

template <typename Key>
void countByte(const Key *keys, std::size_t n, std::size_t at, Counts &counts)
{
    counts.fill(0);
    for (std::size_t i = 0; i < n; ++i)
        ++counts[byteAt(keys[i].window, at)];
}

template <typename Key>
void scatterByByte(const Key *keys, std::size_t n, std::size_t at, Key *out, Counts &next)
{
    for (std::size_t i = 0; i < n; ++i)
        out[next[byteAt(keys[i].window, at)]++] = keys[i];
}

// Sorts keys[0..n) by less, which must order keys by their windows first
// (window[0..2] as unsigned numbers), using spare[0..n) as room; the result
// ends in keys when inKeys, else in spare; the windows are alike before
// byte from. Keys are split into buckets by the first byte of the window in
// which they differ, then each bucket the same way, so comparisons only
// ever sort small buckets or equal windows. Bytes that all keys share (a
// long common beginning) cost one pass, not one per byte.
template <typename Key, typename Less>
void radixSort(Key *keys, Key *spare, std::size_t n, std::size_t from, bool inKeys, const Less &less, bool twoCores)
{
    const auto leave = [&] {
        if (!inKeys)
            std::copy(keys, keys + n, spare);
    };
    if (n < FewKeys) {
        std::sort(keys, keys + n, less);
        return leave();
    }
    twoCores = twoCores && n >= WorthTwoCores;
    const std::size_t half = twoCores ? n / 2 : n;
    std::size_t at = WindowBytes;
    if (twoCores) {
        // The halves overlap by one key, so a difference between them shows.
        std::size_t upper = WindowBytes;
        onTwoCores([&] { upper = firstDifference(keys + half - 1, n - half + 1, from); },
                   [&] { at = firstDifference(keys, half, from); });
        at = std::min(at, upper);
    } else {
        at = firstDifference(keys, n, from);
    }
    if (at == WindowBytes) {
        // Equal windows: what is left of the order is often the rows' own.
        if (!std::is_sorted(keys, keys + n, less))
            std::sort(keys, keys + n, less);
        return leave();
    }

    // Each half is counted and scattered by one core, the upper half's keys
    // after the lower's in every bucket.
    Counts lower{}, upper{};
    if (twoCores)
        onTwoCores([&] { countByte(keys + half, n - half, at, upper); }, [&] { countByte(keys, half, at, lower); });
    else
        countByte(keys, n, at, lower);
    Counts start{}, lowerNext{}, upperNext{};
    std::size_t sum = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        start[b] = lowerNext[b] = sum;
        upperNext[b] = sum + lower[b];
        sum += lower[b] + upper[b];
    }
    if (twoCores)
        onTwoCores([&] { scatterByByte(keys + half, n - half, at, spare, upperNext); },
                   [&] { scatterByByte(keys, half, at, spare, lowerNext); });
    else
        scatterByByte(keys, n, at, spare, lowerNext);

    // The buckets now lie in spare; where the result belongs is the other way.
    const auto size = [&](std::size_t b) { return lower[b] + upper[b]; };
    const auto bucket = [&](std::size_t b, bool both) {
        if (size(b))
            radixSort(spare + start[b], keys + start[b], size(b), at + 1, !inKeys, less, both);
    };
    if (!twoCores) {
        for (std::size_t b = 0; b < 256; ++b)
            bucket(b, false);
        return;
    }
    // A bucket of most keys gets both cores; the others are shared out, the
    // first ones to one core and the rest to the other.
    std::size_t big = 256;
    for (std::size_t b = 0; b < 256; ++b)
        if (size(b) > half)
            big = b;
    std::size_t rest = n;
    if (big < 256) {
        bucket(big, true);
        rest -= size(big);
    }
    const auto shared = [&](std::size_t b) { return b == big ? 0 : size(b); };
    std::size_t split = 0;
    for (std::size_t first = 0; split < 256 && first + shared(split) <= rest / 2; ++split)
        first += shared(split);
    const auto buckets = [&](std::size_t lo, std::size_t hi) {
        for (std::size_t b = lo; b < hi; ++b)
            if (b != big)
                bucket(b, false);
    };
    onTwoCores([&] { buckets(split, 256); }, [&] { buckets(0, split); });
}

} // namespace windowsort

// Sorts keys that stand for long byte strings, 24 bytes at a time. A key
// holds a window of 24 bytes of its string (window[0..2], big-endian) and
// the string has a length; keys sort by window, then by their length within
// the window, then by a last key that keeps equal strings in list order.
// Each run that is equal in its window and goes on past it is refilled with
// the next 24 bytes and sorted again, so strings that share long beginnings
// stay cheap to sort.
//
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
    PodVector<Key> spare;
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
        const std::size_t n = run.last - run.first;
        if (spare.size() < n)
            spare.resizeUninitialized(n);
        windowsort::radixSort(keys.data() + run.first, spare.data(), n, 0, true, less, true);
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
