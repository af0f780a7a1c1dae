// The special-screen table walked row by row: each row names its screen, starts that screen's
// launcher, and hands the interpreter the same launcher and flags.
#include "puzzles/special_screen_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "puzzles/atm_puzzle.h"
#include "puzzles/braille_puzzle.h"
#include "puzzles/brain_puzzle.h"
#include "puzzles/brick_puzzle.h"
#include "puzzles/brick_rows_puzzle.h"
#include "puzzles/briefcase_puzzle.h"
#include "puzzles/cell_door_puzzle.h"
#include "puzzles/chess_jigsaw.h"
#include "puzzles/chess_puzzle.h"
#include "puzzles/circuit_puzzle.h"
#include "puzzles/clock_puzzle.h"
#include "puzzles/comp_terminal_dlg.h"
#include "puzzles/credo_puzzle.h"
#include "puzzles/domino_puzzle.h"
#include "puzzles/fight_game.h"
#include "puzzles/gear_puzzle.h"
#include "puzzles/jigsaw_dlg.h"
#include "puzzles/keyg_puzzle.h"
#include "puzzles/keypad_code_puzzle.h"
#include "puzzles/keypad_puzzle.h"
#include "puzzles/letter_key_puzzle.h"
#include "puzzles/mag_key_puzzle.h"
#include "puzzles/name_tag_puzzle.h"
#include "puzzles/pass_picture_dlg.h"
#include "puzzles/passcard_puzzle.h"
#include "puzzles/phone_puzzle.h"
#include "puzzles/verse_puzzle_dlg.h"
#include "puzzles/video_phone_dlg.h"

namespace {

struct Expected {
    int row;
    const char* name;
    SpecialScreenLauncher launcher;
};

// Every screen and the row the scripts start it by; the video phone is the one row that leaves
// the screen as it is afterwards. The rows not listed start nothing.
const Expected kExpected[] = {
    {0, "KeypadCodePuzzle", KeypadCodePuzzle::Run},
    {1, "JigsawPuzzle", JigsawPuzzle::Run},
    {2, "DominoPuzzle", DominoPuzzle::Run},
    {3, "KeygPuzzle", KeygPuzzle::Run},
    {4, "BriefcasePuzzle", BriefcasePuzzle::Run},
    {5, "BraillePuzzle", BraillePuzzle::Run},
    {6, "CircuitPuzzle", CircuitPuzzle::Run},
    {7, "PasscardPuzzle", PasscardPuzzle::Run},
    {8, "NameTagPuzzle", NameTagPuzzle::Run},
    {9, "GearPuzzle", GearPuzzle::Run},
    {10, "BrickRowsPuzzle", BrickRowsPuzzle::Run},
    {11, "AtmPuzzle", AtmPuzzle::Run},
    {12, "PhonePuzzle", PhonePuzzle::Run},
    {13, "BrainPuzzle", BrainPuzzle::Run},
    {14, "VideoPhoneDlg", VideoPhoneDlg::Run},
    {15, "MagKeyPuzzle", MagKeyPuzzle::Run},
    {16, "BrickPuzzle", BrickPuzzle::Run},
    {17, "CellDoorPuzzle", CellDoorPuzzle::Run},
    {18, "FightGame", FightGame::Run},
    {19, "LetterKeyPuzzle", LetterKeyPuzzle::Run},
    {20, "ChessJigsaw", ChessJigsaw::Run},
    {21, "CompTerminalDlg", CompTerminalDlg::Run},
    {22, "KeypadPuzzle", KeypadPuzzle::Run},
    {24, "ChessPuzzle", ChessPuzzle::Run},
    {25, "CredoPuzzle", CredoPuzzle::Run},
    {26, "VersePuzzleDlg", VersePuzzleDlg::Run},
    {27, "ClockPuzzle", ClockPuzzle::Run},
    {28, "PassPictureDlg", PassPictureDlg::Run},
};

TEST(SpecialScreenTable, EachRowStartsItsNamedScreen) {
    const SpecialScreen* table = SpecialScreenTable();
    const SpecialScreenRow* rows = SpecialScreenRows();
    for (int row = 0; row < kSpecialScreenRows; ++row) {
        SCOPED_TRACE(row);
        const Expected* want = nullptr;
        for (const Expected& e : kExpected)
            if (e.row == row) want = &e;
        if (want) {
            ASSERT_NE(table[row].name, nullptr);
            EXPECT_STREQ(table[row].name, want->name);
            EXPECT_EQ(table[row].launcher, want->launcher);
            EXPECT_EQ(table[row].flags,
                      std::strcmp(want->name, "VideoPhoneDlg") == 0 ? 0 : kSpecialScreenRepaint);
        } else {
            EXPECT_EQ(table[row].name, nullptr);
            EXPECT_EQ(table[row].launcher, nullptr);
            EXPECT_EQ(table[row].flags, 0);
        }
        EXPECT_EQ(SpecialScreenName(row), table[row].name);
        EXPECT_EQ(rows[row].launcher, table[row].launcher);
        EXPECT_EQ(rows[row].flags, table[row].flags);
    }
    EXPECT_EQ(SpecialScreenName(-1), nullptr);
    EXPECT_EQ(SpecialScreenName(kSpecialScreenRows), nullptr);
}

}  // namespace
