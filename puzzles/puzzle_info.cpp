// The rows of the dialog puzzles.
#include "puzzles/puzzle_dlg.h"

namespace {

// Each row names one of these two libraries. PuzzleDlg::Load fetches the row's background and
// every frame picture from it, and a background missing there makes Load fail.
constexpr const char* kPuzzleLs = "puzzle.ls";
constexpr const char* kSpecialLs = "special.ls";
// Every row passes this same skip string to PuzzleDlg, which keeps it in skip_.
constexpr const char* kSkip = "839";
// An id of 0 makes PuzzleDlg::Load build no score panel at any play level. The other fields matter
// only to a panel and stay 0, apart from the font id, which is the one the dialogs use.
constexpr PanelArgs kNoPanel{0, 0, 0, 0, 0, 0, 30008, 0};

// Mode 1 is the only mode in which ComputeBonus lowers the bonus, and 131072 read as 16.16 fixed
// point is a rate of 2. Once the allowance is spent, each unit over it takes 2 from the base. For
// Panel(35, 100, 60, 2) counting time, 80 seconds is 20 over, giving 100 - 40 = 60. Past 110
// seconds the result turns negative and the bonus stays at 0. Free moves are always 0 here.
constexpr PanelArgs Panel(int id, int base, int freeTime, uint32_t flags) {
    return PanelArgs{id, base, 1, 131072, 0, freeTime, 30008, flags};
}

}  // namespace

// clang-format off
const PuzzleInfo kPuzzleInfo[kPuzzleRows] = {
    // number keypad
    {1003, kPuzzleLs, "keya.gif", "keya%02d.gif", 0, 0, 0, 0, 0, {0, 0, 0}, {0, 0}, 530, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 910},
    // telephone
    {1028, kPuzzleLs, "tele.gif", "tele%02d.gif", 0, 0, 0, 0, 0, {156, 156, 156}, {0, 0}, 600, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 926},
    // alarm keypad
    {1012, kPuzzleLs, "keyg.gif", "keyg18.gif", 1, 2, 1, 0, 0, {0, 0, 0}, {1, 1}, 550, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 903},
    // briefcase
    {1013, kSpecialLs, "brief.gif", "brief%02d.gif", 10, 4, 0, 0, 21, {0, 0, 0}, {0, 0}, 520, kSkip,
     Panel(35, 100, 60, 2), {15, 25}, {0, 0}, {0, 0, 0}, 904},
    // braille
    {1015, kPuzzleLs, "braille.gif", "brail%02d.gif", 0, 0, 0, 0, 17, {0, 0, 0}, {0, 0}, 510, kSkip,
     Panel(36, 50, 60, 2), {30, 40}, {0, 0}, {0, 0, 0}, 914},
    {1054, kPuzzleLs, "braille2.gif", "brail%02d.gif", 0, 0, 0, 0, 17, {0, 0, 0}, {0, 0}, 510, kSkip,
     Panel(36, 50, 60, 2), {10, 20}, {0, 0}, {0, 0, 0}, 914},
    // gears
    {1021, kSpecialLs, "gear.gif", "gear%02d.gif", 10, 1, 0, 0, 18, {108, 94, 75}, {0, 0}, 0, kSkip,
     Panel(37, 200, 300, 2), {0, 0}, {25, 35}, {80, 64, 48}, 909},
    // brain puzzle
    {1029, kSpecialLs, "brain.gif", "brain%02d.gif", 4, 1, 0, 0, 19, {163, 46, 13}, {0, 0}, 0, kSkip,
     Panel(39, 100, 300, 34), {0, 0}, {25, 35}, {56, 16, 24}, 915},
    // letter keypad
    {1033, kPuzzleLs, "keyaz.gif", "keyaz%02d.gif", 0, 0, 0, 0, 0, {0, 0, 0}, {1, 1}, 540, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 927},
    // computer terminal
    {1034, kPuzzleLs, "comp.gif", "comp%02d.gif", 0, 0, 0, 0, 0, {0, 0, 0}, {1, 1}, 0, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {104, 72, 56}, 920},
    // colour keypads (only row 12 is ever shown)
    {1036, kPuzzleLs, "kp4.gif", "kp4%2d.gif", 0, 0, 0, 0, 0, {0, 0, 0}, {1, 1}, 560, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {160, 168, 192}, 922},
    {1037, kPuzzleLs, "kp5.gif", "kp5%2d.gif", 0, 0, 0, 0, 0, {0, 0, 0}, {1, 1}, 570, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {160, 168, 192}, 922},
    {1038, kPuzzleLs, "kp6.gif", "kp6%2d.gif", 0, 0, 0, 0, 20, {0, 0, 0}, {1, 1}, 580, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {160, 168, 192}, 922},
    // no screen uses this row
    {1046, kSpecialLs, "safe.gif", "safe%02d.gif", 10, 40, 0, 0, 0, {0, 0, 0}, {1, 1}, 610, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 0},
    // letter grid
    {1049, kPuzzleLs, "credo.gif", "credo%02d.gif", 0, 0, 0, 0, 14, {0, 0, 0}, {1, 1}, 0, kSkip,
     Panel(46, 100, 180, 2), {15, 25}, {0, 0}, {0, 0, 0}, 921},
    // verses
    {1050, kPuzzleLs, "bible.gif", "bible%02d.gif", 5, 2, 0, 0, 15, {0, 0, 0}, {1, 1}, 0, kSkip,
     Panel(48, 100, 120, 2), {30, 40}, {0, 0}, {240, 216, 184}, 905},
    {1051, kPuzzleLs, "bible2.gif", "bible%02d.gif", 5, 2, 0, 0, 15, {0, 0, 0}, {1, 1}, 0, kSkip,
     Panel(48, 100, 120, 2), {10, 20}, {0, 0}, {240, 216, 184}, 905},
    // set-time clocks
    {1052, kSpecialLs, "plate.gif", "plate%02d.gif", 3, 3, 0, 0, 16, {196, 92, 4}, {1, 1}, 650, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {0, 0, 0}, 925},
    // pass picture
    {1004, kPuzzleLs, "pass.gif", "pass%02d.gif", 0, 0, 0, 0, 0, {0, 0, 0}, {1, 1}, 0, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {104, 72, 56}, 0},
    // number keypad, three digits in any order
    {1053, kPuzzleLs, "keyw.gif", "keyw%02d.gif", 0, 0, 0, 0, 0, {96, 120, 144}, {0, 0}, 610, kSkip,
     kNoPanel, {0, 0}, {0, 0}, {40, 56, 72}, 910},
};
// clang-format on
