// The special screens (puzzles, the video phone, the terminal, the picture screen) that the
// interpreter starts by row number; registered with it at start-up. Every row with a name has its
// screen's launcher; the rows without one start nothing.
#pragma once

#include <cstdint>

#include "game/script_vm.h"

// One row of the table: the screen's class name (null: no screen), the interpreter's flags for
// the row (kSpecialScreenRepaint, kSpecialScreenKeepKeyboard) and the screen's launcher.
struct SpecialScreen {
    const char* name;
    uint8_t flags;
    SpecialScreenLauncher launcher;
};

void RegisterSpecialScreens();
// The kSpecialScreenRows rows with their names.
const SpecialScreen* SpecialScreenTable();
// The rows as registered: launcher and flags for each of the kSpecialScreenRows rows.
const SpecialScreenRow* SpecialScreenRows();
// The screen's name on a row; null for a row without a screen or outside the table.
const char* SpecialScreenName(int row);
