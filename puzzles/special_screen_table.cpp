// The rows of the special-screen table; rows without a screen start nothing but still flush the
// keyboard afterwards.
#include "puzzles/special_screen_table.h"

#include <array>
#include <string>
#include <utility>

#include "core/debug_log.h"
#include "core/not_built.h"
#include "game/game_state.h"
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

struct ScreenName {
    const char* name;  // null: no screen on this row
    uint8_t flags;
};

constexpr ScreenName kScreens[kSpecialScreenRows] = {
    {"KeypadCodePuzzle", 1},  // 0
    {"JigsawPuzzle", 1},      // 1
    {"DominoPuzzle", 1},      // 2
    {"KeygPuzzle", 1},        // 3
    {"BriefcasePuzzle", 1},   // 4
    {"BraillePuzzle", 1},     // 5
    {"CircuitPuzzle", 1},     // 6
    {"PasscardPuzzle", 1},    // 7
    {"NameTagPuzzle", 1},     // 8
    {"GearPuzzle", 1},        // 9
    {"BrickRowsPuzzle", 1},   // 10
    {"AtmPuzzle", 1},         // 11
    {"PhonePuzzle", 1},       // 12
    {"BrainPuzzle", 1},       // 13
    {"VideoPhoneDlg", 0},     // 14
    {"MagKeyPuzzle", 1},      // 15
    {"BrickPuzzle", 1},       // 16
    {"CellDoorPuzzle", 1},    // 17
    {"FightGame", 1},         // 18
    {"LetterKeyPuzzle", 1},   // 19
    {"ChessJigsaw", 1},       // 20
    {"CompTerminalDlg", 1},   // 21
    {"KeypadPuzzle", 1},      // 22
    {nullptr, 0},             // 23
    {"ChessPuzzle", 1},       // 24
    {"CredoPuzzle", 1},       // 25
    {"VersePuzzleDlg", 1},    // 26
    {"ClockPuzzle", 1},       // 27
    {"PassPictureDlg", 1},    // 28
    {nullptr, 0},             // 29
    {nullptr, 0},             // 30
    {nullptr, 0},             // 31
};

// A screen that is not built cannot open: the script reads the outcome of one that did not.
template <size_t Row>
void LaunchNotBuilt(int32_t a, int32_t b) {
    NotBuiltYet((std::string("special screen ") + kScreens[Row].name).c_str());
    DebugPrint(2, "%s::Run(%d, %d): not opened\n", kScreens[Row].name, a, b);
    gGameState.SetByteVar(kPuzzleOutcomeVar, 0);
}

// The screens built so far launch themselves; the other rows with a name start the stand-in.
// Chosen by row at compile time, without comparing function addresses in a constant expression.
template <size_t Row>
constexpr SpecialScreenLauncher RowLauncher() {
    if constexpr (Row == 0) {
        return KeypadCodePuzzle::Run;
    } else if constexpr (Row == 1) {
        return JigsawPuzzle::Run;
    } else if constexpr (Row == 2) {
        return DominoPuzzle::Run;
    } else if constexpr (Row == 3) {
        return KeygPuzzle::Run;
    } else if constexpr (Row == 4) {
        return BriefcasePuzzle::Run;
    } else if constexpr (Row == 5) {
        return BraillePuzzle::Run;
    } else if constexpr (Row == 6) {
        return CircuitPuzzle::Run;
    } else if constexpr (Row == 7) {
        return PasscardPuzzle::Run;
    } else if constexpr (Row == 8) {
        return NameTagPuzzle::Run;
    } else if constexpr (Row == 9) {
        return GearPuzzle::Run;
    } else if constexpr (Row == 10) {
        return BrickRowsPuzzle::Run;
    } else if constexpr (Row == 11) {
        return AtmPuzzle::Run;
    } else if constexpr (Row == 12) {
        return PhonePuzzle::Run;
    } else if constexpr (Row == 13) {
        return BrainPuzzle::Run;
    } else if constexpr (Row == 14) {
        return VideoPhoneDlg::Run;
    } else if constexpr (Row == 15) {
        return MagKeyPuzzle::Run;
    } else if constexpr (Row == 16) {
        return BrickPuzzle::Run;
    } else if constexpr (Row == 17) {
        return CellDoorPuzzle::Run;
    } else if constexpr (Row == 18) {
        return FightGame::Run;
    } else if constexpr (Row == 19) {
        return LetterKeyPuzzle::Run;
    } else if constexpr (Row == 20) {
        return ChessJigsaw::Run;
    } else if constexpr (Row == 21) {
        return CompTerminalDlg::Run;
    } else if constexpr (Row == 22) {
        return KeypadPuzzle::Run;
    } else if constexpr (Row == 24) {
        return ChessPuzzle::Run;
    } else if constexpr (Row == 25) {
        return CredoPuzzle::Run;
    } else if constexpr (Row == 26) {
        return VersePuzzleDlg::Run;
    } else if constexpr (Row == 27) {
        return ClockPuzzle::Run;
    } else if constexpr (Row == 28) {
        return PassPictureDlg::Run;
    } else {
        return kScreens[Row].name ? LaunchNotBuilt<Row> : nullptr;
    }
}

template <size_t... Row>
constexpr std::array<SpecialScreenRow, kSpecialScreenRows> MakeRows(std::index_sequence<Row...>) {
    return {SpecialScreenRow{RowLauncher<Row>(), kScreens[Row].flags}...};
}

constexpr std::array<SpecialScreenRow, kSpecialScreenRows> kRows =
    MakeRows(std::make_index_sequence<kSpecialScreenRows>());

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
