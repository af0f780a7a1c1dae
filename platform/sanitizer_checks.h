// The per-pixel loops that draw every pixel of every frame are built without the address
// sanitizer's check of each access and without the fuzzer's coverage hooks: there they made a
// sanitized run of the program several times slower and found nothing the loops' own bounds do
// not already keep. Their callers instead ask once, for the whole region a loop will touch,
// whether it is all addressable (a block freed, too short or never made is reported as the
// sanitizer reports a bad access). Outside the address sanitizer both are nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define WARDHALL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WARDHALL_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(WARDHALL_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>

#if defined(__clang__)
#define WARDHALL_PER_PIXEL_LOOP __attribute__((no_sanitize("address", "coverage")))
#else
#define WARDHALL_PER_PIXEL_LOOP __attribute__((no_sanitize("address")))
#endif

// Aborts with the sanitizer's description of the first byte of [begin, begin + bytes) that may
// not be touched.
inline void CheckRegionAddressable(const void* begin, size_t bytes, const char* what) {
    if (bytes == 0) return;
    void* bad = __asan_region_is_poisoned(const_cast<void*>(begin), bytes);
    if (bad == nullptr) return;
    std::fprintf(stderr, "ERROR: %s: %zu bytes from %p reach %p, which may not be touched\n", what,
                 bytes, begin, bad);
    __asan_describe_address(bad);
    __sanitizer_print_stack_trace();
    std::abort();
}
#else
#define WARDHALL_PER_PIXEL_LOOP
inline void CheckRegionAddressable(const void*, size_t, const char*) {}
#endif
