// The thread's message queue: posted messages, input from the back end turned into keyboard,
// mouse and system messages, the quit request, paint requests and thread timers, taken with
// PeekMessage and handed to window procedures with DispatchMessage. Message numbers and the
// packing of wParam and lParam keep their historic values, because the game compares them.
#pragma once

#include "platform/win_types.h"

namespace plat {

enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSDEADCHAR = 0x0107,
    WM_KEYLAST = 0x0108,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSELAST = 0x020A,
    WM_POWERBROADCAST = 0x0218,
    WM_PALETTECHANGED = 0x0311,
    WM_USER = 0x0400,
};

// WM_SYSCOMMAND codes (wParam).
enum : UINT {
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_TASKLIST = 0xF130,
    SC_SCREENSAVE = 0xF140,
    SC_RESTORE = 0xF120,
};

// WM_POWERBROADCAST events (wParam).
enum : UINT {
    PBT_APMQUERYSUSPEND = 0x0000,
    PBT_APMSUSPEND = 0x0004,
    PBT_APMRESUMECRITICAL = 0x0006,
    PBT_APMRESUMESUSPEND = 0x0007,
    PBT_APMRESUMEAUTOMATIC = 0x0012,
};

// Mouse message wParam: buttons and modifier keys held.
enum : UINT {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Key message lParam bits beside the repeat count (bits 0-15) and scan code (16-23).
enum : uint32_t {
    KF_EXTENDED_BIT = 1u << 24,
    KF_ALTDOWN_BIT = 1u << 29,  // the Alt key is held: the system keys
    KF_REPEAT_BIT = 1u << 30,   // the key was already down
    KF_UP_BIT = 1u << 31,       // the key is being released
};

enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002 };

// PeekMessage window filter that takes only messages posted to no window.
inline HWND const HWND_THREAD_ONLY = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Looks at the next message for 'hwnd' (null: any; HWND_THREAD_ONLY: posted to no window) whose
// number lies in [minMsg, maxMsg] (both 0: any); with PM_REMOVE it is taken. Back-end input that
// is due is turned into messages first. Order: posted, input, quit, paint, timers. WM_QUIT
// passes any number range. False when nothing matches.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags);

// Waits until a message is waiting, at most 'ms' milliseconds and never past the next timer's
// period: the back end's input wakes it, other threads' posts are seen at the end. True when a
// message is waiting; it stays queued.
BOOL WaitMessageTimeout(uint32_t ms);

// Queues a message for a window (or, with null, for the thread); false for a window that does
// not exist. May be called from any thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the thread's loop to end: a WM_QUIT with wParam 'exitCode' comes once the posted and
// input messages are taken.
void PostQuitMessage(int exitCode);

// Posts the character message of a key press: WM_CHAR for WM_KEYDOWN, WM_SYSCHAR for
// WM_SYSKEYDOWN, from the key and the Shift, Caps Lock and Control state. True when posted.
BOOL TranslateMessage(const MSG* msg);

// A WM_TIMER whose lParam carries the procedure of a live timer calls that procedure; any other
// message goes to its window's procedure. Returns the procedure's result; 0 without a target.
LRESULT DispatchMessage(const MSG* msg);

// Calls the window procedure at once; 0 for a window that does not exist.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The time and pointer position of the last message taken.
DWORD GetMessageTime();
DWORD GetMessagePos();

// Milliseconds between the clicks of a double click (500 unless changed).
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);

// Drops every window, class, queued message, thread timer and the key and pointer state: a
// fresh start for tests and after shutdown.
void ResetMessageSystem();

}  // namespace plat
