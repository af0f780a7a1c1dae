// The executable's global operator new and delete, every form, served by the game's memory
// manager. Linked into the wardhall program alone: test programs test their own instances.
// The sanitizer build leaves this file out: AddressSanitizer replaces operator new and delete
// itself to watch every block, and ours would hide the blocks inside our heaps from it.
#include <cstddef>
#include <new>

#include "core/memory_manager.h"

namespace {

// The standard contract: on failure call the new handler while one is set, then fail. A null
// from the throwing forms would be undefined behaviour, so code that tests for null uses the
// nothrow forms.
void* Allocate(std::size_t n, std::size_t alignment, bool nothrow) {
    for (;;) {
        if (void* p = ProcessMemoryManager().MemAllocAligned(n, alignment)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) {
            if (nothrow) return nullptr;
            throw std::bad_alloc();
        }
        if (nothrow) {
            try {
                handler();
            } catch (...) {
                return nullptr;
            }
        } else {
            handler();
        }
    }
}

void Release(void* p, std::size_t alignment) {
    ProcessMemoryManager().MemFreeAligned(p, alignment);
}

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

std::size_t Alignment(std::align_val_t alignment) {
    return static_cast<std::size_t>(alignment);
}

}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n, kDefault, false);
}
void* operator new[](std::size_t n) {
    return Allocate(n, kDefault, false);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n, kDefault, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n, kDefault, true);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return Allocate(n, Alignment(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return Allocate(n, Alignment(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, Alignment(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(n, Alignment(a), true);
}

void operator delete(void* p) noexcept {
    Release(p, kDefault);
}
void operator delete[](void* p) noexcept {
    Release(p, kDefault);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p, kDefault);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p, kDefault);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p, kDefault);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p, kDefault);
}
void operator delete(void* p, std::align_val_t a) noexcept {
    Release(p, Alignment(a));
}
void operator delete[](void* p, std::align_val_t a) noexcept {
    Release(p, Alignment(a));
}
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    Release(p, Alignment(a));
}
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
    Release(p, Alignment(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    Release(p, Alignment(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
    Release(p, Alignment(a));
}
