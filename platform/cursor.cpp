#include "platform/cursor.h"

#include <algorithm>
#include <mutex>

#include "platform/input_state.h"
#include "platform/windows_api.h"

namespace plat {
namespace {

// The pointer thread reads the position while the interface thread moves it.
struct PointerState {
    POINT pos;
    bool clipped = false;
    RECT clip;
    int showCount = 0;
    HCURSOR current = nullptr;
};

std::mutex gMutex;
PointerState gPointer;

const int kShapes[] = {IDC_ARROW,   IDC_IBEAM,    IDC_WAIT,     IDC_CROSS,
                       IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,
                       IDC_SIZENS,  IDC_SIZEALL,  IDC_NO,       IDC_APPSTARTING};

// The allowed area, right and bottom outside: the confinement within the screen.
RECT AllowedArea(const PointerState& state) {
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!state.clipped) return screen;
    RECT area{std::max(screen.left, state.clip.left), std::max(screen.top, state.clip.top),
              std::min(screen.right, state.clip.right), std::min(screen.bottom, state.clip.bottom)};
    // A confinement wholly off the screen still leaves one point to stand on.
    if (area.right <= area.left) area.right = area.left + 1;
    if (area.bottom <= area.top) area.bottom = area.top + 1;
    return area;
}

POINT Clamp(const PointerState& state, int x, int y) {
    const RECT area = AllowedArea(state);
    return POINT{std::clamp(x, area.left, area.right - 1),
                 std::clamp(y, area.top, area.bottom - 1)};
}

}  // namespace

namespace detail {

POINT MovePointer(int x, int y) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPointer.pos = Clamp(gPointer, x, y);
    return gPointer.pos;
}

void ResetPointerState() {
    std::lock_guard<std::mutex> lock(gMutex);
    gPointer = PointerState{};
}

}  // namespace detail

BOOL GetCursorPos(POINT* point) {
    if (!point) return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    *point = gPointer.pos;
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    detail::MovePointer(x, y);
    return 1;
}

BOOL ClipCursor(const RECT* rect) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPointer.clipped = rect != nullptr;
    if (rect) {
        // Stored ordered, as a rectangle given with its corners swapped means the same area.
        gPointer.clip = RECT{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                             std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    }
    gPointer.pos = Clamp(gPointer, gPointer.pos.x, gPointer.pos.y);
    return 1;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    *rect = AllowedArea(gPointer);
    return 1;
}

int ShowCursor(BOOL show) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPointer.showCount += show ? 1 : -1;
    return gPointer.showCount;
}

HCURSOR LoadCursor(HINSTANCE instance, int id) {
    if (instance) return nullptr;  // only the system's own shapes exist
    for (size_t i = 0; i < std::size(kShapes); ++i) {
        if (kShapes[i] == id) return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(i + 1));
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard<std::mutex> lock(gMutex);
    HCURSOR previous = gPointer.current;
    gPointer.current = cursor;
    return previous;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gPointer.current;
}

}  // namespace plat
