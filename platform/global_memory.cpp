/*
 * Keeps global memory blocks in one process-wide heap behind a mutex, keyed by handle numbers that
 * are looked up on every call. GlobalAlloc creates a block and records it. GlobalLock and
 * GlobalUnlock count locks on a live block, whose bytes never move. GlobalFree erases a block
 * whatever its lock count. A test limit counts down the allocations still allowed.
 */
#include "platform/global_memory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace plat {
namespace {

struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    int locks = 0;
};

struct Heap {
    std::mutex mutex;
    // Handles are numbers looked up here, so a freed or invented one is refused, never used.
    std::map<uintptr_t, Block> blocks;
    uintptr_t next = 0x10;
    int limit = -1;
};

Heap& TheHeap() {
    static Heap heap;
    return heap;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    if (h.limit == 0) return nullptr;
    Block block;
    // A zero-byte request still gets one byte, so the pointer is never null on success, while
    // GlobalSize reports 0.
    block.bytes.reset(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    if (!block.bytes) return nullptr;
    if (flags & GMEM_ZEROINIT) std::fill_n(block.bytes.get(), bytes == 0 ? 1 : bytes, 0);
    block.size = bytes;
    // A limit of -1 never counts down. With a limit of 2, two allocations succeed and the third
    // returns null.
    if (h.limit > 0) --h.limit;
    // Handles grow by 0x10 before use, so the first is 0x20 and a freed number is not handed out
    // again.
    h.next += 0x10;
    h.blocks.emplace(h.next, std::move(block));
    return reinterpret_cast<HGLOBAL>(h.next);
}

void* GlobalLock(HGLOBAL block) {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(reinterpret_cast<uintptr_t>(block));
    if (it == h.blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(reinterpret_cast<uintptr_t>(block));
    if (it == h.blocks.end() || it->second.locks == 0) return FALSE;
    // TRUE while locks remain: after two locks, the unlocks return TRUE and then FALSE.
    return --it->second.locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    // Erases even a locked block; a pointer from an earlier GlobalLock then dangles.
    return h.blocks.erase(reinterpret_cast<uintptr_t>(block)) ? nullptr : block;
}

size_t GlobalSize(HGLOBAL block) {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    auto it = h.blocks.find(reinterpret_cast<uintptr_t>(block));
    return it == h.blocks.end() ? 0 : it->second.size;
}

void SetGlobalAllocLimit(int count) {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    h.limit = count;
}

int LiveGlobalBlocks() {
    Heap& h = TheHeap();
    std::lock_guard lock(h.mutex);
    return static_cast<int>(h.blocks.size());
}

}  // namespace plat
