// The special screens (puzzles, the video phone, the terminal, the picture screen) that the
// interpreter starts by row number; registered with it at start-up.
#pragma once

void RegisterSpecialScreens();
