#include "core/system_memory.h"

#include <cstdlib>

#include "platform/memory_status.h"

namespace {

class PlainSystemMemory final : public SystemMemory {
public:
    constexpr PlainSystemMemory() = default;

    void* Allocate(std::size_t bytes) override { return std::aligned_alloc(16, bytes); }
    void Free(void* block) override { std::free(block); }
    std::uint64_t PhysicalMemory() override {
        plat::MemoryStatus status;
        plat::GlobalMemoryStatus(status);
        return status.totalPhys;
    }
};

}  // namespace

SystemMemory& DefaultSystemMemory() {
    // Constant-initialised and trivially destructible: usable by operator new before main and
    // after exit has begun.
    static constinit PlainSystemMemory instance;
    return instance;
}
