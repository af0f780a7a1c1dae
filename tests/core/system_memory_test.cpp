/*
 * Checks that SystemMemory keeps each block it hands out intact, 16-byte aligned and apart from
 * every other live block, whether a block is released with Free or with FreeKnownSize, and checks
 * that AllocateHeap and FreeHeap give separate, writable heaps. Churn drives random allocations
 * and releases from a seeded generator, once on one thread and once on three threads sharing
 * DefaultSystemMemory.
 */
#include "core/system_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One live allocation together with the byte it was filled with, so that release can detect any
// write from another block.
struct Block {
    unsigned char* p;
    std::size_t bytes;
    unsigned char fill;
};

// Blocks of many sizes released with and without their size, some kept for reuse: every live
// block keeps its bytes (no two overlap) and is 16-byte aligned.
void Churn(SystemMemory& system, std::uint32_t seed, int steps) {
    std::vector<Block> live;
    auto next = [&seed] {
        // A linear congruential step modulo 2^32, and the shift drops the low bits, whose cycles
        // are short.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto release = [&system](const Block& block, std::uint32_t r) {
        for (std::size_t k = 0; k < block.bytes; ++k) {
            if (block.p[k] != block.fill) {
                ADD_FAILURE() << "block of " << block.bytes << " bytes overwritten";
                break;
            }
        }
        // About one release in four uses Free, and the rest pass the size to FreeKnownSize.
        if (r % 4 == 0) {
            system.Free(block.p);
        } else {
            system.FreeKnownSize(block.p, block.bytes);
        }
    };
    for (int step = 0; step < steps; ++step) {
        const std::uint32_t r = next();
        // The loop first grows to 50 live blocks. Between 50 and 399 it allocates on even draws
        // and releases on odd ones, and at 400 it always releases.
        if (live.size() < 50 || (live.size() < 400 && r % 2 == 0)) {
            // Mostly sizes that are kept, a few of the same size, some larger ones.
            std::size_t bytes = 16 * (1 + r % (r % 3 == 0 ? 8 : 300));
            // One draw in 16 gives a large block of 4800 to 52784 bytes instead.
            if (r % 16 == 7) bytes = 16 * (300 + r % 3000);
            auto* p = static_cast<unsigned char*>(system.Allocate(bytes));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
            const auto fill = static_cast<unsigned char>(r >> 4);
            std::memset(p, fill, bytes);
            live.push_back({p, bytes, fill});
        } else {
            const std::size_t i = r % live.size();
            release(live[i], r >> 3);
            // This is a swap-remove, because the order of live blocks does not matter.
            live[i] = live.back();
            live.pop_back();
        }
    }
    // An r of 1 sends every remaining block through FreeKnownSize.
    for (const Block& block : live)
        release(block, 1);
}

TEST(SystemMemoryTest, KeptBlocksNeverOverlapLiveOnes) {
    Churn(DefaultSystemMemory(), 3, 30000);
}

// The three seeds give each thread a different sequence against the one shared allocator.
TEST(SystemMemoryTest, ThreadsShareTheKeptBlocks) {
    std::vector<std::thread> threads;
    for (std::uint32_t seed : {11u, 12u, 13u})
        threads.emplace_back([seed] { Churn(DefaultSystemMemory(), seed, 10000); });
    for (std::thread& thread : threads)
        thread.join();
}

// Heaps come four to a large page and go back in any order; heaps of another size come from
// plain memory.
TEST(SystemMemoryTest, HeapsAreSeparateWritableAndReturned) {
    SystemMemory& system = DefaultSystemMemory();
    // 512 KiB.
    constexpr std::size_t kHeap = 524288;
    struct Heap {
        std::byte* p;
        std::size_t bytes;
    };
    std::vector<Heap> heaps;
    std::uint32_t state = 77;
    auto check = [&heaps] {
        std::vector<Heap> sorted = heaps;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Heap& a, const Heap& b) { return a.p < b.p; });
        // After sorting by address, each heap must end at or before the start of the next one.
        for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
            ASSERT_LE(sorted[i].p + sorted[i].bytes, sorted[i + 1].p);
        for (const Heap& heap : heaps) {
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(heap.p) % 16, 0u);
            // The first and last byte are the heap's own.
            ASSERT_EQ(heap.p[0], std::byte{0x5A});
            ASSERT_EQ(heap.p[heap.bytes - 1], std::byte{0xA5});
        }
    };
    for (int round = 0; round < 3; ++round) {
        while (heaps.size() < 40) {
            // The 65536-byte heaps are the ones of another size.
            const std::size_t bytes = heaps.size() % 9 == 4 ? 65536 : kHeap;
            auto* p = static_cast<std::byte*>(system.AllocateHeap(bytes));
            ASSERT_NE(p, nullptr);
            p[0] = std::byte{0x5A};
            p[bytes - 1] = std::byte{0xA5};
            heaps.push_back({p, bytes});
        }
        check();
        // Each round frees 25 of the 40 heaps at random, and the next round refills from 15.
        for (int k = 0; k < 25; ++k) {
            state = state * 1664525u + 1013904223u;
            const std::size_t i = (state >> 8) % heaps.size();
            system.FreeHeap(heaps[i].p);
            heaps[i] = heaps.back();
            heaps.pop_back();
        }
        check();
    }
    for (const Heap& heap : heaps)
        system.FreeHeap(heap.p);
}

}  // namespace
