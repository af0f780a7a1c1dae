// Multimedia timers on their own threads: the test thread moves the virtual clock and hands out
// the ticks while an interface thread starts and stops timers, and one-shot timers stop
// themselves from their own callbacks. The ticks of a timer left alone are counted exactly, and
// a stopped timer never calls again. Built alone under ThreadSanitizer by scripts/test --tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/timers.h"

namespace {

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<plat::UINT> id{0};
    bool killSelf = false;
    int plain = 0;  // written by the callback alone, read after its timer is stopped
};

void Count(plat::UINT, plat::UINT, plat::DWORD_PTR user, plat::DWORD_PTR, plat::DWORD_PTR) {
    auto* counter = reinterpret_cast<Counter*>(user);
    ++counter->plain;
    counter->calls.fetch_add(1);
    // From its own callback a timer is stopped without waiting for itself.
    if (counter->killSelf) {
        if (const plat::UINT id = counter->id.load()) (void)plat::timeKillEvent(id);
    }
}

TEST(MultimediaTimerThreads, TimersStartAndStopWhileTheClockTicksThem) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    plat::VirtualClock& clock = static_cast<plat::HeadlessBackend&>(backend.Get()).Time();
    plat::KillAllMultimediaTimers();

    Counter steady;
    const plat::UINT steadyId = plat::timeSetEvent(
        10, 1, Count, reinterpret_cast<plat::DWORD_PTR>(&steady), plat::TIME_PERIODIC);
    ASSERT_NE(steadyId, 0u);

    constexpr int kRounds = 150;
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<int> callsWhenKilled(kRounds, 0);
    for (int i = 0; i < kRounds; ++i)
        counters.push_back(std::make_unique<Counter>());
    std::atomic<bool> done{false};
    std::thread interface([&] {
        for (int i = 0; i < kRounds; ++i) {
            Counter& c = *counters[i];
            c.killSelf = i % 3 == 2;
            const plat::UINT flags = i % 3 == 0 ? plat::TIME_ONESHOT : plat::TIME_PERIODIC;
            const plat::UINT id = plat::timeSetEvent(10 + i % 7, 1, Count,
                                                     reinterpret_cast<plat::DWORD_PTR>(&c), flags);
            ASSERT_NE(id, 0u);
            c.id.store(id);
            for (int wait = 0; wait < 50 && c.calls.load() == 0; ++wait)
                std::this_thread::yield();
            // A timer that stopped itself is gone already; either way none calls after this.
            (void)plat::timeKillEvent(id);
            callsWhenKilled[i] = c.calls.load();
        }
        done = true;
    });

    int ticks = 0;
    while (!done.load()) {
        clock.Advance(5);
        plat::RunMultimediaTimers();
        ++ticks;
    }
    interface.join();
    // More ticks for every stopped timer: none of them may call again.
    for (int i = 0; i < 20; ++i) {
        clock.Advance(5);
        plat::RunMultimediaTimers();
        ++ticks;
    }
    EXPECT_EQ(plat::timeKillEvent(steadyId), plat::TIMERR_NOERROR);
    EXPECT_EQ(steady.calls.load(), ticks / 2);  // every second tick of 5 ms
    EXPECT_EQ(steady.plain, steady.calls.load());
    for (int i = 0; i < kRounds; ++i) {
        const Counter& c = *counters[i];
        EXPECT_EQ(c.calls.load(), callsWhenKilled[i]) << i;
        EXPECT_EQ(c.plain, c.calls.load()) << i;
        if (i % 3 != 1) {
            EXPECT_LE(c.calls.load(), 1) << i;  // one-shot, or stopped by itself
        }
    }
    plat::KillAllMultimediaTimers();
}

}  // namespace
