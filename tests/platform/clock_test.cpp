/*
 * Checks the headless time source: a VirtualClock moves only by sleeps, per-read steps or Advance,
 * and the headless back end feeds Sleep, GetTickCount and timeGetTime from that one clock.
 * TicksElapsed is checked on 32-bit tick values across the wrap.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/headless_backend.h"

namespace {

TEST(VirtualClockTest, MovesOnlyWhenToldOrSleptOrStepped) {
    plat::VirtualClock clock(1000);
    EXPECT_EQ(clock.NowMs(), 1000u);
    EXPECT_EQ(clock.NowMs(), 1000u);
    clock.SleepMs(25);
    EXPECT_EQ(clock.NowMs(), 1025u);
    clock.SleepMs(0);  // a yield still moves time so a Sleep(0) loop ends
    EXPECT_EQ(clock.NowMs(), 1026u);
    // Each read now returns the time and then steps it by 3: 1026, then 1029, and Peek shows the
    // 1032 left behind.
    clock.SetStepPerRead(3);
    EXPECT_EQ(clock.NowMs(), 1026u);
    EXPECT_EQ(clock.NowMs(), 1029u);
    EXPECT_EQ(clock.Peek(), 1032u);
}

TEST(VirtualClockTest, BusyWaitOnTicksEndsWithStep) {
    plat::ScopedBackend scoped(
        std::make_unique<plat::HeadlessBackend>(plat::HeadlessBackend::Options{0, 1}));
    const uint32_t start = plat::GetTickCount();
    int reads = 0;
    // Only the per-read step ends this busy wait; with a step of 0 no read would ever move the
    // clock.
    while (!plat::TicksElapsed(start, plat::GetTickCount(), 500))
        ++reads;
    EXPECT_GE(reads, 100);
    EXPECT_LE(reads, 500);
}

TEST(VirtualClockTest, SleepAndBothTickSourcesShareTheClock) {
    auto backend = std::make_unique<plat::HeadlessBackend>(plat::HeadlessBackend::Options{40, 0});
    plat::HeadlessBackend* headless = backend.get();
    plat::ScopedBackend scoped(std::move(backend));
    plat::Sleep(60);
    EXPECT_EQ(plat::GetTickCount(), 100u);
    EXPECT_EQ(plat::timeGetTime(), 100u);
    headless->Time().Advance(5);
    EXPECT_EQ(plat::GetTickCount(), 105u);
}

TEST(TicksElapsedTest, SurvivesTheWrap) {
    struct Case {
        uint32_t start, now, ms;
        bool elapsed;
    };
    const Case cases[] = {
        {100, 150, 50, true},
        {100, 149, 50, false},
        {0xFFFFFFF0u, 0x10, 0x20, true},
        {0xFFFFFFF0u, 0x0F, 0x20, false},
        {5, 5, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::TicksElapsed(c.start, c.now, c.ms), c.elapsed)
            << c.start << " " << c.now << " " << c.ms;
    }
}

}  // namespace
