// The torn passcards from their row of the special-screen table: the variant picks the card,
// a card laid either way up solves, and a solved or skipped card exchanges the items and (the
// larger card) shows the whole card for two seconds.
#include "puzzles/passcard_puzzle.h"

#include <gtest/gtest.h>

#include "graphics/canvas.h"
#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::ItemState;
using puzzle_test::kEntertainment;

class PasscardTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(PasscardPuzzle&)> step) {
        ScriptedPuzzleFixture::With(step);
    }
    static void Launch(int32_t a) { SpecialScreenRows()[7].launcher(a, 0); }

    puzzle_test::WaitRecordingHost host_;
    ScopedGameHost scopedHost_{host_};
};

TEST_F(PasscardTest, TheVariantPicksTheCardAndTheItems) {
    struct Case {
        int32_t a;
        int row, pieces;
        int used, added;  // -1: no item changes
        bool whole;
    };
    const Case cases[] = {
        {0, kPasscardRow, 7, 68, 161, false},
        {1, kPasscardLargeRow, 10, 242, 74, true},
        {2, kPasscardLargeRow, 10, -1, -1, true},
        {0x10000, kPasscardRow, 7, 68, 161, false},  // only the low 16 bits count
    };
    for (const Case& c : cases) {
        gGameState.ResetGame();
        SetLevel(kEntertainment);
        host_.waits.clear();
        bool shown = false;
        host_.onWait = [this, &shown] {
            // The dialog covers the screen from (0, 0).
            shown = Pixel(kPasscardWholeX + 150, kPasscardWholeY + 95) == Value(0xE0E0D0);
        };
        With([c](PasscardPuzzle& p) {
            EXPECT_EQ(p.Row(), c.row) << c.a;
            EXPECT_EQ(p.PieceCount(), c.pieces) << c.a;
            EXPECT_EQ(p.TargetCount(), c.pieces) << c.a;  // the first of the two sets
            EXPECT_EQ(p.Targets().size(), static_cast<size_t>(2 * c.pieces));
        });
        puzzle_test::TypeSkip();
        Launch(c.a);
        EXPECT_EQ(Outcome(), kPuzzleSkipped) << c.a;
        // Every item the cards deal with, and only the variant's change.
        for (int item : {68, 161, 242, 74}) {
            const uint8_t want = item == c.used ? kStateUsed : item == c.added ? kStateInList : 0;
            EXPECT_EQ(ItemState(item) & (kStateUsed | kStateInList), want)
                << c.a << " item " << item;
        }
        EXPECT_EQ(shown, c.whole) << c.a;
        EXPECT_EQ(host_.waits.size(), c.whole ? 1u : 0u) << c.a;
        if (c.whole) {
            EXPECT_EQ(host_.waits[0], std::make_pair(kPasscardWholeMs, 0)) << c.a;
        }
    }
}

TEST_F(PasscardTest, LeavingUnsolvedChangesNoItemsAndShowsNothing) {
    With([](PasscardPuzzle& p) { p.OnKeyDown(plat::VK_ESCAPE); });
    Launch(1);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(ItemState(242), 0);
    EXPECT_EQ(ItemState(74), 0);
    EXPECT_TRUE(host_.waits.empty());
}

TEST_F(PasscardTest, ACardLaidUpsideDownSolves) {
    SetLevel(kEntertainment);
    With([](PasscardPuzzle& p) {
        const int n = p.PieceCount();
        for (int i = 0; i < n; ++i) {
            // Four steps of one: front, back, front again turned half round. 10 pixels off the
            // second set's target is still close enough.
            const Point t = p.Targets()[static_cast<size_t>(n + i)];
            const int off = i == 0 ? 10 : 0;
            puzzle_test::DragPiece(p, i, t.x + off, t.y - off, 4);
            EXPECT_EQ(p.Piece(i).orientation, 4) << i;
            EXPECT_EQ(p.IsEnded() != 0, i == n - 1) << i;
        }
    });
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_TRUE(ItemState(161) & kStateInList);
}

TEST_F(PasscardTest, ACardLaidUpsideDownOnTheFirstSetOrTooFarOffDoesNotSolve) {
    SetLevel(kEntertainment);
    With([](PasscardPuzzle& p) {
        const int n = p.PieceCount();
        for (int i = 0; i < n; ++i) {
            const Point t = p.Targets()[static_cast<size_t>(n + i)];
            puzzle_test::DragPiece(p, i, t.x + (i == 0 ? 11 : 0), t.y, 4);
        }
        EXPECT_FALSE(p.IsEnded());
        // Turned half round on the first set: that set wants the card lying normally.
        for (int i = 0; i < n; ++i)
            puzzle_test::DragPiece(p, i, p.Targets()[static_cast<size_t>(i)].x,
                                   p.Targets()[static_cast<size_t>(i)].y, 0);
        EXPECT_FALSE(p.IsEnded());
        p.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch(0);
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

}  // namespace
