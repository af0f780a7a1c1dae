// The letter grid: cursor moves over a target with gaps, typing that runs on to the next row,
// Backspace, the click mapping, persistence, a complete grid on opening, the skip that decodes
// the orders without points, and the copy of the grid's background while inactive.
#include "puzzles/credo_puzzle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_active.h"
#include "graphics/canvas.h"
#include "platform/virtual_keys.h"
#include "puzzle_fixture.h"
#include "puzzles/special_screen_table.h"

namespace {

using puzzle_test::Char;
using puzzle_test::KeyDown;
using puzzle_test::Steps;

// Rows with gaps: "AB CD", "EFG", " H IJ".
CredoGrid StandIn() {
    CredoGrid grid;
    grid.SetRow(0, "AB CD");
    grid.SetRow(1, "EFG");
    grid.SetRow(2, " H IJ");
    // A missing string ends the target, as the screen reads it.
    if (grid.SetRow(3, "Invalid String ID")) grid.SetRow(4, "KLM");
    return grid;
}

TEST(CredoGridTest, TheTargetStopsAtAMissingString) {
    const CredoGrid grid = StandIn();
    EXPECT_EQ(grid.lastRow, 2);
    EXPECT_EQ(grid.rowLength[0], 5);
    EXPECT_EQ(grid.rowLength[2], 5);
    EXPECT_EQ(std::strlen(grid.target), 3u * kCredoColumns);
    EXPECT_TRUE(grid.IsLetter(0, 4));
    EXPECT_FALSE(grid.IsLetter(0, 2));   // the gap between words
    EXPECT_FALSE(grid.IsLetter(0, 20));  // the last column is always blank
    EXPECT_FALSE(grid.IsLetter(3, 0));
}

TEST(CredoGridTest, CursorMovesWrapAndSkipGaps) {
    struct Case {
        int row, column;
        const char* keys;  // r l u d h (Home) p (PgUp) e (End) n (PgDn)
        int endRow, endColumn;
    };
    const Case cases[] = {
        {0, 1, "r", 0, 3}, {0, 4, "r", 0, 0}, {0, 0, "l", 0, 4}, {0, 3, "l", 0, 1},
        {1, 2, "r", 1, 0}, {2, 1, "r", 2, 3}, {2, 4, "r", 2, 1}, {2, 1, "l", 2, 4},
        {0, 0, "d", 1, 0}, {1, 0, "d", 0, 0},  // row 2 has a gap in column 0
        {0, 1, "d", 1, 1}, {1, 1, "d", 2, 1}, {2, 1, "d", 0, 1}, {0, 1, "u", 2, 1},
        {0, 2, "d", 1, 2}, {0, 5, "d", 0, 5},  // a column without letters leaves the cursor
        {2, 4, "h", 2, 0}, {2, 4, "p", 0, 0}, {1, 0, "e", 1, 2}, {0, 0, "n", 2, 4},
    };
    for (const Case& c : cases) {
        CredoGrid grid = StandIn();
        grid.row = c.row;
        grid.column = c.column;
        for (const char* k = c.keys; *k; ++k) {
            switch (*k) {
                case 'r':
                    grid.Right();
                    break;
                case 'l':
                    grid.Left();
                    break;
                case 'u':
                    grid.Up();
                    break;
                case 'd':
                    grid.Down();
                    break;
                case 'h':
                    grid.Home();
                    break;
                case 'p':
                    grid.PageUp();
                    break;
                case 'e':
                    grid.End();
                    break;
                case 'n':
                    grid.PageDown();
                    break;
            }
        }
        EXPECT_EQ(grid.row, c.endRow) << c.row << "," << c.column << " " << c.keys;
        EXPECT_EQ(grid.column, c.endColumn) << c.row << "," << c.column << " " << c.keys;
    }
    CredoGrid empty;  // no target: the moves end without a letter cell
    empty.Right();
    empty.Down();
    EXPECT_EQ(empty.row, 0);
    EXPECT_EQ(empty.column, 0);
}

TEST(CredoGridTest, TypingAdvancingAndTheCaseInsensitiveCheck) {
    CredoGrid grid = StandIn();
    for (const char ch : std::string("abcDefg")) {
        EXPECT_TRUE(grid.Type(ch));
        grid.Advance();
    }
    // "abcd" filled row 0, the wrap moved on to row 1.
    EXPECT_EQ(std::string(grid.typed, 5), "AB CD");
    EXPECT_EQ(std::string(grid.typed + kCredoColumns, 3), "EFG");
    // 'g' ended row 1; Down from there passes row 2's gap in column 0 and wraps to row 0.
    EXPECT_EQ(grid.row, 0);
    EXPECT_EQ(grid.column, 0);
    EXPECT_FALSE(grid.Type('.'));
    EXPECT_FALSE(grid.IsSolved());
    grid.row = 2;
    grid.column = 1;
    for (const char ch : std::string("hij")) {
        grid.Type(ch);
        grid.Advance();
    }
    EXPECT_TRUE(grid.IsSolved());
    CredoGrid mixed;
    mixed.SetRow(0, "Ab");
    mixed.typed[0] = 'A';
    mixed.typed[1] = 'B';
    EXPECT_TRUE(mixed.IsSolved());
}

TEST(CredoGridTest, ClickMapping) {
    struct Case {
        int dx, dy;
        bool hit;
        int row, column;
    };
    const Case cases[] = {
        {0, 0, true, 0, 0},        {12, 35, true, 0, 0},
        {13, 0, false, 0, 0},      {14, 0, false, 0, 0},
        {15, 36, true, 1, 1},      {-1, 0, false, 0, 0},
        {0, -1, false, 0, 0},      {4 * 15, 4 * 36, true, 4, 4},
        {0, 5 * 36, false, 0, 0},  {19 * 15 + 2, 0, true, 0, 19},
        {20 * 15, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int r = -1, col = -1;
        EXPECT_EQ(CredoGrid::CellAt(c.dx, c.dy, &r, &col), c.hit) << c.dx << "," << c.dy;
        if (!c.hit) continue;
        EXPECT_EQ(r, c.row);
        EXPECT_EQ(col, c.column);
    }
}

class CredoScreenTest : public puzzle_test::ScriptedPuzzleFixture {
protected:
    void SetUp() override {
        ScriptedPuzzleFixture::SetUp();
        SetLevel(puzzle_test::kEntertainment);
        gGameState.SetWord(kScoreOffset, 0);
    }
    static void With(std::function<void(CredoPuzzle&)> step) { ScriptedPuzzleFixture::With(step); }
    static int16_t Score() { return static_cast<int16_t>(gGameState.Word(kScoreOffset)); }
    static int Item(int n) { return gGameState.Byte(kItemStatesOffset + n); }
    static uint8_t* Own() {
        int size = 0;
        return gGameState.PuzzleState(14, 0, &size) + kPuzzleScreenDataOffset;
    }
    static void Type(const char* text) {
        for (const char* s = text; *s; ++s)
            Char(*s);
    }
    static void Exit() {
        With([](CredoPuzzle& c) { c.OnCommand(c.GetDlgItem(kIdOK), 100); });
    }
    static void Open() { SpecialScreenRows()[25].launcher(0, 0); }
};

// The sample's hidden text: "Ida Berg", "Trust the night", "Otto Lindahl",
// "Walk by the harbour", "Morning".
TEST_F(CredoScreenTest, SolvedDecodesTheOrdersAndPays) {
    Type(
        "idaberg"
        "trustthenight"
        "ottolindahl"
        "walkbytheharbour"
        "mornin");
    With([](CredoPuzzle& c) {
        EXPECT_EQ(c.Grid().row, 4);
        EXPECT_EQ(c.Grid().column, 6);
        EXPECT_FALSE(c.IsEnded());
    });
    Type("G");
    Open();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(Score(), 15);
    EXPECT_EQ(Item(kCredoCodedItem), 2);
    EXPECT_EQ(Item(kCredoDecodedItem), 1);
    // Reopened, the complete grid sets the outcome at once.
    Steps().clear();
    gGameState.SetByteVar(kPuzzleOutcomeVar, 7);
    With([](CredoPuzzle&) { EXPECT_EQ(Outcome(), kPuzzleSolved); });
    Exit();
    Open();
    EXPECT_EQ(Outcome(), kPuzzleSolved);
    EXPECT_EQ(Score(), 15);
}

TEST_F(CredoScreenTest, BackspaceBlanksAndMovesLeftAndTheGridPersists) {
    Type("ida");
    KeyDown(plat::VK_BACK);  // blanks (0, 4), which is empty anyway, then moves left
    With([](CredoPuzzle& c) {
        EXPECT_EQ(c.Grid().column, 2);
        EXPECT_EQ(std::string(c.Grid().typed, 5), "IDA  ");
    });
    KeyDown(plat::VK_DELETE);
    With([](CredoPuzzle& c) {
        EXPECT_EQ(c.Grid().column, 1);
        EXPECT_EQ(std::string(c.Grid().typed, 5), "ID   ");
    });
    Exit();
    Open();
    EXPECT_EQ(Outcome(), kPuzzleOpen);
    EXPECT_EQ(Item(kCredoDecodedItem), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Own()), 5), "ID   ");
    With([](CredoPuzzle& c) {
        EXPECT_EQ(std::string(c.Grid().typed, 5), "ID   ");
        EXPECT_EQ(c.Grid().row, 0);
        EXPECT_EQ(c.Grid().column, 0);
        // A click on the first letter of row 2 moves the cursor there; one on a gap does not.
        c.ClickCell(c.Left() + kCredoX + 15 * 0 + 3, c.Top() + kCredoBaseY + 2 * 36 + 3);
        EXPECT_EQ(c.Grid().row, 2);
        c.ClickCell(c.Left() + kCredoX + 15 * 5 + 3, c.Top() + kCredoBaseY + 1 * 36 + 3);
        EXPECT_EQ(c.Grid().row, 2);
        EXPECT_EQ(c.Grid().column, 0);
        c.OnCommand(c.GetDlgItem(kIdOK), 100);
    });
    Open();
}

TEST_F(CredoScreenTest, SkipShowsTheTextStaysOpenAndDecodesWithoutPoints) {
    Type("839");
    With([](CredoPuzzle& c) {
        EXPECT_FALSE(c.IsEnded());
        EXPECT_TRUE(c.SkipUsed());
        EXPECT_EQ(std::string(c.Grid().typed, 8), "IDA BERG");
    });
    Exit();
    Open();
    EXPECT_EQ(Outcome(), kPuzzleSkipped);
    EXPECT_EQ(Score(), 0);
    EXPECT_EQ(Item(kCredoCodedItem), 2);
    EXPECT_EQ(Item(kCredoDecodedItem), 1);
}

TEST_F(CredoScreenTest, TheGridBackgroundIsCopiedWhileInactive) {
    gAppActive.store(0);
    With([](CredoPuzzle& c) {
        gAppActive.store(1);
        ASSERT_NE(c.SavedGrid(), nullptr);
        EXPECT_EQ(c.SavedGrid()->width, kCredoAreaRight - kCredoAreaLeft + 1);
        EXPECT_EQ(c.SavedGrid()->GetPixel(0, 0),
                  c.Background()->GetPixel(kCredoAreaLeft, kCredoAreaTop));
    });
    Type("i");
    With([](CredoPuzzle& c) { EXPECT_EQ(c.Grid().typed[0], 'I'); });
    Exit();
    Open();
    gAppActive.store(1);
}

}  // namespace
