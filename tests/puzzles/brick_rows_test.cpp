// The eight-brick board: the blocked diagonals and the eight-queens rule from tables, and the
// screen from its row of the special-screen table: drops that skip the blocked squares, a
// board solved by drags, the first visit's speech and a solved board reopened.
#include "puzzles/brick_rows_puzzle.h"

#include <gtest/gtest.h>

#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::kEntertainment;

TEST(BrickRowsModel, TheBlockedSquaresAreBothLongDiagonals) {
    for (int s = 0; s < 64; ++s) {
        const int r = s / 8, c = s % 8;
        EXPECT_EQ(BrickRowsSquareBlocked(s), r == c || c == 7 - r) << s;
    }
    EXPECT_FALSE(BrickRowsSquareBlocked(-1));
    EXPECT_FALSE(BrickRowsSquareBlocked(64));
}

TEST(BrickRowsModel, NoTwoInARowColumnOrDiagonal) {
    struct Case {
        std::vector<int> squares;
        bool ok;
    };
    const Case cases[] = {
        {{1, 12, 22, 24, 34, 47, 53, 59}, true},   // columns 1 4 6 0 2 7 5 3
        {{1, 12, 22, 24, 34, 47, 53, 51}, false},  // two in row 6
        {{1, 9}, false},                           // one column
        {{1, 2}, false},                           // one row
        {{1, 10}, false},                          // one anti-diagonal (c + 7 - r)
        {{2, 9}, false},                           // one diagonal (r + c)
        {{1, 11}, true},
        {{64}, false},  // off the board
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrickRowsNoConflict(c.squares), c.ok) << c.squares.size() << " " << c.squares[0];
}

class BrickRowsTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(BrickRowsPuzzle&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    static void Launch() { SpecialScreenRows()[10].launcher(0, 0); }
    static Point Square(const JigsawDlg& d, int s) { return d.Targets()[static_cast<size_t>(s)]; }
    // Lays brick i on square s, 'dx' pixels right of it.
    static void Lay(BrickRowsPuzzle& d, int i, int s, int dx = 0) {
        puzzle_test::DragPiece(d, i, Square(d, s).x + dx, Square(d, s).y);
    }
    static constexpr int kSolution[8] = {1, 12, 22, 24, 34, 47, 53, 59};

    puzzle_test::NarrationRecorder speech_;
    ScopedPuzzleSound installSpeech_{&speech_};
};

TEST_F(BrickRowsTest, ABrickNearestToABlockedSquareGoesToTheNearestFreeOne) {
    SetLevel(kEntertainment);
    With([](BrickRowsPuzzle& d) {
        ASSERT_EQ(d.TargetCount(), 64);
        // 20 pixels right of square 0 (blocked): square 1 is 28 pixels away.
        Lay(d, 0, 0, 20);
        EXPECT_EQ(d.Piece(0).targetIndex, 1);
        EXPECT_EQ(d.Piece(0).rect.left, Square(d, 1).x);
        // Right on square 9 (blocked): the free squares are 48 away, beyond the tolerance.
        Lay(d, 1, 9);
        EXPECT_NE(d.Piece(1).targetIndex, 9);
        EXPECT_EQ(d.Piece(1).rect.left, Square(d, 9).x);
        // A free square takes the brick.
        Lay(d, 2, 10, 15);
        EXPECT_EQ(d.Piece(2).targetIndex, 10);
        EXPECT_EQ(d.Piece(2).rect.left, Square(d, 10).x);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(BrickRowsTest, EightBricksWithoutAConflictSolveAndAConflictDoesNot) {
    SetLevel(kEntertainment);
    With([](BrickRowsPuzzle& d) {
        for (int i = 0; i < 7; ++i)
            Lay(d, i, kSolution[i]);
        // Square 58 shares column 2 with square 34.
        Lay(d, 7, 58);
        EXPECT_FALSE(d.IsEnded());
        Lay(d, 7, kSolution[7]);
        EXPECT_TRUE(d.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(BrickRowsTest, TheSpeechPlaysOnTheFirstVisitOnlyAndASolvedBoardStaysOpen) {
    gGameState.SetWord(kScoreOffset, 0);
    With([](BrickRowsPuzzle& d) {
        for (int i = 0; i < 8; ++i)
            Lay(d, i, kSolution[i]);
        EXPECT_TRUE(d.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(speech_.speeches, (std::vector<std::pair<int, int>>{{96, 14}}));
    const int16_t paid = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    EXPECT_GT(paid, 0);  // the panel's bonus

    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    With([](BrickRowsPuzzle& d) {
        // Solved at once, yet open until the player leaves.
        EXPECT_EQ(gGameState.GetByteVar(kPuzzleOutcomeVar), kPuzzleSolved);
        EXPECT_FALSE(d.IsEnded());
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(speech_.speeches.size(), 1u);
    EXPECT_EQ(static_cast<int16_t>(gGameState.Word(kScoreOffset)), paid);  // paid once
}

}  // namespace
