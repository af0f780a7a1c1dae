// The game's heap manager: up to 32 heaps of 512 KB carved into blocks, with very large requests
// going straight to the system. Free blocks are found first fit from a moving search start,
// through a per-heap summary of where the free blocks lie and how large they are. The
// executable's operator new and delete use the process's instance (app/operator_new.cpp); tests
// make instances of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/heap_lock.h"
#include "core/system_memory.h"

// Lies directly in front of every heap block's data. Padded to 32 bytes so that every block's
// data is 16-byte aligned, as the 64-bit compiler and library expect of operator new.
struct BlockHead {
    std::uint32_t guard;         // kGuard; anything else means the block was overwritten
    std::uint32_t reserved;      // not used
    std::uint32_t useMark;       // kInUse while allocated, 0 while free
    std::uint32_t size;          // data bytes; the next head follows at head + kHeadSize + size
    std::uint32_t backDistance;  // previous head's size + kHeadSize; 0 for a heap's first block
    std::uint32_t padding[3];
};

// One heap of the table gHeaps.
struct MemHeap {
    std::byte* base = nullptr;  // the heap's first block head
    std::byte* end = nullptr;   // base + size
    // Where the next search begins (first fit, up to the end, no wrap-around): null means the
    // base; it may be the heap's end, where a search finds nothing.
    BlockHead* searchStart = nullptr;
    std::uint32_t size = 0;
    std::int32_t overwrite = 0;    // 1 once a broken guard was found
    std::uint32_t bytesInUse = 0;  // over allocated blocks: size + kHeadSize
    std::int32_t blocksInUse = 0;
};

// One row of the start-up reserve table, which ends with a null cell.
struct ReserveRow {
    void** cell;
    std::size_t size;
};

class MemoryManager {
public:
    static constexpr std::uint32_t kHeapSize = 524288;
    static constexpr int kMaxHeaps = 32;
    static constexpr std::size_t kSmallRequest = 4096;    // requests below this are small
    static constexpr std::size_t kDirectRequest = 73728;  // requests above this bypass the heaps
    static constexpr std::uint8_t kHeapFill = 0xCD;
    static constexpr std::uint32_t kGuard = 0xBEBAAD1B;
    static constexpr std::uint32_t kInUse = 0xED0C11A0;
    static constexpr std::uint32_t kSplitSlack = 80;
    static constexpr std::size_t kBlockAlign = 16;
    static constexpr std::uint32_t kHeadSize = sizeof(BlockHead);
    // Larger requests are refused outright, so that no size computation can wrap.
    static constexpr std::size_t kLargestRequest = SIZE_MAX / 2;

    using ReportSink = void (*)(void* context, const char* line);

    explicit MemoryManager(SystemMemory& system = DefaultSystemMemory());
    // Returns every heap and direct block to the system (the process's instance is never
    // destroyed: its heaps live until the process ends).
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Bytes a request of n occupies in a heap: n + 3 rounded up to a multiple of 16.
    static constexpr std::size_t RoundRequest(std::size_t n) {
        return (n + 3 + kBlockAlign - 1) & ~(kBlockAlign - 1);
    }
    static const BlockHead* HeadOf(const void* data) {
        return reinterpret_cast<const BlockHead*>(static_cast<const std::byte*>(data) - kHeadSize);
    }

    // A 16-byte aligned block of at least n bytes, or null when the system refuses memory.
    void* MemAlloc(std::size_t n);
    // Releases a block of MemAlloc. Null, an object on the interface thread's stack, and a
    // pointer this manager does not own (logged) are left alone.
    void MemFree(void* p);
    // The same for alignments above 16 (the aligned forms of operator new and delete).
    void* MemAllocAligned(std::size_t n, std::size_t alignment);
    void MemFreeAligned(void* p, std::size_t alignment);

    // Not called by the game: the diagnostics and the start-up reserve below.
    void CheckHeapGuards(int heap);
    void ReleaseEmptyHeaps();
    // Hands the report's lines to 'sink', or to MemDebugPrint when it is null.
    void MemReport(ReportSink sink = nullptr, void* context = nullptr);
    // 0, 1 when a reserve allocation failed, 2 when less than 1 MB of memory would be left over.
    int ReserveStartupMemory(const ReserveRow* table);
    void ReleaseStartupMemory();

    // Inspection.
    bool Owns(const void* p);
    int HeapCount();
    int SmallHeap();
    int LargeHeap();
    MemHeap Heap(int index);  // a copy; an empty descriptor when index is not a made heap
    int DirectBlockCount();
    // The first free head after 'head' in heap 'index', or that heap's end.
    const BlockHead* NextFreeBlock(int index, const BlockHead* head);

private:
    // Head of a direct block, in front of its data; the direct blocks are also kept in a hash set
    // so that free can tell them from pointers it does not own.
    struct DirectHead {
        std::uint32_t guard;
        std::uint32_t reserved;
        std::size_t bytes;  // data bytes behind the head
        std::uint64_t padding[2];
    };
    static_assert(sizeof(DirectHead) == kHeadSize);  // in front of the data as a heap head is

    // The free-block summary of a heap, in 16-byte units of its memory: a bit for every unit
    // where a free block's head lies, and the largest free block starting in each group of 64
    // units (1 KB) and in each span of 16 groups. A search for the first free block at or after
    // the search start of at least t bytes reads these (5 KB a heap, which stays in the
    // processor's caches) and reaches only the heads of the one group that holds the answer.
    static constexpr int kUnits = kHeapSize / kBlockAlign;
    static constexpr int kGroupUnits = 64;
    static constexpr int kGroups = kUnits / kGroupUnits;
    static constexpr int kSpanGroups = 16;
    static constexpr int kSpans = kGroups / kSpanGroups;
    static constexpr std::size_t kIndexBytes =
        kGroups * (2 * sizeof(std::uint64_t) + sizeof(std::uint16_t));
    struct FreeIndex {
        std::uint64_t* heads = nullptr;  // kGroups words: bit u % 64 of word u / 64
        // The same for every block's head, in use or free: a release learns from these two
        // whether its neighbours are free without reading their heads.
        std::uint64_t* blocks = nullptr;
        std::uint16_t* groupMax = nullptr;  // kGroups: largest free block's units, 0 for none
        alignas(64) std::uint16_t spanMax[kSpans] = {};
    };
    static constexpr int kTriedInTurn = 2;
    // Up to this many heaps (2 MB), a release reads its neighbours' heads before the bit map.
    static constexpr int kFewHeaps = 4;
    static constexpr int kNotFound = -1;
    static constexpr int kIndexBroken = -2;

    // What went wrong under the lock, logged once the lock is released (logging may allocate).
    struct Fault {
        const char* what = nullptr;
        const void* where = nullptr;
        int heap = -1;
    };

    enum class FreeCheck { kOk, kNotABlock, kFreedTwice };

    void* AllocLocked(std::size_t n);
    void* AllocSmallLocked(std::size_t n);
    void* AllocOtherLocked(std::size_t n);
    void* TryHeap(int index, std::size_t n);
    // Tries heaps 'first' to the last in order; sets 'chosen' to the heap that served.
    void* TryHeapsFrom(int first, std::size_t n, int& chosen);
    void SetRoom(int index);
    void* AllocDirect(std::size_t n);
    bool FreeDirect(void* p);
    void FreeLocked(void* p);
    int HeapContaining(const void* p) const;
    void SortAddresses();
    bool NewHeap(MemHeap& heap);
    void* AllocFromHeap(MemHeap& heap, int index, std::size_t n);
    // The unit of the first free head at or after unit 'from' of at least 'units' data units,
    // kNotFound, or kIndexBroken when the summary promised one that the heads do not show.
    int FindFree(const MemHeap& heap, int index, std::uint32_t from, std::uint32_t units) const;
    int NextGroupWith(int index, int from, std::uint32_t units) const;
    void ReleaseIndex(int index);
    // A free head entered, grown in place, or taken out of the summary.
    void IndexInsert(const MemHeap& heap, int index, const BlockHead* head, std::uint32_t size);
    void IndexGrow(const MemHeap& heap, int index, const BlockHead* head, std::uint32_t size);
    void IndexRemove(const MemHeap& heap, int index, std::uint32_t unit, std::uint32_t units);
    void Raise(int index, std::uint32_t unit, std::uint32_t units);
    void Broken(MemHeap& heap, int index, const void* where);
    void FreeToHeap(MemHeap& heap, int index, void* p);
    FreeCheck CheckFree(const MemHeap& heap, const void* p) const;
    // The same for a heap whose summary is sound: neighbours in use are not read.
    void FreeIndexed(MemHeap& heap, int index, void* p);
    FreeCheck CheckFreeIndexed(const MemHeap& heap, int index, const void* p) const;
    BlockHead* NextFreeBlockLocked(MemHeap& heap, BlockHead* head);
    bool DirectTableHas(const DirectHead* head) const;
    bool DirectTableInsert(DirectHead* head);
    void DirectTableErase(const DirectHead* head);
    bool InsideDirectBlock(const void* p, std::size_t alignment) const;
    Fault TakeFault();
    static void Log(const Fault& fault);

    SystemMemory& system_;
    HeapLock mutex_;
    MemHeap heaps_[kMaxHeaps];  // the game's gHeaps
    FreeIndex index_[kMaxHeaps];
    // Per heap, its largest free block in units (0: none), so that a heap with no block large
    // enough is passed over without reading its summary.
    alignas(16) std::uint16_t topUnits_[kMaxHeaps] = {};
    // Per heap, the free bytes its quick test compares with a request: 0 for a heap not made or
    // found broken.
    alignas(16) std::int32_t room_[kMaxHeaps] = {};
    // Bit i clear when heap i's search start is known to be at its base (null).
    std::uint32_t startSet_ = 0;
    // The made heaps' indices in order of address, for finding the heap of a pointer.
    std::int8_t byAddress_[kMaxHeaps] = {};
    int addressCount_ = 0;
    // Their bases in the same order, then UINTPTR_MAX to the end.
    std::uintptr_t addressBase_[kMaxHeaps + 1];
    int heapCount_ = 0;  // gnHeapCount
    int smallHeap_ = 0;  // gnSmallHeap
    int largeHeap_ = 0;  // gnLargeHeap
    bool initialised_ = false;
    // Open addressing with linear probing; from the system, grown, never shrunk.
    DirectHead** directTable_ = nullptr;
    std::size_t directCapacity_ = 0;  // a power of two, or 0
    int directCount_ = 0;
    Fault fault_;
    const ReserveRow* reserveTable_ = nullptr;
    int reserveCount_ = 0;
};

// The process's manager, made on first use and never destroyed.
MemoryManager& ProcessMemoryManager();

// The game's entry points, over the process's manager.
void* MemAlloc(std::size_t n);
void MemFree(void* p);
// Not called by the game: the start-up reserve (the music player's 70,000-byte song buffer)
// made and given back.
int ReserveStartupMemory();
void ReleaseStartupMemory();
// Called last at exit; the heaps are left to the system.
void MemShutdown();
// The sink of MemReport's lines; this program discards them.
void MemDebugPrint(const char* text);
