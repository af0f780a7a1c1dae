// The memory manager's lock, also taken by the system memory's cache of released blocks.
#pragma once

#include <atomic>
#include <thread>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define WARDHALL_SINGLE_THREADED() (__libc_single_threaded != 0)
#else
#define WARDHALL_SINGLE_THREADED() false
#endif

// Held for a few dozen instructions, so a waiter spins (yielding) instead of sleeping, and an
// uncontended lock and unlock cost one atomic exchange and one store. While the process has a
// single thread there is nobody to exclude, and the exchange would only wait for the stores
// before it (the caller's writes into its blocks) to complete: the C library's own allocator
// skips its locks then too. A second thread is only made outside the lock, so the flag it sees
// is clear.
class HeapLock {
public:
    constexpr HeapLock() = default;
    void lock() {
        if (WARDHALL_SINGLE_THREADED()) {
            locked_.store(true, std::memory_order_relaxed);
            return;
        }
        while (locked_.exchange(true, std::memory_order_acquire)) {
            while (locked_.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};
