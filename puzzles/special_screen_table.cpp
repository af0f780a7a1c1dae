// The rows of the special-screen table, one row per screen with its name, flags and launcher; rows
// without a screen start nothing but still flush the keyboard afterwards.
#include "puzzles/special_screen_table.h"

#include <array>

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

constexpr SpecialScreen kScreens[kSpecialScreenRows] = {
    {"KeypadCodePuzzle", kSpecialScreenRepaint, KeypadCodePuzzle::Run},  // 0
    {"JigsawPuzzle", kSpecialScreenRepaint, JigsawPuzzle::Run},          // 1
    {"DominoPuzzle", kSpecialScreenRepaint, DominoPuzzle::Run},          // 2
    {"KeygPuzzle", kSpecialScreenRepaint, KeygPuzzle::Run},              // 3
    {"BriefcasePuzzle", kSpecialScreenRepaint, BriefcasePuzzle::Run},    // 4
    {"BraillePuzzle", kSpecialScreenRepaint, BraillePuzzle::Run},        // 5
    {"CircuitPuzzle", kSpecialScreenRepaint, CircuitPuzzle::Run},        // 6
    {"PasscardPuzzle", kSpecialScreenRepaint, PasscardPuzzle::Run},      // 7
    {"NameTagPuzzle", kSpecialScreenRepaint, NameTagPuzzle::Run},        // 8
    {"GearPuzzle", kSpecialScreenRepaint, GearPuzzle::Run},              // 9
    {"BrickRowsPuzzle", kSpecialScreenRepaint, BrickRowsPuzzle::Run},    // 10
    {"AtmPuzzle", kSpecialScreenRepaint, AtmPuzzle::Run},                // 11
    {"PhonePuzzle", kSpecialScreenRepaint, PhonePuzzle::Run},            // 12
    {"BrainPuzzle", kSpecialScreenRepaint, BrainPuzzle::Run},            // 13
    {"VideoPhoneDlg", 0, VideoPhoneDlg::Run},                            // 14
    {"MagKeyPuzzle", kSpecialScreenRepaint, MagKeyPuzzle::Run},          // 15
    {"BrickPuzzle", kSpecialScreenRepaint, BrickPuzzle::Run},            // 16
    {"CellDoorPuzzle", kSpecialScreenRepaint, CellDoorPuzzle::Run},      // 17
    {"FightGame", kSpecialScreenRepaint, FightGame::Run},                // 18
    {"LetterKeyPuzzle", kSpecialScreenRepaint, LetterKeyPuzzle::Run},    // 19
    {"ChessJigsaw", kSpecialScreenRepaint, ChessJigsaw::Run},            // 20
    {"CompTerminalDlg", kSpecialScreenRepaint, CompTerminalDlg::Run},    // 21
    {"KeypadPuzzle", kSpecialScreenRepaint, KeypadPuzzle::Run},          // 22
    {nullptr, 0, nullptr},                                               // 23
    {"ChessPuzzle", kSpecialScreenRepaint, ChessPuzzle::Run},            // 24
    {"CredoPuzzle", kSpecialScreenRepaint, CredoPuzzle::Run},            // 25
    {"VersePuzzleDlg", kSpecialScreenRepaint, VersePuzzleDlg::Run},      // 26
    {"ClockPuzzle", kSpecialScreenRepaint, ClockPuzzle::Run},            // 27
    {"PassPictureDlg", kSpecialScreenRepaint, PassPictureDlg::Run},      // 28
    {nullptr, 0, nullptr},                                               // 29
    {nullptr, 0, nullptr},                                               // 30
    {nullptr, 0, nullptr},                                               // 31
};

// The interpreter's view of the same rows: launcher and flags.
constexpr std::array<SpecialScreenRow, kSpecialScreenRows> kRows = [] {
    std::array<SpecialScreenRow, kSpecialScreenRows> rows{};
    for (int row = 0; row < kSpecialScreenRows; ++row) {
        rows[row] = SpecialScreenRow{kScreens[row].launcher, kScreens[row].flags};
    }
    return rows;
}();

}  // namespace

void RegisterSpecialScreens() {
    SetSpecialScreenTable(kRows.data());
}

const SpecialScreenRow* SpecialScreenRows() {
    return kRows.data();
}

const char* SpecialScreenName(int row) {
    return row >= 0 && row < kSpecialScreenRows ? kScreens[row].name : nullptr;
}

const SpecialScreen* SpecialScreenTable() {
    return kScreens;
}
