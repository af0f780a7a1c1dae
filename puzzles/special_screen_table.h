// The special screens (puzzles, the video phone, the terminal, the picture screen) that the
// interpreter starts by row number; registered with it at start-up. None is built yet: each
// row's launcher says so once, leaves the outcome 0 of a screen that could not open, and is
// replaced by the screen's own when it is built.
#pragma once

#include "game/script_vm.h"

void RegisterSpecialScreens();
// The rows as registered: launcher and flags for each of the kSpecialScreenRows rows.
const SpecialScreenRow* SpecialScreenRows();
// The screen's name on a row; null for a row without a screen or outside the table.
const char* SpecialScreenName(int row);
