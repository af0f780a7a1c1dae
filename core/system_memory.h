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
    // Bytes of physical memory in the machine.
    virtual std::uint64_t PhysicalMemory() = 0;

protected:
    // Never deleted through this interface; trivial so the process's instance needs no teardown.
    ~SystemMemory() = default;
};

// Plain aligned allocation from the C library; never goes through operator new, which the
// memory manager itself may be serving.
SystemMemory& DefaultSystemMemory();
