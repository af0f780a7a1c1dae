// The chess problem from its row of the special-screen table over the kit's boards and move tree:
// the scale and row tables, the choices offered, a preview and its taking back, a play that
// cancels another row's preview, a mating move (solved), a mating answer (not solved), the events
// of moves played in order, and a screen without a move tree.
#include "puzzles/chess_puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/game_events.h"
#include "piece_screen_helpers.h"
#include "puzzle_fixture.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_sound.h"
#include "puzzles/special_screen_table.h"
#include "testkit/library_writer.h"
#include "testkit/puzzle_data.h"

namespace {

TEST(ChessTablesTest, APerspectivePieceTakesTheScaleOfTheFirstThresholdAtOrAboveIt) {
    const std::pair<int, int> cases[] = {{400, 100}, {272, 100}, {271, 95}, {248, 95}, {247, 90},
                                         {226, 90},  {225, 82},  {209, 82}, {208, 80}, {193, 80},
                                         {192, 75},  {179, 75},  {178, 73}, {167, 73}, {166, 70},
                                         {0, 70},    {-20, 70}};
    for (const auto& [y, percent] : cases)
        EXPECT_EQ(ChessPerspectiveScale(y), percent) << y;
}

TEST(ChessTablesTest, TheButtonRowsLeaveAOnePixelGapBelowEachButton) {
    const std::pair<int, int> cases[] = {{269, -1}, {270, 0}, {288, 0}, {289, -1}, {290, 1},
                                         {309, -1}, {410, 7}, {428, 7}, {429, -1}, {430, -1}};
    for (const auto& [y, row] : cases)
        EXPECT_EQ(ChessButtonRow(y), row) << y;
}

constexpr int kPreviewColumnX = 400;
constexpr int kPlayColumnX = 580;

// The rows of the kit's first choice: moves 0, 1 and 3 (rows 5, 1 and 4).
constexpr int kMateRow = 5;     // move 0: mates
constexpr int kCheckRow = 1;    // move 1: check, takes the man on square 12
constexpr int kQuietRow = 4;    // move 3
constexpr int kLabel8Row = 7;   // move 4
constexpr int kSecondMate = 3;  // row of move 2
constexpr int kLastRow = 6;     // row of move 7

class ChessPuzzleTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    static void With(std::function<void(ChessPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    static void Launch() { SpecialScreenRows()[24].launcher(0, 0); }
    static void Click(ChessPuzzle& d, int x, int y) {
        d.OnLBDown(d.Left() + x, d.Top() + y);
        d.OnLBUp(d.Left() + x, d.Top() + y);
    }
    static void Preview(ChessPuzzle& d, int row) { Click(d, kPreviewColumnX, 275 + 20 * row); }
    static void Play(ChessPuzzle& d, int row) { Click(d, kPlayColumnX, 275 + 20 * row); }
    // The square (0-127) under piece i's anchor; -1 when it stands on none.
    static int SquareOf(ChessPuzzle& d, int i) {
        const Point ref = d.ReferencePoint(d.Piece(i));
        const auto& t = d.Targets();
        const auto at = std::find(t.begin(), t.end(), ref);
        return at == t.end() ? -1 : static_cast<int>(at - t.begin());
    }
    static std::vector<int> Squares(ChessPuzzle& d) {
        std::vector<int> squares;
        for (int i = 0; i < d.PieceCount(); ++i)
            squares.push_back(SquareOf(d, i));
        return squares;
    }
    static std::vector<int> StartSquares() {
        std::vector<int> squares;
        for (int board = 0; board < 2; ++board)
            for (int s : testkit::kChessStartSquares)
                squares.push_back(s + 64 * board);
        return squares;
    }
    static bool EventDone(int n) { return gGameState.GetState(kEventFlags, n) & 1; }

    puzzle_test::WaitRecordingHost host_;
    ScopedGameHost installHost_{host_};
    puzzle_test::NarrationRecorder speech_;
    ScopedPuzzleSound installSpeech_{&speech_};
};

TEST_F(ChessPuzzleTest, OpeningStandsThePiecesOnTheirSquaresAndOffersTheFirstChoice) {
    With([](ChessPuzzle& d) {
        ASSERT_EQ(d.PieceCount(), 46);
        ASSERT_EQ(d.TargetCount(), 128);
        EXPECT_EQ(Squares(d), StartSquares());
        for (int k = 0; k < kChessRows; ++k) {
            const bool offered = k == kMateRow || k == kCheckRow || k == kQuietRow;
            EXPECT_EQ(d.Record(k).state, offered ? 1 : 0) << k;
            EXPECT_EQ(d.Record(k).move, kChessRowOrder[static_cast<size_t>(k)]) << k;
            EXPECT_EQ(d.PreviewButton(k), offered ? 1 : 0) << k;
            EXPECT_EQ(d.PlayButton(k), offered ? 1 : 0) << k;
        }
        EXPECT_EQ(d.Text(400), "KQRBNP");
        // Perspective pieces are drawn smaller the farther back they stand.
        for (int i = 0; i < d.PieceCount(); ++i) {
            const int bottom = d.Piece(i).rect.bottom;
            EXPECT_EQ(d.Piece(i).scale, i < 23 ? 100 : ChessPerspectiveScale(bottom)) << i;
        }
        EXPECT_EQ(d.Piece(23 + 2).scale, 75);    // the far row
        EXPECT_EQ(d.Piece(23 + 13).scale, 100);  // the near row
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(ChessPuzzleTest, APreviewShowsTheMoveOnTheFlatBoardAndASecondClickTakesItBack) {
    With([](ChessPuzzle& d) {
        Preview(d, kCheckRow);
        EXPECT_EQ(d.Selected(), kCheckRow);
        EXPECT_EQ(d.PreviewButton(kCheckRow), 2);
        std::vector<int> moved = StartSquares();
        moved[14] = 12;  // the rook takes the man on square 12
        moved[0] = -1;
        EXPECT_EQ(Squares(d), moved);
        EXPECT_GE(d.Piece(0).rect.left, 1000);
        Preview(d, kCheckRow);
        EXPECT_EQ(d.Selected(), -1);
        EXPECT_EQ(d.PreviewButton(kCheckRow), 1);
        EXPECT_EQ(Squares(d), StartSquares());
        EXPECT_EQ(d.MovesPlayed(), 0);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

TEST_F(ChessPuzzleTest, ClicksOnTheGapsAndOnRowsNotOfferedDoNothing) {
    With([](ChessPuzzle& d) {
        Click(d, kPreviewColumnX, 270 + 20 * kCheckRow - 1);  // the gap above row 1
        Click(d, kPlayColumnX, 270 + 20 * kMateRow + 19);     // the gap below row 5
        Preview(d, 0);                                        // move 5: not offered
        Play(d, 2);                                           // move 6: not offered
        Click(d, 450, 275 + 20 * kMateRow);                   // the label, between the columns
        EXPECT_EQ(d.Selected(), -1);
        EXPECT_EQ(Squares(d), StartSquares());
        EXPECT_FALSE(d.IsEnded());
        Click(d, kPreviewColumnX, 270 + 20 * kCheckRow);  // the row's first line acts
        EXPECT_EQ(d.Selected(), kCheckRow);
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
}

TEST_F(ChessPuzzleTest, AMatingMoveSolvesTheScreenAfterTheSpeech) {
    With([](ChessPuzzle& d) {
        Play(d, kMateRow);
        EXPECT_EQ(SquareOf(d, 13), 59);
        EXPECT_EQ(SquareOf(d, 13 + 23), 59 + 64);
        EXPECT_TRUE(d.Finished());
        EXPECT_TRUE(d.IsEnded());
        EXPECT_EQ(d.Record(kMateRow).state, 2);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(speech_.speeches, (std::vector<std::pair<int, int>>{{96, 12}}));
    EXPECT_TRUE(EventDone(625));  // move 0 played first
    EXPECT_FALSE(gGameState.IsPuzzleSolved(kJigsawSolvedBase + kChessPuzzleRow));  // no points
}

TEST_F(ChessPuzzleTest, PlayingWhileAnotherRowIsPreviewedTakesThatPreviewBackFirst) {
    With([](ChessPuzzle& d) {
        Preview(d, kCheckRow);
        ASSERT_EQ(SquareOf(d, 0), -1);
        Play(d, kMateRow);
        std::vector<int> after = StartSquares();
        after[13] = 59;
        after[13 + 23] = 59 + 64;
        EXPECT_EQ(Squares(d), after);
        EXPECT_EQ(d.PreviewButton(kCheckRow), 1);
        EXPECT_EQ(d.Selected(), -1);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(ChessPuzzleTest, AMatingAnswerEndsTheScreenUnsolvedAfterFiveSeconds) {
    With([this](ChessPuzzle& d) {
        // The previewed move is played as it stands on the flat board.
        Preview(d, kCheckRow);
        Play(d, kCheckRow);
        EXPECT_EQ(std::ranges::count(host_.waits, std::make_pair(1000, 1)), 1);
        EXPECT_EQ(Pixel(d.Left() + 31, d.Top() + 411), Value(0x181818));  // the result box
        std::vector<int> after = StartSquares();
        after[14] = 12;  // the rook takes the man on 12 on both boards
        after[14 + 23] = 12 + 64;
        after[0] = after[23] = -1;
        after[1] = 4;  // the answer: reply 3
        after[1 + 23] = 4 + 64;
        EXPECT_EQ(Squares(d), after);
        EXPECT_FALSE(d.IsEnded());
        // The second choice: moves 2 and 4, move 4 under the ninth label; the row just played
        // stays empty and disabled.
        for (int k = 0; k < kChessRows; ++k) {
            const int state = k == kSecondMate || k == kLabel8Row ? 1 : k == kCheckRow ? 2 : 0;
            EXPECT_EQ(d.Record(k).state, state) << k;
            EXPECT_EQ(d.PlayButton(k), state == 1 ? 1 : 0) << k;
        }
        EXPECT_EQ(d.Record(kLabel8Row).label, 8);
        EXPECT_EQ(d.Record(kSecondMate).label, 2);
        Play(d, kLabel8Row);
        EXPECT_EQ(SquareOf(d, 1), 2);  // reply 6
        EXPECT_TRUE(d.Finished());
        EXPECT_TRUE(d.IsEnded());
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(host_.waits.back(), std::make_pair(5000, 2));
    EXPECT_TRUE(speech_.speeches.empty());
    EXPECT_FALSE(EventDone(625));  // move 1 first leaves the line
}

TEST_F(ChessPuzzleTest, AQuietLineGoesOnToTheNextChoice) {
    With([](ChessPuzzle& d) {
        Play(d, kQuietRow);
        EXPECT_EQ(SquareOf(d, 19), 29);
        EXPECT_EQ(SquareOf(d, 12), 54);  // reply 5
        for (int k = 0; k < kChessRows; ++k)
            EXPECT_EQ(d.PlayButton(k), k == kLastRow ? 1 : 0) << k;
        Play(d, kLastRow);
        EXPECT_EQ(SquareOf(d, 15), 61);
        EXPECT_EQ(d.MovesPlayed(), 2);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
}

TEST_F(ChessPuzzleTest, MovesPlayedInTheirOrderMarkTheirEvents) {
    struct Case {
        std::vector<int> moves;
        std::vector<int> events;
    };
    const std::vector<Case> cases = {
        {{0, 1, 2}, {625, 626, 627}},
        {{1, 0, 2}, {}},
        {{0, 2, 2}, {625}},
        {{0, 1, 3, 3}, {625, 626}},
    };
    for (const Case& c : cases) {
        gGameState.ResetGame();
        With([&c](ChessPuzzle& d) {
            for (int m : c.moves)
                d.CountMove(m);
            EXPECT_EQ(d.MovesPlayed(), static_cast<int>(c.moves.size()));
            EXPECT_EQ(d.OnLine(), c.events.size() == c.moves.size());
            d.OnKeyDown(plat::VK_ESCAPE);
        });
        Launch();
        for (int e = 625; e < 625 + 8; ++e) {
            const bool marked = std::ranges::count(c.events, e) > 0;
            EXPECT_EQ(EventDone(e), marked) << c.moves.size() << " " << e;
        }
    }
}

TEST_F(ChessPuzzleTest, WithoutAMoveTreeNothingIsOffered) {
    std::vector<testkit::LibraryMember> members = testkit::JigsawLibraryMembers();
    std::erase_if(members, [](const auto& m) { return m.name == "chess2.mov"; });
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.HostDir() + "/jigsaw.ls", members));
    With([](ChessPuzzle& d) {
        EXPECT_EQ(d.Tree().Size(), 0);
        for (int k = 0; k < kChessRows; ++k) {
            EXPECT_EQ(d.Record(k).state, 0) << k;
            Play(d, k);
        }
        EXPECT_EQ(Squares(d), StartSquares());
        EXPECT_FALSE(d.IsEnded());
        d.OnKeyDown(plat::VK_ESCAPE);
    });
    Launch();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
}

}  // namespace
