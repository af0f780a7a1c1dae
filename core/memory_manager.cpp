#include "core/memory_manager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <utility>

#include "core/debug_log.h"
#include "core/song_buffer.h"
#include "core/stack_top.h"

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

bool OnInterfaceStack(const void* p) {
    // Only the interface thread's stack lies between its own stack pointer and gStackTop; on
    // another thread that range could cover heap memory and swallow real releases.
    if (!gStackTop || std::this_thread::get_id() != gInterfaceThreadId) return false;
    const void* sp = __builtin_frame_address(0);
    return std::less_equal<const void*>()(sp, p) && std::less_equal<const void*>()(p, gStackTop);
}

}  // namespace

MemoryManager::MemoryManager(SystemMemory& system) : system_(system) {}

MemoryManager::~MemoryManager() {
    while (directBlocks_) {
        DirectHead* next = directBlocks_->next;
        system_.Free(directBlocks_);
        directBlocks_ = next;
    }
    for (int i = 0; i < heapCount_; ++i) {
        if (heaps_[i].base) system_.Free(heaps_[i].base);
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
        if (InsideLocked(at)) std::memcpy(&block, at, sizeof(void*));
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

void* MemoryManager::TryHeap(int index, std::size_t n) {
    return index < heapCount_ ? AllocFromHeap(heaps_[index], index, n) : nullptr;
}

void* MemoryManager::AllocSmallLocked(std::size_t n) {
    if (void* p = TryHeap(smallHeap_, n)) return p;
    smallHeap_ = smallHeap_ == 0 ? 1 : 0;
    for (int i = smallHeap_; i < heapCount_; ++i) {
        if (void* p = TryHeap(i, n)) {
            smallHeap_ = i;
            return p;
        }
    }
    if (heapCount_ < kMaxHeaps && NewHeap(heaps_[heapCount_])) {
        smallHeap_ = heapCount_++;
        return TryHeap(smallHeap_, n);
    }
    return nullptr;
}

void* MemoryManager::AllocOtherLocked(std::size_t n) {
    if (void* p = TryHeap(largeHeap_, n)) return p;
    largeHeap_ = 0;
    for (int i = 0; i < heapCount_; ++i) {
        if (void* p = TryHeap(i, n)) {
            largeHeap_ = i;
            return p;
        }
    }
    if (heapCount_ < kMaxHeaps && NewHeap(heaps_[heapCount_])) {
        largeHeap_ = heapCount_++;
        if (void* p = TryHeap(largeHeap_, n)) return p;
    }
    return AllocDirect(n);
}

void* MemoryManager::AllocDirect(std::size_t n) {
    // The same 3 bytes of slack as a heap block, rounded for alignment.
    const std::size_t bytes = sizeof(DirectHead) + RoundRequest(n);
    auto* head = static_cast<DirectHead*>(system_.Allocate(bytes));
    if (!head) return nullptr;
    new (head) DirectHead{};
    head->guard = kDirectGuard;
    head->bytes = bytes - sizeof(DirectHead);
    head->next = directBlocks_;
    if (directBlocks_) directBlocks_->prev = head;
    directBlocks_ = head;
    ++directCount_;
    return head + 1;
}

bool MemoryManager::FreeDirect(void* p) {
    for (DirectHead* head = directBlocks_; head; head = head->next) {
        if (head + 1 != p) continue;
        (head->prev ? head->prev->next : directBlocks_) = head->next;
        if (head->next) head->next->prev = head->prev;
        --directCount_;
        system_.Free(head);
        return true;
    }
    return false;
}

int MemoryManager::HeapContaining(const void* p) const {
    auto inside = [&](int i) {
        return i < heapCount_ && heaps_[i].base &&
               std::less_equal<const void*>()(heaps_[i].base, p) &&
               std::less<const void*>()(p, heaps_[i].end);
    };
    if (inside(smallHeap_)) return smallHeap_;
    if (inside(largeHeap_)) return largeHeap_;
    for (int i = 0; i < heapCount_; ++i) {
        if (inside(i)) return i;
    }
    return -1;
}

void MemoryManager::FreeLocked(void* p) {
    const int index = HeapContaining(p);
    if (index < 0) {
        // Only blocks this manager handed out go back to the system.
        if (!FreeDirect(p)) fault_ = {"free of a pointer it does not own, ignored", p, -1};
        return;
    }
    switch (CheckFree(heaps_[index], p)) {
        case FreeCheck::kOk:
            FreeToHeap(heaps_[index], p);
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
    auto* base = static_cast<std::byte*>(system_.Allocate(kHeapSize));
    if (!base) return false;
    std::memset(base, kHeapFill, kHeapSize);
    heap = MemHeap{};
    heap.base = base;
    heap.end = base + kHeapSize;
    heap.size = kHeapSize;
    heap.searchStart = WriteHead(base, kHeapSize - kHeadSize, 0);
    return true;
}

void* MemoryManager::AllocFromHeap(MemHeap& heap, int index, std::size_t n) {
    const std::size_t t = RoundRequest(n);
    if (heap.size - heap.bytesInUse < t + kHeadSize) return nullptr;
    BlockHead* head = heap.searchStart ? heap.searchStart : Base(heap);
    for (; head < End(heap); head = Next(head)) {
        if (!Walkable(heap, head)) {
            // An overrun broke this head; searching on would follow a garbage size.
            heap.overwrite = 1;
            fault_ = {"broken block head, heap search stopped", head, index};
            head = End(heap);
            break;
        }
        if (head->useMark == 0 && head->size >= t) break;
    }
    if (head >= End(heap)) {
        heap.searchStart = nullptr;
        return nullptr;
    }
    const auto rounded = static_cast<std::uint32_t>(t);
    if (rounded + kSplitSlack < head->size) {
        BlockHead* rest = WriteHead(Bytes(head) + kHeadSize + rounded,
                                    head->size - rounded - kHeadSize, rounded + kHeadSize);
        heap.searchStart = rest;
        BlockHead* after = Next(rest);
        if (after < End(heap)) after->backDistance = rest->size + kHeadSize;
        head->size = rounded;
    } else if (head == heap.searchStart) {
        heap.searchStart = NextFreeBlockLocked(heap, head);
    }
    head->useMark = kInUse;
    heap.bytesInUse += head->size + kHeadSize;
    heap.blocksInUse += 1;
    return Bytes(head) + kHeadSize;
}

MemoryManager::FreeCheck MemoryManager::CheckFree(const MemHeap& heap, const void* p) const {
    const std::ptrdiff_t offset = static_cast<const std::byte*>(p) - heap.base;
    if (offset < kHeadSize || offset % kBlockAlign != 0) return FreeCheck::kNotABlock;
    const BlockHead* head = HeadOf(p);
    if (!Walkable(heap, head)) return FreeCheck::kNotABlock;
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

void MemoryManager::FreeToHeap(MemHeap& heap, void* p) {
    auto* head = reinterpret_cast<BlockHead*>(static_cast<std::byte*>(p) - kHeadSize);
    heap.bytesInUse -= head->size + kHeadSize;
    heap.blocksInUse -= 1;
    head->useMark = 0;
    if (head->backDistance != 0) {
        auto* prev = reinterpret_cast<BlockHead*>(Bytes(head) - head->backDistance);
        if (prev->useMark == 0) {
            prev->size += head->size + kHeadSize;
            BlockHead* next = Next(prev);
            if (next < End(heap)) next->backDistance += head->backDistance;
            if (heap.searchStart == head) heap.searchStart = prev;
            head->guard = 0;  // a stale pointer to the merged block must not pass as a block
            head = prev;
        }
    }
    BlockHead* next = Next(head);
    if (next < End(heap) && next->useMark == 0) {
        if (heap.searchStart == next) heap.searchStart = head;
        BlockHead* after = Next(next);
        if (after < End(heap)) after->backDistance += next->backDistance;
        head->size += next->size + kHeadSize;
        next->guard = 0;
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
    if (!WalkHeap(heaps_[index], [](const BlockHead&) {})) heaps_[index].overwrite = 1;
}

void MemoryManager::ReleaseEmptyHeaps() {
    std::lock_guard lock(mutex_);
    while (heapCount_ > 1 && heaps_[heapCount_ - 1].blocksInUse == 0) {
        MemHeap& heap = heaps_[heapCount_ - 1];
        if (heap.base) system_.Free(heap.base);
        heap = MemHeap{};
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

bool MemoryManager::InsideLocked(const void* p) const {
    if (HeapContaining(p) >= 0) return true;
    for (const DirectHead* head = directBlocks_; head; head = head->next) {
        const auto* data = reinterpret_cast<const std::byte*>(head + 1);
        if (std::less_equal<const void*>()(data, p) &&
            std::less<const void*>()(p, data + head->bytes)) {
            return true;
        }
    }
    return false;
}

bool MemoryManager::Owns(const void* p) {
    std::lock_guard lock(mutex_);
    if (HeapContaining(p) >= 0) return true;
    for (DirectHead* head = directBlocks_; head; head = head->next) {
        if (head + 1 == p) return true;
    }
    return false;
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
