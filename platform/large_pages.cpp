/*
 * Maps anonymous memory one large page larger than asked, so a kLargePage-aligned block of the
 * asked size fits inside it. The unused head and tail are then unmapped, and huge pages are asked
 * for with madvise where the system defines it. FreeLargePages unmaps exactly that block.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace plat {

void* AllocateLargePages(std::size_t bytes) {
    // The size must be a whole number of large pages, because the trimming and FreeLargePages both
    // use it as it is.
    if (bytes == 0 || bytes % kLargePage != 0) return nullptr;
    // Mapped one large page over and trimmed to the alignment.
    const std::size_t mapped = bytes + kLargePage;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the next large-page boundary. A start 0x100000 past a boundary leaves a
    // 0x100000 head and a 0x100000 tail to unmap; an aligned start leaves the whole extra page at
    // the tail.
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~std::uintptr_t{kLargePage - 1};
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + bytes;
    if (start + mapped > tail) munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
#ifdef MADV_HUGEPAGE
    // The madvise result is ignored; the block is usable either way.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void FreeLargePages(void* block, std::size_t bytes) {
    if (block) munmap(block, bytes);
}

}  // namespace plat
