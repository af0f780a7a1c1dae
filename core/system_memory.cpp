#include "core/system_memory.h"

#include <cstdlib>
#include <mutex>

#include "core/heap_lock.h"
#include "platform/memory_status.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepReleased = false;  // the sanitizer must see every block come and go
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepReleased = false;
#else
constexpr bool kKeepReleased = true;
#endif
#else
constexpr bool kKeepReleased = true;
#endif

class PlainSystemMemory final : public SystemMemory {
public:
    constexpr PlainSystemMemory() = default;

    void* Allocate(std::size_t bytes) override {
        if (kKeepReleased && bytes <= kLargestKept && bytes % kStep == 0) {
            std::lock_guard lock(lock_);
            Kept& kept = kept_[bytes / kStep];
            if (kept.count > 0) {
                keptBytes_ -= bytes;
                return kept.blocks[--kept.count];
            }
        }
        return std::aligned_alloc(kStep, bytes);
    }
    void Free(void* block) override { std::free(block); }
    void FreeKnownSize(void* block, std::size_t bytes) override {
        if (kKeepReleased && block && bytes <= kLargestKept && bytes % kStep == 0) {
            // The block itself is not touched: its pointer goes into a table.
            std::lock_guard lock(lock_);
            Kept& kept = kept_[bytes / kStep];
            if (kept.count < kPerSize && keptBytes_ + bytes <= kMostKeptBytes) {
                kept.blocks[kept.count++] = block;
                keptBytes_ += bytes;
                return;
            }
        }
        std::free(block);
    }
    std::uint64_t PhysicalMemory() override {
        plat::MemoryStatus status;
        plat::GlobalMemoryStatus(status);
        return status.totalPhys;
    }

private:
    static constexpr std::size_t kStep = 16;
    static constexpr std::size_t kLargestKept = 4096 + 64;
    static constexpr int kPerSize = 64;
    static constexpr std::size_t kMostKeptBytes = 16 * 1024 * 1024;
    struct Kept {
        void* blocks[kPerSize] = {};
        int count = 0;
    };

    HeapLock lock_;
    std::size_t keptBytes_ = 0;
    Kept kept_[kLargestKept / kStep + 1] = {};
};

}  // namespace

SystemMemory& DefaultSystemMemory() {
    // Constant-initialised and trivially destructible: usable by operator new before main and
    // after exit has begun. The blocks it keeps are left to the system at process end.
    static constinit PlainSystemMemory instance;
    return instance;
}
