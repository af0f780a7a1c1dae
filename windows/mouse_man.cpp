#include "windows/mouse_man.h"

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "platform/cursor.h"

namespace {

int ScreenWidth(const Canvas* screen) {
    return screen != nullptr ? screen->width : 640;
}

int ScreenHeight(const Canvas* screen) {
    return screen != nullptr ? screen->height : 480;
}

}  // namespace

MouseMan::MouseMan(Canvas* screen) : screen_(screen) {
    confinement_ = Rect(0, 0, ScreenWidth(screen) - 1, ScreenHeight(screen) - 1, 0);
}

MouseMan::~MouseMan() = default;

void MouseMan::SetCursor(int number) {
    static const int kShapes[5] = {plat::IDC_ARROW, plat::IDC_WAIT, plat::IDC_SIZENS,
                                   plat::IDC_SIZENWSE, plat::IDC_SIZEWE};
    if (number >= 0 && number < 5) {
        plat::SetCursor(plat::LoadCursor(nullptr, kShapes[number]));
        cursorNumber_ = number;
    } else if (number == 5 || number == 6) {
        static bool told = false;
        if (!told) {
            told = true;
            DebugPrint(1, "not built yet: picture pointers\n");
        }
        // Until the picture pointers exist the platform arrow or hourglass stands in, as it
        // does when their pictures cannot be read.
        plat::SetCursor(plat::LoadCursor(nullptr, number == 5 ? plat::IDC_ARROW : plat::IDC_WAIT));
        cursorNumber_ = number;
    }
}

void MouseMan::SetCursor(void* windowsCursor) {
    plat::SetCursor(static_cast<plat::HCURSOR>(windowsCursor));
    cursorNumber_ = -1;
}

void MouseMan::ShowMouse() {
    ++showCount_;
}

void MouseMan::HideMouse(int) {
    --showCount_;
}

void MouseMan::MouseMoved(int x, int y) {
    x_ = x;
    y_ = y;
}

void MouseMan::SetMousePos(int x, int y) {
    plat::SetCursorPos(x, y);
    x_ = x;
    y_ = y;
}

void MouseMan::GetMousePos(int* x, int* y) const {
    plat::POINT point;
    plat::GetCursorPos(&point);
    if (x != nullptr) *x = point.x;
    if (y != nullptr) *y = point.y;
}

void MouseMan::ConfineMouse(int left, int top, int right, int bottom) {
    plat::RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right + 1;  // the system's rectangles leave right and bottom out
    rect.bottom = bottom + 1;
    plat::ClipCursor(&rect);
}

void MouseMan::SetConfinement(const Rect& rect) {
    confinement_ = rect;
    ConfineMouse(rect.left, rect.top, rect.right, rect.bottom);
}

void MouseMan::ResetConfinement() {
    SetConfinement(Rect(0, 0, ScreenWidth(screen_) - 1, ScreenHeight(screen_) - 1, 0));
}
