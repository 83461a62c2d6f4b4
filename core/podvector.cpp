#include "core/podvector.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

// Mappings freed lately, for the next large blocks: a sort frees blocks of
// the sizes the next one takes, and a fresh page costs a fault and zeroing.
// They stay as they are: pages given up lazily (MADV_FREE) made fresh blocks
// elsewhere several times dearer here. releaseSpareBlocks() gives them back.
class Spares {
public:
    void *take(std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        Spare *best = nullptr;
        for (Spare &spare : m_spares) {
            // A much larger one is kept for a block of its own size.
            if (spare.block && spare.size >= size && spare.size - size <= size / 4
                && (!best || spare.size < best->size))
                best = &spare;
        }
        if (!best)
            return nullptr;
        void *block = best->block;
        if (best->size > size)
            ::munmap(static_cast<char *>(block) + size, best->size - size);
        *best = {};
        return block;
    }
    void put(void *block, std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        Spare *slot = &m_spares[0];
        for (Spare &spare : m_spares) {
            if (!spare.block) {
                slot = &spare;
                break;
            }
            if (spare.size < slot->size)
                slot = &spare;
        }
        if (slot->block)
            ::munmap(slot->block, slot->size);
        *slot = {block, size};
    }

    void release()
    {
        std::lock_guard lock(m_mutex);
        for (Spare &spare : m_spares) {
            if (spare.block)
                ::munmap(spare.block, spare.size);
            spare = {};
        }
    }

private:
    struct Spare {
        void *block = nullptr;
        std::size_t size = 0;
    };
    std::mutex m_mutex;
    std::array<Spare, 8> m_spares;
};

Spares &spares()
{
    static Spares *const kept = new Spares;  // lives past static destructors
    return *kept;
}

void *mapLarge(std::size_t size)
{
    if (void *block = spares().take(size))
        return block;
    return mapAligned(size);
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
    void *fresh = isLarge(newBytes) ? mapLarge(mappedSize(newBytes)) : std::malloc(newBytes);
    if (!fresh)
        return nullptr;
    if (used)
        std::memcpy(fresh, block, used);
    freeBlock(block, oldBytes);
    return fresh;
}

void releaseSpareBlocks()
{
    spares().release();
}

void freeBlock(void *block, std::size_t bytes)
{
    if (!block)
        return;
    if (isLarge(bytes))
        spares().put(block, mappedSize(bytes));
    else
        std::free(block);
}

} // namespace carnetix
