// The game's heap manager: up to 32 heaps of 512 KB carved into blocks, with very large requests
// going straight to the system. Free blocks are found through a per-heap index by size class. The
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
    std::uint32_t freeSlot;      // while free: its entry in the heap's free-block index
    std::uint32_t padding[2];
};

// One heap of the table gHeaps.
struct MemHeap {
    std::byte* base = nullptr;  // the heap's first block head
    std::byte* end = nullptr;   // base + size
    // The remainder of the last split: the next request is carved from it when it fits and no
    // free block of exactly its size exists. Null when there is none.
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

    // Diagnostics and reserve, which the game never calls.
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

    // Size classes of the free-block index: one per 16 bytes below 1,024, then 32 per power of
    // two up to the heap size.
    static constexpr int kExactClasses = 64;
    static constexpr int kClassCount = kExactClasses + 9 * 32;
    static constexpr int ClassOf(std::uint32_t size) {
        const std::uint32_t units = size >> 4;
        if (units < kExactClasses) return static_cast<int>(units);
        const int power = 31 - __builtin_clz(units);
        return kExactClasses + (power - 6) * 32 + static_cast<int>((units >> (power - 5)) & 31);
    }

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

    static constexpr std::uint32_t kNoBlock = 0xFFFFFFFF;
    static constexpr std::uint16_t kNoSlot = 0xFFFF;
    static constexpr int kClassWords = (kClassCount + 63) / 64;
    // Free blocks never touch (they merge), and the smallest block takes 48 bytes with its head,
    // so a heap never holds more free blocks than this.
    static constexpr int kSlotCount = 5472;
    // One free block of the index, in 16-byte units: kept beside the heap rather than in the
    // heads, so that linking and unlinking touch no other block.
    struct FreeSlot {
        std::uint16_t unit;  // offset of the head from the heap's base
        std::uint16_t size;  // data size
        std::uint16_t prev;  // neighbours in the size class's list, or kNoSlot
        std::uint16_t next;
    };
    static constexpr std::size_t kIndexBytes =
        (kSlotCount * (sizeof(FreeSlot) + sizeof(std::uint16_t)) + kBlockAlign - 1) &
        ~(kBlockAlign - 1);
    // A heap's free blocks by size class: each class a doubly linked list of slots, with a bit
    // map of the classes that hold a block. The slots come from the system with the heap.
    struct FreeIndex {
        std::uint64_t nonEmpty[kClassWords];  // bit c set when class c has a block
        std::uint16_t first[kClassCount];     // the class's first slot, or kNoSlot
        FreeSlot* slots = nullptr;            // kSlotCount of them
        std::uint16_t* spare = nullptr;       // the unused slots, a stack
        int spareCount = 0;
    };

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
    // The highest class of the heap's free blocks after its class's list changed.
    void UpdateTopClass(int index, int changedClass);
    // Bit i set for each made heap i with a free block in the class of a request of n or above.
    std::uint32_t HeapsWithClassFor(std::size_t n) const;
    void* AllocDirect(std::size_t n);
    bool FreeDirect(void* p);
    void FreeLocked(void* p);
    int HeapContaining(const void* p) const;
    void SortAddresses();
    bool NewHeap(MemHeap& heap);
    void* AllocFromHeap(MemHeap& heap, int index, std::size_t n);
    BlockHead* TakeFreeBlock(MemHeap& heap, int index, std::uint32_t t);
    bool FreeBlockSound(const MemHeap& heap, const FreeIndex& free, std::uint16_t slot) const;
    void ReleaseIndex(int index);
    void IndexInsert(MemHeap& heap, int index, BlockHead* head);
    bool IndexRemove(MemHeap& heap, int index, BlockHead* head);
    void Broken(MemHeap& heap, int index, const void* where);
    void FreeToHeap(MemHeap& heap, int index, void* p);
    FreeCheck CheckFree(const MemHeap& heap, const void* p) const;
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
    // Per heap, the highest size class holding a free block (-1: none), so that a heap with
    // no block large enough is passed over without reading its index.
    std::int16_t topClass_[kMaxHeaps];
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
// The program's start-up reserve: the music player's 70,000-byte song buffer.
int ReserveStartupMemory();
void ReleaseStartupMemory();
// Called last at exit; the heaps are left to the system.
void MemShutdown();
// The sink of MemReport's lines; this program discards them.
void MemDebugPrint(const char* text);
