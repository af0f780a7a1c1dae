// Windows, the thread's message queue and thread timers share one state under one lock. No
// window procedure or timer procedure is ever called with the lock held, so procedures may
// pump, post, create and destroy windows as they like.
#include <strings.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/input_state.h"
#include "platform/keyboard.h"
#include "platform/mci.h"
#include "platform/messages.h"
#include "platform/timers.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"

namespace plat {
namespace {

// The class of dialog boxes made from templates: never the window frames are shown in.
constexpr const char* kDialogClassName = "#32770";

// Shorter periods are raised to this, so a 1 ms request fires no more often than one asking for 10
// ms.
constexpr UINT kMinTimerMs = 10;
// Timers without a window get ids counting up from here rather than the caller's id; the first is
// 0x7F00, the next 0x7F01.
constexpr UINT_PTR kFirstThreadTimerId = 0x7F00;

// A registered class; its style and procedure are copied into each window made from it, so
// unregistering it never changes live windows.
struct ClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
};

// One window, own or foreign. rect is in screen coordinates as given to CreateWindow or
// SetWindowPos; client points and paint rectangles are derived from it.
struct WindowRecord {
    std::string className;
    std::string title;
    UINT classStyle = 0;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    RECT rect;
    HWND parent = nullptr;
    bool visible = false;
    bool needsPaint = false;
    // Set at the start of DestroyWindow so a re-entrant destroy returns at once, and FindWindow
    // and EnumWindows skip the window.
    bool destroying = false;
    bool disabled = false;
    // Another program's window: no procedure here; a WM_CLOSE makes it go closeDelayMs later.
    bool foreign = false;
    // Negative means the window never goes, even after a close request.
    int closeDelayMs = 0;
    bool closeRequested = false;
    uint32_t closeRequestedAt = 0;
};

// A timer is a record, not a queued message: ExpireTimers marks it ready and TakeTimer hands out
// its WM_TIMER, so a slow loop sees at most one message per timer however many periods passed.
struct ThreadTimer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    uint32_t last = 0;  // when it last expired (or was set)
    // Carried in the WM_TIMER lParam; when null the message goes to the window procedure instead.
    TIMERPROC proc = nullptr;
    bool ready = false;  // expired, its one WM_TIMER waiting
};

// The first press of a possible double click; button is the logical index 0, 1 or 2, and x, y are
// screen pixels.
struct LastClick {
    bool valid = false;
    int button = 0;
    HWND hwnd = nullptr;
    uint32_t time = 0;
    int x = 0;
    int y = 0;
};

// Replaced wholesale by ResetMessageSystem; every access goes through gMutex.
struct State {
    std::vector<ClassRecord> classes;
    std::map<uintptr_t, WindowRecord> windows;  // by handle, which is creation order
    // Handles are never reused: each window takes the next number and the map keeps keys
    // ascending, so iteration finds the earliest-created window first.
    uintptr_t nextWindow = 1;
    HWND focus = nullptr;
    // posted holds PostMessage and TranslateMessage output, input holds converted back-end events;
    // PeekMessage drains posted before input.
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<ThreadTimer> timers;
    UINT_PTR nextTimerId = kFirstThreadTimerId;
    LastClick lastClick;
    UINT doubleClickMs = 500;
    // lastTime and lastPos describe the last message removed, for GetMessageTime and
    // GetMessagePos; lastPos packs x in the low word and y in the high word.
    DWORD lastTime = 0;
    DWORD lastPos = 0;
};

// Guards gState only; it is released before any window or timer procedure runs and before back-end
// calls such as SetTitle or WaitForInput.
std::mutex gMutex;
// Foreign windows asked to close and not gone yet: only then do the window calls read the clock.
std::atomic<int> gForeignClosing{0};
// Never destroyed: windows that outlive main still post and destroy through it.
State& gState = *new State;

// Metrics live outside gState as atomics, so GetSystemMetrics needs no lock and can run while
// gMutex is held, as in NoteTaken and IsDoubleClick.
std::array<std::atomic<int>, 64> gMetrics;
std::once_flag gMetricsInit;

// Runs once through gMetricsInit and again on every reset; indexes not set here read as 0.
void DefaultMetrics() {
    for (auto& m : gMetrics)
        m.store(0);
    gMetrics[SM_CXSCREEN] = 640;
    gMetrics[SM_CYSCREEN] = 480;
    gMetrics[SM_CXFULLSCREEN] = -1;  // follows the screen unless set
    gMetrics[SM_CYFULLSCREEN] = -1;
    gMetrics[SM_CXDOUBLECLK] = 4;
    gMetrics[SM_CYDOUBLECLK] = 4;
}

// Handles are the map keys cast to pointers; Handle(1) is the first window created.
uintptr_t Key(HWND hwnd) {
    return reinterpret_cast<uintptr_t>(hwnd);
}
HWND Handle(uintptr_t key) {
    return reinterpret_cast<HWND>(key);
}

WindowRecord* Find(State& s, HWND hwnd) {
    auto it = s.windows.find(Key(hwnd));
    return it == s.windows.end() ? nullptr : &it->second;
}

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// Both bounds zero means no filter, as in PeekMessage; otherwise the range is inclusive at both
// ends.
bool InRange(UINT message, UINT minMsg, UINT maxMsg) {
    if (minMsg == 0 && maxMsg == 0) return true;
    return message >= minMsg && message <= maxMsg;
}

// The window itself or one of its descendants.
bool IsWithin(State& s, HWND hwnd, HWND ancestor) {
    // The walk is bounded at 64 levels, so a parent chain that loops cannot hang it; a handle
    // missing from the map ends it.
    for (int depth = 0; hwnd && depth < 64; ++depth) {
        if (hwnd == ancestor) return true;
        WindowRecord* w = Find(s, hwnd);
        hwnd = w ? w->parent : nullptr;
    }
    return false;
}

// A null filter takes every message; HWND_THREAD_ONLY takes only windowless messages; any other
// filter takes messages for that window or its descendants.
bool WindowMatches(State& s, HWND target, HWND filter) {
    if (!filter) return true;
    if (filter == HWND_THREAD_ONLY) return target == nullptr;
    return target && IsWithin(s, target, filter);
}

// Takes (or copies) the first message of 'queue' that passes the filters.
bool TakeFrom(State& s, std::deque<MSG>& queue, MSG& out, HWND filter, UINT minMsg, UINT maxMsg,
              bool remove) {
    // Scans in queue order, so the oldest matching message is returned; without remove it stays,
    // and the next call sees it again.
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!InRange(it->message, minMsg, maxMsg) || !WindowMatches(s, it->hwnd, filter)) continue;
        out = *it;
        if (remove) queue.erase(it);
        return true;
    }
    return false;
}

// Paints are made from needsPaint rather than queued, so many invalidations of one window give one
// WM_PAINT.
bool TakePaint(State& s, MSG& out, HWND filter, UINT minMsg, UINT maxMsg) {
    if (!InRange(WM_PAINT, minMsg, maxMsg)) return false;
    // Visited in handle order, so the earliest-created window needing paint is served first.
    for (auto& [key, w] : s.windows) {
        if (!w.visible || !w.needsPaint || !WindowMatches(s, Handle(key), filter)) continue;
        out = MSG{Handle(key), WM_PAINT, 0, 0, s.lastTime, {}};
        return true;  // stays until the window is painted
    }
    return false;
}

// Example: period 100 and last 0, first seen expired at now 250: ready is set and last becomes
// 250, so the next period counts from 250, not 200.
void ExpireTimers(State& s, uint32_t now) {
    for (ThreadTimer& t : s.timers) {
        if (t.ready || !TicksElapsed(t.last, now, t.period)) continue;
        t.ready = true;  // later periods coalesce into this one message
        t.last = now;
    }
}

// Timers are checked in the order they were set; removing only clears ready, and the timer keeps
// running from the last set by ExpireTimers.
bool TakeTimer(State& s, MSG& out, HWND filter, UINT minMsg, UINT maxMsg, bool remove,
               uint32_t now) {
    if (!InRange(WM_TIMER, minMsg, maxMsg)) return false;
    for (ThreadTimer& t : s.timers) {
        if (!t.ready || !WindowMatches(s, t.hwnd, filter)) continue;
        // The procedure pointer travels in lParam so DispatchMessage can check it against the live
        // timer before calling it.
        out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {}};
        if (remove) t.ready = false;
        return true;
    }
    return false;
}

// The thread's key state follows the key and button messages as they are taken.
void NoteTaken(const MSG& msg) {
    // Button messages name logical buttons but key state is kept by physical key, so with swapped
    // buttons WM_LBUTTONDOWN marks VK_RBUTTON down.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const int left = swapped ? VK_RBUTTON : VK_LBUTTON;
    const int right = swapped ? VK_LBUTTON : VK_RBUTTON;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            detail::NoteThreadKey(static_cast<int>(msg.wParam), true);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            detail::NoteThreadKey(static_cast<int>(msg.wParam), false);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
            // Down and double-click both mean pressed; only the release clears it.
            detail::NoteThreadKey(left, msg.message != WM_LBUTTONUP);
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
            detail::NoteThreadKey(right, msg.message != WM_RBUTTONUP);
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP:
            detail::NoteThreadKey(VK_MBUTTON, msg.message != WM_MBUTTONUP);
            break;
        default:
            break;
    }
}

// Used when a window dies; its paint and timers live in the window and timer records, not in these
// queues.
void DropMessagesOf(State& s, HWND hwnd) {
    auto of = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), of), s.posted.end());
    s.input.erase(std::remove_if(s.input.begin(), s.input.end(), of), s.input.end());
}

// ---- Back-end input to messages -------------------------------------------------------------

WPARAM MouseKeyFlags() {
    // Reads async state, which ConvertButton updates before queueing, so the flags include the
    // button of the message being made.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    WPARAM flags = 0;
    if (detail::AsyncKeyDown(swapped ? VK_RBUTTON : VK_LBUTTON)) flags |= MK_LBUTTON;
    if (detail::AsyncKeyDown(swapped ? VK_LBUTTON : VK_RBUTTON)) flags |= MK_RBUTTON;
    if (detail::AsyncKeyDown(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (detail::AsyncKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
    if (detail::AsyncKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Each message is stamped with the cursor position at queueing time; the mouse cases call
// MovePointer first so it matches the event.
void QueueInput(State& s, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t time) {
    POINT pt;
    GetCursorPos(&pt);
    s.input.push_back(MSG{hwnd, message, wParam, lParam, time, pt});
}

// Every top-level window hears about activation and power.
void QueueToTopLevel(State& s, UINT message, WPARAM wParam, uint32_t time) {
    for (auto& [key, w] : s.windows) {
        if (!w.parent) QueueInput(s, Handle(key), message, wParam, 0, time);
    }
}

// Input goes to the focus, else to the earliest-created visible top-level window, else it is
// dropped.
HWND InputTarget(State& s) {
    if (s.focus) return s.focus;
    for (auto& [key, w] : s.windows) {
        if (!w.parent && w.visible) return Handle(key);
    }
    return nullptr;
}

void ConvertKey(State& s, const InputEvent& e) {
    // Keys outside 1..255 are ignored.
    if (e.key <= 0 || e.key >= 256) return;
    const bool down = e.kind == InputKind::KeyDown;
    // Read before NoteAsyncKey so a key that arrives again while held is marked as a repeat.
    const bool wasDown = detail::AsyncKeyDown(e.key);
    detail::NoteAsyncKey(e.key, down);
    const bool alt = detail::AsyncKeyDown(VK_MENU);
    const bool ctrl = detail::AsyncKeyDown(VK_CONTROL);
    // Alt combinations, F10 and Alt itself are the system keys; with Control they are not.
    const bool system = !ctrl && (alt || e.key == VK_F10 || e.key == VK_MENU);
    // Repeat count 1 in the low word; example: Alt held and A pressed gives WM_SYSKEYDOWN with
    // lParam 1 | KF_ALTDOWN_BIT.
    uint32_t lParam = 1;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    // A release always carries the previous-state bit, since the key was down before it.
    if (!down || wasDown || e.repeat) lParam |= KF_REPEAT_BIT;
    if (!down) lParam |= KF_UP_BIT;
    const UINT message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (HWND target = InputTarget(s)) {
        QueueInput(s, target, message, static_cast<WPARAM>(e.key), static_cast<LPARAM>(lParam),
                   e.timeMs);
    }
}

WindowRecord* ClientOf(State& s, HWND hwnd) {
    return hwnd ? Find(s, hwnd) : nullptr;
}

// Screen to client by the window's left and top: rect left 100, top 50 and point (130, 70) give
// lParam for (30, 20).
LPARAM ClientPoint(State& s, HWND hwnd, POINT pt) {
    WindowRecord* w = ClientOf(s, hwnd);
    const int x = pt.x - (w ? w->rect.left : 0);
    const int y = pt.y - (w ? w->rect.top : 0);
    return MAKELPARAM(x, y);
}

// The second press of a pair, close in time and place on a window that asks for it.
bool IsDoubleClick(State& s, HWND target, int button, uint32_t time, POINT pt) {
    WindowRecord* w = ClientOf(s, target);
    const LastClick& last = s.lastClick;
    if (!w || !(w->classStyle & CS_DBLCLKS) || !last.valid) return false;
    if (last.button != button || last.hwnd != target) return false;
    // Unsigned difference, so it holds across tick-counter wrap; with 500 ms, presses at 1000 and
    // 1400 pair, at 1000 and 1600 do not.
    if (static_cast<uint32_t>(time - last.time) > s.doubleClickMs) return false;
    // The metrics give the whole box; half of the default 4 allows 2 pixels either side of the
    // first press.
    return std::abs(pt.x - last.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(pt.y - last.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void ConvertButton(State& s, const InputEvent& e) {
    // Only 0, 1 and 2 (left, right, middle) are handled; other buttons are dropped.
    if (e.button < 0 || e.button > 2) return;
    static const int kPhysicalKey[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    const bool down = e.kind == InputKind::MouseDown;
    const POINT pt = detail::MovePointer(e.x, e.y);
    // Async key state is by physical button, before any swap.
    detail::NoteAsyncKey(kPhysicalKey[e.button], down);
    // Messages name the logical buttons: with swapped buttons the physical left is the right.
    int logical = e.button;
    if (logical < 2 && GetSystemMetrics(SM_SWAPBUTTON) != 0) logical = 1 - logical;
    // Button messages come in threes, down, up, double-click: logical 1 gives WM_RBUTTONDOWN, +1
    // WM_RBUTTONUP, +2 WM_RBUTTONDBLCLK.
    const UINT base = WM_LBUTTONDOWN + 3 * static_cast<UINT>(logical);
    HWND target = InputTarget(s);
    if (!target) return;
    UINT message = base + 1;  // the release
    if (down) {
        message = base;
        if (IsDoubleClick(s, target, logical, e.timeMs, pt)) {
            message = base + 2;
            s.lastClick.valid = false;  // a third press starts a new pair
        } else {
            // Any press that is not a double click starts a new pair, replacing a pending one for
            // another button or window.
            s.lastClick = LastClick{true, logical, target, e.timeMs, pt.x, pt.y};
        }
    }
    QueueInput(s, target, message, MouseKeyFlags(), ClientPoint(s, target, pt), e.timeMs);
}

void ConvertInput(State& s, const InputEvent& e) {
    switch (e.kind) {
        case InputKind::KeyDown:
        case InputKind::KeyUp:
            ConvertKey(s, e);
            break;
        case InputKind::MouseMove: {
            const POINT pt = detail::MovePointer(e.x, e.y);
            if (HWND target = InputTarget(s)) {
                QueueInput(s, target, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(s, target, pt),
                           e.timeMs);
            }
            break;
        }
        case InputKind::MouseDown:
        case InputKind::MouseUp:
            ConvertButton(s, e);
            break;
        case InputKind::MouseWheel: {
            const POINT pt = detail::MovePointer(e.x, e.y);
            // One wheel step is 120; the delta is cut to 16 bits and sits signed in wParam's high
            // word, so -1 gives 0xFF88. The point stays in screen coordinates, unlike the button
            // messages.
            const WPARAM delta = static_cast<uint16_t>(static_cast<int16_t>(e.wheel * 120));
            if (HWND target = InputTarget(s)) {
                QueueInput(s, target, WM_MOUSEWHEEL, (delta << 16) | MouseKeyFlags(),
                           MAKELPARAM(pt.x, pt.y), e.timeMs);
            }
            break;
        }
        case InputKind::Activate:
        case InputKind::Deactivate:
            // wParam is 1 for activation, 0 for deactivation.
            QueueToTopLevel(s, WM_ACTIVATEAPP, e.kind == InputKind::Activate ? 1 : 0, e.timeMs);
            break;
        case InputKind::Power:
            QueueToTopLevel(s, WM_POWERBROADCAST, static_cast<WPARAM>(e.code), e.timeMs);
            break;
        case InputKind::Close:
            if (HWND target = InputTarget(s)) QueueInput(s, target, WM_CLOSE, 0, 0, e.timeMs);
            break;
        case InputKind::SystemCommand:
            if (HWND target = InputTarget(s)) {
                QueueInput(s, target, WM_SYSCOMMAND, static_cast<WPARAM>(e.code), 0, e.timeMs);
            }
            break;
        case InputKind::SaveFrame:  // the headless back end's own; never reaches the game
        case InputKind::WaitStill:
        case InputKind::Text:
            // Characters come from TranslateMessage, as the game expects; this would double them.
            break;
    }
}

// The lock is taken per event, so other threads can post between events of a long burst.
void PumpBackendInput() {
    Backend& backend = GetBackend();
    InputEvent event;
    while (backend.PollInput(event)) {
        std::lock_guard<std::mutex> lock(gMutex);
        ConvertInput(gState, event);
    }
}

// Foreign windows whose close delay has passed are gone.
void SettleForeignWindows() {
    // With no foreign window closing, this returns before taking the lock as well as before
    // reading the clock.
    if (gForeignClosing.load() == 0) return;
    const uint32_t now = GetTickCount();
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto it = gState.windows.begin(); it != gState.windows.end();) {
        const WindowRecord& w = it->second;
        // Unsigned subtraction copes with tick wrap; a 300 ms delay requested at 1000 is erased on
        // the first call at 1300 or later. Negative delays never pass here and were never counted.
        if (w.foreign && w.closeRequested && w.closeDelayMs >= 0 &&
            now - w.closeRequestedAt >= static_cast<uint32_t>(w.closeDelayMs)) {
            gForeignClosing.fetch_sub(1);
            it = gState.windows.erase(it);
        } else {
            ++it;
        }
    }
}

// Copies the pointer under the lock so the caller can invoke it unlocked.
WNDPROC ProcOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    return w ? w->proc : nullptr;
}

}  // namespace

// ---- Queue ------------------------------------------------------------------------------------

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags) {
    // Sources are tried in order posted, input, WM_QUIT, WM_PAINT, WM_TIMER, so quit comes only
    // after every posted and input message the filter takes, and paints and timers only when
    // nothing else waits.
    if (!msg) return 0;
    // Both run before the lock is taken, since they lock or post on their own.
    PumpBackendInput();
    UpdateMciDevices();  // may post MM_MCINOTIFY, so before the queue's lock
    const uint32_t now = GetTickCount();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    std::lock_guard<std::mutex> lock(gMutex);
    State& s = gState;
    // Timers expire even on a peek that does not remove, so a later call finds them ready.
    ExpireTimers(s, now);
    MSG found;
    bool have = TakeFrom(s, s.posted, found, hwnd, minMsg, maxMsg, remove) ||
                TakeFrom(s, s.input, found, hwnd, minMsg, maxMsg, remove);
    // WM_QUIT has no window, so only a null or thread-only filter takes it, whatever the message
    // range.
    if (!have && s.quitPending && (!hwnd || hwnd == HWND_THREAD_ONLY)) {
        found = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, now, {}};
        if (remove) s.quitPending = false;
        have = true;
    }
    if (!have) have = TakePaint(s, found, hwnd, minMsg, maxMsg);
    if (!have) have = TakeTimer(s, found, hwnd, minMsg, maxMsg, remove, now);
    if (!have) return 0;
    *msg = found;
    // Only removed messages update message time, position and thread key state; a PM_NOREMOVE peek
    // leaves them.
    if (remove) {
        s.lastTime = found.time;
        s.lastPos = static_cast<DWORD>(MAKELPARAM(found.pt.x, found.pt.y));
        NoteTaken(found);
    }
    return 1;
}

// Returns at once if any message waits; otherwise sleeps on back-end input for at most ms and no
// longer than the nearest timer is due. Example: ms 1000 and a 100 ms timer set 30 ms ago wait 70.
BOOL WaitMessageTimeout(uint32_t ms) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return 1;
    uint32_t wait = ms;
    {
        const uint32_t now = GetTickCount();
        std::lock_guard<std::mutex> lock(gMutex);
        for (const ThreadTimer& t : gState.timers) {
            const uint32_t gone = now - t.last;
            // An overdue timer gives 0 and skips the wait, so the final peek expires it.
            wait = std::min(wait, gone >= t.period ? 0u : t.period - gone);
        }
    }
    if (wait > 0) GetBackend().WaitForInput(wait);
    return PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Fails only for a non-null handle that is not known; a null handle posts a thread message.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT pt;
    GetCursorPos(&pt);
    const uint32_t now = GetTickCount();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        WindowRecord* w = hwnd ? Find(gState, hwnd) : nullptr;
        if (hwnd && !w) return 0;
        // Own windows and thread messages are queued; foreign windows fall through.
        if (!w || !w->foreign) {
            gState.posted.push_back(MSG{hwnd, message, wParam, lParam, now, pt});
            return 1;
        }
        // Another program takes only the request to close, and closes in its own time.
        if (message == WM_CLOSE && !w->closeRequested) {
            w->closeRequested = true;
            w->closeRequestedAt = now;
            // Counted only when the window can go, matching the test in SettleForeignWindows.
            if (w->closeDelayMs >= 0) gForeignClosing.fetch_add(1);
        }
    }
    // Outside the lock, since it takes the lock; with delay 0 the window is gone before
    // PostMessage returns.
    SettleForeignWindows();
    return 1;
}

// Only a flag: repeated calls leave one pending quit with the latest code.
void PostQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> lock(gMutex);
    gState.quitPending = true;
    gState.quitCode = exitCode;
}

// Returns 1 only when a character was posted; keys that CharacterForKey maps to 0 give nothing.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    const int vk = static_cast<int>(msg->wParam);
    // Uses thread key state, which NoteTaken set as the key message was removed, so shift and caps
    // match that moment.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int ch = CharacterForKey(vk, shift, caps, ctrl);
    if (ch == 0) return 0;
    const UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    std::lock_guard<std::mutex> lock(gMutex);
    // A window that died meanwhile gets no character; a null handle is allowed.
    if (msg->hwnd && !Find(gState, msg->hwnd)) return 0;
    // Posted, so it comes before any later input.
    gState.posted.push_back(
        MSG{msg->hwnd, message, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    return 1;
}

// Returns the procedure's result, or 0 when no window procedure is found or a timer procedure
// handles the message.
LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a procedure a live timer runs is called: the number comes from the queue.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // A killed or reset timer, or one whose procedure changed after the message was taken, is
        // skipped.
        if (!IsLiveTimerProc(msg->hwnd, msg->wParam, proc)) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // No lock is held while the procedure runs, so it may call back into any of these functions.
    WNDPROC proc = ProcOf(msg->hwnd);
    if (!proc) return 0;
    const LRESULT result = proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that ignores a paint is not asked again until the window needs one anew.
        std::lock_guard<std::mutex> lock(gMutex);
        // The window may have been destroyed by its own paint handler, so it is looked up again.
        if (WindowRecord* w = Find(gState, msg->hwnd)) w->needsPaint = false;
    }
    return result;
}

// Calls the procedure at once on this thread, without the queue; foreign and unknown windows give
// 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = ProcOf(hwnd);
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

DWORD GetMessageTime() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gState.lastTime;
}

DWORD GetMessagePos() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gState.lastPos;
}

UINT GetDoubleClickTime() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gState.doubleClickMs;
}

BOOL SetDoubleClickTime(UINT ms) {
    std::lock_guard<std::mutex> lock(gMutex);
    // 0 restores the default 500 ms.
    gState.doubleClickMs = ms == 0 ? 500 : ms;
    return 1;
}

// State is replaced under the lock; metrics and key state are reset after it is released.
void ResetMessageSystem() {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gState = State{};
        gForeignClosing.store(0);
    }
    // Spends the once flag first, so a later GetSystemMetrics cannot rerun DefaultMetrics over
    // values set after this reset.
    std::call_once(gMetricsInit, DefaultMetrics);
    DefaultMetrics();
    detail::ResetKeyState();
    detail::ResetPointerState();
}

// ---- Windows ----------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc) {
    // A class needs a procedure and a non-empty name; a name already registered, in any letter
    // case, fails.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    for (const ClassRecord& c : gState.classes) {
        if (SameName(c.name, wc->lpszClassName)) return 0;
    }
    gState.classes.push_back(ClassRecord{wc->lpszClassName, wc->style, wc->lpfnWndProc});
    // Returns 0xC000 plus the new count, so the first class gives 0xC001.
    return static_cast<ATOM>(0xC000 + gState.classes.size());
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    if (!className) return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    auto& classes = gState.classes;
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const ClassRecord& c) { return SameName(c.name, className); });
    if (it == classes.end()) return 0;
    // Fails while any window, even one being destroyed, still uses the class.
    for (auto& [key, w] : gState.windows) {
        if (SameName(w.className, className)) return 0;  // still in use
    }
    classes.erase(it);
    return 1;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, void* menu, HINSTANCE instance, void* param) {
    (void)menu;
    if (!className) return nullptr;
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto& classes = gState.classes;
        auto it = std::find_if(classes.begin(), classes.end(),
                               [&](const ClassRecord& c) { return SameName(c.name, className); });
        if (it == classes.end()) return nullptr;
        // A parent must be a known window; a foreign one is accepted.
        if (parent && !Find(gState, parent)) return nullptr;
        WindowRecord w;
        w.className = it->name;
        w.title = title ? title : "";
        w.classStyle = it->style;
        w.proc = it->proc;
        // WS_VISIBLE is kept off here so ShowWindow below sees a hidden window and sets paint,
        // focus and title.
        w.style = style & ~WS_VISIBLE;
        w.rect = RECT{x, y, x + width, y + height};
        w.parent = parent;
        hwnd = Handle(gState.nextWindow++);
        gState.windows.emplace(Key(hwnd), std::move(w));
    }
    // The window is in the map before WM_CREATE, so the procedure may use its handle; CREATESTRUCT
    // still carries the style with WS_VISIBLE.
    CREATESTRUCT create{param, instance, parent, height, width, y, x, style, title, className};
    // -1 from WM_CREATE refuses creation: the window gets WM_DESTROY, is removed, and null is
    // returned.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Foreign windows cannot be destroyed here; they go only after a WM_CLOSE and their delay.
BOOL DestroyWindow(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        WindowRecord* w = Find(gState, hwnd);
        if (!w || w->foreign) return 0;
        if (w->destroying) return 1;  // already on its way out (DestroyWindow from WM_DESTROY)
        w->destroying = true;
        // Children are listed under the lock and destroyed after WM_DESTROY, so the parent hears
        // first and each child gets its own WM_DESTROY.
        for (auto& [key, child] : gState.windows) {
            if (child.parent == hwnd) children.push_back(Handle(key));
        }
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : children)
        DestroyWindow(child);
    std::lock_guard<std::mutex> lock(gMutex);
    State& s = gState;
    // A dead window never hears from its timers or its queued messages again.
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                  [hwnd](const ThreadTimer& t) { return t.hwnd == hwnd; }),
                   s.timers.end());
    DropMessagesOf(s, hwnd);
    // Focus and a pending double click are cleared so no later input is aimed at the dead handle.
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.lastClick.hwnd == hwnd) s.lastClick.valid = false;
    s.windows.erase(Key(hwnd));
    return 1;
}

BOOL IsWindow(HWND hwnd) {
    SettleForeignWindows();
    std::lock_guard<std::mutex> lock(gMutex);
    return Find(gState, hwnd) != nullptr;
}

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command) {
    std::string frameTitle;
    bool was = false;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        WindowRecord* w = Find(gState, hwnd);
        if (!w) return 0;
        was = w->visible;
        if (command == SW_HIDE) {
            w->visible = false;
            if (gState.focus == hwnd) gState.focus = nullptr;
            // Hiding leaves needsPaint as it is; TakePaint skips hidden windows.
            return was;
        }
        w->visible = true;
        // Only a hidden-to-shown change asks for a paint and a new frame title.
        if (!was) w->needsPaint = true;
        const bool activates = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                               command != SW_SHOWMINNOACTIVE && command != SW_SHOWMINIMIZED &&
                               command != SW_MINIMIZE;
        // Showing a top-level window gives it focus unless the command avoids activation; child
        // windows never take focus here.
        if (activates && !w->parent) gState.focus = hwnd;
        // A top-level window of the program's own (not a dialog) is the one the frames are
        // shown in: the back end's window carries its title.
        if (!was && !w->parent && !w->foreign && !SameName(w->className, kDialogClassName))
            frameTitle = w->title.empty() ? std::string(" ") : w->title;
    }
    // Called after the lock is released.
    if (!frameTitle.empty()) GetBackend().SetTitle(frameTitle);
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    SettleForeignWindows();
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    return w && w->visible;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        WindowRecord* w = Find(gState, hwnd);
        if (!w) return 0;
        RECT& r = w->rect;
        // A move keeps the size: rect (0,0,200,100) moved to (50,20) becomes (50,20,250,120).
        if (!(flags & SWP_NOMOVE)) {
            r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        }
        // A resize keeps the top-left and asks for a paint; a move alone does not.
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + cx;
            r.bottom = r.top + cy;
            w->needsPaint = true;
        }
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return 1;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    if (!w || !rect) return 0;
    *rect = w->rect;
    return 1;
}

// Dispatches WM_PAINT at once, bypassing the queue, only when the window is visible and needs
// paint; the message time is 0.
BOOL UpdateWindow(HWND hwnd) {
    bool paint = false;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        WindowRecord* w = Find(gState, hwnd);
        if (!w) return 0;
        paint = w->visible && w->needsPaint;
    }
    if (paint) {
        MSG msg{hwnd, WM_PAINT, 0, 0, 0, {}};
        DispatchMessage(&msg);
    }
    return 1;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    std::lock_guard<std::mutex> lock(gMutex);
    // A null handle marks every own window and clears the flag on foreign ones, which have no
    // procedure to paint.
    if (!hwnd) {
        for (auto& [key, w] : gState.windows)
            w.needsPaint = !w.foreign;
        return 1;
    }
    WindowRecord* w = Find(gState, hwnd);
    if (!w) return 0;
    w->needsPaint = true;
    return 1;
}

// Returns the earliest-created match; null arguments match anything and names compare without
// case.
HWND FindWindow(const char* className, const char* title) {
    SettleForeignWindows();
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto& [key, w] : gState.windows) {
        if (w.destroying) continue;
        if (className && !SameName(w.className, className)) continue;
        if (title && !SameName(w.title, title)) continue;
        return Handle(key);
    }
    return nullptr;
}

// The record has no procedure or parent, so sent messages return 0 and it counts as top-level.
HWND AddForeignWindow(const ForeignWindow& window) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord w;
    w.className = window.className;
    w.title = window.title;
    w.visible = window.visible;
    w.foreign = true;
    w.closeDelayMs = window.closeDelayMs;
    HWND hwnd = Handle(gState.nextWindow++);
    gState.windows.emplace(Key(hwnd), std::move(w));
    return hwnd;
}

// The list is taken under the lock and the callback runs unlocked; a callback returning 0 stops
// the walk, yet the result is still 1.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return 0;
    SettleForeignWindows();
    std::vector<HWND> topLevel;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto& [key, w] : gState.windows) {
            if (!w.parent && !w.destroying) topLevel.push_back(Handle(key));
        }
    }
    for (HWND hwnd : topLevel) {
        // A callback may destroy windows still on the list.
        if (!IsWindow(hwnd)) continue;  // gone meanwhile
        if (!proc(hwnd, lParam)) break;
    }
    return 1;
}

// Copies at most bufferMax - 1 characters and always terminates: bufferMax 4 and title "Hello"
// give "Hel" and return 3.
int GetWindowText(HWND hwnd, char* buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    buffer[0] = '\0';
    SettleForeignWindows();
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    if (!w) return 0;
    const size_t n = std::min(w->title.size(), static_cast<size_t>(bufferMax - 1));
    w->title.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL SetWindowText(HWND hwnd, const char* text) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    if (!w || w->foreign) return 0;
    w->title = text ? text : "";
    return 1;
}

// Returns 1 if the window was disabled before; foreign windows report but keep their state.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    if (!w) return 0;
    const bool wasDisabled = w->disabled;
    if (!w->foreign) w->disabled = !enable;
    return wasDisabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    return w && !w->disabled;
}

// Z order and foreground are not kept; this and SetForegroundWindow only report whether the window
// exists.
BOOL BringWindowToTop(HWND hwnd) {
    return IsWindow(hwnd);
}

BOOL SetForegroundWindow(HWND hwnd) {
    return IsWindow(hwnd);
}

BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT) {
    if (action != SPI_GETWORKAREA || !out) return 0;
    // No task bar: the work area is the whole screen.
    *static_cast<RECT*>(out) =
        RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return 1;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gState.focus;
}

// A null handle clears focus; an unknown handle leaves it unchanged, but the old focus is returned
// either way.
HWND SetFocus(HWND hwnd) {
    std::lock_guard<std::mutex> lock(gMutex);
    HWND previous = gState.focus;
    if (!hwnd || Find(gState, hwnd)) gState.focus = hwnd;
    return previous;
}

// The device context is the window's handle value and carries no drawing state; rcPaint is the
// whole client area from (0,0), and needsPaint is cleared.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    std::lock_guard<std::mutex> lock(gMutex);
    WindowRecord* w = Find(gState, hwnd);
    if (!w) return nullptr;
    w->needsPaint = false;
    HDC token = reinterpret_cast<HDC>(Key(hwnd));
    if (paint) {
        paint->hdc = token;
        paint->fErase = 1;
        paint->rcPaint = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    }
    return token;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
    return IsWindow(hwnd);
}

// Close chain: Alt+F4 sends WM_SYSCOMMAND SC_CLOSE, which sends WM_CLOSE, which destroys the
// window; a procedure handling any step itself ends the chain there.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before comparing.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (static_cast<uint32_t>(lParam) & KF_ALTDOWN_BIT)) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            if (wParam == VK_MENU || wParam == VK_F10) {
                SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            SendMessage(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
            return 0;
        case WM_ERASEBKGND:
        case WM_POWERBROADCAST:
            // Both get 1, reporting the background erased; other messages get 0.
            return 1;
        default:
            return 0;
    }
}

// Indexes outside 0..63 read 0; a full-screen size holding -1, its default, reports the screen
// size instead.
int GetSystemMetrics(int index) {
    std::call_once(gMetricsInit, DefaultMetrics);
    if (index < 0 || index >= static_cast<int>(gMetrics.size())) return 0;
    const int value = gMetrics[index].load();
    if (value < 0 && index == SM_CXFULLSCREEN) return gMetrics[SM_CXSCREEN].load();
    if (value < 0 && index == SM_CYFULLSCREEN) return gMetrics[SM_CYSCREEN].load();
    return value;
}

// Out-of-range indexes are ignored; storing -1 in a full-screen size makes it follow the screen
// again.
void SetSystemMetric(int index, int value) {
    std::call_once(gMetricsInit, DefaultMetrics);
    if (index < 0 || index >= static_cast<int>(gMetrics.size())) return;
    gMetrics[index].store(value);
}

// ---- Thread timers ----------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc) {
    // A timer is matched by window and id; a match restarts it with the new period and procedure,
    // dropping any pending message. A windowless timer with no match gets a fresh id from 0x7F00
    // up; 0 means the window is unknown.
    const uint32_t now = GetTickCount();
    std::lock_guard<std::mutex> lock(gMutex);
    State& s = gState;
    if (hwnd && !Find(s, hwnd)) return 0;
    // Example: 5 becomes 10, and 0 also becomes 10.
    const UINT period = std::clamp<UINT>(ms, kMinTimerMs, 0x7FFFFFFF);
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const ThreadTimer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == s.timers.end()) {
        if (!hwnd) id = s.nextTimerId++;
        s.timers.push_back(ThreadTimer{hwnd, id, period, now, proc, false});
        return id;
    }
    *it = ThreadTimer{hwnd, id, period, now, proc, false};  // a known id restarts the timer
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto& timers = gState.timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const ThreadTimer& t) { return t.hwnd == hwnd && t.id == id; });
    // Removing the record also drops a WM_TIMER waiting on it, since timer messages are made from
    // the record.
    if (it == timers.end()) return 0;
    timers.erase(it);
    return 1;
}

// True only if the timer for this window and id still exists and still runs proc.
bool IsLiveTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (const ThreadTimer& t : gState.timers) {
        if (t.hwnd == hwnd && t.id == id) return t.proc == proc;
    }
    return false;
}

}  // namespace plat
