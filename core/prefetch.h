#pragma once

#include <cstddef>

namespace carnetix {

// Visits 0 .. count - 1 in order, asking the memory early for where(i) a few
// steps ahead. For passes over rows whose bytes lie all over the store (a
// list sorted by another column), where waiting for each row's cache line
// would cost more than the work on it. Lines: how many cache lines from
// where(i) to ask for.
template <int Lines = 1, typename Where, typename Visit>
inline void visitPrefetching(std::size_t count, Where where, Visit visit)
{
    constexpr std::size_t Ahead = 16;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + Ahead < count) {
            const char *next = reinterpret_cast<const char *>(where(i + Ahead));
            for (int line = 0; line < Lines; ++line)
                __builtin_prefetch(next + 64 * line);
        }
        visit(i);
    }
}

} // namespace carnetix
