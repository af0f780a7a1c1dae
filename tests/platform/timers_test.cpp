/*
 * Tests the multimedia timer emulation against the fake clock of the MessageTest fixture. Timers
 * registered with timeSetEvent never fire on their own: a test moves backend_.Time() forward and
 * calls RunMultimediaTimers, which returns how many callbacks ran. The callbacks report through
 * globals (a call count, whether they ran off the test thread, and the user value they received).
 * SetUp clears those globals before every test, because the globals outlive each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "message_fixture.h"

namespace {

using namespace plat;
using msgtest::MessageTest;

// Atomic because the callbacks write these from the timer thread while the test thread reads them.
std::atomic<int> gCalls{0};
std::atomic<bool> gOtherThread{false};
std::thread::id gTestThread;

void Callback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    EXPECT_EQ(user, 42u);
    // Records whether the callback ran on a thread other than the one SetUp recorded as the test
    // thread.
    gOtherThread = std::this_thread::get_id() != gTestThread;
    ++gCalls;
}

class MultimediaTimerTest : public MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        gCalls = 0;
        gOtherThread = false;
        gTestThread = std::this_thread::get_id();
    }
};

TEST_F(MultimediaTimerTest, CapsReportTheConfiguredMinimum) {
    TIMECAPS caps;
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_LE(caps.wPeriodMin, 8u);
    // A size of 3 bytes is too small for TIMECAPS, so the call is refused.
    EXPECT_EQ(timeGetDevCaps(&caps, 3), TIMERR_NOCANDO);
    SetMultimediaTimerMinimum(16);  // a machine without a fine timer
    timeGetDevCaps(&caps, sizeof caps);
    EXPECT_EQ(caps.wPeriodMin, 16u);
    // Once the minimum is 16 ms, a 10 ms period is below it and refused, while 50 ms is accepted.
    EXPECT_EQ(timeBeginPeriod(10), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(50), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(50), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(50), TIMERR_NOCANDO);  // not begun
    // A 10 ms event is below the 16 ms minimum, so creation fails with id 0.
    EXPECT_EQ(timeSetEvent(10, 10, Callback, 42, TIME_PERIODIC), 0u);
}

TEST_F(MultimediaTimerTest, PeriodicCallbackRunsOnItsOwnThreadWhenTicked) {
    const UINT id = timeSetEvent(50, 10, Callback, 42, TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(RunMultimediaTimers(), 0);
    backend_.Time().Advance(49);
    EXPECT_EQ(RunMultimediaTimers(), 0);
    backend_.Time().Advance(1);
    // Exactly one full period, 49 + 1 = 50 ms, fires the first call.
    EXPECT_EQ(RunMultimediaTimers(), 1);
    EXPECT_EQ(gCalls, 1);
    EXPECT_TRUE(gOtherThread);
    EXPECT_EQ(RunMultimediaTimers(), 0);  // once per period
    // At 50 + 170 = 220 ms only one call runs, and the next stays due at 250 (a multiple of 50)
    // rather than at 220 + 50; the 29 + 1 ms that follow show it.
    backend_.Time().Advance(170);         // three periods late: one call, then on schedule
    EXPECT_EQ(RunMultimediaTimers(), 1);
    backend_.Time().Advance(29);
    EXPECT_EQ(RunMultimediaTimers(), 0);
    backend_.Time().Advance(1);
    EXPECT_EQ(RunMultimediaTimers(), 1);
    EXPECT_EQ(gCalls, 3);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // The id is gone after the first kill, so a second kill is refused.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
    backend_.Time().Advance(500);
    EXPECT_EQ(RunMultimediaTimers(), 0);
    EXPECT_EQ(gCalls, 3);
}

TEST_F(MultimediaTimerTest, OneShotFiresOnce) {
    // Due at 20 ms and run 80 ms late, a one-shot timer still fires just once.
    ASSERT_NE(timeSetEvent(20, 0, Callback, 42, TIME_ONESHOT), 0u);
    backend_.Time().Advance(100);
    EXPECT_EQ(RunMultimediaTimers(), 1);
    backend_.Time().Advance(100);
    EXPECT_EQ(RunMultimediaTimers(), 0);
    EXPECT_EQ(gCalls, 1);
}

// Holds the id that timeSetEvent returned, so the callback can check that it was given its own id.
std::atomic<UINT> gSelf{0};
void KillsItself(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    EXPECT_EQ(id, gSelf.load());
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    ++gCalls;
}

TEST_F(MultimediaTimerTest, CallbackMayKillItsOwnTimer) {
    // Registered as periodic, but the callback kills its own timer on the first call, so the
    // second period runs nothing.
    gSelf = timeSetEvent(10, 0, KillsItself, 0, TIME_PERIODIC);
    ASSERT_NE(gSelf.load(), 0u);
    backend_.Time().Advance(10);
    EXPECT_EQ(RunMultimediaTimers(), 1);
    backend_.Time().Advance(10);
    EXPECT_EQ(RunMultimediaTimers(), 0);
    EXPECT_EQ(gCalls, 1);
}

}  // namespace
