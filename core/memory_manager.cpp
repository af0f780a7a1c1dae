#include "core/memory_manager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <thread>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/debug_log.h"
#include "core/song_buffer.h"
#include "core/stack_top.h"

// The steps of an allocation and a release: one body each, without calls between them.
#define WARDHALL_HOT [[gnu::always_inline]] inline

namespace {

constexpr std::uint32_t kDirectGuard = 0xD1BEC7ED;
constexpr std::size_t kSongBufferSize = 70000;
constexpr std::int64_t kBaseNeed = 4194304;  // what the game wants besides its reserve
constexpr std::int64_t kLeastSpare = 1048576;

std::byte* Bytes(BlockHead* head) {
    return reinterpret_cast<std::byte*>(head);
}
const std::byte* Bytes(const BlockHead* head) {
    return reinterpret_cast<const std::byte*>(head);
}

BlockHead* Base(const MemHeap& heap) {
    return reinterpret_cast<BlockHead*>(heap.base);
}
BlockHead* End(const MemHeap& heap) {
    return reinterpret_cast<BlockHead*>(heap.end);
}

BlockHead* Next(BlockHead* head) {
    return reinterpret_cast<BlockHead*>(Bytes(head) + MemoryManager::kHeadSize + head->size);
}

// A head that can be walked: its guard is intact and its block ends inside the heap.
bool Walkable(const MemHeap& heap, const BlockHead* head) {
    const std::ptrdiff_t room = heap.end - Bytes(head);
    return room >= MemoryManager::kHeadSize && head->guard == MemoryManager::kGuard &&
           head->size <= static_cast<std::size_t>(room) - MemoryManager::kHeadSize;
}

BlockHead* WriteHead(std::byte* at, std::uint32_t size, std::uint32_t backDistance) {
    auto* head = new (at) BlockHead{};
    head->guard = MemoryManager::kGuard;
    head->useMark = 0;
    head->size = size;
    head->backDistance = backDistance;
    return head;
}

// Visits every head of a heap in order; false when a head cannot be walked (it is left out).
template <typename Visit>
bool WalkHeap(const MemHeap& heap, Visit visit) {
    for (BlockHead* head = Base(heap); head < End(heap); head = Next(head)) {
        if (!Walkable(heap, head)) return false;
        visit(*head);
    }
    return true;
}

// Bit i set for each of the 16 entries from 'at' that is at least 'units' (entries and units
// stay below 0x8000, so a signed compare serves).
std::uint32_t AtLeast16(const std::uint16_t* at, std::uint32_t units) {
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(static_cast<std::int16_t>(units - 1));
    const __m128i a = _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(at)), below);
    const __m128i b =
        _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(at + 8)), below);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
#else
    std::uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
        mask |= std::uint32_t{at[i] >= units} << i;
    return mask;
#endif
}

std::uint16_t Max16(const std::uint16_t* at) {
#ifdef __SSE2__
    __m128i m = _mm_max_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(at)),
                              _mm_load_si128(reinterpret_cast<const __m128i*>(at + 8)));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(m));
#else
    return *std::max_element(at, at + 16);
#endif
}

// Bit i set for each of the 32 entries that is at least 'least' (entries and 'least' stay below
// 2^31, so a signed compare serves).
std::uint32_t AtLeast32(const std::int32_t* at, std::int32_t least) {
    std::uint32_t mask = 0;
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi32(least - 1);
#pragma GCC unroll 8
    for (int k = 0; k < 32; k += 4) {
        const __m128i more =
            _mm_cmpgt_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(at + k)), below);
        mask |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(more))) << k;
    }
#else
    for (int i = 0; i < 32; ++i)
        mask |= std::uint32_t{at[i] >= least} << i;
#endif
    return mask;
}

bool OnInterfaceStack(const void* p) {
    // Only the interface thread's stack lies between its own stack pointer and gStackTop; on
    // another thread that range could cover heap memory and swallow real releases.
    if (!gStackTop || std::this_thread::get_id() != gInterfaceThreadId) return false;
    const void* sp = __builtin_frame_address(0);
    return std::less_equal<const void*>()(sp, p) && std::less_equal<const void*>()(p, gStackTop);
}

}  // namespace

MemoryManager::MemoryManager(SystemMemory& system) : system_(system) {
    SortAddresses();
}

MemoryManager::~MemoryManager() {
    for (std::size_t i = 0; i < directCapacity_; ++i) {
        if (directTable_[i]) system_.Free(directTable_[i]);
    }
    if (directTable_) system_.Free(directTable_);
    for (int i = 0; i < heapCount_; ++i) {
        if (heaps_[i].base) system_.FreeHeap(heaps_[i].base);
        ReleaseIndex(i);
    }
}

MemoryManager::Fault MemoryManager::TakeFault() {
    return std::exchange(fault_, Fault{});
}

void MemoryManager::Log(const Fault& fault) {
    if (!fault.what) return;
    DebugPrint(1, "MemoryManager: %s (%p, heap %d)\n", fault.what, fault.where, fault.heap);
}

void* MemoryManager::MemAlloc(std::size_t n) {
    void* p;
    Fault fault;
    {
        std::lock_guard lock(mutex_);
        p = AllocLocked(n);
        fault = TakeFault();
    }
    Log(fault);
    return p;
}

void MemoryManager::MemFree(void* p) {
    if (!p || OnInterfaceStack(p)) return;
    // The head in front of a block is read first (a fetch never faults, even for a pointer
    // that is not ours); the heap search and the lock proceed meanwhile.
    __builtin_prefetch(static_cast<const std::byte*>(p) - kHeadSize);
    Fault fault;
    {
        std::lock_guard lock(mutex_);
        FreeLocked(p);
        fault = TakeFault();
    }
    Log(fault);
}

void* MemoryManager::MemAllocAligned(std::size_t n, std::size_t alignment) {
    if (alignment <= kBlockAlign) return MemAlloc(n);
    if (alignment > kLargestRequest || n > kLargestRequest - alignment) return nullptr;
    // Blocks are 16-aligned and the alignment a larger power of two, so the aligned address
    // lies at least 16 bytes into the block: room for the block's own address in front of it.
    auto* block = static_cast<std::byte*>(MemAlloc(n + alignment));
    if (!block) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    auto* aligned = block + (((address + alignment) & ~(alignment - 1)) - address);
    std::memcpy(aligned - sizeof(void*), &block, sizeof(void*));
    return aligned;
}

void MemoryManager::MemFreeAligned(void* p, std::size_t alignment) {
    if (alignment <= kBlockAlign) return MemFree(p);
    if (!p || OnInterfaceStack(p)) return;
    void* block = nullptr;
    {
        // The block's address in front of p is read only when p lies in memory of ours.
        std::lock_guard lock(mutex_);
        auto* at = static_cast<std::byte*>(p) - sizeof(void*);
        if (HeapContaining(at) >= 0 || InsideDirectBlock(at, alignment)) {
            std::memcpy(&block, at, sizeof(void*));
        }
    }
    const auto offset =
        reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(block);
    if (!block || offset < kBlockAlign || offset > alignment) {
        Log({"free of a pointer that is not an aligned block, ignored", p, -1});
        return;
    }
    MemFree(block);
}

void* MemoryManager::AllocLocked(std::size_t n) {
    if (n > kLargestRequest) {
        fault_ = {"request too large, refused", nullptr, -1};
        return nullptr;
    }
    if (!initialised_) {
        initialised_ = true;
        heapCount_ = 1;
        smallHeap_ = 0;
        largeHeap_ = 0;
        NewHeap(heaps_[0]);
    }
    if (n < kSmallRequest) {
        if (void* p = AllocSmallLocked(n)) return p;
    } else if (n > kDirectRequest) {
        return AllocDirect(n);
    }
    return AllocOtherLocked(n);
}

WARDHALL_HOT void* MemoryManager::TryHeap(int index, std::size_t n) {
    return index < heapCount_ ? AllocFromHeap(heaps_[index], index, n) : nullptr;
}

void* MemoryManager::AllocSmallLocked(std::size_t n) {
    if (void* p = TryHeap(smallHeap_, n)) return p;
    smallHeap_ = smallHeap_ == 0 ? 1 : 0;
    if (void* p = TryHeapsFrom(smallHeap_, n, smallHeap_)) return p;
    if (heapCount_ < kMaxHeaps && NewHeap(heaps_[heapCount_])) {
        smallHeap_ = heapCount_++;
        return TryHeap(smallHeap_, n);
    }
    return nullptr;
}

void* MemoryManager::AllocOtherLocked(std::size_t n) {
    if (void* p = TryHeap(largeHeap_, n)) return p;
    largeHeap_ = 0;
    if (void* p = TryHeapsFrom(0, n, largeHeap_)) return p;
    if (heapCount_ < kMaxHeaps && NewHeap(heaps_[heapCount_])) {
        largeHeap_ = heapCount_++;
        if (void* p = TryHeap(largeHeap_, n)) return p;
    }
    return AllocDirect(n);
}

// The heaps from 'first' on, in order, as the game tries them. Only heaps whose largest free
// block holds the request are searched; the others with the free bytes would fail their search
// at once, which only restarts it at their base, and those without are passed over untouched.
// With the heaps full, a request that no heap can take costs two compares of all the heaps
// instead of a test of each in turn.
void* MemoryManager::TryHeapsFrom(int first, std::size_t n, int& chosen) {
    static_assert(kMaxHeaps == 32);
    // The first few in turn: when one of them serves, as it mostly does while the heaps have
    // room, that is cheaper than comparing all of them.
    for (const int last = std::min(first + kTriedInTurn, heapCount_); first < last; ++first) {
        if (void* p = AllocFromHeap(heaps_[first], first, n)) {
            chosen = first;
            return p;
        }
    }
    if (first >= heapCount_) return nullptr;
    const std::size_t t = RoundRequest(n);
    const std::uint32_t room =
        AtLeast32(room_, static_cast<std::int32_t>(t + kHeadSize)) & (~std::uint32_t{0} << first);
    const auto units = static_cast<std::uint32_t>(t / kBlockAlign);
    const std::uint32_t fit =
        room & (AtLeast16(topUnits_, units) | AtLeast16(topUnits_ + 16, units) << 16);
    // Only a search start that is not at the base yet needs restarting.
    std::uint32_t restart = room & ~fit & startSet_;
    for (std::uint32_t candidates = fit; candidates; candidates &= candidates - 1) {
        const int i = __builtin_ctz(candidates);
        const std::uint32_t before = (std::uint32_t{1} << i) - 1;
        for (std::uint32_t r = restart & before; r; r &= r - 1)
            heaps_[__builtin_ctz(r)].searchStart = nullptr;
        startSet_ &= ~(restart & before);
        restart &= ~before;
        if (void* p = AllocFromHeap(heaps_[i], i, n)) {
            chosen = i;
            return p;
        }
    }
    for (std::uint32_t r = restart; r; r &= r - 1)
        heaps_[__builtin_ctz(r)].searchStart = nullptr;
    startSet_ &= ~restart;
    return nullptr;
}

void* MemoryManager::AllocDirect(std::size_t n) {
    // The same 3 bytes of slack as a heap block, rounded for alignment.
    const std::size_t bytes = sizeof(DirectHead) + RoundRequest(n);
    auto* head = static_cast<DirectHead*>(system_.Allocate(bytes));
    if (!head) return nullptr;
    if (!DirectTableInsert(head)) {
        system_.Free(head);
        return nullptr;
    }
    new (head) DirectHead{};
    head->guard = kDirectGuard;
    head->bytes = bytes - sizeof(DirectHead);
    return head + 1;
}

bool MemoryManager::FreeDirect(void* p) {
    // Only the address is compared until the set says the block is ours.
    const auto* head = reinterpret_cast<const DirectHead*>(reinterpret_cast<std::uintptr_t>(p) -
                                                           sizeof(DirectHead));
    if (!DirectTableHas(head)) return false;
    DirectTableErase(head);
    system_.FreeKnownSize(const_cast<DirectHead*>(head), sizeof(DirectHead) + head->bytes);
    return true;
}

namespace {

std::size_t DirectSlot(const void* head, std::size_t capacity) {
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(head) >> 4);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

}  // namespace

bool MemoryManager::DirectTableHas(const DirectHead* head) const {
    if (directCapacity_ == 0) return false;
    for (std::size_t i = DirectSlot(head, directCapacity_);; i = (i + 1) & (directCapacity_ - 1)) {
        if (directTable_[i] == head) return true;
        if (!directTable_[i]) return false;
    }
}

bool MemoryManager::DirectTableInsert(DirectHead* head) {
    if (static_cast<std::size_t>(directCount_ + 1) * 4 > directCapacity_ * 3) {
        // Grown to twice the size (at least 64 slots) before it is three quarters full.
        const std::size_t capacity = directCapacity_ ? directCapacity_ * 2 : 64;
        auto** table = static_cast<DirectHead**>(system_.Allocate(capacity * sizeof(DirectHead*)));
        if (!table) return false;
        std::memset(table, 0, capacity * sizeof(DirectHead*));
        for (std::size_t i = 0; i < directCapacity_; ++i) {
            if (!directTable_[i]) continue;
            std::size_t j = DirectSlot(directTable_[i], capacity);
            while (table[j])
                j = (j + 1) & (capacity - 1);
            table[j] = directTable_[i];
        }
        if (directTable_) system_.Free(directTable_);
        directTable_ = table;
        directCapacity_ = capacity;
    }
    std::size_t i = DirectSlot(head, directCapacity_);
    while (directTable_[i])
        i = (i + 1) & (directCapacity_ - 1);
    directTable_[i] = head;
    ++directCount_;
    return true;
}

void MemoryManager::DirectTableErase(const DirectHead* head) {
    const std::size_t mask = directCapacity_ - 1;
    std::size_t i = DirectSlot(head, directCapacity_);
    while (directTable_[i] != head)
        i = (i + 1) & mask;
    // Backward shift: later entries of the probe run move into the hole where their home allows.
    for (std::size_t j = (i + 1) & mask; directTable_[j]; j = (j + 1) & mask) {
        const std::size_t home = DirectSlot(directTable_[j], directCapacity_);
        if (((j - home) & mask) >= ((j - i) & mask)) {
            directTable_[i] = directTable_[j];
            i = j;
        }
    }
    directTable_[i] = nullptr;
    --directCount_;
}

// Whether p lies in the data of a direct block that starts at most 'alignment' bytes before it
// (as an aligned block's own address does). Blocks are looked up by address, never read first.
bool MemoryManager::InsideDirectBlock(const void* p, std::size_t alignment) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t top = at & ~std::uintptr_t{kBlockAlign - 1};
    for (std::uintptr_t back = 0; back <= alignment && top >= back + sizeof(DirectHead);
         back += kBlockAlign) {
        const std::uintptr_t data = top - back;
        const auto* head = reinterpret_cast<const DirectHead*>(data - sizeof(DirectHead));
        if (DirectTableHas(head) && at < data + head->bytes) return true;
    }
    return false;
}

WARDHALL_HOT int MemoryManager::HeapContaining(const void* p) const {
    // The last heap starting at or below p is the only one that can hold it: a search without
    // branches, as the heap of a freed block is as good as random.
    static_assert(kMaxHeaps == 32);
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    int below = addressBase_[15] <= at ? 16 : 0;
    below += addressBase_[below + 7] <= at ? 8 : 0;
    below += addressBase_[below + 3] <= at ? 4 : 0;
    below += addressBase_[below + 1] <= at ? 2 : 0;
    below += addressBase_[below] <= at ? 1 : 0;
    below += addressBase_[below] <= at ? 1 : 0;
    if (below == 0) return -1;
    const int i = byAddress_[below - 1];
    return std::less<const void*>()(p, heaps_[i].end) ? i : -1;
}

void MemoryManager::SortAddresses() {
    for (int i = 0; i <= kMaxHeaps; ++i) {
        addressBase_[i] = i < addressCount_
                              ? reinterpret_cast<std::uintptr_t>(heaps_[byAddress_[i]].base)
                              : UINTPTR_MAX;
    }
}

void MemoryManager::FreeLocked(void* p) {
    const int index = HeapContaining(p);
    if (index < 0) {
        // Only blocks this manager handed out go back to the system.
        if (!FreeDirect(p)) fault_ = {"free of a pointer it does not own, ignored", p, -1};
        return;
    }
    MemHeap& heap = heaps_[index];
    // A heap found broken no longer keeps its summary: its releases read the heads.
    switch (heap.overwrite ? CheckFree(heap, p) : CheckFreeIndexed(heap, index, p)) {
        case FreeCheck::kOk:
            if (heap.overwrite) {
                FreeToHeap(heap, index, p);
            } else {
                FreeIndexed(heap, index, p);
            }
            break;
        case FreeCheck::kFreedTwice:
            fault_ = {"block freed twice, ignored", p, index};
            break;
        case FreeCheck::kNotABlock:
            fault_ = {"free of a pointer that is not an allocated block, ignored", p, index};
            break;
    }
}

bool MemoryManager::NewHeap(MemHeap& heap) {
    auto* base = static_cast<std::byte*>(system_.AllocateHeap(kHeapSize));
    if (!base) return false;
    const int index = static_cast<int>(&heap - heaps_);
    auto* summary = static_cast<std::byte*>(system_.Allocate(kIndexBytes));
    if (!summary) {
        system_.FreeHeap(base);
        return false;
    }
    std::memset(summary, 0, kIndexBytes);
    FreeIndex& free = index_[index];
    free.heads = reinterpret_cast<std::uint64_t*>(summary);
    free.blocks = free.heads + kGroups;
    free.blocks[0] = 1;
    free.groupMax = reinterpret_cast<std::uint16_t*>(free.blocks + kGroups);
    std::fill(std::begin(free.spanMax), std::end(free.spanMax), std::uint16_t{0});
    topUnits_[index] = 0;
    std::memset(base, kHeapFill, kHeapSize);
    heap = MemHeap{};
    heap.base = base;
    heap.end = base + kHeapSize;
    heap.size = kHeapSize;
    SetRoom(index);
    heap.searchStart = WriteHead(base, kHeapSize - kHeadSize, 0);
    startSet_ |= std::uint32_t{1} << index;
    IndexInsert(heap, index, heap.searchStart, heap.searchStart->size);
    int at = addressCount_++;
    for (; at > 0 && std::less<const void*>()(base, heaps_[byAddress_[at - 1]].base); --at)
        byAddress_[at] = byAddress_[at - 1];
    byAddress_[at] = static_cast<std::int8_t>(index);
    SortAddresses();
    return true;
}

void MemoryManager::ReleaseIndex(int index) {
    FreeIndex& free = index_[index];
    if (free.heads) system_.Free(free.heads);
    free.heads = nullptr;
    free.blocks = nullptr;
    free.groupMax = nullptr;
    topUnits_[index] = 0;
    const auto end = std::remove(byAddress_, byAddress_ + addressCount_, index);
    addressCount_ = static_cast<int>(end - byAddress_);
    SortAddresses();
}

namespace {

// A head's size in units as the summary holds it (a damaged size cannot wrap the field).
std::uint32_t UnitsOf(const BlockHead* head) {
    return std::min<std::uint32_t>(head->size / MemoryManager::kBlockAlign, 0x7FFF);
}

}  // namespace

// The first group from 'from' on whose largest free block holds 'units', or kNotFound.
WARDHALL_HOT int MemoryManager::NextGroupWith(int index, int from, std::uint32_t units) const {
    const FreeIndex& free = index_[index];
    if (from >= kGroups) return kNotFound;
    int span = from / kSpanGroups;
    std::uint32_t groups = AtLeast16(free.groupMax + span * kSpanGroups, units) &
                           (~std::uint32_t{0} << (from % kSpanGroups));
    if (!groups) {
        static_assert(kSpans == 32);
        std::uint32_t spans = AtLeast16(free.spanMax, units) | AtLeast16(free.spanMax + 16, units)
                                                                   << 16;
        spans &= span + 1 < kSpans ? ~std::uint32_t{0} << (span + 1) : 0;
        if (!spans) return kNotFound;
        span = __builtin_ctz(spans);
        groups = AtLeast16(free.groupMax + span * kSpanGroups, units);
        if (!groups) return kIndexBroken;  // the span's largest is in none of its groups
    }
    return span * kSpanGroups + __builtin_ctz(groups);
}

WARDHALL_HOT int MemoryManager::FindFree(const MemHeap& heap, int index, std::uint32_t from,
                                         std::uint32_t units) const {
    const FreeIndex& free = index_[index];
    if (topUnits_[index] < units || from >= kUnits) return kNotFound;
    auto unitsAt = [&heap](int unit) {
        return UnitsOf(reinterpret_cast<const BlockHead*>(heap.base + unit * kBlockAlign));
    };
    int group = static_cast<int>(from / kGroupUnits);
    if (free.groupMax[group] >= units) {
        // Free heads of the search start's own group at or after it.
        for (std::uint64_t bits = free.heads[group] & (~std::uint64_t{0} << (from % kGroupUnits));
             bits; bits &= bits - 1) {
            const int unit = group * kGroupUnits + __builtin_ctzll(bits);
            if (unitsAt(unit) >= units) return unit;
        }
        // The whole group was looked at and the largest it promised is not there.
        if ((free.heads[group] & ~(~std::uint64_t{0} << (from % kGroupUnits))) == 0)
            return kIndexBroken;
    }
    group = NextGroupWith(index, group + 1, units);
    if (group < 0) return group;
    for (std::uint64_t bits = free.heads[group]; bits; bits &= bits - 1) {
        const int unit = group * kGroupUnits + __builtin_ctzll(bits);
        if (unitsAt(unit) >= units) return unit;
    }
    return kIndexBroken;
}

WARDHALL_HOT void MemoryManager::Raise(int index, std::uint32_t unit, std::uint32_t units) {
    FreeIndex& free = index_[index];
    const auto value = static_cast<std::uint16_t>(units);
    std::uint16_t& group = free.groupMax[unit / kGroupUnits];
    group = std::max(group, value);
    std::uint16_t& span = free.spanMax[unit / kGroupUnits / kSpanGroups];
    span = std::max(span, value);
    topUnits_[index] = std::max(topUnits_[index], value);
}

WARDHALL_HOT void MemoryManager::IndexInsert(const MemHeap& heap, int index, const BlockHead* head,
                                             std::uint32_t size) {
    if (heap.overwrite) return;  // a heap found broken serves no more requests
    const auto unit = static_cast<std::uint32_t>((Bytes(head) - heap.base) / kBlockAlign);
    index_[index].heads[unit / kGroupUnits] |= std::uint64_t{1} << (unit % kGroupUnits);
    Raise(index, unit, std::min<std::uint32_t>(size / kBlockAlign, 0x7FFF));
}

WARDHALL_HOT void MemoryManager::IndexGrow(const MemHeap& heap, int index, const BlockHead* head,
                                           std::uint32_t size) {
    if (heap.overwrite) return;
    Raise(index, static_cast<std::uint32_t>((Bytes(head) - heap.base) / kBlockAlign),
          std::min<std::uint32_t>(size / kBlockAlign, 0x7FFF));
}

// Takes the free head at 'unit' of 'units' out; the largest of its group, span and heap are
// found again from what is left when it was the largest.
WARDHALL_HOT void MemoryManager::IndexRemove(const MemHeap& heap, int index, std::uint32_t unit,
                                             std::uint32_t units) {
    if (heap.overwrite) return;
    FreeIndex& free = index_[index];
    const std::uint32_t group = unit / kGroupUnits;
    free.heads[group] &= ~(std::uint64_t{1} << (unit % kGroupUnits));
    const std::uint16_t was = free.groupMax[group];
    if (units < was) return;
    std::uint32_t largest = 0;
    for (std::uint64_t bits = free.heads[group]; bits; bits &= bits - 1) {
        const auto* other = reinterpret_cast<const BlockHead*>(
            heap.base + (group * kGroupUnits + __builtin_ctzll(bits)) * kBlockAlign);
        largest = std::max(largest, UnitsOf(other));
    }
    free.groupMax[group] = static_cast<std::uint16_t>(largest);
    if (largest >= was) return;
    const std::uint32_t span = group / kSpanGroups;
    if (free.spanMax[span] > was) return;
    free.spanMax[span] = Max16(free.groupMax + span * kSpanGroups);
    if (topUnits_[index] > was) return;
    topUnits_[index] = std::max(Max16(free.spanMax), Max16(free.spanMax + 16));
}

WARDHALL_HOT void MemoryManager::SetRoom(int index) {
    const MemHeap& heap = heaps_[index];
    room_[index] =
        heap.overwrite || !heap.base ? 0 : static_cast<std::int32_t>(heap.size - heap.bytesInUse);
}

void MemoryManager::Broken(MemHeap& heap, int index, const void* where) {
    // An overrun broke a head; following its size or links could leave the heap.
    heap.overwrite = 1;
    SetRoom(index);
    fault_ = {"broken block head, heap left out of searches", where, index};
}

// First fit from the search start up to the heap's end. The summary answers which free block
// that is; only its head is read (and those of free blocks before it in the same 1 KB).
WARDHALL_HOT void* MemoryManager::AllocFromHeap(MemHeap& heap, int index, std::size_t n) {
    const std::size_t t = RoundRequest(n);
    // The quick test of the heap's free bytes, from the same figures the heaps' compares read
    // (none for a heap found broken).
    if (static_cast<std::size_t>(room_[index]) < t + kHeadSize) return nullptr;
    const auto rounded = static_cast<std::uint32_t>(t);
    const auto from =
        heap.searchStart
            ? static_cast<std::uint32_t>((Bytes(heap.searchStart) - heap.base) / kBlockAlign)
            : 0u;
    const int unit = FindFree(heap, index, from, rounded / kBlockAlign);
    if (unit < 0) {
        if (unit == kIndexBroken) Broken(heap, index, heap.base);
        heap.searchStart = nullptr;  // the next search starts at the base
        return nullptr;
    }
    auto* head = reinterpret_cast<BlockHead*>(heap.base + unit * kBlockAlign);
    const std::uint32_t size = head->size;
    if (rounded + kSplitSlack < size) {
        // The heads a split writes are fetched while the block's own head is checked.
        __builtin_prefetch(Bytes(head) + kHeadSize + rounded, 1);
        __builtin_prefetch(Bytes(head) + kHeadSize + size, 1);
    }
    if (head->useMark != 0 || !Walkable(heap, head) || size < rounded) {
        Broken(heap, index, head);
        heap.searchStart = nullptr;
        return nullptr;
    }
    IndexRemove(heap, index, static_cast<std::uint32_t>(unit),
                std::min<std::uint32_t>(size / kBlockAlign, 0x7FFF));
    if (rounded + kSplitSlack < size) {
        const std::uint32_t restSize = size - rounded - kHeadSize;
        BlockHead* rest =
            WriteHead(Bytes(head) + kHeadSize + rounded, restSize, rounded + kHeadSize);
        auto* after = reinterpret_cast<BlockHead*>(Bytes(head) + kHeadSize + size);
        if (after < End(heap)) after->backDistance = restSize + kHeadSize;
        head->size = rounded;
        const std::uint32_t restUnit =
            static_cast<std::uint32_t>(unit) + (kHeadSize + rounded) / kBlockAlign;
        index_[index].blocks[restUnit / kGroupUnits] |= std::uint64_t{1}
                                                        << (restUnit % kGroupUnits);
        IndexInsert(heap, index, rest, restSize);
        heap.searchStart = rest;
        startSet_ |= std::uint32_t{1} << index;
    } else if (head == heap.searchStart) {
        const int next = FindFree(heap, index, static_cast<std::uint32_t>(unit) + 1, 1);
        heap.searchStart =
            next >= 0 ? reinterpret_cast<BlockHead*>(heap.base + next * kBlockAlign) : End(heap);
    }
    head->useMark = kInUse;
    heap.bytesInUse += head->size + kHeadSize;
    heap.blocksInUse += 1;
    SetRoom(index);
    return Bytes(head) + kHeadSize;
}

WARDHALL_HOT MemoryManager::FreeCheck MemoryManager::CheckFree(const MemHeap& heap,
                                                               const void* p) const {
    const std::ptrdiff_t offset = static_cast<const std::byte*>(p) - heap.base;
    if (offset < kHeadSize || offset % kBlockAlign != 0) return FreeCheck::kNotABlock;
    const BlockHead* head = HeadOf(p);
    if (!Walkable(heap, head)) return FreeCheck::kNotABlock;
    // The next head is read by the merge: fetched while the previous one is checked.
    __builtin_prefetch(Bytes(head) + kHeadSize + head->size);
    const std::uint32_t back = head->backDistance;
    if (back == 0) {
        if (Bytes(head) != heap.base) return FreeCheck::kNotABlock;
    } else {
        if (back > offset - kHeadSize || back % kBlockAlign != 0) return FreeCheck::kNotABlock;
        const auto* prev = reinterpret_cast<const BlockHead*>(Bytes(head) - back);
        if (prev->guard != kGuard || prev->size + kHeadSize != back) return FreeCheck::kNotABlock;
    }
    if (head->useMark == 0) return FreeCheck::kFreedTwice;
    return head->useMark == kInUse ? FreeCheck::kOk : FreeCheck::kNotABlock;
}

namespace {

bool BitAt(const std::uint64_t* words, std::uint32_t unit) {
    return (words[unit / 64] >> (unit % 64)) & 1;
}

void ClearBit(std::uint64_t* words, std::uint32_t unit) {
    words[unit / 64] &= ~(std::uint64_t{1} << (unit % 64));
}

}  // namespace

// A released pointer must be the data of a block the summary knows, right behind the block its
// back distance names, and in use.
WARDHALL_HOT MemoryManager::FreeCheck MemoryManager::CheckFreeIndexed(const MemHeap& heap,
                                                                      int index,
                                                                      const void* p) const {
    const FreeIndex& free = index_[index];
    const std::ptrdiff_t offset = static_cast<const std::byte*>(p) - heap.base;
    if (offset < kHeadSize || offset % kBlockAlign != 0) return FreeCheck::kNotABlock;
    const auto unit = static_cast<std::uint32_t>((offset - kHeadSize) / kBlockAlign);
    if (!BitAt(free.blocks, unit)) return FreeCheck::kNotABlock;
    const BlockHead* head = HeadOf(p);
    if (!Walkable(heap, head)) return FreeCheck::kNotABlock;
    const std::uint32_t back = head->backDistance;
    if (back == 0) {
        if (unit != 0) return FreeCheck::kNotABlock;
    } else {
        if (back > offset - kHeadSize || back % kBlockAlign != 0) return FreeCheck::kNotABlock;
        const std::uint32_t prevUnit = unit - back / kBlockAlign;
        // (When that block is free, the release checks that it ends where this one begins.)
        if (!BitAt(free.blocks, prevUnit)) return FreeCheck::kNotABlock;
    }
    if (head->useMark == 0) return FreeCheck::kFreedTwice;
    return head->useMark == kInUse ? FreeCheck::kOk : FreeCheck::kNotABlock;
}

// FreeToHeap for a sound heap: a neighbour's head is read only when the summary says it is free
// (and so merges); back distances behind a merge are written, not added to.
WARDHALL_HOT void MemoryManager::FreeIndexed(MemHeap& heap, int index, void* p) {
    FreeIndex& free = index_[index];
    auto* head = reinterpret_cast<BlockHead*>(static_cast<std::byte*>(p) - kHeadSize);
    auto unit = static_cast<std::uint32_t>((Bytes(head) - heap.base) / kBlockAlign);
    std::uint32_t size = head->size;
    const std::uint32_t back = head->backDistance;
    heap.bytesInUse -= size + kHeadSize;
    heap.blocksInUse -= 1;
    SetRoom(index);
    head->useMark = 0;
    auto* next = reinterpret_cast<BlockHead*>(Bytes(head) + kHeadSize + size);
    // Both neighbours are fetched while it is found out whether they are free: waiting for the
    // answer first would put a second step into the chain when one is.
    __builtin_prefetch(next);
    __builtin_prefetch(Bytes(head) - back);
    const std::uint32_t nextUnit = unit + (kHeadSize + size) / kBlockAlign;
    const std::uint32_t prevUnit = unit - back / kBlockAlign;
    // While the heaps are few, their heads stay in the processor's caches and tell sooner than
    // a line of the bit map whether a neighbour is free; the bit map then only confirms a merge.
    const bool byHeads = heapCount_ <= kFewHeaps;
    const bool nextFree =
        next < End(heap) && (byHeads ? next->useMark == 0 : BitAt(free.heads, nextUnit));
    bool merged = false;
    if (back != 0 && (byHeads ? reinterpret_cast<BlockHead*>(Bytes(head) - back)->useMark == 0
                              : BitAt(free.heads, prevUnit))) {
        auto* prev = reinterpret_cast<BlockHead*>(Bytes(head) - back);
        if (prev->useMark != 0 || !BitAt(free.heads, prevUnit) || !Walkable(heap, prev) ||
            prev->size + kHeadSize != back) {
            Broken(heap, index, prev);
        } else {
            size += prev->size + kHeadSize;
            prev->size = size;
            if (next < End(heap)) next->backDistance = size + kHeadSize;
            if (heap.searchStart == head) heap.searchStart = prev;
            head->guard = 0;  // a stale pointer to the merged block must not pass as a block
            ClearBit(free.blocks, unit);
            head = prev;
            unit = prevUnit;
            merged = true;
        }
    }
    if (nextFree && !heap.overwrite) {
        if (next->useMark != 0 || !BitAt(free.heads, nextUnit) || !Walkable(heap, next)) {
            // The freed block overran its neighbour's head: merging would follow its size.
            Broken(heap, index, next);
        } else {
            const std::uint32_t nextSize = next->size;
            IndexRemove(heap, index, nextUnit,
                        std::min<std::uint32_t>(nextSize / kBlockAlign, 0x7FFF));
            ClearBit(free.blocks, nextUnit);
            if (heap.searchStart == next) heap.searchStart = head;
            size += nextSize + kHeadSize;
            auto* after = reinterpret_cast<BlockHead*>(Bytes(head) + kHeadSize + size);
            if (after < End(heap)) after->backDistance = size + kHeadSize;
            head->size = size;
            next->guard = 0;
        }
    }
    if (merged) {
        IndexGrow(heap, index, head, size);
    } else {
        IndexInsert(heap, index, head, size);
    }
}

WARDHALL_HOT void MemoryManager::FreeToHeap(MemHeap& heap, int index, void* p) {
    auto* head = reinterpret_cast<BlockHead*>(static_cast<std::byte*>(p) - kHeadSize);
    heap.bytesInUse -= head->size + kHeadSize;
    heap.blocksInUse -= 1;
    SetRoom(index);
    head->useMark = 0;
    bool indexed = false;  // whether 'head' is in the summary already
    std::uint32_t size = head->size;
    if (head->backDistance != 0) {
        auto* prev = reinterpret_cast<BlockHead*>(Bytes(head) - head->backDistance);
        if (prev->useMark == 0) {
            size += prev->size + kHeadSize;
            prev->size = size;
            BlockHead* next = Next(prev);
            if (next < End(heap)) next->backDistance += head->backDistance;
            if (heap.searchStart == head) heap.searchStart = prev;
            head->guard = 0;  // a stale pointer to the merged block must not pass as a block
            head = prev;
            indexed = true;
        }
    }
    BlockHead* next = Next(head);
    if (next < End(heap) && next->useMark == 0) {
        if (!Walkable(heap, next)) {
            // The freed block overran its neighbour's head: merging would follow its size.
            Broken(heap, index, next);
        } else {
            IndexRemove(heap, index,
                        static_cast<std::uint32_t>((Bytes(next) - heap.base) / kBlockAlign),
                        UnitsOf(next));
            if (heap.searchStart == next) heap.searchStart = head;
            BlockHead* after = Next(next);
            if (after < End(heap)) after->backDistance += next->backDistance;
            size += next->size + kHeadSize;
            head->size = size;
            next->guard = 0;
        }
    }
    if (indexed) {
        IndexGrow(heap, index, head, size);
    } else {
        IndexInsert(heap, index, head, size);
    }
}

BlockHead* MemoryManager::NextFreeBlockLocked(MemHeap& heap, BlockHead* head) {
    for (head = Next(head); head < End(heap); head = Next(head)) {
        if (!Walkable(heap, head)) return End(heap);
        if (head->useMark == 0) return head;
    }
    return End(heap);
}

const BlockHead* MemoryManager::NextFreeBlock(int index, const BlockHead* head) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= heapCount_) return nullptr;
    MemHeap& heap = heaps_[index];
    if (!heap.base || Bytes(head) < heap.base || head >= End(heap)) return End(heap);
    return NextFreeBlockLocked(heap, const_cast<BlockHead*>(head));
}

void MemoryManager::CheckHeapGuards(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= heapCount_) return;
    if (!WalkHeap(heaps_[index], [](const BlockHead&) {})) {
        heaps_[index].overwrite = 1;
        SetRoom(index);
    }
}

void MemoryManager::ReleaseEmptyHeaps() {
    std::lock_guard lock(mutex_);
    while (heapCount_ > 1 && heaps_[heapCount_ - 1].blocksInUse == 0) {
        MemHeap& heap = heaps_[heapCount_ - 1];
        if (heap.base) system_.FreeHeap(heap.base);
        ReleaseIndex(heapCount_ - 1);
        heap = MemHeap{};
        SetRoom(heapCount_ - 1);
        --heapCount_;
    }
    smallHeap_ = largeHeap_ = heapCount_ > 1 ? 1 : 0;
}

void MemoryManager::MemReport(ReportSink sink, void* context) {
    struct Row {
        int blocksInUse;
        int freeBlocks;
        std::uint32_t bytesInUse;
        std::uint32_t largestFree;
        std::uintptr_t base;
    };
    Row rows[kMaxHeaps];
    int heaps;
    int rowCount = 0;
    bool broken = false;
    {
        // Gather under the lock, format outside it: the sink may allocate.
        std::lock_guard lock(mutex_);
        heaps = heapCount_;
        for (; rowCount < heapCount_; ++rowCount) {
            MemHeap& heap = heaps_[rowCount];
            Row row{heap.blocksInUse, 0, heap.bytesInUse, 0,
                    reinterpret_cast<std::uintptr_t>(heap.base)};
            broken = !WalkHeap(heap, [&row](const BlockHead& head) {
                if (head.useMark != 0) return;
                ++row.freeBlocks;
                row.largestFree = std::max(row.largestFree, head.size);
            });
            if (broken) {
                heap.overwrite = 1;
                SetRoom(rowCount);
                break;
            }
            rows[rowCount] = row;
        }
    }
    char line[160];
    auto emit = [&](const char* text) { sink ? sink(context, text) : MemDebugPrint(text); };
    std::snprintf(line, sizeof(line), "|  Number of Blocks: %d            ", heaps);
    emit(line);
    int totalUsed = 0;
    int totalFree = 0;
    for (int i = 0; i < rowCount; ++i) {
        const Row& row = rows[i];
        std::snprintf(line, sizeof(line),
                      "| %02d | BA:%03d | BF:%03d | MA:%08X | LF: %08X | P:%08" PRIXPTR " |", i,
                      row.blocksInUse, row.freeBlocks, row.bytesInUse, row.largestFree, row.base);
        emit(line);
        totalUsed += row.blocksInUse;
        totalFree += row.freeBlocks;
    }
    if (broken) return emit("Memory Overwrite");
    std::snprintf(line, sizeof(line),
                  "| Total Blocks Alloced: %d    Total Blocks Free: %d           ", totalUsed,
                  totalFree);
    emit(line);
}

int MemoryManager::ReserveStartupMemory(const ReserveRow* table) {
    reserveTable_ = table;
    reserveCount_ = 0;
    std::int64_t reserved = 0;
    for (; table[reserveCount_].cell; ++reserveCount_) {
        const ReserveRow& row = table[reserveCount_];
        *row.cell = MemAlloc(row.size);
        // Blocks already reserved stay counted, so that the release finds them.
        if (!*row.cell) return 1;
        reserved += static_cast<std::int64_t>(row.size);
    }
    const auto usable = static_cast<std::int64_t>(system_.PhysicalMemory() / 8 * 5);
    return usable - (kBaseNeed + reserved) < kLeastSpare ? 2 : 0;
}

void MemoryManager::ReleaseStartupMemory() {
    for (int i = reserveCount_ - 1; i >= 0; --i) {
        MemFree(*reserveTable_[i].cell);
        *reserveTable_[i].cell = nullptr;
    }
    reserveCount_ = 0;
}

bool MemoryManager::Owns(const void* p) {
    std::lock_guard lock(mutex_);
    if (HeapContaining(p) >= 0) return true;
    return DirectTableHas(reinterpret_cast<const DirectHead*>(reinterpret_cast<std::uintptr_t>(p) -
                                                              sizeof(DirectHead)));
}

int MemoryManager::HeapCount() {
    std::lock_guard lock(mutex_);
    return heapCount_;
}

int MemoryManager::SmallHeap() {
    std::lock_guard lock(mutex_);
    return smallHeap_;
}

int MemoryManager::LargeHeap() {
    std::lock_guard lock(mutex_);
    return largeHeap_;
}

MemHeap MemoryManager::Heap(int index) {
    std::lock_guard lock(mutex_);
    return index >= 0 && index < heapCount_ ? heaps_[index] : MemHeap{};
}

int MemoryManager::DirectBlockCount() {
    std::lock_guard lock(mutex_);
    return directCount_;
}

MemoryManager& ProcessMemoryManager() {
    // Built in static storage and never destroyed: operator new may be called before main and
    // operator delete after static destructors have begun.
    alignas(MemoryManager) static std::byte storage[sizeof(MemoryManager)];
    static MemoryManager* const instance = new (storage) MemoryManager();
    return *instance;
}

void* MemAlloc(std::size_t n) {
    return ProcessMemoryManager().MemAlloc(n);
}

void MemFree(void* p) {
    ProcessMemoryManager().MemFree(p);
}

int ReserveStartupMemory() {
    static const ReserveRow kTable[] = {{&gSongBuffer, kSongBufferSize}, {nullptr, 0}};
    return ProcessMemoryManager().ReserveStartupMemory(kTable);
}

void ReleaseStartupMemory() {
    ProcessMemoryManager().ReleaseStartupMemory();
}

void MemShutdown() {}

void MemDebugPrint(const char*) {}
