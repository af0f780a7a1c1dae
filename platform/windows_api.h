// Window classes and windows: a registered class names a window procedure, a window is an
// instance of it with a title, style, rectangle and visibility. There is no desktop here: all
// back-end input goes to the focus window, which is the last window shown (or SetFocus).
#pragma once

#include <string>

#include "platform/win_types.h"

namespace plat {

// Class styles.
enum : UINT { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008 };

// Window styles.
enum : DWORD {
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_MINIMIZEBOX = 0x00020000u,
    WS_MAXIMIZEBOX = 0x00010000u,
};

// ShowWindow commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10,
};

// SetWindowPos flags.
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
};

// GetSystemMetrics indices.
enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
    SM_SWAPBUTTON = 23,
    SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37,
};

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    void* hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    void* hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

// What WM_CREATE's lParam points to.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = 0;
    RECT rcPaint;
};

// Registers a class; 0 when the name is missing or taken or there is no procedure. Class names
// compare without regard to case.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE instance);

// Creates a window of a registered class and sends it WM_CREATE (a result of -1 destroys it
// again); WS_VISIBLE shows it. Null when the class is unknown or WM_CREATE refused.
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, void* menu, HINSTANCE instance, void* param);

// Sends WM_DESTROY (children first get theirs after the parent's), then kills the window's
// timers, drops its queued messages and forgets it. False for a window that does not exist.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// Returns whether the window was visible before. Showing asks for a paint and, unless the
// command says otherwise, makes it the focus window.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Sends WM_PAINT at once when the window is visible and asks for a paint.
BOOL UpdateWindow(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

// The first window whose class and title match (null for either matches any), without regard
// to case; only windows of this process exist.
HWND FindWindow(const char* className, const char* title);

// Other programs' windows. There are none here unless a test puts some in place: a foreign
// window is top-level, answers FindWindow, IsWindow, IsWindowVisible and GetWindowText, cannot
// be destroyed from here and takes only WM_CLOSE, after which it goes away closeDelayMs later
// by the clock (never when negative).
struct ForeignWindow {
    std::string className;
    std::string title;
    bool visible = true;
    int closeDelayMs = 0;
};
HWND AddForeignWindow(const ForeignWindow& window);

// Calls proc for every top-level window, this program's and foreign ones, in creation order,
// until it returns FALSE.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
// The title, cut to bufferMax - 1 characters; its length.
int GetWindowText(HWND hwnd, char* buffer, int bufferMax);
BOOL SetWindowText(HWND hwnd, const char* text);
// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// There is no stacking order: both only tell whether the window exists.
BOOL BringWindowToTop(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
// SPI_GETWORKAREA: the whole screen.
enum : UINT { SPI_GETWORKAREA = 0x0030 };
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);

// The window that keyboard and mouse messages go to. SetFocus returns the previous one.
HWND GetFocus();
HWND SetFocus(HWND hwnd);

// Marks the window painted; the context is a token, nothing draws through it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// The default handling: WM_CLOSE destroys the window, SC_CLOSE and Alt+F4 close it, the system
// character and a lone Alt or F10 ask for the (absent) menu through SC_KEYMENU, a power query
// is granted, WM_ERASEBKGND reports erased; everything else gives 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// System metrics: the screen size (640 x 480 until the display mode sets it), double-click
// distance, and the swapped-buttons setting (0 unless changed).
int GetSystemMetrics(int index);
// Changes a metric, for the display set-up and for tests.
void SetSystemMetric(int index, int value);

}  // namespace plat
