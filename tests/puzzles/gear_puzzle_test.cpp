// The gear puzzle: the train's arithmetic, the levers' directions, a search proving the start
// can reach zero, and the screen solved by scripted lever presses; busy presses do nothing and
// the outcome comes only at the end of a turn.
#include "puzzles/gear_puzzle.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <queue>

#include "game/game_host.h"
#include "platform/cursor.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"
#include "windows/button.h"

namespace {

using puzzle_test::Steps;

TEST(GearTrainTest, ALeverTurnsItsOwnGearAFullTurn) {
    struct Case {
        int lever;
        int direction;
        std::array<int, 3> after;  // from 22, 14, 22
    };
    const Case cases[] = {
        // Gear 1 moves by -32 (mod 18 = 4 back), gear 2 by 32.
        {0, 1, {22, (14 - 32 % 18 + 18) % 18, (22 + 32) % 34}},
        {0, -1, {22, (14 + 32) % 18, (22 - 32 % 34 + 34) % 34}},
        {1, 1, {(22 + 18) % 32, 14, (22 + 18) % 34}},
        {1, -1, {(22 - 18 + 32) % 32, 14, (22 - 18 + 34) % 34}},
        {2, 1, {(22 + 34) % 32, (14 - 34 % 18 + 18) % 18, 22}},
        {2, -1, {(22 - 34 % 32 + 32) % 32, (14 + 34) % 18, 22}},
    };
    for (const Case& c : cases) {
        GearTrain train;
        train.Turn(c.lever, c.direction);
        EXPECT_EQ(train.position, c.after) << c.lever << " " << c.direction;
    }
    GearTrain train;
    train.position = {0, 0, 0};
    train.Step(1);
    EXPECT_EQ(train.position, (std::array<int, 3>{1, 17, 1}));
    train.Step(-1);
    train.Step(-1);
    EXPECT_EQ(train.position, (std::array<int, 3>{31, 1, 33}));
}

TEST(GearTrainTest, LeverDirectionsAndCells) {
    struct Case {
        int lever, dy, direction;
    };
    const Case cases[] = {{0, 105, 1}, {0, 106, -1}, {1, 105, -1}, {1, 106, 1},
                          {2, 0, 1},   {2, 200, -1}, {1, -5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GearLeverDirection(c.lever, c.dy), c.direction) << c.lever << " " << c.dy;
    EXPECT_EQ(GearLeverCells(106)[0], 1);
    EXPECT_EQ(GearLeverCells(105)[0], 4);
}

TEST(GearTrainTest, TheStartReachesZero) {
    // A breadth-first search over lever turns from the start: a wrong table of positions would
    // leave the puzzle unsolvable.
    std::map<std::array<int, 3>, int> seen;
    std::queue<std::array<int, 3>> open;
    seen[kGearStart] = 0;
    open.push(kGearStart);
    while (!open.empty()) {
        const auto here = open.front();
        open.pop();
        for (int lever = 0; lever < 3; ++lever)
            for (int direction : {1, -1}) {
                GearTrain train;
                train.position = here;
                train.Turn(lever, direction);
                if (seen.emplace(train.position, seen[here] + 1).second) open.push(train.position);
            }
    }
    const std::array<int, 3> zero = {0, 0, 0};
    ASSERT_TRUE(seen.count(zero));
    EXPECT_EQ(seen[zero], 4);
}

constexpr uint32_t kUnder = 0x123456;  // the screen beneath the puzzle

struct GearHost : GameHost {
    void WaitWithMessages(int /*ms*/, int /*filter*/) override {
        ++waits;
        if (onWait) {
            auto hook = std::move(onWait);
            onWait = nullptr;
            hook();
        }
    }
    std::function<void()> onWait;
    int waits = 0;
};

class GearScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        SetLevel(puzzle_test::kEntertainment);
    }
    static void With(std::function<void(GearPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    // A press on the lever dy pixels below the dialog's top; the drawing action it leaves.
    static int Press(GearPuzzle& g, int lever, int dy) {
        plat::SetCursorPos(g.Left() + 100, g.Top() + dy);
        odstruct od;
        od.window = g.GetDlgItem(kGearLeverFirst + lever);
        od.controlId = kGearLeverFirst + lever;
        od.controlType = kOwnerDrawButton;
        od.action = Button::kDrawPressed;
        g.OnOwnerDraw(&od);
        return od.action;
    }
    static const uint8_t* State() {
        int size = 0;
        return gGameState.PuzzleState(18, 0, &size);
    }

    GearHost host_;
    ScopedGameHost scopedHost_{host_};
};

TEST_F(GearScreenTest, SolvedByLeverPresses) {
    With([](GearPuzzle& g) {
        EXPECT_EQ(g.Train().position, kGearStart);
        EXPECT_EQ(Press(g, 0, 50), Button::kDrawReleased);
        for (int n = 0; n < 3; ++n) {
            EXPECT_FALSE(g.IsEnded());
            Press(g, 1, 50);  // the middle lever's upper part turns backwards
        }
        EXPECT_EQ(g.Train().position, (std::array<int, 3>{0, 0, 0}));
        EXPECT_TRUE(g.IsEnded());
    });
    SpecialScreenRows()[9].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    // Four turns of 32 + 3 x 18 steps and 6 lever cells each, then the closing wait.
    EXPECT_EQ(host_.waits, 32 + 3 * 18 + 4 * 6 + 1);
    const uint8_t* own = State() + kPuzzleScreenDataOffset;
    EXPECT_EQ(own[0], 1);
    EXPECT_EQ(own[1], 0);
    EXPECT_EQ(own[2], 0);
    EXPECT_EQ(own[3], 0);
    EXPECT_EQ(State()[kPuzzleOnceOffset] & 1, 1);  // the opening narration is not heard again
}

// The solved pause shows the solved gears on the board; the screen beneath comes back after it.
TEST_F(GearScreenTest, TheSolvedPauseShowsTheBoard) {
    FillScreen(kUnder);
    GearHost* host = &host_;
    static Rect board;
    static uint32_t during = 0;
    With([host](GearPuzzle& g) {
        board = g.WindowRect();
        for (int n = 0; n < 4; ++n)
            Press(g, n == 0 ? 0 : 1, 50);
        ASSERT_TRUE(g.IsEnded());
        host->onWait = [] {
            during = pgWinMan->Screen()->GetPixel(board.left + 20, board.top + 20);
        };
    });
    SpecialScreenRows()[9].launcher(0, 0);
    ASSERT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_NE(during, Value(kUnder));
    EXPECT_EQ(Pixel(board.left + 20, board.top + 20), Value(kUnder));
}

TEST_F(GearScreenTest, EveryVisitStartsAtTheSamePositions) {
    With([](GearPuzzle& g) {
        Press(g, 2, 150);
        g.OnCommand(g.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[9].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    const uint8_t* own = State() + kPuzzleScreenDataOffset;
    EXPECT_EQ(own[1], (22 - 34 % 32 + 32) % 32);  // the lower half turns backwards; kept
    With([](GearPuzzle& g) {
        EXPECT_EQ(g.Train().position, kGearStart);
        g.OnCommand(g.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[9].launcher(0, 0);
}

TEST_F(GearScreenTest, APressWhileBusyDoesNothing) {
    GearHost* host = &host_;
    With([host](GearPuzzle& g) {
        int inner = 0;
        host->onWait = [&g, &inner] {
            EXPECT_EQ(g.LeverBusy(), 1);
            inner = Press(g, 2, 50);
        };
        Press(g, 0, 50);
        EXPECT_EQ(inner, Button::kDrawReleased);
        EXPECT_EQ(g.LeverBusy(), 0);
        GearTrain once;
        once.Turn(0, 1);
        EXPECT_EQ(g.Train().position, once.position);
        g.OnCommand(g.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[9].launcher(0, 0);
}

TEST_F(GearScreenTest, TheOutcomeComesOnlyAtTheEndOfATurn) {
    With([](GearPuzzle& g) {
        // One step from here passes through 0, 0, 0; the turn goes on past it.
        g.Train().position = {31, 1, 33};
        Press(g, 0, 50);
        EXPECT_FALSE(g.IsEnded());
        EXPECT_EQ(puzzle_test::ScriptedPuzzleFixture::Outcome(), kPuzzleOpen);
        g.OnCommand(g.GetDlgItem(kIdOK), 100);
    });
    SpecialScreenRows()[9].launcher(0, 0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

}  // namespace
