// Where the memory manager takes its heaps and direct blocks from: the system, or a stand-in that
// a test controls.
#pragma once

#include <cstddef>
#include <cstdint>

class SystemMemory {
public:
    // 'bytes' (a multiple of 16) aligned to 16, or null when the system refuses.
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Free(void* block) = 0;
    // The same for a block of 'bytes' (what Allocate was asked for), which the system may keep
    // for its next request of that size.
    virtual void FreeKnownSize(void* block, std::size_t bytes) {
        (void)bytes;
        Free(block);
    }
    // The same for one of the memory manager's heaps, which is read all over: the system may
    // place it in large pages.
    virtual void* AllocateHeap(std::size_t bytes) { return Allocate(bytes); }
    virtual void FreeHeap(void* block) { Free(block); }
    // Bytes of physical memory in the machine.
    virtual std::uint64_t PhysicalMemory() = 0;

protected:
    // Never deleted through this interface; trivial so the process's instance needs no teardown.
    ~SystemMemory() = default;
};

// Plain aligned allocation from the C library; never goes through operator new, which the
// memory manager itself may be serving. Blocks of up to a few kilobytes released with their size
// are kept, a few of each size, for the next request of the same size: the memory manager's
// direct blocks once its heaps are full come and go at that size, and the C library's own
// cache only serves blocks of up to 1 KB. Heaps of 512 KB are carved four to a large page.
SystemMemory& DefaultSystemMemory();
