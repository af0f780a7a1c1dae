// The basic types of the window-message interface the game code is written against. Handles
// are opaque numbers that are looked up, never dereferenced, so a stale one is harmless.
#pragma once

#include <cstdint>

namespace plat {

using BOOL = int;
inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;
using UINT = uint32_t;
using DWORD = uint32_t;
using ATOM = uint16_t;
using SHORT = int16_t;
// Wide enough for a pointer, as the game passes procedures and handles through them.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HDC__;
using HDC = HDC__*;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

// Edges left and top inside, right and bottom outside, as the system's rectangles are.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The image kind of LoadImage and of BM_SETIMAGE and STM_SETIMAGE (wParam): bitmaps only.
inline constexpr UINT IMAGE_BITMAP = 0;

inline constexpr uint32_t LOWORD(uintptr_t v) {
    return v & 0xFFFF;
}
inline constexpr uint32_t HIWORD(uintptr_t v) {
    return (v >> 16) & 0xFFFF;
}
// Two 16-bit halves, x low and y high, each taken as unsigned.
inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) |
                               ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}

}  // namespace plat
