// The rows of the special-screen table, one row per screen with its name, flags and launcher; rows
// without a screen start nothing but still flush the keyboard afterwards.
#include "puzzles/special_screen_table.h"

#include <array>
#include <cstdint>
#include <tuple>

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
#include "puzzles/screen_factory.h"
#include "puzzles/verse_puzzle_dlg.h"
#include "puzzles/video_phone_dlg.h"

namespace {

// The interpreter's two arguments as each screen's constructor takes them; most take none.
std::tuple<> NoArguments(int32_t, int32_t) {
    // The empty tuple makes std::apply call ScreenFactory::Open with no arguments, so these
    // screens are built by their default constructor.
    return {};
}
// The plain jigsaw is row 0 of the piece puzzles'.
std::tuple<int> JigsawRowZero(int32_t, int32_t) {
    // Both script arguments are ignored: this row always opens JigsawDlg on row 0.
    return {0};
}
std::tuple<int> Variant(int32_t a, int32_t) {
    // Passes the first argument unchanged and drops the second.
    return {a};
}
// The scripts' variant read as a 16-bit number.
std::tuple<int> ShortVariant(int32_t a, int32_t) {
    // The cast keeps the low 16 bits and sign-extends them: 0x0001FFFF becomes -1, while 5 stays
    // 5.
    return {static_cast<int16_t>(a)};
}
std::tuple<uint32_t> UnsignedVariant(int32_t a, int32_t) {
    // Reinterprets the bits, so a script value of -1 arrives as 4294967295.
    return {static_cast<uint32_t>(a)};
}
// The terminal's number and its picture.
std::tuple<int, int> TerminalAndPicture(int32_t a, int32_t b) {
    // Each argument is cut to 16 bits as in ShortVariant, e.g. (70000, 3) gives (4464, 3).
    return {static_cast<int16_t>(a), static_cast<int16_t>(b)};
}

// Every row's launcher: the screen made from the arguments and run; a screen that cannot be made
// starts nothing.
template <class Screen, auto Arguments = NoArguments>
void Launch(int32_t a, int32_t b) {
    // std::apply unpacks the tuple from Arguments into ScreenFactory::Open's arguments, and Open
    // returns null when Create fails. The unique_ptr destroys the screen when Launch returns,
    // which is after RunDialog has finished.
    auto screen = std::apply([](auto... args) { return ScreenFactory::Open<Screen>(args...); },
                             Arguments(a, b));
    // Nothing else happens on failure; the interpreter still applies the row's flags as
    // registered.
    if (screen != nullptr) screen->RunDialog();
}

constexpr uint8_t kRepaint = kSpecialScreenRepaint;

// Indexed by the interpreter's row number, so row order matters: moving a row changes which screen
// a script's number opens. Rows 23 and 29 to 31 have no name and no launcher. Row 14, the video
// phone, is the only named row without kRepaint. Any rows left out of the initializer up to
// kSpecialScreenRows would be zero-filled, that is, treated as rows without a screen.
constexpr SpecialScreen kScreens[kSpecialScreenRows] = {
    {"KeypadCodePuzzle", kRepaint, Launch<KeypadCodePuzzle, ShortVariant>},      // 0
    {"JigsawPuzzle", kRepaint, Launch<JigsawDlg, JigsawRowZero>},                // 1
    {"DominoPuzzle", kRepaint, Launch<DominoPuzzle>},                            // 2
    {"KeygPuzzle", kRepaint, Launch<KeygPuzzle>},                                // 3
    {"BriefcasePuzzle", kRepaint, Launch<BriefcasePuzzle>},                      // 4
    {"BraillePuzzle", kRepaint, Launch<BraillePuzzle, Variant>},                 // 5
    {"CircuitPuzzle", kRepaint, Launch<CircuitPuzzle>},                          // 6
    {"PasscardPuzzle", kRepaint, Launch<PasscardPuzzle, UnsignedVariant>},       // 7
    {"NameTagPuzzle", kRepaint, Launch<NameTagPuzzle>},                          // 8
    {"GearPuzzle", kRepaint, Launch<GearPuzzle>},                                // 9
    {"BrickRowsPuzzle", kRepaint, Launch<BrickRowsPuzzle>},                      // 10
    {"AtmPuzzle", kRepaint, Launch<AtmPuzzle>},                                  // 11
    {"PhonePuzzle", kRepaint, Launch<PhonePuzzle, ShortVariant>},                // 12
    {"BrainPuzzle", kRepaint, Launch<BrainPuzzle>},                              // 13
    {"VideoPhoneDlg", 0, Launch<VideoPhoneDlg>},                                 // 14
    {"MagKeyPuzzle", kRepaint, Launch<MagKeyPuzzle>},                            // 15
    {"BrickPuzzle", kRepaint, Launch<BrickPuzzle>},                              // 16
    {"CellDoorPuzzle", kRepaint, Launch<CellDoorPuzzle>},                        // 17
    {"FightGame", kRepaint, Launch<FightGame>},                                  // 18
    {"LetterKeyPuzzle", kRepaint, Launch<LetterKeyPuzzle>},                      // 19
    {"ChessJigsaw", kRepaint, Launch<ChessJigsaw>},                              // 20
    {"CompTerminalDlg", kRepaint, Launch<CompTerminalDlg, TerminalAndPicture>},  // 21
    {"KeypadPuzzle", kRepaint, Launch<KeypadPuzzle, ShortVariant>},              // 22
    {nullptr, 0, nullptr},                                                       // 23
    {"ChessPuzzle", kRepaint, Launch<ChessPuzzle>},                              // 24
    {"CredoPuzzle", kRepaint, Launch<CredoPuzzle>},                              // 25
    {"VersePuzzleDlg", kRepaint, Launch<VersePuzzleDlg, ShortVariant>},          // 26
    {"ClockPuzzle", kRepaint, Launch<ClockPuzzle>},                              // 27
    {"PassPictureDlg", kRepaint, Launch<PassPictureDlg, ShortVariant>},          // 28
    {nullptr, 0, nullptr},                                                       // 29
    {nullptr, 0, nullptr},                                                       // 30
    {nullptr, 0, nullptr},                                                       // 31
};

// The interpreter's view of the same rows: launcher and flags.
constexpr std::array<SpecialScreenRow, kSpecialScreenRows> kRows = [] {
    std::array<SpecialScreenRow, kSpecialScreenRows> rows{};
    // Built at compile time from kScreens, so the two tables always agree on each row's launcher
    // and flags; the names stay only in kScreens.
    for (int row = 0; row < kSpecialScreenRows; ++row) {
        rows[row] = SpecialScreenRow{kScreens[row].launcher, kScreens[row].flags};
    }
    return rows;
}();

}  // namespace

void RegisterSpecialScreens() {
    // kRows lives in static storage, so the pointer handed over stays valid for the whole run.
    SetSpecialScreenTable(kRows.data());
}

const SpecialScreenRow* SpecialScreenRows() {
    // This accessor does no bounds check, unlike SpecialScreenName, so callers must keep their
    // index below kSpecialScreenRows.
    return kRows.data();
}

const char* SpecialScreenName(int row) {
    // For example, row 23 and row 40 both give null: the first has no screen and the second is
    // outside the table.
    return row >= 0 && row < kSpecialScreenRows ? kScreens[row].name : nullptr;
}

const SpecialScreen* SpecialScreenTable() {
    // Same positions as SpecialScreenRows, with the names included.
    return kScreens;
}
