// The rows of the special-screen table; rows without a screen start nothing but still flush the
// keyboard afterwards.
#include "puzzles/special_screen_table.h"

#include "game/script_vm.h"
#include "puzzles/special_screen_launchers.h"

namespace {

const SpecialScreenRow kSpecialScreenTable[kSpecialScreenRows] = {
    {KeypadCodePuzzle::Run, 1},  // 0
    {JigsawPuzzle::Run, 1},      // 1
    {DominoPuzzle::Run, 1},      // 2
    {KeygPuzzle::Run, 1},        // 3
    {BriefcasePuzzle::Run, 1},   // 4
    {BraillePuzzle::Run, 1},     // 5
    {CircuitPuzzle::Run, 1},     // 6
    {PasscardPuzzle::Run, 1},    // 7
    {NameTagPuzzle::Run, 1},     // 8
    {GearPuzzle::Run, 1},        // 9
    {BrickRowsPuzzle::Run, 1},   // 10
    {AtmPuzzle::Run, 1},         // 11
    {PhonePuzzle::Run, 1},       // 12
    {BrainPuzzle::Run, 1},       // 13
    {VideoPhoneDlg::Run, 0},     // 14
    {MagKeyPuzzle::Run, 1},      // 15
    {BrickPuzzle::Run, 1},       // 16
    {CellDoorPuzzle::Run, 1},    // 17
    {FightGame::Run, 1},         // 18
    {LetterKeyPuzzle::Run, 1},   // 19
    {ChessJigsaw::Run, 1},       // 20
    {CompTerminalDlg::Run, 1},   // 21
    {KeypadPuzzle::Run, 1},      // 22
    {nullptr, 0},                // 23
    {ChessPuzzle::Run, 1},       // 24
    {CredoPuzzle::Run, 1},       // 25
    {VersePuzzleDlg::Run, 1},    // 26
    {ClockPuzzle::Run, 1},       // 27
    {PassPictureDlg::Run, 1},    // 28
    {nullptr, 0},                // 29
    {nullptr, 0},                // 30
    {nullptr, 0},                // 31
};

}  // namespace

void RegisterSpecialScreens() {
    SetSpecialScreenTable(kSpecialScreenTable);
}
