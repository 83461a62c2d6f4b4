#include "core/podvector.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace carnetix {

namespace {

constexpr std::size_t Huge = std::size_t(2) << 20;
// Below this a block is malloc's: a mapping of its own would round it up to
// a whole huge page.
constexpr std::size_t LargeBlock = 2 * Huge;

bool isLarge(std::size_t bytes)
{
    return bytes >= LargeBlock;
}

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + Huge - 1) & ~(Huge - 1);
}

// A fresh mapping of size bytes (a multiple of Huge) on a 2 MiB boundary.
void *mapAligned(std::size_t size)
{
    void *area = ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t end = start + size + Huge;
    if (aligned > start)
        ::munmap(area, aligned - start);
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void *>(aligned + size), end - aligned - size);
#ifdef MADV_HUGEPAGE
    // Before the first touch: pages already there stay small.
    ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);  // a hint only
#endif
    return reinterpret_cast<void *>(aligned);
}

void *growLarge(void *block, std::size_t from, std::size_t to)
{
#ifdef MREMAP_MAYMOVE
    void *grown = ::mremap(block, from, to, 0);
    if (grown != MAP_FAILED)
        return grown;
    // Moved onto a 2 MiB boundary again, whole huge pages move as they are;
    // anywhere else the kernel would split them.
    void *target = mapAligned(to);
    if (!target)
        return nullptr;
    grown = ::mremap(block, from, to, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (grown != MAP_FAILED)
        return grown;
    ::munmap(target, to);
    return nullptr;
#else
    void *grown = mapAligned(to);
    if (grown) {
        std::memcpy(grown, block, from);
        ::munmap(block, from);
    }
    return grown;
#endif
}

} // namespace

void *resizeBlock(void *block, std::size_t oldBytes, std::size_t newBytes, std::size_t used)
{
    if (!block)
        oldBytes = 0;
    if (!isLarge(oldBytes) && !isLarge(newBytes))
        return std::realloc(block, newBytes);
    if (isLarge(oldBytes) && isLarge(newBytes)) {
        const std::size_t from = mappedSize(oldBytes);
        const std::size_t to = mappedSize(newBytes);
        if (to > from)
            return growLarge(block, from, to);
        if (to < from)
            ::munmap(static_cast<char *>(block) + to, from - to);
        return block;
    }
    // Across the line between malloc's blocks and mappings: a copy, of a
    // block no larger than LargeBlock.
    void *fresh = isLarge(newBytes) ? mapAligned(mappedSize(newBytes)) : std::malloc(newBytes);
    if (!fresh)
        return nullptr;
    if (used)
        std::memcpy(fresh, block, used);
    freeBlock(block, oldBytes);
    return fresh;
}

void freeBlock(void *block, std::size_t bytes)
{
    if (!block)
        return;
    if (isLarge(bytes))
        ::munmap(block, mappedSize(bytes));
    else
        std::free(block);
}

} // namespace carnetix
