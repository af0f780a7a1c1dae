// The set-time clocks: targets that wrap past midnight, hours that roll over, saved values brought
// into range, the left and right parts of a face, a wrong "Set Time" with its one click, and
// stages kept between visits until the third solves the puzzle.
#include "puzzles/clock_puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/byte_reader.h"
#include "fake_puzzle_sound.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::Char;
using puzzle_test::FakeSound;
using puzzle_test::Steps;

// Row of SpecialScreenRows whose launcher opens the clock screen.
constexpr int kRow = 27;
// Slot passed to gGameState.PuzzleState to reach the clock screen's saved bytes after a visit.
constexpr int kStateIndex = 16;
using Hours = std::array<int32_t, kClockCount>;

// The expected rows follow one pattern: each clock's target is the previous one plus nine, modulo
// 24. For "071622" at stage 1 the start is 16, so the targets are 16, 25→1 and 34→10. Stage 3
// repeats stage 2's targets. A pair missing from a short or empty answer gives 0, 9, 18. "99"
// gives 99 mod 24 = 3, then 12 and 21.
TEST(ClockSettingTest, TargetsWrapPastMidnight) {
    struct Case {
        const char* answer;
        int stage;
        Hours targets;
    };
    const Case cases[] = {
        {"071622", 0, {7, 16, 1}},  {"071622", 1, {16, 1, 10}}, {"071622", 2, {22, 7, 16}},
        {"071622", 3, {22, 7, 16}}, {"0716", 2, {0, 9, 18}},    {"", 0, {0, 9, 18}},
        {"99", 0, {3, 12, 21}},
    };
    // Each case starts from a fresh ClockSetting, so no stage or target carries over from the
    // previous row.
    for (const Case& c : cases) {
        ClockSetting s;
        s.stage = c.stage;
        s.ComputeTargets(c.answer);
        EXPECT_EQ(s.targets, c.targets) << c.answer << " " << c.stage;
    }
}

// HourUp and HourDown are inverses over 0..23; the {23, 0} pair checks the wrap in both directions
// at midnight.
TEST(ClockSettingTest, HoursRollOverBothWays) {
    const std::pair<int, int> up[] = {{0, 1}, {11, 12}, {22, 23}, {23, 0}};
    for (const auto& [from, to] : up) {
        EXPECT_EQ(ClockSetting::HourUp(from), to);
        EXPECT_EQ(ClockSetting::HourDown(to), from);
    }
}

// Out-of-range saved values are clamped rather than wrapped. Stage 7 becomes 3 and -1 becomes 0.
// Hour 30 becomes 23, not 6, and INT32_MIN and INT32_MAX land on 0 and 23 without overflow.
TEST(ClockSettingTest, SavedValuesAreBroughtIntoRange) {
    struct Case {
        int32_t stage;
        Hours hours;
        int32_t keptStage;
        Hours kept;
    };
    const Case cases[] = {
        {2, {5, 17, 23}, 2, {5, 17, 23}},
        {7, {-3, 30, 5}, 3, {0, 23, 5}},
        {-1, {INT32_MIN, INT32_MAX, 0}, 0, {0, 23, 0}},
    };
    for (const Case& c : cases) {
        // Layout used by Restore: the stage as a little-endian int32 at offset 0, then one int32
        // hour per clock at 4 + 4*i.
        uint8_t data[kClockStateBytes];
        PutLe32(data, c.stage);
        for (int i = 0; i < kClockCount; ++i)
            PutLe32(data + 4 + 4 * i, c.hours[i]);
        ClockSetting s;
        s.Restore(data);
        EXPECT_EQ(s.stage, c.keptStage);
        EXPECT_EQ(s.hours, c.kept);
        // Saving again must write the clamped stage, not the raw value that was restored.
        uint8_t again[kClockStateBytes];
        s.Save(again);
        EXPECT_EQ(ReadLe32(again), c.keptStage);
    }
}

class ClockScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    // Steps are queued before Launch and each one receives the ClockPuzzle once the screen is
    // open.
    static void With(std::function<void(ClockPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    static void Launch() { SpecialScreenRows()[kRow].launcher(0, 0); }
    // The click lands 60 pixels below the face's top. dx picks the part of the face: below
    // kClockBackWidth turns the hour back, from there to the face's width turns it forward.
    static void Press(ClockPuzzle& clocks, int clock, int dx) {
        const Rect face = ClockPuzzle::FaceRect(clock);
        clocks.OnLBDown(clocks.Left() + face.left + dx, clocks.Top() + face.top + 60);
    }
    // Clicks the forward part until each hour matches. Each click moves one hour and plays one
    // sound, so {0, 2, 0} from zero costs two plays.
    static void SetHours(ClockPuzzle& clocks, const Hours& hours) {
        for (int c = 0; c < kClockCount; ++c)
            while (clocks.Setting().hours[c] != hours[c])
                Press(clocks, c, 100);
    }
    static void SetTime(ClockPuzzle& clocks) {
        clocks.OnCommand(clocks.GetDlgItem(kClockSetTime), 100);
    }
    // Takes coordinates relative to the puzzle window and reads the pixel on the whole screen.
    uint32_t ScreenAt(ClockPuzzle& clocks, int x, int y) {
        return Pixel(clocks.Left() + x, clocks.Top() + y);
    }
    int Plays() const { return static_cast<int>(sound_.played.size()); }

    // sound_ is declared before scopedSound_, so the fake is built first and is destroyed only
    // after the scope that installs it.
    FakeSound sound_;
    ScopedPuzzleSound scopedSound_{&sound_};
};

TEST_F(ClockScreenTest, TheLeftOfAFaceTurnsBackAndTheRestForward) {
    With([this](ClockPuzzle& clocks) {
        const Rect face = ClockPuzzle::FaceRect(1);
        // From hour 0, one pixel left of the boundary turns back to 23. The face drawn for 23 is
        // testkit's colour for 11.
        Press(clocks, 1, kClockBackWidth - 1);
        EXPECT_EQ(clocks.Setting().hours[1], 23);
        EXPECT_EQ(ScreenAt(clocks, face.left + 5, face.top + 5),
                  Value(testkit::ClockFaceColor(1, 11)));
        Press(clocks, 1, kClockBackWidth);
        EXPECT_EQ(clocks.Setting().hours[1], 0);
        EXPECT_EQ(ScreenAt(clocks, face.left + 5, face.top + 5),
                  Value(testkit::ClockFaceColor(1, 0)));
        Press(clocks, 1, kClockFaceWidth - 1);
        EXPECT_EQ(clocks.Setting().hours[1], 1);
        EXPECT_EQ(clocks.Setting().hours[0], 0);
        EXPECT_EQ(clocks.Setting().hours[2], 0);
        EXPECT_EQ(Plays(), 3);
    });
    // Escape is queued after the step so that the screen closes. Nothing was solved, so the
    // outcome stays open.
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(ClockScreenTest, AWrongSettingResetsTheTurnedClocksWithOneClick) {
    With([this](ClockPuzzle& clocks) {
        SetHours(clocks, {0, 2, 0});
        EXPECT_EQ(Plays(), 2);
        // {0, 2, 0} misses stage 0's targets {7, 16, 1}. The turned clock goes back to 0 with a
        // single sound, not one per hour.
        SetTime(clocks);
        EXPECT_EQ(clocks.Setting().hours, (Hours{0, 0, 0}));
        EXPECT_EQ(Plays(), 3);
        SetTime(clocks);  // nothing to reset: silent
        EXPECT_EQ(Plays(), 3);
        EXPECT_EQ(clocks.Setting().stage, 0);
    });
    Char(27);
    Launch();
}

TEST_F(ClockScreenTest, StagesAreKeptBetweenVisitsAndTheThirdSolves) {
    With([](ClockPuzzle& clocks) {
        SetHours(clocks, {7, 16, 1});
        SetTime(clocks);
        EXPECT_EQ(clocks.Setting().stage, 1);
        EXPECT_EQ(clocks.Setting().hours, (Hours{7, 16, 1}));  // kept after a right setting
        SetHours(clocks, {16, 1, 10});
        SetTime(clocks);
        EXPECT_EQ(clocks.Setting().stage, 2);
    });
    Char(27);
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    // Saved layout as in Restore: stage 2 at offset 0, and the third clock's hour 10 at offset 4 +
    // 4*2 = 12.
    const uint8_t* saved =
        gGameState.PuzzleState(kStateIndex, 0, nullptr) + kPuzzleScreenDataOffset;
    EXPECT_EQ(ReadLe32(saved), 2);
    EXPECT_EQ(ReadLe32(saved + 12), 10);

    // Overwrites the outcome so that the later check reads what the second visit writes.
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    With([this](ClockPuzzle& clocks) {
        EXPECT_EQ(clocks.Setting().stage, 2);
        EXPECT_EQ(clocks.Setting().hours, (Hours{16, 1, 10}));
        const uint32_t red = Value(0xFF0000);
        // One mark bar per finished stage turns red. With stage 2 restored, only bars 0 and 1 are
        // red.
        for (int k = 0; k < kClockStages; ++k) {
            const Rect bar = ClockPuzzle::MarkBar(k);
            EXPECT_EQ(ScreenAt(clocks, bar.left + 2, bar.top + 2) == red, k < 2) << k;
        }
        SetHours(clocks, {22, 7, 16});
        SetTime(clocks);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    // Every queued step and key was consumed, so the screen did not close before the third
    // setting.
    EXPECT_TRUE(Steps().empty());
}

}  // namespace
