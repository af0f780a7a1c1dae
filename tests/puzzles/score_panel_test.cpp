// The score panel: its record, the bonus rule, the counting of time and moves, drawing only when
// started at the Gamer level, the score and the time reset the inventory asks for.
#include "puzzles/puzzle_score_panel.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/font.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_clock.h"
#include "puzzles/puzzle_shared.h"
#include "windows/timer_table.h"

namespace {

using puzzle_test::kEntertainment;
using puzzle_test::kGamer;

// Tests the score panel in two layers: ScorePanelCounts alone, which holds the arithmetic, and
// PuzzleScorePanel as a window drawn on the fixture's memory screen. The counts load and save a
// fixed-size record whose first byte is the panel's id, followed by little-endian words. They fold
// seconds and moves into timeUsed and moves, and derive the bonus from the free amounts and a
// rate. The window adds the geometry, drawing, a timer tick and score payment on top of those
// counts. kTimeArgs gives panel id 35, base bonus 100, a time count at rate 131072 (2.0), and 60
// free seconds.
constexpr PanelArgs kTimeArgs{35, 100, 1, 131072, 0, 60, 30008, kPanelCountTime};

class ScorePanelTest : public puzzle_test::PuzzleFixture {
protected:
    // Counts the timer slots owned by the window, to check whether the panel started or stopped a
    // tick.
    int TimersOf(const Window* w) {
        int n = 0;
        for (int i = 0; i < TimerTable::kSlots; ++i)
            if (winMan_->GetTimerTable()->GetSlot(i).window == w) ++n;
        return n;
    }
};

using Record = std::array<uint8_t, kScorePanelRecordSize>;

TEST(ScorePanelCountsTest, LoadRecordTakesItsOwnRecordAndReplacesAnyOther) {
    struct Case {
        const char* what;
        Record record;
        int bonus, timeUsed, freeTimeLeft, points;
        bool cleared;
    };
    // A record is taken only when its first byte equals the args' id, 35. The "own" case reads
    // bonus 80, time 20 and points 7, and derives free time as 60 - 20 = 40. An id of 36 is
    // cleared to zeros, and the defaults from the args are used instead.
    const Case cases[] = {
        {"fresh", Record{}, 100, 0, 60, 0, true},
        {"own", Record{35, 80, 0, 0, 0, 20, 0, 7, 0}, 80, 20, 40, 7, false},
        {"own, free time used up", Record{35, 10, 0, 0, 0, 70, 0, 0, 0}, 10, 70, 0, 0, false},
        {"another panel's", Record{36, 80, 0, 3, 0, 20, 0, 7, 0, 9}, 100, 0, 60, 0, true},
    };
    for (const Case& c : cases) {
        ScorePanelCounts counts;
        counts.args = kTimeArgs;
        Record record = c.record;
        // Set before loading, to show that loading discards moves that have not yet been folded
        // in.
        counts.pendingMoves = 5;
        counts.LoadRecord(record);
        EXPECT_EQ(counts.bonus, c.bonus) << c.what;
        EXPECT_EQ(counts.timeUsed, c.timeUsed) << c.what;
        EXPECT_EQ(counts.freeTimeLeft, c.freeTimeLeft) << c.what;
        EXPECT_EQ(counts.completionPoints, c.points) << c.what;
        EXPECT_EQ(counts.pendingMoves, 0) << c.what;
        if (c.cleared) {
            EXPECT_EQ(record, Record{}) << c.what;
        }
    }
}

TEST(ScorePanelCountsTest, SaveRecordWritesTheIdAndFourSignedWords) {
    ScorePanelCounts counts;
    counts.args = kTimeArgs;
    counts.bonus = -2;
    counts.moves = 3;
    counts.timeUsed = 300;
    counts.completionPoints = 35;
    Record record;
    record.fill(0xAA);
    counts.SaveRecord(record);
    // Id 35, then bonus -2 as 0xFFFE, moves 3, timeUsed 300 as 0x012C, and points 35, each stored
    // low byte first. The other bytes, filled with 0xAA beforehand, are zeroed.
    EXPECT_EQ(record, (Record{35, 0xFE, 0xFF, 3, 0, 0x2C, 1, 35, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ScorePanelCounts back;
    back.args = kTimeArgs;
    back.LoadRecord(record);
    EXPECT_EQ(back.bonus, -2);
    EXPECT_EQ(back.timeUsed, 300);
}

TEST(ScorePanelCountsTest, ATimePastTheStoredFieldIsKeptAsItsLongest) {
    struct Case {
        int timeUsed, readBack;
    };
    // The time word is signed. 32768 and the cap both save as 32767, which reads back as 9 hours
    // 367 s, shown as "9:06:07".
    for (const Case& c : {Case{32767, 32767}, Case{32768, 32767}, Case{kPanelTimeCap, 32767}}) {
        ScorePanelCounts counts;
        counts.args = kTimeArgs;
        counts.timeUsed = c.timeUsed;
        Record record{};
        counts.SaveRecord(record);
        ScorePanelCounts back;
        back.args = kTimeArgs;
        back.LoadRecord(record);
        EXPECT_EQ(back.timeUsed, c.readBack) << c.timeUsed;
        EXPECT_EQ(PuzzleTimeText(back.timeUsed), "9:06:07") << c.timeUsed;
    }
}

TEST(ScorePanelCountsTest, BonusFallsByTheRateOnceTheFreeAmountIsUsedUp) {
    struct Case {
        int mode;
        int rate;
        uint32_t flags;
        int freeTime, timeUsed, freeMoves, moves, before, expected;
    };
    // The rate is 16.16 fixed point (131072 is 2.0). 70 s against 60 free is 10 s over, so the
    // bonus falls by 20 to 80. At 1.5, 3 s over is 4.5, truncated to 4, giving 96. A bonus that
    // would go below zero keeps its value. Mode 0 never changes.
    const Case cases[] = {
        {1, 131072, kPanelCountTime, 60, 30, 0, 0, 100, 100},  // free time left: unchanged
        {1, 131072, kPanelCountTime, 60, 60, 0, 0, 100, 100},  // none over yet
        {1, 131072, kPanelCountTime, 60, 70, 0, 0, 100, 80},   // 10 s over at 2.0
        {1, 131072, kPanelCountTime, 60, 110, 0, 0, 100, 0},   // reaches 0
        {1, 131072, kPanelCountTime, 60, 111, 0, 0, 4, 4},     // negative: kept
        {1, 98304, kPanelCountTime, 0, 3, 0, 0, 100, 96},      // rate 1.5: 4 (4.5 truncated)
        {0, 131072, kPanelCountTime, 0, 500, 0, 0, 100, 100},  // fixed
        {1, 65536, kPanelCountMoves, 0, 0, 5, 9, 100, 96},     // moves over the free moves
        {1, 65536, kPanelCountMoves, 0, 0, 5, 3, 100, 100},    // free moves left
    };
    for (const Case& c : cases) {
        ScorePanelCounts counts;
        counts.args = PanelArgs{1, 100, c.mode, c.rate, c.freeMoves, c.freeTime, 30008, c.flags};
        counts.flags = c.flags | kPanelStarted;
        counts.bonus = c.before;
        counts.timeUsed = c.timeUsed;
        counts.moves = c.moves;
        // The free amounts are derived the same way the counts keep them: free minus used, with a
        // floor at zero.
        counts.freeTimeLeft = std::max(0, c.freeTime - c.timeUsed);
        counts.freeMovesLeft = std::max(0, c.freeMoves - c.moves);
        counts.ComputeBonus();
        EXPECT_EQ(counts.bonus, c.expected) << c.timeUsed << " " << c.moves << " " << c.rate;
        // With the started bit cleared, ComputeBonus leaves the bonus unchanged.
        counts.flags &= ~uint32_t{kPanelStarted};
        counts.bonus = c.before;
        counts.ComputeBonus();
        EXPECT_EQ(counts.bonus, c.before) << "not started";
    }
}

TEST(ScorePanelCountsTest, TimeAndMovesAreCappedAndTheFreeAmountsStopAtZero) {
    ScorePanelCounts counts;
    counts.args = kTimeArgs;
    counts.flags = kPanelCountTime | kPanelCountMoves | kPanelStarted;
    // 35990 + 20 s would pass the cap, so timeUsed stops at kPanelTimeCap. Free time 5 - 20 stops
    // at 0.
    counts.timeUsed = 35990;
    counts.freeTimeLeft = 5;
    counts.secondsCounter = 20;
    EXPECT_TRUE(counts.AccountTime());
    EXPECT_EQ(counts.timeUsed, kPanelTimeCap);
    EXPECT_EQ(counts.freeTimeLeft, 0);
    EXPECT_EQ(counts.accountedSeconds, 20);
    // AccountTime adds only the seconds past accountedSeconds, so a second call with no new ticks
    // reports no change.
    EXPECT_FALSE(counts.AccountTime());  // nothing new
    counts.moves = 9990;
    counts.freeMovesLeft = 3;
    counts.pendingMoves = 30;
    // 9990 + 30 moves would pass the cap. Free moves 3 - 30 stop at 0, and the pending moves are
    // used up.
    EXPECT_TRUE(counts.FoldMoves());
    EXPECT_EQ(counts.moves, kPanelMovesCap);
    EXPECT_EQ(counts.freeMovesLeft, 0);
    EXPECT_EQ(counts.pendingMoves, 0);
    EXPECT_FALSE(counts.FoldMoves());
}

TEST(ScorePanelCountsTest, TimeTextIsHoursColonMinutesColonSeconds) {
    EXPECT_EQ(PuzzleTimeText(0), "0:00:00");
    EXPECT_EQ(PuzzleTimeText(59), "0:00:59");
    EXPECT_EQ(PuzzleTimeText(3723), "1:02:03");
    // The cap renders as 9:59:59, so it is one second short of ten hours.
    EXPECT_EQ(PuzzleTimeText(kPanelTimeCap), "9:59:59");
}

TEST_F(ScorePanelTest, GeometryFollowsTheFontAndSitsInTheTopRightCorner) {
    PuzzleScorePanel panel(winMan_->Root(), kTimeArgs);
    Font* font = panel.PanelFont();
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(PuzzleScorePanel::Label(0), "Bonus: ");
    EXPECT_STREQ(PuzzleScorePanel::Label(5), "Completion pts: ");
    int widest = 0;
    for (int n : {0, 3, 4, 5})
        widest = std::max(widest, font->TextWidth(PuzzleScorePanel::Label(n)));
    // The label column is the widest of labels 0, 3, 4 and 5 plus 14 pixels.
    EXPECT_EQ(panel.LabelWidth(), widest + 14);
    // The value column is wide enough for four digits plus 10 pixels, or for a time, whichever is
    // wider.
    const int value = std::max(font->TextWidth("4444") + 10, font->TextWidth("4:44:44"));
    const Rect r = panel.PanelRect();
    // The panel ends at the right edge (639) and is labels + values + 6 wide and four font lines
    // plus 10 high.
    EXPECT_EQ(r, Rect(640 - (widest + 14 + value + 6), 0, 639, 4 * font->height + 10 - 1, 0));
    EXPECT_EQ(panel.WindowRect(), r);
    // WindowRect ignores the move and stays at the corner rectangle.
    panel.Move(0, 100);  // a dialog moving to the centre leaves the panel in its corner
    EXPECT_EQ(panel.WindowRect(), r);
}

TEST_F(ScorePanelTest, DrawsOnlyWhenStartedAtTheGamerLevel) {
    PuzzleScorePanel panel(winMan_->Root(), kTimeArgs);
    Record record{};
    panel.LoadRecord(record);
    const Rect r = panel.PanelRect();
    const uint32_t grey = Value(0x808080);
    const uint32_t frame = Value(0x0094FC);
    FillScreen(0x808080);
    // A panel that has not been started draws nothing.
    panel.Draw(Screen(), 3);  // not started
    EXPECT_EQ(Pixel(r.left, r.top), grey);
    panel.Start();
    SetLevel(kEntertainment);
    panel.Draw(Screen(), 3);
    EXPECT_EQ(Pixel(r.left, r.top), grey);
    SetLevel(kGamer);
    panel.Draw(Screen(), 3);
    // The frame is three pixels wide, and the black interior starts right inside it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pixel(r.left + i, r.top + 10), frame) << i;
    EXPECT_EQ(Pixel(r.left + 3, r.bottom - 3), Value(0));
    EXPECT_EQ(Pixel(r.left - 1, r.top), grey);
}

// The screen keys magenta out, as the puzzle screens leave it: the panel's text still sits on
// black, and the screen keeps skipping its key after the panel, so the clock drawn next does too.
TEST_F(ScorePanelTest, TextSitsOnBlackAndTheScreenKeepsItsKeySkipping) {
    PuzzleScorePanel panel(winMan_->Root(), kTimeArgs);
    Record record{};
    panel.LoadRecord(record);
    panel.Start();
    FillScreen(0x808080);
    // Turns on magenta keying for the screen, so the checks below show that keyed pixels never
    // reach the panel's area or the clock's.
    PuzzleKeyOn(Screen());
    const uint32_t magenta = Value(0xFC00FC);
    const uint32_t key = Screen()->keyColor;
    auto magentaIn = [&](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += Pixel(x, y) == magenta;
        return n;
    };
    const Rect r = panel.PanelRect();
    // Both the full draw and the tick's value redraw are checked.
    panel.Draw(Screen(), 3);
    panel.OnTimer(0);  // a tick redraws the values alone
    EXPECT_EQ(magentaIn(r.left, r.top, r.right, r.bottom), 0);
    EXPECT_EQ(Screen()->keyColor, key);
    PuzzleClock clock(winMan_->Root(), 5000);
    clock.secondsLeft = 300;
    clock.DrawTime(1);
    const int fh = clock.ClockFont()->height;
    // The clock's time line across the top, label plus 60 pixels, also holds no magenta.
    EXPECT_EQ(magentaIn(0, 0, clock.LabelWidth() + 60, fh - 1), 0);
    EXPECT_EQ(Screen()->SetKeySkip(1), 1);
}

TEST_F(ScorePanelTest, TicksCountUnlessFrozenAndDrawingAccountsTheDelta) {
    PuzzleScorePanel panel(winMan_->Root(), kTimeArgs);
    Record record{};
    panel.LoadRecord(record);
    panel.Start();
    EXPECT_EQ(TimersOf(&panel), 1);
    // 65 ticks: 5 s past the 60 free seconds at 2.0 costs 10, so the bonus falls from 100 to 90.
    for (int i = 0; i < 65; ++i)
        panel.OnTimer(0);
    EXPECT_EQ(panel.counts.secondsCounter, 65);
    EXPECT_EQ(panel.counts.timeUsed, 65);
    EXPECT_EQ(panel.counts.freeTimeLeft, 0);
    EXPECT_EQ(panel.counts.bonus, 90);
    panel.counts.flags |= kPanelFrozen;
    panel.OnTimer(0);
    EXPECT_EQ(panel.counts.timeUsed, 65);
    // The owner advances the counter itself: the next drawing takes the difference.
    panel.counts.secondsCounter += 5;
    panel.Draw(Screen(), 0);
    // The draw folds in the 5 s the owner added, taking timeUsed from 65 to 70.
    EXPECT_EQ(panel.counts.timeUsed, 70);
    panel.SaveRecord(record);
    // Bytes 5 and 6 hold timeUsed, low byte first.
    EXPECT_EQ(record[5] | (record[6] << 8), 70);
    panel.StopTick();
    EXPECT_EQ(TimersOf(&panel), 0);
}

TEST_F(ScorePanelTest, AnOwnerTickedPanelStartsNoTimer) {
    PanelArgs args = kTimeArgs;
    // kPanelNoTick starts the counting without a timer, leaving the ticking to the owner.
    args.flags = kPanelCountTime | kPanelNoTick;
    PuzzleScorePanel panel(winMan_->Root(), args);
    panel.Start();
    EXPECT_TRUE(panel.counts.Started());
    EXPECT_EQ(TimersOf(&panel), 0);
}

// Made from a row's eight values or from their record alike: the arguments kept, the started
// bit cleared.
TEST_F(ScorePanelTest, ConstructionClearsTheStartedBit) {
    PanelArgs args = kTimeArgs;
    args.flags |= kPanelStarted;
    PuzzleScorePanel panel(winMan_->Root(), args);
    EXPECT_FALSE(panel.counts.Started());
    PuzzleScorePanel eight(winMan_->Root(), 35, 100, 1, 131072, 3, 60, 30008,
                           kPanelCountTime | kPanelStarted);
    EXPECT_FALSE(eight.counts.Started());
    // Only the started bit is cleared; kPanelCountTime survives.
    EXPECT_EQ(eight.counts.flags, uint32_t{kPanelCountTime});
    EXPECT_EQ(eight.counts.args.id, 35);
    EXPECT_EQ(eight.counts.args.baseBonus, 100);
    EXPECT_EQ(eight.counts.args.mode, 1);
    EXPECT_EQ(eight.counts.args.rate, 131072);
    EXPECT_EQ(eight.counts.args.freeMoves, 3);
    EXPECT_EQ(eight.counts.args.freeTime, 60);
    EXPECT_EQ(eight.PanelFont(), panel.PanelFont());
}

// The panel's bonus follows its counts: 10 s past the free minute at 2.0 a second.
TEST_F(ScorePanelTest, ThePanelsBonusFallsOnceItsFreeTimeIsUsed) {
    PuzzleScorePanel panel(winMan_->Root(), kTimeArgs);
    panel.counts.flags |= kPanelStarted;
    panel.counts.bonus = 100;
    panel.counts.timeUsed = 70;
    panel.counts.freeTimeLeft = 0;
    // 10 s over at 2.0: 100 - 20 = 80.
    panel.ComputeBonus();
    EXPECT_EQ(panel.counts.bonus, 80);
}

TEST_F(ScorePanelTest, AddToScoreWrapsToSixteenBitsAndMarksTheStateChanged) {
    PuzzleScorePanel panel(winMan_->Root(), kTimeArgs);
    gGameState.SetWord(kScoreOffset, 32760);
    gGameState.stateChanged = 0;
    panel.counts.bonus = 10;
    panel.AddToScore();
    // 32760 + 10 = 32770, which wraps as a signed 16-bit value to -32766.
    EXPECT_EQ(static_cast<int16_t>(gGameState.Word(kScoreOffset)), -32766);
    EXPECT_EQ(gGameState.stateChanged, 1);
}

TEST_F(ScorePanelTest, ResetPuzzleTimeUsedZeroesTheRecordsTimeOnly) {
    int size = 0;
    uint8_t* buffer = gGameState.PuzzleState(15, 0, &size);
    for (int i = 0; i < 17; ++i)
        buffer[i] = static_cast<uint8_t>(i + 1);
    // Only bytes 5 and 6, the timeUsed word, become zero. Every other byte keeps its i + 1
    // pattern.
    ResetPuzzleTimeUsed(15);
    buffer = gGameState.PuzzleState(15, 0, nullptr);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(buffer[i], i == 5 || i == 6 ? 0 : i + 1) << i;
}

}  // namespace
