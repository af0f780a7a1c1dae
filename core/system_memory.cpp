/*
 * Serves the memory manager's system requests from the C library, with two reuse layers under one
 * HeapLock. Blocks freed with a known size that is a multiple of 16, up to 4160 bytes, are kept:
 * up to 16 per size and 4 MB in all. The next Allocate of that size gets one of them back.
 * Requests of exactly a quarter large page are carved from large-page regions, each tracked by a
 * four-bit mask, and a page is unmapped once its last piece is freed. Sanitizer builds keep no
 * small blocks.
 */
#include "core/system_memory.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "core/heap_lock.h"
#include "platform/large_pages.h"
#include "platform/memory_status.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepReleased = false;  // the sanitizer must see every block come and go
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepReleased = false;
#else
constexpr bool kKeepReleased = true;
#endif
#else
constexpr bool kKeepReleased = true;
#endif

class PlainSystemMemory final : public SystemMemory {
public:
    constexpr PlainSystemMemory() = default;

    void* Allocate(std::size_t bytes) override {
        // Sizes up to 4160 in steps of 16 each have a slot: 64 bytes uses slot 4.
        if (kKeepReleased && bytes <= kLargestKept && bytes % kStep == 0) {
            std::lock_guard lock(lock_);
            Kept& kept = kept_[bytes / kStep];
            if (kept.count > 0) {
                keptBytes_ -= bytes;
                // The most recently kept block of the size goes out first.
                return kept.blocks[--kept.count];
            }
        }
        // Alignment 16 needs a size that is a multiple of 16, as the interface asks.
        return std::aligned_alloc(kStep, bytes);
    }
    void Free(void* block) override { std::free(block); }
    void FreeKnownSize(void* block, std::size_t bytes) override {
        if (kKeepReleased && block && bytes <= kLargestKept && bytes % kStep == 0) {
            // The block itself is not touched: its pointer goes into a table.
            std::lock_guard lock(lock_);
            Kept& kept = kept_[bytes / kStep];
            // Kept only while the size has fewer than 16 blocks and all kept blocks stay within 4
            // MB; otherwise freed.
            if (kept.count < kPerSize && keptBytes_ + bytes <= kMostKeptBytes) {
                kept.blocks[kept.count++] = block;
                keptBytes_ += bytes;
                return;
            }
        }
        std::free(block);
    }
    void* AllocateHeap(std::size_t bytes) override {
        // Only requests of exactly a quarter large page are carved; any other size takes the plain
        // path.
        if (bytes != kPiece) return Allocate(bytes);
        {
            std::lock_guard lock(lock_);
            for (Region& region : regions_) {
                if (!region.base || region.used == kAllPieces) continue;
                // Lowest free piece: with used 0b0101, ~used & 0xF is 0b1010, so the piece is 1.
                const int piece = __builtin_ctz(~region.used & kAllPieces);
                region.used |= 1u << piece;
                return region.base + piece * kPiece;
            }
        }
        // Mapped outside the lock; a region that cannot be had or kept leaves the heap to
        // plain memory.
        auto* base = static_cast<std::byte*>(plat::AllocateLargePages(plat::kLargePage));
        if (!base) return Allocate(bytes);
        std::lock_guard lock(lock_);
        for (Region& region : regions_) {
            if (region.base) continue;
            // The new region's piece 0 is this heap.
            region = {base, 1};
            return base;
        }
        // With all 64 region slots taken, the page is given back and the heap comes from the C
        // library.
        plat::FreeLargePages(base, plat::kLargePage);
        return std::aligned_alloc(kStep, bytes);
    }
    void FreeHeap(void* block) override {
        std::byte* emptied = nullptr;
        {
            std::lock_guard lock(lock_);
            for (Region& region : regions_) {
                const auto* at = static_cast<const std::byte*>(block);
                // A block that lies in no region's page goes to free below.
                if (!region.base || at < region.base || at >= region.base + plat::kLargePage) {
                    continue;
                }
                // The piece index is the offset divided by the piece size.
                region.used &= ~(1u << ((at - region.base) / kPiece));
                // The last heap of a page empties the slot; the page is unmapped after the lock is
                // released.
                if (region.used == 0) emptied = std::exchange(region.base, nullptr);
                // Marks the block as handled, so it is not also passed to free.
                block = nullptr;
                break;
            }
        }
        if (emptied) plat::FreeLargePages(emptied, plat::kLargePage);
        if (block) std::free(block);
    }
    std::uint64_t PhysicalMemory() override {
        plat::MemoryStatus status;
        plat::GlobalMemoryStatus(status);
        return status.totalPhys;
    }

private:
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kLargestKept = 4096 + 64;
    static constexpr int kPerSize = 16;
    static constexpr std::size_t kMostKeptBytes = 4 * 1024 * 1024;
    // A large page holding four heaps.
    static constexpr std::size_t kPiece = plat::kLargePage / 4;
    static constexpr unsigned kAllPieces = 0xF;
    static constexpr int kRegions = 64;
    struct Region {
        std::byte* base = nullptr;
        unsigned used = 0;  // bit i: piece i is a heap
    };
    struct Kept {
        void* blocks[kPerSize] = {};
        int count = 0;
    };

    HeapLock lock_;
    std::size_t keptBytes_ = 0;
    // One slot per multiple of 16 from 0 to 4160, 261 slots in all.
    Kept kept_[kLargestKept / kStep + 1] = {};
    Region regions_[kRegions] = {};
};

}  // namespace

SystemMemory& DefaultSystemMemory() {
    // Constant-initialised and trivially destructible: usable by operator new before main and
    // after exit has begun. The blocks it keeps are left to the system at process end.
    static constinit PlainSystemMemory instance;
    return instance;
}
