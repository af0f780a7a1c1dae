// The pointer as a panel test drives it through the window manager: the headless back end's
// pointer position and left-button state set, then the message dispatched.
#pragma once

#include "graphics/rect.h"
#include "platform/cursor.h"
#include "platform/input_state.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

namespace panel_pointer {

inline long Lp(int x, int y) {
    return static_cast<long>((y << 16) | (x & 0xFFFF));
}

inline void Down(Point p) {
    plat::SetCursorPos(p.x, p.y);
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
    pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, Lp(p.x, p.y));
}

inline void Up(Point p) {
    plat::SetCursorPos(p.x, p.y);
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
    pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(p.x, p.y));
}

inline void MoveTo(Point p) {
    plat::SetCursorPos(p.x, p.y);
    pgWinMan->DispatchMessageA(plat::WM_MOUSEMOVE, 0, Lp(p.x, p.y));
}

}  // namespace panel_pointer
