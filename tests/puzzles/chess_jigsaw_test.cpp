// The chess squares from their row of the special-screen table: a man dropped on an occupied
// square goes to the nearest free one, a man far from every square stays where it is, men lower
// on the screen stand in front, and only each man on its own square solves (without points).
#include "puzzles/chess_jigsaw.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::kEntertainment;

class ChessJigsawTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(ChessJigsaw&)> step) { ScriptedPuzzleFixture::With(step); }
    static void Launch() { SpecialScreenRows()[20].launcher(0, 0); }
    // Stands man i with its foot on square s, 'dx' pixels right of it.
    static void Stand(ChessJigsaw& d, int i, int s, int dx = 0) {
        const Point t = d.Targets()[static_cast<size_t>(s)];
        const Rect& r = d.Piece(i).rect;
        puzzle_test::DragPiece(d, i, t.x + dx - RectWidth(r) / 2, t.y - RectHeight(r) + 1);
    }
    static int Foot(ChessJigsaw& d, int i) {
        const Point ref = d.ReferencePoint(d.Piece(i));
        for (int s = 0; s < d.TargetCount(); ++s)
            if (d.Targets()[static_cast<size_t>(s)] == ref) return s;
        return -1;
    }
    static int StackPosition(ChessJigsaw& d, int i) {
        const auto& stack = d.Stack();
        return static_cast<int>(std::find(stack.begin(), stack.end(), i) - stack.begin());
    }
};

TEST_F(ChessJigsawTest, AManDroppedOnAnOccupiedSquareGoesToTheNearestFreeOne) {
    With([](ChessJigsaw& d) {
        ASSERT_GE(d.TargetCount(), 58);
        Stand(d, 0, 40);
        EXPECT_EQ(Foot(d, 0), 40);
        // Square 40 starts a row: the three squares round it are equally near, and the first
        // of them in order takes the man.
        Stand(d, 1, 40);
        EXPECT_EQ(Foot(d, 1), 32);
        // With all three taken, the man goes to a diagonal neighbour, beyond the tolerance.
        Stand(d, 2, 41);
        Stand(d, 3, 48);
        Stand(d, 5, 40);
        EXPECT_EQ(Foot(d, 5), 33);
        EXPECT_EQ(d.Tolerance(), 26);  // put back after the search
        // Far from every square: stays where it was dropped.
        puzzle_test::DragPiece(d, 5, 0, 0);
        EXPECT_EQ(d.Piece(5).rect.left, 0);
        EXPECT_EQ(d.Piece(5).rect.top, 0);
        EXPECT_EQ(Foot(d, 5), -1);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(ChessJigsawTest, MenLowerOnTheScreenStandInFront) {
    With([](ChessJigsaw& d) {
        Stand(d, 0, 18);
        Stand(d, 1, 10);  // dropped last, but higher up: behind man 0
        EXPECT_LT(StackPosition(d, 1), StackPosition(d, 0));
        Stand(d, 1, 26);
        EXPECT_GT(StackPosition(d, 1), StackPosition(d, 0));
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
}

TEST_F(ChessJigsawTest, OnlyEachManOnItsOwnSquareSolvesAndNothingIsPaid) {
    gGameState.SetWord(kScoreOffset, 0);
    With([](ChessJigsaw& d) {
        // Men 0 and 1 swapped.
        Stand(d, 0, kChessRequiredSquares[1]);
        Stand(d, 1, kChessRequiredSquares[0]);
        for (int i = 2; i < 6; ++i)
            Stand(d, i, kChessRequiredSquares[static_cast<size_t>(i)]);
        EXPECT_FALSE(d.IsEnded());
        puzzle_test::DragPiece(d, 0, 0, 0);
        Stand(d, 1, kChessRequiredSquares[1]);
        EXPECT_FALSE(d.IsEnded());
        Stand(d, 0, kChessRequiredSquares[0], 3);
        EXPECT_TRUE(d.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(gGameState.Word(kScoreOffset), 0);
    EXPECT_FALSE(gGameState.IsPuzzleSolved(kJigsawSolvedBase + kChessJigsawRow));
}

TEST_F(ChessJigsawTest, TheSkipSequenceGivesThreeAndTheManPlacesAreKept) {
    SetLevel(kEntertainment);
    With([](ChessJigsaw& d) { Stand(d, 2, 12); });
    puzzle_test::TypeSkip();
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    With([](ChessJigsaw& d) {
        EXPECT_EQ(Foot(d, 2), 12);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
}

}  // namespace
