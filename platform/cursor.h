// The system pointer: its position, confinement, visibility count and shape. There is no
// system pointer drawn here (the game draws its own); shapes and the count are kept so the
// game's calls answer as they should.
#pragma once

#include "platform/win_types.h"

namespace plat {

// Standard pointer shapes for LoadCursor.
enum : int {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_UPARROW = 32516,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_APPSTARTING = 32650,
};

BOOL GetCursorPos(POINT* point);
// Moves the pointer, kept inside the confinement rectangle (and the screen).
BOOL SetCursorPos(int x, int y);
// Confines the pointer (right and bottom outside); null frees it to the whole screen.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);

// Raises or lowers the display count and returns it; the pointer shows while it is 0 or more.
int ShowCursor(BOOL show);

// A standard shape (no module); distinct handles per shape, null for an unknown one.
HCURSOR LoadCursor(HINSTANCE instance, int id);
// Makes the shape current and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

}  // namespace plat
