// The domino square: the magic-square test from tables, and the screen from its row of the
// special-screen table: snapping to the slots, a square solved by drags in any of its eight
// forms, two dominoes on one slot, the skip that lays out the solution, the flash with its
// speech, and a solved board that ends at once when reopened.
#include "puzzles/domino_puzzle.h"

#include <gtest/gtest.h>

#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/special_screen_table.h"
#include "testkit/puzzle_data.h"

namespace {

using puzzle_test::kEntertainment;

using Square = std::array<int, kDominoSlots>;

// The eight forms of a square: four turns, each also mirrored.
std::vector<Square> AllForms(const Square& s) {
    std::vector<Square> out;
    Square cur = s;
    for (int turn = 0; turn < 4; ++turn) {
        out.push_back(cur);
        Square mirrored;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mirrored[static_cast<size_t>(3 * r + c)] = cur[static_cast<size_t>(3 * r + 2 - c)];
        out.push_back(mirrored);
        Square turned;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                turned[static_cast<size_t>(3 * c + 2 - r)] = cur[static_cast<size_t>(3 * r + c)];
        cur = turned;
    }
    return out;
}

TEST(DominoModel, EveryFormOfTheMagicSquareAddsUpAndOthersDoNot) {
    const std::vector<Square> forms = AllForms(kDominoSolution);
    for (size_t k = 0; k < forms.size(); ++k) {
        EXPECT_TRUE(DominoIsMagic(forms[k])) << k;
        for (size_t j = 0; j < k; ++j)
            EXPECT_NE(forms[j], forms[k]) << j << " " << k;
    }
    Square swapped = kDominoSolution;
    std::swap(swapped[0], swapped[1]);
    EXPECT_FALSE(DominoIsMagic(swapped));
    Square empty = kDominoSolution;
    empty[4] = kDominoEmpty;
    EXPECT_FALSE(DominoIsMagic(empty));
    // Every row and column adds up, but not the diagonals.
    EXPECT_FALSE(DominoIsMagic(Square{3, 7, 11, 11, 3, 7, 7, 11, 3}));
}

class DominoTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(DominoPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    static void Launch() { SpecialScreenRows()[2].launcher(0, 0); }
    static Point Slot(const JigsawDlg& d, int t) { return d.Targets()[static_cast<size_t>(t)]; }
    // Lays the domino of each slot's value onto the slot, 'off' pixels away.
    static void LayOut(DominoPuzzle& d, const Square& s, int off = 0) {
        for (int t = 0; t < kDominoSlots; ++t)
            puzzle_test::DragPiece(d, s[static_cast<size_t>(t)] - 3, Slot(d, t).x + off,
                                   Slot(d, t).y - off);
    }

    puzzle_test::WaitRecordingHost host_;
    ScopedGameHost scopedHost_{host_};
    puzzle_test::NarrationRecorder speech_;
    ScopedPuzzleSound installSpeech_{&speech_};
};

TEST_F(DominoTest, EveryFormSolves) {
    SetLevel(kEntertainment);
    for (const Square& form : AllForms(kDominoSolution)) {
        gGameState.ResetGame();
        SetLevel(kEntertainment);
        With([form](DominoPuzzle& d) {
            LayOut(d, form, 7);
            EXPECT_TRUE(d.IsEnded());
        });
        Launch();
        EXPECT_EQ(Outcome(), kPuzzleSolved);
        EXPECT_EQ(gGameState.Byte(kDominoDoneOffset), 1);
    }
}

TEST_F(DominoTest, SnapsWithinTenPixelsAndTwoOnOneSlotDoNotSolve) {
    SetLevel(kEntertainment);
    With([](DominoPuzzle& d) {
        puzzle_test::DragPiece(d, 0, Slot(d, 4).x + 10, Slot(d, 4).y - 10);
        EXPECT_EQ(d.Piece(0).rect.left, Slot(d, 4).x);
        EXPECT_EQ(d.Piece(0).rect.top, Slot(d, 4).y);
        puzzle_test::DragPiece(d, 0, Slot(d, 4).x + 11, Slot(d, 4).y);
        EXPECT_EQ(d.Piece(0).rect.left, Slot(d, 4).x + 11);
        puzzle_test::DragPiece(d, 0, 560, 300);  // out of the way
        // The solution but for the last domino, which lies on the first one's slot.
        Square s = kDominoSolution;
        for (int t = 0; t < kDominoSlots - 1; ++t)
            puzzle_test::DragPiece(d, s[static_cast<size_t>(t)] - 3, Slot(d, t).x, Slot(d, t).y);
        puzzle_test::DragPiece(d, s[8] - 3, Slot(d, 0).x, Slot(d, 0).y);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(d.IsSolved(), 0);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(gGameState.Byte(kDominoDoneOffset), 0);
    EXPECT_TRUE(host_.waits.empty());
}

TEST_F(DominoTest, SkippingLaysOutTheSolutionFlashesAndPaysNothing) {
    SetLevel(kEntertainment);
    gGameState.SetWord(kScoreOffset, 0);
    speech_.channel = 5;
    speech_.playingPolls = 3;
    std::vector<bool> flashFrame;
    host_.onWait = [this, &flashFrame] {
        // Domino 1 (4 pips) lies on slot 0 of the built-in solution; the dialog at (0, 0).
        const Point slot(testkit::kDominoSlotLeft, testkit::kDominoSlotTop);
        flashFrame.push_back(Pixel(slot.x - kDominoMarkOffset + 5, slot.y + 5) ==
                             Value(testkit::PuzzleCellColor(0xFFE000, 1)));
    };
    puzzle_test::TypeSkip();
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_EQ(gGameState.Word(kScoreOffset), 0);
    EXPECT_EQ(gGameState.Byte(kDominoDoneOffset), 1);
    EXPECT_EQ(speech_.speeches, (std::vector<std::pair<int, int>>{{96, 5}}));
    std::vector<std::pair<int, int>> waits(kDominoFlashes, {kDominoFlashMs, 0});
    waits.insert(waits.end(), 3, {kDominoSpeechPollMs, 0});
    EXPECT_EQ(host_.waits, waits);
    ASSERT_GE(flashFrame.size(), 2u);
    EXPECT_TRUE(flashFrame[0]);   // i = 1: the flash frame
    EXPECT_FALSE(flashFrame[1]);  // i = 2: the slot mark

    // The solution was kept: the board reopens solved and ends at once.
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    host_.waits.clear();
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(host_.waits.size(), static_cast<size_t>(kDominoFlashes));
    EXPECT_TRUE(puzzle_test::Steps().empty());
}

}  // namespace
