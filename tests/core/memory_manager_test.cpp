#include "core/memory_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/debug_log.h"
#include "core/song_buffer.h"
#include "core/stack_top.h"
#include "platform/debug_output.h"

namespace {

using MM = MemoryManager;

// System memory that a test can refuse and count.
class FakeSystemMemory final : public SystemMemory {
public:
    void* Allocate(std::size_t bytes) override {
        if (refuseAll) return nullptr;
        if (bytes == MM::kHeapSize && heaps >= heapsAllowed) return nullptr;
        if (bytes == MM::kHeapSize) ++heaps;
        ++allocations;
        return std::aligned_alloc(16, bytes);
    }
    void Free(void* block) override {
        ++frees;
        std::free(block);
    }
    std::uint64_t PhysicalMemory() override { return physical; }

    bool refuseAll = false;
    int heapsAllowed = INT_MAX;
    int heaps = 0;
    int allocations = 0;
    int frees = 0;
    std::uint64_t physical = 0;
};

BlockHead* Head(const void* p) {
    return const_cast<BlockHead*>(MM::HeadOf(p));
}

BlockHead* NextHead(const BlockHead* head) {
    return reinterpret_cast<BlockHead*>(reinterpret_cast<std::byte*>(const_cast<BlockHead*>(head)) +
                                        MM::kHeadSize + head->size);
}

bool Inside(const MemHeap& heap, const void* p) {
    return heap.base <= static_cast<const std::byte*>(p) &&
           static_cast<const std::byte*>(p) < heap.end;
}

// Debug lines at level 1 collected for one test.
class DebugLines {
public:
    DebugLines() : saved_(gnDebugLevel) { gnDebugLevel = 1; }
    ~DebugLines() { gnDebugLevel = saved_; }
    bool Contains(const char* text) const { return capture_.Contains(text); }
    std::string Text() const { return capture_.Text(); }
    void Clear() { capture_.Clear(); }

private:
    int saved_;
    plat::ScopedDebugCapture capture_;
};

// Allocates heap 0's tail in chunks until the free tail block has exactly 'remainder' data bytes;
// returns the chunks, the last one directly in front of the tail.
std::vector<void*> LeaveFree(MemoryManager& mm, std::uint32_t remainder) {
    std::vector<void*> chunks;
    if (mm.HeapCount() == 0) mm.MemFree(mm.MemAlloc(0));
    for (;;) {
        const MemHeap heap = mm.Heap(0);
        EXPECT_NE(heap.searchStart, nullptr);
        if (!heap.searchStart) return chunks;
        const std::uint32_t size = heap.searchStart->size;
        if (size == remainder) return chunks;
        std::uint32_t t = size - remainder - MM::kHeadSize;
        if (t > 65536) t = 65536;
        chunks.push_back(mm.MemAlloc(t - 3));
        EXPECT_TRUE(Inside(mm.Heap(0), chunks.back()));
    }
}

int TotalBlocksInUse(MemoryManager& mm) {
    int total = 0;
    for (int i = 0; i < mm.HeapCount(); ++i)
        total += mm.Heap(i).blocksInUse;
    return total;
}

class MemoryManagerTest : public ::testing::Test {
protected:
    FakeSystemMemory system;
    MemoryManager mm{system};
};

TEST_F(MemoryManagerTest, RoundsRequestsAndPlacesBlocksOneAfterAnother) {
    struct Case {
        std::size_t n;
        std::uint32_t t;
    };
    const Case cases[] = {{0, 16},  {1, 16},  {13, 16},     {14, 32},
                          {29, 32}, {30, 48}, {4093, 4096}, {4094, 4112}};
    std::byte* expected = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(MM::RoundRequest(c.n), c.t);
        auto* p = static_cast<std::byte*>(mm.MemAlloc(c.n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(Head(p)->size, c.t);
        // Each block is carved from the remainder of the last split, so it follows the last.
        if (expected) {
            EXPECT_EQ(p, expected);
        }
        expected = p + c.t + MM::kHeadSize;
    }
    void* zero1 = mm.MemAlloc(0);
    void* zero2 = mm.MemAlloc(0);
    EXPECT_NE(zero1, zero2);
    EXPECT_EQ(Head(zero2)->size, 16u);
}

TEST_F(MemoryManagerTest, NewHeapIsOneFreeBlockFilledWithTheFillByte) {
    void* p = mm.MemAlloc(100);
    const MemHeap heap = mm.Heap(0);
    ASSERT_EQ(mm.HeapCount(), 1);
    EXPECT_EQ(Head(p), reinterpret_cast<BlockHead*>(heap.base));
    EXPECT_EQ(heap.size, MM::kHeapSize);
    EXPECT_EQ(heap.end, heap.base + MM::kHeapSize);
    EXPECT_EQ(heap.blocksInUse, 1);
    EXPECT_EQ(heap.bytesInUse, 112u + MM::kHeadSize);
    const BlockHead* head = Head(p);
    EXPECT_EQ(head->guard, MM::kGuard);
    EXPECT_EQ(head->useMark, MM::kInUse);
    EXPECT_EQ(head->backDistance, 0u);
    const BlockHead* rest = NextHead(head);
    EXPECT_EQ(heap.searchStart, rest);
    EXPECT_EQ(rest->useMark, 0u);
    EXPECT_EQ(rest->size, MM::kHeapSize - 2 * MM::kHeadSize - 112);
    EXPECT_EQ(rest->backDistance, 112u + MM::kHeadSize);
    EXPECT_EQ(static_cast<std::uint8_t>(heap.end[-1]), MM::kHeapFill);
}

TEST(MemoryManagerSplitTest, SplitsOnlyWhenMoreThanTheSlackIsLeft) {
    struct Case {
        std::uint32_t spare;  // free block size minus the rounded request
        bool split;
    };
    constexpr std::uint32_t t = 208;
    for (const Case& c : {Case{64, false}, Case{80, false}, Case{96, true}, Case{112, true}}) {
        SCOPED_TRACE(c.spare);
        FakeSystemMemory system;
        MemoryManager mm(system);
        LeaveFree(mm, t + c.spare);
        const BlockHead* tail = mm.Heap(0).searchStart;
        void* p = mm.MemAlloc(t - 3);
        ASSERT_EQ(Head(p), tail);
        const MemHeap heap = mm.Heap(0);
        if (c.split) {
            EXPECT_EQ(tail->size, t);
            const BlockHead* rest = NextHead(tail);
            EXPECT_EQ(heap.searchStart, rest);
            EXPECT_EQ(rest->size, c.spare - MM::kHeadSize);
            EXPECT_EQ(rest->backDistance, t + MM::kHeadSize);
            EXPECT_EQ(rest->useMark, 0u);
        } else {
            // The whole block is used: the search start moves to the next free block, and
            // there is none up to the heap's end.
            EXPECT_EQ(tail->size, t + c.spare);
            EXPECT_EQ(reinterpret_cast<const std::byte*>(heap.searchStart), heap.end);
        }
    }
}

TEST_F(MemoryManagerTest, SearchRunsFromTheSearchStartToTheEndWithoutWrappingAround) {
    void* hole = mm.MemAlloc(8000);
    mm.MemAlloc(100);
    mm.MemFree(hole);
    LeaveFree(mm, 64);
    // The remainder behind the search start is too small, and the search does not wrap around
    // to the hole in front: the small request goes to a new heap, and heap 0's next search
    // starts at its base.
    void* small = mm.MemAlloc(200);
    EXPECT_EQ(mm.HeapCount(), 2);
    EXPECT_TRUE(Inside(mm.Heap(1), small));
    EXPECT_EQ(mm.SmallHeap(), 1);
    EXPECT_EQ(mm.Heap(0).searchStart, nullptr);
    // A large request tries heap 0 first, from its base: the hole is the first block that fits,
    // and what is left of it becomes the search start.
    void* large = mm.MemAlloc(5000);
    EXPECT_EQ(large, hole);
    EXPECT_EQ(mm.Heap(0).searchStart, NextHead(Head(large)));
    EXPECT_EQ(mm.Heap(0).searchStart->size, 8016u - 5008 - MM::kHeadSize);
    // Small requests keep to the heap where they last succeeded.
    EXPECT_TRUE(Inside(mm.Heap(1), mm.MemAlloc(600)));
    EXPECT_EQ(mm.Heap(0).searchStart, NextHead(Head(large)));
}

// Random sizes allocated and freed in random order, checked against a record of the live
// blocks: no two overlap, contents survive, and the heaps' heads, counters and merges stay
// consistent. (Which block each request gets is compared with a plain walk of the heads in
// MatchesAPlainWalkOfTheHeads.)
TEST(MemoryManagerChurnTest, KeepsHeapsConsistentUnderRandomChurn) {
    struct Live {
        unsigned char* p;
        std::size_t n;
        unsigned char fill;
    };
    for (std::uint32_t seed : {1u, 7u, 99u}) {
        SCOPED_TRACE(seed);
        FakeSystemMemory system;
        MemoryManager mm(system);
        std::vector<Live> live;
        std::uint32_t state = seed;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int step = 0; step < 6000; ++step) {
            const bool grow = live.size() < 300 || (live.size() < 3000 && next() % 3 != 0);
            if (grow) {
                const std::uint32_t r = next();
                const std::size_t n = r % 8 == 0 ? r % 90000 : r % 2100;
                const int direct = mm.DirectBlockCount();
                auto* p = static_cast<unsigned char*>(mm.MemAlloc(n));
                ASSERT_NE(p, nullptr);
                const bool inHeap = mm.DirectBlockCount() == direct;
                if (inHeap) {
                    EXPECT_GE(Head(p)->size, MM::RoundRequest(n));
                    EXPECT_LE(Head(p)->size, MM::RoundRequest(n) + MM::kSplitSlack);
                }
                const auto fill = static_cast<unsigned char>(r);
                std::memset(p, fill, n);
                live.push_back({p, n, fill});
            } else {
                const std::size_t i = next() % live.size();
                const Live block = live[i];
                for (std::size_t k = 0; k < block.n; ++k) {
                    if (block.p[k] != block.fill) {
                        ADD_FAILURE() << "block overwritten at step " << step;
                        return;
                    }
                }
                mm.MemFree(block.p);
                live[i] = live.back();
                live.pop_back();
            }
        }
        // Walk every heap: heads chain to the end, back distances match, no two free blocks
        // touch, and the counters agree with the walk.
        int heapBlocks = 0;
        for (int h = 0; h < mm.HeapCount(); ++h) {
            const MemHeap heap = mm.Heap(h);
            int blocks = 0;
            std::uint32_t bytes = 0;
            std::uint32_t back = 0;
            bool previousFree = false;
            const BlockHead* head = reinterpret_cast<const BlockHead*>(heap.base);
            for (; reinterpret_cast<const std::byte*>(head) < heap.end; head = NextHead(head)) {
                ASSERT_EQ(head->guard, MM::kGuard);
                ASSERT_EQ(head->backDistance, back);
                const bool free = head->useMark == 0;
                EXPECT_FALSE(free && previousFree);
                if (!free) {
                    EXPECT_EQ(head->useMark, MM::kInUse);
                    ++blocks;
                    bytes += head->size + MM::kHeadSize;
                }
                previousFree = free;
                back = head->size + MM::kHeadSize;
            }
            EXPECT_EQ(reinterpret_cast<const std::byte*>(head), heap.end);
            EXPECT_EQ(heap.blocksInUse, blocks);
            EXPECT_EQ(heap.bytesInUse, bytes);
            EXPECT_EQ(heap.overwrite, 0);
            heapBlocks += blocks;
        }
        EXPECT_EQ(heapBlocks + mm.DirectBlockCount(), static_cast<int>(live.size()));
        for (const Live& block : live)
            mm.MemFree(block.p);
        EXPECT_EQ(TotalBlocksInUse(mm), 0);
        EXPECT_EQ(mm.DirectBlockCount(), 0);
        for (int h = 0; h < mm.HeapCount(); ++h)
            EXPECT_EQ(Head(mm.Heap(h).base + MM::kHeadSize)->size, MM::kHeapSize - MM::kHeadSize);
    }
}

TEST(MemoryManagerChurnTest, ManyDirectBlocksAreFoundAgain) {
    FakeSystemMemory system;
    MemoryManager mm(system);
    std::vector<void*> blocks;
    for (int i = 0; i < 500; ++i)
        blocks.push_back(mm.MemAlloc(MM::kDirectRequest + 1 + i));
    EXPECT_EQ(mm.DirectBlockCount(), 500);
    DebugLines lines;
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        EXPECT_TRUE(mm.Owns(blocks[i]));
        mm.MemFree(blocks[i]);
        EXPECT_FALSE(mm.Owns(blocks[i]));
    }
    EXPECT_EQ(mm.DirectBlockCount(), 250);
    for (std::size_t i = 1; i < blocks.size(); i += 2) {
        EXPECT_TRUE(mm.Owns(blocks[i]));
        EXPECT_FALSE(mm.Owns(static_cast<char*>(blocks[i]) + 16));
        mm.MemFree(static_cast<char*>(blocks[i]) + 16);  // not a block: ignored
    }
    EXPECT_EQ(mm.DirectBlockCount(), 250);
    EXPECT_TRUE(lines.Contains("does not own"));
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        mm.MemFree(blocks[i]);
    EXPECT_EQ(mm.DirectBlockCount(), 0);
}

// With every heap made, each freed block is found in the heap whose memory holds it (that
// heap's count falls by one) or among the direct blocks; again after the heaps are released
// and made anew at other addresses.
TEST(MemoryManagerChurnTest, EveryBlockIsFoundInItsHeapAsHeapsComeAndGo) {
    FakeSystemMemory system;
    MemoryManager mm(system);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<void*> blocks;
        while (mm.DirectBlockCount() < 20)
            blocks.push_back(mm.MemAlloc(blocks.size() % 2 == 0 ? 3000 : 5000));
        ASSERT_EQ(mm.HeapCount(), MM::kMaxHeaps);
        std::uint32_t state = 5u + static_cast<std::uint32_t>(round);
        while (!blocks.empty()) {
            state = state * 1664525u + 1013904223u;
            const std::size_t i = (state >> 8) % blocks.size();
            const auto* p = static_cast<const std::byte*>(blocks[i]);
            int holder = -1;
            for (int h = 0; h < mm.HeapCount(); ++h) {
                const MemHeap heap = mm.Heap(h);
                if (heap.base <= p && p < heap.end) holder = h;
            }
            const int before = holder >= 0 ? mm.Heap(holder).blocksInUse : mm.DirectBlockCount();
            EXPECT_TRUE(mm.Owns(p));
            mm.MemFree(blocks[i]);
            EXPECT_FALSE(holder < 0 && mm.Owns(p));
            ASSERT_EQ(holder >= 0 ? mm.Heap(holder).blocksInUse : mm.DirectBlockCount(),
                      before - 1);
            blocks[i] = blocks.back();
            blocks.pop_back();
        }
        EXPECT_EQ(TotalBlocksInUse(mm), 0);
        mm.ReleaseEmptyHeaps();
        EXPECT_EQ(mm.HeapCount(), 1);
    }
}

TEST_F(MemoryManagerTest, FreeMergesWithBothNeighbours) {
    void* a = mm.MemAlloc(100);
    void* b = mm.MemAlloc(200);
    void* c = mm.MemAlloc(300);
    void* d = mm.MemAlloc(400);
    mm.MemFree(a);
    mm.MemFree(c);
    EXPECT_EQ(mm.Heap(0).blocksInUse, 2);
    EXPECT_EQ(mm.Heap(0).bytesInUse, 208u + 416 + 2 * MM::kHeadSize);
    mm.MemFree(b);
    const BlockHead* merged = Head(a);
    EXPECT_EQ(merged->useMark, 0u);
    EXPECT_EQ(merged->size, 112u + 208 + 304 + 2 * MM::kHeadSize);
    EXPECT_EQ(NextHead(merged), Head(d));
    EXPECT_EQ(Head(d)->backDistance, merged->size + MM::kHeadSize);
    EXPECT_EQ(mm.NextFreeBlock(0, merged), NextHead(Head(d)));
    EXPECT_EQ(mm.Heap(0).blocksInUse, 1);
    EXPECT_EQ(mm.Heap(0).bytesInUse, 416u + MM::kHeadSize);
    // Freeing the last allocated block joins everything into one block again, which becomes the
    // search start because the free block behind it was.
    mm.MemFree(d);
    const MemHeap heap = mm.Heap(0);
    EXPECT_EQ(merged->size, MM::kHeapSize - MM::kHeadSize);
    EXPECT_EQ(heap.searchStart, merged);
    EXPECT_EQ(heap.blocksInUse, 0);
    EXPECT_EQ(heap.bytesInUse, 0u);
}

TEST_F(MemoryManagerTest, FreeingTheLastBlockOfAHeapMergesOnlyBackwards) {
    std::vector<void*> chunks = LeaveFree(mm, 160);
    void* last = mm.MemAlloc(160 - 80 - 3);  // leaves 80 spare: takes the whole tail
    const MemHeap full = mm.Heap(0);
    ASSERT_EQ(reinterpret_cast<std::byte*>(NextHead(Head(last))), full.end);
    void* before = chunks.back();
    mm.MemFree(before);
    mm.MemFree(last);
    const BlockHead* merged = Head(before);
    EXPECT_EQ(merged->useMark, 0u);
    EXPECT_EQ(reinterpret_cast<std::byte*>(NextHead(merged)), full.end);
    EXPECT_EQ(mm.Heap(0).blocksInUse, full.blocksInUse - 2);
    EXPECT_EQ(NextHead(Head(chunks[chunks.size() - 2])), merged);
}

TEST_F(MemoryManagerTest, SmallAndLargeRequestsSearchFromTheirOwnHeaps) {
    std::vector<void*> large;
    for (int i = 0; i < 7; ++i)
        large.push_back(mm.MemAlloc(MM::kDirectRequest));
    EXPECT_EQ(mm.HeapCount(), 1);
    // Heap 0 is nearly full: the next large request makes heap 1 and searches there from now on.
    void* eighth = mm.MemAlloc(MM::kDirectRequest);
    EXPECT_EQ(mm.HeapCount(), 2);
    EXPECT_EQ(mm.LargeHeap(), 1);
    EXPECT_TRUE(Inside(mm.Heap(1), eighth));
    EXPECT_EQ(system.heaps, 2);
    // Small requests still fill heap 0's tail until it is full, then move to heap 1.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Inside(mm.Heap(0), mm.MemAlloc(3000)));
    EXPECT_EQ(mm.SmallHeap(), 0);
    EXPECT_TRUE(Inside(mm.Heap(1), mm.MemAlloc(3000)));
    EXPECT_EQ(mm.SmallHeap(), 1);
    EXPECT_EQ(mm.HeapCount(), 2);
}

TEST_F(MemoryManagerTest, LargeRequestsAndFullHeapsGoToTheSystem) {
    void* direct = mm.MemAlloc(MM::kDirectRequest + 1);
    EXPECT_EQ(mm.DirectBlockCount(), 1);
    EXPECT_TRUE(mm.Owns(direct));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(direct) % 16, 0u);
    std::memset(direct, 1, MM::kDirectRequest + 1);
    EXPECT_EQ(mm.Heap(0).blocksInUse, 0);
    const int freesBefore = system.frees;
    mm.MemFree(direct);
    EXPECT_EQ(mm.DirectBlockCount(), 0);
    EXPECT_EQ(system.frees, freesBefore + 1);
    EXPECT_FALSE(mm.Owns(direct));

    // Fill all 32 heaps to the last byte with ever smaller requests, each size until the
    // first request of that size becomes a direct block.
    for (std::size_t n : {MM::kDirectRequest, std::size_t{4000}, std::size_t{3000},
                          std::size_t{600}, std::size_t{50}, std::size_t{0}}) {
        for (;;) {
            const int before = mm.DirectBlockCount();
            void* p = mm.MemAlloc(n);
            ASSERT_NE(p, nullptr);
            if (mm.DirectBlockCount() == before) continue;
            mm.MemFree(p);
            break;
        }
    }
    ASSERT_EQ(mm.HeapCount(), MM::kMaxHeaps);
    EXPECT_EQ(system.heaps, MM::kMaxHeaps);
    for (std::size_t n : {0, 1, 100, 4095, 5000, 73728}) {
        SCOPED_TRACE(n);
        void* p = mm.MemAlloc(n);
        EXPECT_EQ(mm.DirectBlockCount(), 1);
        EXPECT_TRUE(mm.Owns(p));
        mm.MemFree(p);
        EXPECT_EQ(mm.DirectBlockCount(), 0);
    }
    EXPECT_EQ(mm.HeapCount(), MM::kMaxHeaps);
}

TEST_F(MemoryManagerTest, RefusedHeapsFallBackToDirectBlocksThenToNull) {
    system.heapsAllowed = 1;
    for (int i = 0; i < 7; ++i)
        mm.MemAlloc(MM::kDirectRequest);
    void* p = mm.MemAlloc(MM::kDirectRequest);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mm.HeapCount(), 1);
    EXPECT_EQ(mm.DirectBlockCount(), 1);
    system.refuseAll = true;
    EXPECT_EQ(mm.MemAlloc(MM::kDirectRequest), nullptr);
    EXPECT_EQ(mm.MemAlloc(MM::kDirectRequest * 2), nullptr);
    // Small requests still find room in heap 0.
    EXPECT_TRUE(Inside(mm.Heap(0), mm.MemAlloc(100)));
}

TEST_F(MemoryManagerTest, NoMemoryAtAllGivesNullAndStaysUsable) {
    system.refuseAll = true;
    EXPECT_EQ(mm.MemAlloc(10), nullptr);
    EXPECT_EQ(mm.MemAlloc(10000), nullptr);
    EXPECT_EQ(mm.MemAlloc(100000), nullptr);
    EXPECT_EQ(mm.HeapCount(), 1);
    system.refuseAll = false;
    void* p = mm.MemAlloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(mm.Owns(p));
    mm.MemFree(p);
}

TEST_F(MemoryManagerTest, RefusesSizesThatWouldWrap) {
    DebugLines lines;
    for (std::size_t n : {SIZE_MAX, SIZE_MAX - 2, SIZE_MAX - 15, MM::kLargestRequest + 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(mm.MemAlloc(n), nullptr);
        EXPECT_EQ(mm.MemAllocAligned(n, 64), nullptr);
    }
    EXPECT_EQ(system.allocations, 0);
    EXPECT_TRUE(lines.Contains("too large"));
}

// A local in a frame of its own, below the caller's, handed to MemFree.
__attribute__((noinline)) void FreeLocal(MemoryManager& mm) {
    char local[64];
    std::memset(local, 0, sizeof(local));
    mm.MemFree(local);
}

class ScopedStackTop {
public:
    explicit ScopedStackTop(void* top) : top_(gStackTop), thread_(gInterfaceThreadId) {
        RecordStackTop(top);
    }
    ~ScopedStackTop() {
        gStackTop = top_;
        gInterfaceThreadId = thread_;
    }

private:
    void* top_;
    std::thread::id thread_;
};

TEST_F(MemoryManagerTest, IgnoresObjectsOnTheInterfaceThreadsStackOnly) {
    DebugLines lines;
    void* block = mm.MemAlloc(100);
    {
        ScopedStackTop top(__builtin_frame_address(0));
        FreeLocal(mm);
        EXPECT_EQ(lines.Text(), "");
        // Heap blocks are still freed on that thread.
        mm.MemFree(block);
        EXPECT_EQ(mm.Heap(0).blocksInUse, 0);
        // On another thread the stack test does not apply: its local is a foreign pointer.
        std::thread other([this] { FreeLocal(mm); });
        other.join();
        EXPECT_TRUE(lines.Contains("does not own"));
    }
    lines.Clear();
    FreeLocal(mm);  // no stack top recorded
    EXPECT_TRUE(lines.Contains("does not own"));
    EXPECT_EQ(system.frees, 0);
}

TEST_F(MemoryManagerTest, DetectsDoubleFreesAndForeignPointers) {
    void* a = mm.MemAlloc(100);
    void* b = mm.MemAlloc(100);
    void* c = mm.MemAlloc(100);
    void* direct = mm.MemAlloc(100000);
    mm.MemFree(b);
    mm.MemFree(direct);
    std::vector<char> outside(64);
    struct Case {
        void* p;
        const char* message;
    };
    const Case cases[] = {
        {b, "freed twice"},
        {static_cast<char*>(a) + 16, "not an allocated block"},
        {static_cast<char*>(a) + 1, "not an allocated block"},
        {mm.Heap(0).base, "not an allocated block"},
        {mm.Heap(0).base + 16, "not an allocated block"},
        {direct, "does not own"},
        {outside.data(), "does not own"},
    };
    const MemHeap before = mm.Heap(0);
    const int freesBefore = system.frees;
    for (const Case& tc : cases) {
        DebugLines lines;
        mm.MemFree(tc.p);
        EXPECT_TRUE(lines.Contains(tc.message)) << tc.message << ": " << lines.Text();
        const MemHeap after = mm.Heap(0);
        EXPECT_EQ(after.blocksInUse, before.blocksInUse);
        EXPECT_EQ(after.bytesInUse, before.bytesInUse);
        EXPECT_EQ(after.searchStart, before.searchStart);
    }
    EXPECT_EQ(system.frees, freesBefore);
    mm.CheckHeapGuards(0);
    EXPECT_EQ(mm.Heap(0).overwrite, 0);
    mm.MemFree(a);
    mm.MemFree(c);
    EXPECT_EQ(mm.Heap(0).blocksInUse, 0);
    EXPECT_EQ(mm.Heap(0).searchStart->size, MM::kHeapSize - MM::kHeadSize);
}

TEST_F(MemoryManagerTest, StaleMergedBlockIsNotFreedAgain) {
    void* a = mm.MemAlloc(100);
    void* b = mm.MemAlloc(100);
    mm.MemAlloc(100);
    mm.MemFree(a);
    mm.MemFree(b);  // merged into a
    DebugLines lines;
    mm.MemFree(b);
    EXPECT_TRUE(lines.Contains("not an allocated block"));
    EXPECT_EQ(mm.Heap(0).blocksInUse, 1);
    EXPECT_EQ(Head(a)->size, 112u * 2 + MM::kHeadSize);
}

TEST_F(MemoryManagerTest, BrokenFreeHeadTakesTheHeapOutOfSearches) {
    mm.MemAlloc(100);
    void* hole = mm.MemAlloc(10000);
    mm.MemAlloc(100);
    mm.MemFree(hole);
    LeaveFree(mm, 64);
    mm.CheckHeapGuards(0);
    EXPECT_EQ(mm.Heap(0).overwrite, 0);
    // An overrun of the block in front writes over the free hole's head.
    Head(hole)->guard = 0;
    Head(hole)->size = 0xFFFFFFF0;
    // The index leads to the broken head; it is not followed, and the request goes to a new heap.
    DebugLines lines;
    void* p = mm.MemAlloc(5000);
    EXPECT_TRUE(lines.Contains("broken block head"));
    EXPECT_EQ(mm.Heap(0).overwrite, 1);
    EXPECT_EQ(mm.HeapCount(), 2);
    EXPECT_TRUE(Inside(mm.Heap(1), p));
    // Heap 0 serves nothing more, even requests that its sound blocks could hold.
    EXPECT_TRUE(Inside(mm.Heap(1), mm.MemAlloc(10)));
}

// A block in use whose mark was wiped by an overrun (guard intact) must not be merged into its
// freed neighbours and handed out again, whether the release asks the neighbours' heads first
// (few heaps) or the free-block summary (many).
TEST(MemoryManagerNeighbourTest, AnInUseNeighbourWithAWipedMarkIsNeverMerged) {
    for (const int heaps : {1, 6}) {
        SCOPED_TRACE(heaps);
        FakeSystemMemory system;
        MemoryManager mm{system};
        std::vector<void*> fillers;
        while (mm.HeapCount() < heaps)
            fillers.push_back(mm.MemAlloc(70000));
        void* a = mm.MemAlloc(100);
        void* b = mm.MemAlloc(200);
        void* c = mm.MemAlloc(300);
        mm.MemAlloc(400);
        ASSERT_EQ(NextHead(Head(a)), Head(b));
        ASSERT_EQ(NextHead(Head(b)), Head(c));
        Head(b)->useMark = 0;
        DebugLines lines;
        mm.MemFree(a);
        mm.MemFree(c);
        const MemHeap heap = mm.Heap(0);
        ASSERT_TRUE(Inside(heap, b));
        // A heap found broken serves nothing more; a sound one has no free block over b.
        if (heap.overwrite) {
            EXPECT_TRUE(lines.Contains("broken block head"));
            continue;
        }
        EXPECT_EQ(Head(b)->size, 208u);
        const auto* data = static_cast<const std::byte*>(b);
        for (const BlockHead* f = reinterpret_cast<const BlockHead*>(heap.base);
             f < reinterpret_cast<const BlockHead*>(heap.end); f = mm.NextFreeBlock(0, f)) {
            if (f->useMark != 0 || f == Head(b)) continue;
            const auto* from = reinterpret_cast<const std::byte*>(f) + MM::kHeadSize;
            EXPECT_FALSE(from < data + 208 && data < from + f->size);
        }
    }
}

TEST_F(MemoryManagerTest, HeapFoundBrokenByTheGuardCheckServesNoMore) {
    mm.MemAlloc(100);
    void* b = mm.MemAlloc(100);
    Head(b)->guard = 0;
    mm.CheckHeapGuards(0);
    EXPECT_EQ(mm.Heap(0).overwrite, 1);
    // Taken before heap 1 is read: the order in which arguments are evaluated is unspecified.
    void* taken = mm.MemAlloc(100);
    EXPECT_TRUE(Inside(mm.Heap(1), taken));
}

TEST_F(MemoryManagerTest, HeadThatDisagreesWithTheFreeBlockSummaryIsNotTaken) {
    void* a = mm.MemAlloc(6000);
    mm.MemAlloc(100);
    void* b = mm.MemAlloc(100);
    mm.MemAlloc(100);
    mm.MemFree(a);
    mm.MemFree(b);
    LeaveFree(mm, 64);
    // An overrun of the block in front of a writes over its size but not its guard: the
    // summary still says the 1 KB range there holds a block of 6,000 bytes, the head says 16.
    Head(a)->size = 16;
    DebugLines lines;
    // The search from heap 0's base does not pass over that range to b or carve from a: the
    // heap is left out, and the request goes to a new heap.
    void* p = mm.MemAlloc(5000);
    EXPECT_TRUE(lines.Contains("broken block head"));
    EXPECT_EQ(mm.Heap(0).overwrite, 1);
    EXPECT_TRUE(Inside(mm.Heap(1), p));
}

void CollectLine(void* context, const char* line) {
    static_cast<std::vector<std::string>*>(context)->push_back(line);
}

TEST_F(MemoryManagerTest, ReportListsEveryHeap) {
    void* a = mm.MemAlloc(100);
    mm.MemAlloc(200);
    mm.MemFree(a);
    std::vector<std::string> lines;
    mm.MemReport(CollectLine, &lines);
    char heapLine[160];
    std::snprintf(heapLine, sizeof(heapLine),
                  "| 00 | BA:001 | BF:002 | MA:000000F0 | LF: 0007FE60 | P:%08" PRIXPTR " |",
                  reinterpret_cast<std::uintptr_t>(mm.Heap(0).base));
    const std::vector<std::string> expected = {
        "|  Number of Blocks: 1            ",
        heapLine,
        "| Total Blocks Alloced: 1    Total Blocks Free: 2           ",
    };
    EXPECT_EQ(lines, expected);

    Head(a)->guard = 0;
    lines.clear();
    mm.MemReport(CollectLine, &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Memory Overwrite");
    EXPECT_EQ(mm.Heap(0).overwrite, 1);

    // The program's own sink discards the report.
    DebugLines debug;
    mm.MemReport();
    EXPECT_EQ(debug.Text(), "");
}

TEST_F(MemoryManagerTest, ReleasesEmptyHeapsFromTheTopDown) {
    std::vector<void*> blocks[3];
    for (int i = 0; i < 15; ++i) {
        void* p = mm.MemAlloc(MM::kDirectRequest);
        for (int h = 0; h < 3; ++h) {
            if (Inside(mm.Heap(h), p)) blocks[h].push_back(p);
        }
    }
    ASSERT_EQ(mm.HeapCount(), 3);
    ASSERT_EQ(blocks[2].size(), 1u);
    for (void* p : blocks[2])
        mm.MemFree(p);
    mm.ReleaseEmptyHeaps();
    EXPECT_EQ(mm.HeapCount(), 2);
    EXPECT_EQ(mm.SmallHeap(), 1);
    EXPECT_EQ(mm.LargeHeap(), 1);
    EXPECT_EQ(system.frees, 2);  // the heap and its free-block index
    for (void* p : blocks[1])
        mm.MemFree(p);
    for (void* p : blocks[0])
        mm.MemFree(p);
    mm.ReleaseEmptyHeaps();
    EXPECT_EQ(mm.HeapCount(), 1);  // heap 0 stays
    EXPECT_EQ(mm.SmallHeap(), 0);
    EXPECT_EQ(mm.LargeHeap(), 0);
    EXPECT_EQ(system.frees, 4);
    EXPECT_NE(mm.MemAlloc(100), nullptr);
}

TEST(MemoryManagerReserveTest, ReservesTheTableAndWeighsPhysicalMemory) {
    struct Case {
        std::uint64_t physical;
        bool refuse;
        int result;
    };
    // 5/8 of 8,500,608 bytes is 4 MB + 70,000 + exactly 1 MB.
    const Case cases[] = {
        {8500608, false, 0}, {8500600, false, 2}, {0, false, 2}, {UINT64_C(1) << 34, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.physical);
        FakeSystemMemory system;
        system.physical = c.physical;
        system.refuseAll = c.refuse;
        MemoryManager mm(system);
        void* first = nullptr;
        void* second = nullptr;
        const ReserveRow table[] = {{&first, 70000}, {&second, 100}, {nullptr, 0}};
        const ReserveRow one[] = {{&first, 70000}, {nullptr, 0}};
        EXPECT_EQ(mm.ReserveStartupMemory(c.refuse ? table : one), c.result);
        EXPECT_EQ(first != nullptr, !c.refuse);
        if (first) {
            EXPECT_EQ(Head(first)->size, MM::RoundRequest(70000));
        }
        mm.ReleaseStartupMemory();
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(TotalBlocksInUse(mm), 0);
    }
}

TEST(MemoryManagerReserveTest, ProgramReservesTheSongBuffer) {
    ASSERT_EQ(gSongBuffer, nullptr);
    EXPECT_NE(ReserveStartupMemory(), 1);
    ASSERT_NE(gSongBuffer, nullptr);
    EXPECT_TRUE(ProcessMemoryManager().Owns(gSongBuffer));
    EXPECT_EQ(MM::HeadOf(gSongBuffer)->size, MM::RoundRequest(70000));
    ReleaseStartupMemory();
    EXPECT_EQ(gSongBuffer, nullptr);
}

// The program's entry points serve every request from the one process manager: small and
// middle requests from its heaps, requests above 73,728 bytes as direct blocks, and MemFree gives
// each back there.
TEST(MemoryManagerProcessTest, MemAllocAndMemFreeUseTheProcessManager) {
    MemoryManager& mm = ProcessMemoryManager();
    struct Case {
        std::size_t n;
        bool inHeap;
        std::uint32_t size;  // n + 3 rounded up to the manager's 16-byte blocks
    };
    for (const Case& c : {Case{100, true, 112}, Case{5000, true, 5008}, Case{100000, false, 0}}) {
        SCOPED_TRACE(c.n);
        const int blocksBefore = TotalBlocksInUse(mm);
        const int directBefore = mm.DirectBlockCount();
        auto* p = static_cast<std::byte*>(MemAlloc(c.n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        std::memset(p, 0x5A, c.n);
        EXPECT_TRUE(mm.Owns(p));
        EXPECT_EQ(TotalBlocksInUse(mm), blocksBefore + (c.inHeap ? 1 : 0));
        EXPECT_EQ(mm.DirectBlockCount(), directBefore + (c.inHeap ? 0 : 1));
        if (c.inHeap) {
            EXPECT_EQ(Head(p)->useMark, MM::kInUse);
            EXPECT_EQ(Head(p)->size, c.size);
        }
        MemFree(p);
        EXPECT_EQ(TotalBlocksInUse(mm), blocksBefore);
        EXPECT_EQ(mm.DirectBlockCount(), directBefore);
    }
    MemFree(nullptr);
}

TEST_F(MemoryManagerTest, AlignsBeyondSixteenBytes) {
    for (std::size_t alignment : {16, 32, 64, 256, 4096}) {
        SCOPED_TRACE(alignment);
        auto* p = static_cast<char*>(mm.MemAllocAligned(100, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(mm.Owns(p));
        std::memset(p, 7, 100);
        mm.MemFreeAligned(p, alignment);
        EXPECT_EQ(TotalBlocksInUse(mm), 0);
    }
    DebugLines lines;
    std::vector<char> outside(256);
    mm.MemFreeAligned(outside.data() + 64, 64);
    EXPECT_TRUE(lines.Contains("not an aligned block"));
    void* direct = mm.MemAllocAligned(200000, 64);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(direct) % 64, 0u);
    EXPECT_EQ(mm.DirectBlockCount(), 1);
    mm.MemFreeAligned(direct, 64);
    EXPECT_EQ(mm.DirectBlockCount(), 0);
}

TEST_F(MemoryManagerTest, ThreadsShareOneManager) {
    auto work = [this](std::uint32_t seed) {
        std::vector<void*> live;
        for (int i = 0; i < 4000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            if (live.size() < 48 && (seed >> 28) < 10) {
                const std::size_t n = (seed >> 8) % ((seed & 1) ? 200 : 90000);
                void* p = mm.MemAlloc(n);
                ASSERT_NE(p, nullptr);
                std::memset(p, static_cast<int>(seed), n);
                live.push_back(p);
            } else if (!live.empty()) {
                mm.MemFree(live[(seed >> 4) % live.size()]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>((seed >> 4) % live.size()));
            }
        }
        for (void* p : live)
            mm.MemFree(p);
    };
    std::vector<std::thread> threads;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u})
        threads.emplace_back(work, seed);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TotalBlocksInUse(mm), 0);
    EXPECT_EQ(mm.DirectBlockCount(), 0);
    for (int i = 0; i < mm.HeapCount(); ++i) {
        mm.CheckHeapGuards(i);
        EXPECT_EQ(mm.Heap(i).overwrite, 0);
        EXPECT_EQ(mm.Heap(i).bytesInUse, 0u);
    }
}

// Everything a caller can observe of a manager, with addresses taken relative to the heap that
// holds them, so that two managers over different memory can be compared.
struct Observed {
    std::vector<std::string> report;   // MemReport with each heap's base left out
    std::vector<std::uint64_t> heaps;  // per heap: counters, search start, then every head
    int heapCount = 0, smallHeap = 0, largeHeap = 0, direct = 0;

    bool operator==(const Observed&) const = default;
};

Observed Observe(MemoryManager& mm) {
    Observed seen;
    mm.MemReport(CollectLine, &seen.report);
    for (std::string& line : seen.report) {
        const auto at = line.find("P:");
        if (at != std::string::npos) line.erase(at);
    }
    seen.heapCount = mm.HeapCount();
    seen.smallHeap = mm.SmallHeap();
    seen.largeHeap = mm.LargeHeap();
    seen.direct = mm.DirectBlockCount();
    for (int h = 0; h < seen.heapCount; ++h) {
        const MemHeap heap = mm.Heap(h);
        seen.heaps.insert(
            seen.heaps.end(),
            {heap.size, static_cast<std::uint64_t>(heap.overwrite), heap.bytesInUse,
             static_cast<std::uint64_t>(heap.blocksInUse),
             heap.searchStart ? static_cast<std::uint64_t>(
                                    reinterpret_cast<std::byte*>(heap.searchStart) - heap.base)
                              : ~std::uint64_t{0}});
        for (const BlockHead* head = reinterpret_cast<const BlockHead*>(heap.base);
             reinterpret_cast<const std::byte*>(head) < heap.end; head = NextHead(head)) {
            seen.heaps.insert(seen.heaps.end(), {head->size, head->useMark, head->backDistance});
        }
        // The next free block after the heap's base, as the walk of free blocks finds it.
        const BlockHead* free = mm.NextFreeBlock(h, reinterpret_cast<const BlockHead*>(heap.base));
        seen.heaps.push_back(
            static_cast<std::uint64_t>(reinterpret_cast<const std::byte*>(free) - heap.base));
    }
    return seen;
}

// Where a block lies: heap index and offset, or -1 and 0 for a block outside every heap.
std::pair<int, std::ptrdiff_t> Place(MemoryManager& mm, const void* p) {
    for (int h = 0; h < mm.HeapCount(); ++h) {
        const MemHeap heap = mm.Heap(h);
        if (Inside(heap, p)) return {h, static_cast<const std::byte*>(p) - heap.base};
    }
    return {-1, 0};
}

// The process's system memory keeps released blocks for reuse and puts heaps into large pages;
// a manager over it must give the same results as one over plain memory, step by step: the
// same block places, heap choices, counters, report lines, refusals and heap walks.
TEST(MemoryManagerChurnTest, KeptAndLargePageMemoryChangesNothingObservable) {
    FakeSystemMemory plain;
    MemoryManager ours;  // over the process's system memory
    MemoryManager reference(plain);
    struct Live {
        void* ours;
        void* reference;
    };
    std::vector<Live> live;
    std::vector<char> outside(64);
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto refusal = [](MemoryManager& mm, void* p) {
        DebugLines lines;
        mm.MemFree(p);
        for (const char* message : {"freed twice", "not an allocated block", "does not own"}) {
            if (lines.Contains(message)) return std::string(message);
        }
        return lines.Text();
    };
    for (int step = 0; step < 40000; ++step) {
        const std::uint32_t r = next();
        const bool grow = live.size() < 200 || (live.size() < 24000 && r % 5 < 3);
        if (grow) {
            std::size_t n = r % 2100;
            if (r % 16 == 1) n = 4096 + r % 70000;
            if (r % 64 == 3) n = MM::kDirectRequest + 1 + r % 5000;
            const std::size_t alignment = r % 32 == 5 ? 64 : 16;
            void* a = ours.MemAllocAligned(n, alignment);
            void* b = reference.MemAllocAligned(n, alignment);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr);
            // An aligned block's own address lies in front of it; the aligned address within
            // the block depends on where the heap itself lies.
            auto block = [alignment](void* p) {
                if (alignment == 16) return p;
                void* own;
                std::memcpy(&own, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
                return own;
            };
            ASSERT_EQ(Place(ours, block(a)), Place(reference, block(b)))
                << "step " << step << ", " << n;
            std::memset(a, static_cast<int>(r), n);
            std::memset(b, static_cast<int>(r), n);
            live.push_back({a, b});
            if (alignment != 16) {
                // Aligned blocks are released through their own call below.
                ours.MemFreeAligned(a, alignment);
                reference.MemFreeAligned(b, alignment);
                live.pop_back();
            }
        } else {
            const std::size_t i = r % live.size();
            const Live block = live[i];
            ours.MemFree(block.ours);
            reference.MemFree(block.reference);
            live[i] = live.back();
            live.pop_back();
            if (step % 7 == 0) {
                // The block freed again (before its memory can be handed out anew), a pointer
                // into a live block, and one that is not ours.
                ASSERT_EQ(refusal(ours, block.ours), refusal(reference, block.reference));
                if (!live.empty()) {
                    const Live inner = live[next() % live.size()];
                    ASSERT_EQ(refusal(ours, static_cast<char*>(inner.ours) + 16),
                              refusal(reference, static_cast<char*>(inner.reference) + 16));
                }
                ASSERT_EQ(refusal(ours, outside.data()), refusal(reference, outside.data()));
            }
        }
        if (step % 4000 == 0 || step == 39999) {
            ASSERT_EQ(Observe(ours), Observe(reference)) << "step " << step;
        }
    }
    EXPECT_GT(ours.DirectBlockCount(), 100);  // the heaps were full
    for (const Live& block : live) {
        ours.MemFree(block.ours);
        reference.MemFree(block.reference);
    }
    ours.ReleaseEmptyHeaps();
    reference.ReleaseEmptyHeaps();
    EXPECT_EQ(Observe(ours), Observe(reference));
    EXPECT_EQ(ours.DirectBlockCount(), 0);
}

// The heap of a pointer is found by a search of the heaps in address order: it must agree with
// a plain look at every heap, for pointers at and around every heap's edges.
TEST(MemoryManagerChurnTest, OwnsAgreesWithEveryHeapsBounds) {
    FakeSystemMemory system;
    MemoryManager mm(system);
    std::vector<void*> blocks;
    while (mm.HeapCount() < MM::kMaxHeaps)
        blocks.push_back(mm.MemAlloc(60000));
    for (int round = 0; round < 2; ++round) {
        std::vector<const std::byte*> probes;
        for (int h = 0; h < mm.HeapCount(); ++h) {
            const MemHeap heap = mm.Heap(h);
            for (std::ptrdiff_t d : {-4096, -16, -1, 0, 1, 16, 100000, 524271}) {
                probes.push_back(heap.base + d);
                probes.push_back(heap.end + d);
            }
        }
        for (const std::byte* p : probes) {
            bool inside = false;
            for (int h = 0; h < mm.HeapCount(); ++h)
                inside = inside || Inside(mm.Heap(h), p);
            EXPECT_EQ(mm.Owns(p), inside);
        }
        // Heaps released and made again at other addresses.
        for (void* p : blocks)
            mm.MemFree(p);
        blocks.clear();
        mm.ReleaseEmptyHeaps();
        while (mm.HeapCount() < MM::kMaxHeaps / 2 + round)
            blocks.push_back(mm.MemAlloc(60000));
    }
    for (void* p : blocks)
        mm.MemFree(p);
}

// The heaps' algorithm as plainly written, over memory of its own: every search walks the heads
// from the search start to the heap's end, a whole block taken at the search start moves it to
// the next free head, and every free merges at once with both neighbours.
class PlainHeaps {
public:
    explicit PlainHeaps(int heapsAllowed) : allowed_(heapsAllowed) {}
    ~PlainHeaps() {
        for (int i = 0; i < count; ++i)
            std::free(heaps[i].base);
    }
    PlainHeaps(const PlainHeaps&) = delete;
    PlainHeaps& operator=(const PlainHeaps&) = delete;

    // Heap index and offset of the data, or -1 and the number of the direct block.
    std::pair<int, std::ptrdiff_t> Alloc(std::size_t n) {
        if (!initialised) {
            initialised = true;
            count = 1;
            NewHeap(heaps[0]);
        }
        if (n < MM::kSmallRequest) {
            if (void* p = FromHeap(small, n)) return Where(small, p);
            small = small == 0 ? 1 : 0;
            for (int i = small; i < count; ++i) {
                if (void* p = FromHeap(i, n)) {
                    small = i;
                    return Where(i, p);
                }
            }
            if (count < MM::kMaxHeaps && NewHeap(heaps[count])) {
                small = count++;
                return Where(small, FromHeap(small, n));
            }
        } else if (n > MM::kDirectRequest) {
            return {-1, direct++};
        }
        if (void* p = FromHeap(large, n)) return Where(large, p);
        large = 0;
        for (int i = 0; i < count; ++i) {
            if (void* p = FromHeap(i, n)) {
                large = i;
                return Where(i, p);
            }
        }
        if (count < MM::kMaxHeaps && NewHeap(heaps[count])) {
            large = count++;
            if (void* p = FromHeap(large, n)) return Where(large, p);
        }
        return {-1, direct++};
    }

    void Free(std::pair<int, std::ptrdiff_t> place) {
        if (place.first < 0) {
            --direct;
            return;
        }
        MemHeap& heap = heaps[place.first];
        auto* head = Head(heap.base + place.second);
        heap.bytesInUse -= head->size + MM::kHeadSize;
        heap.blocksInUse -= 1;
        head->useMark = 0;
        if (head->backDistance != 0) {
            auto* prev = reinterpret_cast<BlockHead*>(reinterpret_cast<std::byte*>(head) -
                                                      head->backDistance);
            if (prev->useMark == 0) {
                prev->size += head->size + MM::kHeadSize;
                BlockHead* next = NextHead(prev);
                if (Before(heap, next)) next->backDistance += head->backDistance;
                if (heap.searchStart == head) heap.searchStart = prev;
                head = prev;
            }
        }
        BlockHead* next = NextHead(head);
        if (Before(heap, next) && next->useMark == 0) {
            if (heap.searchStart == next) heap.searchStart = head;
            BlockHead* after = NextHead(next);
            if (Before(heap, after)) after->backDistance += next->backDistance;
            head->size += next->size + MM::kHeadSize;
        }
    }

    MemHeap heaps[MM::kMaxHeaps];
    int count = 0;
    int small = 0;
    int large = 0;
    int direct = 0;
    bool initialised = false;

private:
    static bool Before(const MemHeap& heap, const BlockHead* head) {
        return reinterpret_cast<const std::byte*>(head) < heap.end;
    }
    std::pair<int, std::ptrdiff_t> Where(int heap, void* p) const {
        return {heap, static_cast<std::byte*>(p) - heaps[heap].base};
    }
    bool NewHeap(MemHeap& heap) {
        if (count > allowed_) return false;
        auto* base = static_cast<std::byte*>(std::aligned_alloc(16, MM::kHeapSize));
        heap = MemHeap{};
        heap.base = base;
        heap.end = base + MM::kHeapSize;
        heap.size = MM::kHeapSize;
        heap.searchStart = reinterpret_cast<BlockHead*>(base);
        *heap.searchStart = BlockHead{MM::kGuard, 0, 0, MM::kHeapSize - MM::kHeadSize, 0, {}};
        return true;
    }
    void* FromHeap(int index, std::size_t n) {
        if (index >= count) return nullptr;
        MemHeap& heap = heaps[index];
        const auto t = static_cast<std::uint32_t>(MM::RoundRequest(n));
        if (heap.size - heap.bytesInUse < t + MM::kHeadSize) return nullptr;
        BlockHead* head =
            heap.searchStart ? heap.searchStart : reinterpret_cast<BlockHead*>(heap.base);
        while (Before(heap, head) && (head->useMark != 0 || head->size < t))
            head = NextHead(head);
        if (!Before(heap, head)) {
            heap.searchStart = nullptr;
            return nullptr;
        }
        if (t + MM::kSplitSlack < head->size) {
            auto* rest = reinterpret_cast<BlockHead*>(reinterpret_cast<std::byte*>(head) +
                                                      MM::kHeadSize + t);
            *rest =
                BlockHead{MM::kGuard, 0, 0, head->size - t - MM::kHeadSize, t + MM::kHeadSize, {}};
            heap.searchStart = rest;
            BlockHead* after = NextHead(rest);
            if (Before(heap, after)) after->backDistance = rest->size + MM::kHeadSize;
            head->size = t;
        } else if (head == heap.searchStart) {
            BlockHead* next = NextHead(head);
            while (Before(heap, next) && next->useMark != 0)
                next = NextHead(next);
            heap.searchStart = next;
        }
        head->useMark = MM::kInUse;
        heap.bytesInUse += head->size + MM::kHeadSize;
        heap.blocksInUse += 1;
        return reinterpret_cast<std::byte*>(head) + MM::kHeadSize;
    }

    int allowed_;
};

// Every head of a heap in order: size, use mark, back distance.
std::vector<std::uint32_t> Walk(const MemHeap& heap) {
    std::vector<std::uint32_t> heads;
    for (const BlockHead* head = reinterpret_cast<const BlockHead*>(heap.base);
         reinterpret_cast<const std::byte*>(head) < heap.end; head = NextHead(head)) {
        heads.insert(heads.end(), {head->size, head->useMark, head->backDistance});
    }
    return heads;
}

std::ptrdiff_t StartOffset(const MemHeap& heap) {
    return heap.searchStart ? reinterpret_cast<const std::byte*>(heap.searchStart) - heap.base : -1;
}

// Which block every request gets, where each heap's search starts, which heap is searched
// first, when a heap is made and when a request becomes a direct block: the same as the plain
// walk of the heads gives, step by step, while the heaps fill, overflow into direct blocks and
// empty again (one run with only a few heaps allowed by the system).
TEST(MemoryManagerChurnTest, MatchesAPlainWalkOfTheHeads) {
    for (const int heapsAllowed : {MM::kMaxHeaps, 5}) {
        SCOPED_TRACE(heapsAllowed);
        FakeSystemMemory system;
        system.heapsAllowed = heapsAllowed;
        MemoryManager mm(system);
        PlainHeaps plain(heapsAllowed - 1);
        struct Live {
            void* ours;
            std::pair<int, std::ptrdiff_t> plain;
        };
        std::vector<Live> live;
        std::uint32_t state = 777u + static_cast<std::uint32_t>(heapsAllowed);
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        std::size_t target = 3000;
        int mostDirect = 0;
        for (int step = 0; step < 60000; ++step) {
            // The number of live blocks swings between a few hundred and more than the heaps
            // hold.
            if (step % 15000 == 0) target = step % 30000 == 0 ? 14000 : 400;
            const std::uint32_t r = next();
            const bool grow = live.empty() || (live.size() < target ? r % 8 != 0 : r % 8 == 0);
            if (grow) {
                std::size_t n = 16 + r % 1985;
                if (r % 16 == 1) n = 4096 + r % 70000;
                if (r % 128 == 3) n = MM::kDirectRequest + 1 + r % 5000;
                if (r % 256 == 5) n = r % 16;
                void* p = mm.MemAlloc(n);
                ASSERT_NE(p, nullptr);
                const auto expected = plain.Alloc(n);
                auto place = Place(mm, p);
                if (place.first < 0) place.second = expected.second;  // direct: no place
                ASSERT_EQ(place, expected) << "step " << step << ", " << n << " bytes";
                static_cast<unsigned char*>(p)[0] = static_cast<unsigned char>(r);
                live.push_back({p, expected});
            } else {
                const std::size_t i = r % live.size();
                mm.MemFree(live[i].ours);
                plain.Free(live[i].plain);
                live[i] = live.back();
                live.pop_back();
            }
            ASSERT_EQ(mm.HeapCount(), plain.count) << "step " << step;
            ASSERT_EQ(mm.SmallHeap(), plain.small) << "step " << step;
            ASSERT_EQ(mm.LargeHeap(), plain.large) << "step " << step;
            ASSERT_EQ(mm.DirectBlockCount(), plain.direct) << "step " << step;
            mostDirect = std::max(mostDirect, plain.direct);
            for (int h = 0; h < plain.count; ++h) {
                const MemHeap ours = mm.Heap(h);
                const MemHeap& theirs = plain.heaps[h];
                ASSERT_EQ(ours.bytesInUse, theirs.bytesInUse) << "step " << step << ", heap " << h;
                ASSERT_EQ(ours.blocksInUse, theirs.blocksInUse) << "step " << step;
                ASSERT_EQ(StartOffset(ours), StartOffset(theirs)) << "step " << step;
                ASSERT_EQ(ours.overwrite, 0);
                if (step % 1000 == 999) {
                    ASSERT_EQ(Walk(ours), Walk(theirs)) << "step " << step;
                }
            }
        }
        EXPECT_EQ(mm.HeapCount(), heapsAllowed);  // every heap was made
        EXPECT_GT(mostDirect, 1000);              // and filled
        for (const Live& block : live) {
            mm.MemFree(block.ours);
            plain.Free(block.plain);
        }
        for (int h = 0; h < plain.count; ++h)
            EXPECT_EQ(Walk(mm.Heap(h)), Walk(plain.heaps[h]));
        EXPECT_EQ(mm.DirectBlockCount(), 0);
    }
}

}  // namespace
