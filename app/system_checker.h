// The system checker that runs before the display is set up: programs that disturb the game,
// the screen saver, the system agent.
#pragma once

#include "platform/win_types.h"

// 1 to go on, 2 when the player chose to leave.
int RunSystemChecker(plat::HWND mainWindow);
