// The main window's procedure: input goes to the window manager while the application is
// active; activation, the system commands, closing and power notices are handled here. Also
// the handlers that run when the application loses and regains the focus.
#pragma once

#include "platform/win_types.h"

// Set when a resume from suspend was logged, and on every reactivation; the next pointer move
// logs and clears them (power.log, debug level 4 and above).
extern int gLogResumeSuspend;
extern int gLogMaximize;

// The procedure of the main window's class.
plat::LRESULT MainWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                          plat::LPARAM lParam);

// Focus lost: the emergency save when a game runs, sound paused and its output disconnected,
// the MIDI driver released.
void OnAppDeactivated();
// Before the window manager takes the focus back: the display's surfaces restored and the
// screen canvas pointed at the primary surface's new memory. A failed restore changes nothing.
void RestoreDisplaySurfaces();
// After the window manager took the focus back: the 3-D view's surfaces, the sound output and
// channels 0-9, and the MIDI driver (restarting a song cut short).
void OnAppReactivated();
