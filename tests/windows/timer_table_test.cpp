/*
 * Checks the window manager's timer table, which has kSlots (ten) slots, each holding a window, an
 * id, a period in ticks, a countdown, a paused flag and a fired count. Milliseconds become ticks
 * at one per 55 ms, with a minimum of one. One platform timer of kTickMs runs only while a slot is
 * in use. Its ticks arrive only through a message pump; each tick counts down unpaused slots in
 * slot order and calls OnTimer for those that reach zero. A headless backend with a virtual clock
 * lets the tests advance time and then pump. Killing a timer also blanks its queued records.
 */
#include "windows/timer_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/messages.h"
#include "testkit/scoped_install.h"
#include "windows/message_queue.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

using Call = std::pair<const Window*, int>;

// Logs the call first and then runs the optional hook, so a hook that deletes or reschedules still
// leaves its own call recorded.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(std::vector<Call>* log) : log_(log) {}
    void OnTimer(int id) override {
        log_->push_back({this, id});
        if (onTimer) onTimer(id);
    }
    std::function<void(int)> onTimer;

private:
    std::vector<Call>* log_;
};

class TimerTableTest : public testing::Test {
protected:
    TimerTableTest() : scoped_(std::make_unique<plat::HeadlessBackend>()) {}
    void SetUp() override {
        plat::ResetMessageSystem();
        winMan_ = std::make_unique<WinMan>();
    }
    // The window manager goes before the message system is reset, so its platform timer is
    // released while the system still exists.
    void TearDown() override {
        winMan_.reset();
        plat::ResetMessageSystem();
    }

    plat::VirtualClock& Time() { return static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time(); }
    TimerTable& Table() { return *winMan_->GetTimerTable(); }

    // Pumps as the game's loops do: every waiting message taken and dispatched.
    void Pump() {
        // The 100-message guard ends the loop even if dispatching keeps posting new messages.
        plat::MSG msg;
        for (int guard = 0; guard < 100 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE);
             ++guard)
            plat::DispatchMessage(&msg);
    }
    // n ticks of the 54 ms platform timer, each delivered by a pump.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Time().Advance(TimerTable::kTickMs);
            Pump();
        }
    }

    plat::ScopedBackend scoped_;
    std::unique_ptr<WinMan> winMan_;
    std::vector<Call> log_;
};

// Period = ms / 55, at least 1: 109 / 55 is 1, 110 / 55 is 2, 250 gives 4 and 1000 gives 18, while
// 0 and -20 give 1. The countdown starts equal to the period.
TEST_F(TimerTableTest, PeriodsAreMillisecondsOverFiftyFiveAtLeastOneTick) {
    struct Case {
        int ms, ticks;
    };
    const Case cases[] = {{0, 1},   {54, 1},  {100, 1},   {109, 1},
                          {110, 2}, {250, 4}, {1000, 18}, {-20, 1}};
    RecordingWindow w(&log_);
    for (const Case& c : cases) {
        ASSERT_EQ(pgWinMan->SetTimer(&w, 1, c.ms), 1);
        EXPECT_EQ(Table().GetSlot(0).period, c.ticks) << c.ms;
        EXPECT_EQ(Table().GetSlot(0).countdown, c.ticks) << c.ms;
        pgWinMan->KillTimer(&w, 1);
    }
}

// 250 ms is 4 ticks. Advancing the clock without pumping calls nothing. The first of the next
// three pumps delivers a single tick for all the elapsed time, so three ticks have been counted
// and the fourth fires. The countdown then reloads, and four more ticks fire again.
TEST_F(TimerTableTest, TimerFiresAfterItsTicksOnlyInsideAPump) {
    RecordingWindow w(&log_);
    ASSERT_EQ(pgWinMan->SetTimer(250, 7, &w), 1);
    Time().Advance(54 * 3);
    EXPECT_TRUE(log_.empty());  // no pump, no call
    Ticks(3);                   // the first pump delivers one coalesced tick
    EXPECT_TRUE(log_.empty());
    Ticks(1);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], Call(&w, 7));
    EXPECT_EQ(Table().GetSlot(0).fired, 1);
    Ticks(4);
    EXPECT_EQ(log_.size(), 2u);
}

// Slots 3 and 6 are freed, and the next timer takes slot 3, the lowest. A timer for a null window
// is refused.
TEST_F(TimerTableTest, EleventhTimerIsRefusedAndAFreedSlotIsReused) {
    RecordingWindow a(&log_), b(&log_);
    for (int i = 0; i < TimerTable::kSlots; ++i)
        ASSERT_EQ(pgWinMan->SetTimer(&a, i, 100), 1);
    EXPECT_EQ(pgWinMan->SetTimer(&b, 99, 100), 0);
    EXPECT_EQ(Table().Count(), 10);
    pgWinMan->KillTimer(&a, 3);
    pgWinMan->KillTimer(&a, 6);
    ASSERT_EQ(pgWinMan->SetTimer(&b, 99, 100), 1);
    EXPECT_EQ(Table().GetSlot(3).window, &b);  // the first free slot in table order
    EXPECT_EQ(Table().GetSlot(6).window, nullptr);
    EXPECT_EQ(pgWinMan->SetTimer(nullptr, 1, 100), 0);
}

// The platform timer handle is 0 while no slot is in use. Killing the last timer kills the
// platform timer, so no more timer messages are posted, and a new SetTimer starts it again.
TEST_F(TimerTableTest, KillingTheLastTimerStopsThePlatformTimer) {
    RecordingWindow w(&log_);
    EXPECT_EQ(Table().PlatformTimer(), 0u);
    pgWinMan->SetTimer(&w, 1, 100);
    const plat::UINT_PTR first = Table().PlatformTimer();
    EXPECT_NE(first, 0u);
    pgWinMan->KillTimer(&w, 1);
    EXPECT_EQ(Table().PlatformTimer(), 0u);
    EXPECT_FALSE(plat::KillTimer(nullptr, first));  // already gone
    Time().Advance(1000);
    plat::MSG msg;
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
    pgWinMan->SetTimer(&w, 1, 100);
    EXPECT_NE(Table().PlatformTimer(), 0u);
}

// Slots fill in order: 0 (a, 1), 1 (b, 1), 2 (a, 2), 3 (a, 2). Killing (a, 2) frees only slot 2.
// Id -1 kills all of a's timers, and a null window with id 0 kills every timer.
TEST_F(TimerTableTest, KillByWindowAllAndById) {
    RecordingWindow a(&log_), b(&log_);
    pgWinMan->SetTimer(&a, 1, 0);
    pgWinMan->SetTimer(&b, 1, 0);
    pgWinMan->SetTimer(&a, 2, 0);
    pgWinMan->SetTimer(&a, 2, 0);  // the same id twice
    pgWinMan->KillTimer(&a, 2);
    EXPECT_EQ(Table().GetSlot(2).window, nullptr);  // only the first with that id
    EXPECT_EQ(Table().GetSlot(3).window, &a);
    pgWinMan->KillTimer(&a, -1);
    EXPECT_EQ(Table().Count(), 1);
    Ticks(1);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].first, &b);  // the other window keeps running
    pgWinMan->KillTimer(nullptr, 0);
    EXPECT_EQ(Table().Count(), 0);
}

// Id 1 fires at ticks 2, 4 and 6, and id 2 at ticks 3 and 6. At tick 6, slot 0 is visited before
// slot 1, giving 1, 2, 1, 1, 2.
TEST_F(TimerTableTest, TwoTimersOfOneWindowFireIndependently) {
    RecordingWindow w(&log_);
    pgWinMan->SetTimer(&w, 1, 110);  // 2 ticks
    pgWinMan->SetTimer(&w, 2, 165);  // 3 ticks
    Ticks(6);
    std::vector<int> ids;
    for (const Call& c : log_)
        ids.push_back(c.second);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 1, 1, 2}));
}

// Slot 0 has 3 ticks and slot 1 has 18. While paused, slot 0 stays at 2, and slot 1 goes 17 to 12
// over five ticks. Unpausing with id -1 resumes all of w's timers, which fire after two more
// ticks. PauseTimers with a null window pauses every used slot.
TEST_F(TimerTableTest, PausedTimerKeepsItsCountdown) {
    RecordingWindow w(&log_), other(&log_);
    pgWinMan->SetTimer(&w, 1, 165);  // 3 ticks
    pgWinMan->SetTimer(&other, 1, 1000);
    Ticks(1);
    EXPECT_EQ(Table().GetSlot(0).countdown, 2);
    pgWinMan->PauseTimer(&w, 1);
    Ticks(5);
    EXPECT_EQ(Table().GetSlot(0).countdown, 2);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(Table().GetSlot(1).countdown, 12);  // not paused
    pgWinMan->UnpauseTimers(&w, -1);
    Ticks(1);
    EXPECT_TRUE(log_.empty());
    Ticks(1);
    ASSERT_EQ(log_.size(), 1u);
    pgWinMan->PauseTimers(nullptr, 0);  // every used slot
    EXPECT_EQ(Table().GetSlot(0).paused, 1);
    EXPECT_EQ(Table().GetSlot(1).paused, 1);
}

// Slots are read again after each call, so the new one-tick timers in slots 1 and 2 are counted
// down and called in the same pass, and the killed timer for second is never called.
TEST_F(TimerTableTest, OnTimerChangesAreSeenLaterInTheSamePass) {
    RecordingWindow first(&log_), second(&log_), third(&log_);
    pgWinMan->SetTimer(&first, 1, 0);
    pgWinMan->SetTimer(&second, 2, 0);
    // The first kills the second before its turn, and sets a one-tick timer in a later slot.
    first.onTimer = [&](int) {
        if (log_.size() == 1) {
            pgWinMan->KillTimer(&second, 2);
            pgWinMan->SetTimer(&third, 3, 0);
            pgWinMan->SetTimer(&third, 4, 0);
        }
    };
    Ticks(1);
    // Slot 1 was freed and reused by (third, 3); slot 2 holds (third, 4): both visited.
    EXPECT_EQ(log_, (std::vector<Call>{{&first, 1}, {&third, 3}, {&third, 4}}));
}

// The doomed window is deleted during its slot 0 call. Its slot 1 timer is not called in that pass
// or later, and only the survivor's slot remains in the table.
TEST_F(TimerTableTest, WindowDestroyedInItsOwnTimerIsNotCalledAgain) {
    auto doomed = std::make_unique<RecordingWindow>(&log_);
    RecordingWindow survivor(&log_);
    pgWinMan->SetTimer(doomed.get(), 1, 0);
    pgWinMan->SetTimer(doomed.get(), 2, 0);
    pgWinMan->SetTimer(&survivor, 3, 0);
    doomed->onTimer = [&](int) { doomed.reset(); };  // never kills its timers itself
    Ticks(2);
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[1], Call(&survivor, 3));
    EXPECT_EQ(log_[2], Call(&survivor, 3));
    EXPECT_EQ(Table().Count(), 1);
}

// Killing timer 6 blanks only the timer record for that id (window null, message 0); the mouse
// record whose parameter is 5 is kept. The blanked record still counts toward the queue's count.
TEST_F(TimerTableTest, KillingATimerBlanksItsQueuedRecords) {
    RecordingWindow w(&log_);
    pgWinMan->SetTimer(&w, 5, 100);
    pgWinMan->SetTimer(&w, 6, 100);
    tagMessage mouse{0x201, 5, 0, &w};
    pgWinMan->AddMessage(&mouse);
    tagMessage timer{0x113, 6, 0, &w};
    pgWinMan->AddMessage(&timer);
    pgWinMan->KillTimer(&w, 6);
    const MessageQueue& q = *pgWinMan->GetMessageQueue();
    EXPECT_EQ(q.At(0).window, &w);
    EXPECT_EQ(q.At(1).window, nullptr);
    EXPECT_EQ(q.At(1).message, 0u);
    EXPECT_EQ(q.Count(), 2);
}

// The window manager's own call: every queued record of the window whose first parameter is the
// id is blanked (id -1: all of the window's), other windows' are kept; the count stays.
TEST_F(TimerTableTest, TheWindowManagerBlanksQueuedRecordsByWindowAndId) {
    RecordingWindow w(&log_), other(&log_);
    // Key records, which never merge in the queue, and one timer record.
    tagMessage records[] = {
        {0x100, 6, 0, &w}, {0x100, 7, 0, &w}, {0x100, 6, 0, &other}, {0x113, 6, 0, &w}};
    for (tagMessage& record : records)
        pgWinMan->AddMessage(&record);
    const MessageQueue& q = *pgWinMan->GetMessageQueue();
    pgWinMan->ClearTimerMessages(&w, 6);
    EXPECT_EQ(q.At(0).window, nullptr);
    EXPECT_EQ(q.At(0).message, 0u);
    EXPECT_EQ(q.At(1).window, &w);
    EXPECT_EQ(q.At(2).window, &other);
    // The timer record (w, 6) matches by window and id like the key records, so it is blanked too.
    EXPECT_EQ(q.At(3).window, nullptr);
    pgWinMan->ClearTimerMessages(&w, -1);
    // With id -1, w's remaining key record is blanked as well, while other's record survives both
    // calls.
    EXPECT_EQ(q.At(1).window, nullptr);
    EXPECT_EQ(q.At(2).window, &other);
    EXPECT_EQ(q.Count(), 4);
}

// While pgWinMan is null, the timer procedure returns without ticking. Once the window manager is
// back, a direct call acts as one tick and fires the one-tick timer.
TEST_F(TimerTableTest, WithoutWindowManagerTheProcedureDoesNothing) {
    RecordingWindow w(&log_);
    pgWinMan->SetTimer(&w, 1, 0);
    {
        testkit::ScopedInstall<WinMan> noWindowManager(pgWinMan, nullptr);
        WinTimerProc(nullptr, 0x113, 0, 0);
    }
    EXPECT_TRUE(log_.empty());
    WinTimerProc(nullptr, 0x113, 0, 0);
    EXPECT_EQ(log_.size(), 1u);
}

// A standalone table built on the window manager's queue. Tick only marks the slot as fired;
// QueueFiredTimers posts one timer record per fired slot, with the id as wParam, and clears the
// mark.
TEST_F(TimerTableTest, FiredTimersAreQueuedOnceWhenAsked) {
    RecordingWindow w(&log_);
    TimerTable table(pgWinMan->GetMessageQueue(), nullptr);
    table.SetTimer(&w, 4, 0);
    table.QueueFiredTimers();  // nothing fired yet
    EXPECT_EQ(pgWinMan->GetMessageQueue()->Count(), 0);
    table.Tick();
    EXPECT_EQ(table.GetSlot(0).fired, 1);
    table.QueueFiredTimers();
    EXPECT_EQ(table.GetSlot(0).fired, 0);
    tagMessage out;
    ASSERT_EQ(pgWinMan->GetMessageQueue()->Take(&out), 1);
    EXPECT_EQ(out.message, 0x113u);
    EXPECT_EQ(out.wParam, 4u);
    EXPECT_EQ(out.window, &w);
    table.QueueFiredTimers();  // a slot is queued once per expiry
    EXPECT_EQ(pgWinMan->GetMessageQueue()->Count(), 0);
    // Frees the standalone table's slot before the table is destroyed.
    table.KillTimer(nullptr, 0);
}

}  // namespace
