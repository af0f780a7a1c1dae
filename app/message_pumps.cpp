#include "app/message_pumps.h"

#include <algorithm>

#include "media/music.h"
#include "platform/clock.h"
#include "platform/display_surfaces.h"
#include "platform/keyboard.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

using plat::MSG;

namespace {

constexpr plat::UINT kLastMessage = 0xFFFFFFFFu;
// Drawing goes straight into the front buffer between flips; an idle pump shows it at most this
// often, so that busy waits do not spend their time presenting.
constexpr uint32_t kIdlePresentMs = 15;

bool InRange(plat::UINT message, plat::UINT first, plat::UINT last) {
    return message >= first && message <= last;
}

int PointerX(const MSG& msg) {
    return static_cast<int>(static_cast<uint32_t>(msg.lParam) & 0xFFFF);
}

int PointerY(const MSG& msg) {
    return static_cast<int>((static_cast<uint32_t>(msg.lParam) >> 16) & 0xFFFF);
}

void MoveSoftwarePointer(const MSG& msg) {
    if (MouseMan* mouse = Mouse()) mouse->MouseMoved(PointerX(msg), PointerY(msg));
}

int ExitCode(const MSG& msg) {
    return static_cast<int>(msg.wParam);
}

void TranslateAndDispatch(const MSG& msg) {
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
}

// True when the screen was shown now.
bool PresentWhenIdle(uint32_t now) {
    static uint32_t lastPresent = 0;
    static bool presented = false;
    if (presented && !plat::TicksElapsed(lastPresent, now, kIdlePresentMs)) return false;
    presented = true;
    lastPresent = now;
    plat::PresentDisplay();
    return true;
}

// Every pump and wait takes its messages here. The music's flags are answered first: a segment
// whose end nobody answers plays on into the rest of the song, which then ends, so they must be
// answered in whichever loop runs (a dialog's, a menu's, a wait's), not only in the main loop.
bool TakeMessage(MSG* msg, plat::UINT first = 0, plat::UINT last = 0) {
    ServiceMusicEvents();
    return plat::PeekMessage(msg, nullptr, first, last, plat::PM_REMOVE);
}

// Takes every waiting message through 'filter'; 0 when the queue is empty, the exit code of a
// quit request.
int FilteredPumpWith(int (*filter)(const MSG*)) {
    MSG msg;
    while (TakeMessage(&msg)) {
        if (msg.message == plat::WM_QUIT) return ExitCode(msg);
        if (filter(&msg) == kFilterDispatch) TranslateAndDispatch(msg);
    }
    return 0;
}

// Removes the window's waiting messages in [first, last]. A quit request passes every range:
// it is put back and ends the flush, so that the loop it is meant for still sees it.
void RemoveWaiting(plat::HWND window, plat::UINT first, plat::UINT last) {
    MSG msg;
    while (plat::PeekMessage(&msg, window, first, last, plat::PM_REMOVE)) {
        if (msg.message == plat::WM_QUIT) {
            plat::PostQuitMessage(ExitCode(msg));
            return;
        }
    }
}

bool InWaitList(int list, plat::UINT message) {
    using namespace plat;
    if (InRange(message, WM_KEYDOWN, WM_CHAR)) return true;
    switch (list) {
        case kWaitPassMoves:
            return InRange(message, WM_LBUTTONDOWN, WM_RBUTTONDBLCLK);
        case kWaitPassReleases:
        case kWaitUntilRelease:
            return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                   message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
        default:  // list 0, and any list that does not exist: all input
            return InRange(message, WM_MOUSEMOVE, WM_RBUTTONDBLCLK);
    }
}

}  // namespace

// ---- filters -----------------------------------------------------------------------------------

int FilterInputMessage(const MSG* msg) {
    if (msg == nullptr) return kFilterNoMessage;
    if (InRange(msg->message, plat::WM_KEYDOWN, plat::WM_CHAR) ||
        InRange(msg->message, plat::WM_MOUSEMOVE, plat::WM_RBUTTONDBLCLK))
        return kFilterRemove;
    return kFilterDispatch;
}

int FilterInputMessageTrackMouse(const MSG* msg) {
    if (msg != nullptr && msg->message == plat::WM_MOUSEMOVE) MoveSoftwarePointer(*msg);
    return FilterInputMessage(msg);
}

int FilterSkipKeys(const MSG* msg) {
    using namespace plat;
    if (msg == nullptr) return kFilterNoMessage;
    switch (msg->message) {
        case WM_KEYUP:
            return msg->wParam == 27 || msg->wParam == 32 ? kFilterSkip : kFilterRemove;
        case WM_MOUSEMOVE:
            MoveSoftwarePointer(*msg);
            return kFilterRemove;
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return kFilterRemove;
        default:
            return kFilterDispatch;
    }
}

// ---- pumps -------------------------------------------------------------------------------------

int PumpOneMessage() {
    MSG msg;
    if (!TakeMessage(&msg)) return 0;
    if (msg.message == plat::WM_QUIT) return ExitCode(msg);
    TranslateAndDispatch(msg);
    return 1;
}

int PumpMessages() {
    MSG msg;
    if (!TakeMessage(&msg)) {
        PresentWhenIdle(plat::GetTickCount());
        plat::Sleep(0);
        return 0;
    }
    if (msg.message == plat::WM_QUIT) return ExitCode(msg);
    TranslateAndDispatch(msg);
    return 1;
}

int PumpPendingMessages(int n) {
    ServiceMusicEvents();
    if (n < 0) {
        while (PumpOneMessage() != 0) {
        }
    } else {
        for (int taken = 0; taken <= n && PumpOneMessage() != 0; ++taken) {
        }
    }
    PresentWhenIdle(plat::GetTickCount());
    return 0;
}

int FilteredPump() {
    return FilteredPumpWith(FilterInputMessage);
}

int FilteredPumpTrackMouse() {
    return FilteredPumpWith(FilterInputMessageTrackMouse);
}

int WaitPumping(int ms) {
    const uint32_t length = static_cast<uint32_t>(std::max(ms, 0));
    const uint32_t start = plat::timeGetTime();
    for (;;) {
        const uint32_t now = plat::timeGetTime();
        if (plat::TicksElapsed(start, now, length)) return 0;
        MSG msg;
        if (!TakeMessage(&msg)) {
            PresentWhenIdle(now);
            continue;
        }
        if (msg.message == plat::WM_QUIT) return ExitCode(msg);
        if (FilterInputMessageTrackMouse(&msg) == kFilterDispatch) TranslateAndDispatch(msg);
    }
}

int PumpUntilSkip(int n) {
    int count = n;
    MSG msg;
    while (TakeMessage(&msg)) {
        if (msg.message == plat::WM_QUIT) return 0;
        const int verdict = FilterSkipKeys(&msg);
        if (verdict == kFilterSkip) return -1;
        if (verdict == kFilterDispatch) TranslateAndDispatch(msg);
        if (n >= 0 && --count <= 0) break;
    }
    return 0;
}

int PumpMessagesKeepClicks(int n) {
    int dispatched = 0;
    MSG msg;
    // 1 when the count is used up.
    auto take = [&]() {
        TranslateAndDispatch(msg);
        return n >= 0 && ++dispatched >= std::max(n, 1);
    };
    for (;;) {
        if (TakeMessage(&msg, 0, plat::WM_MOUSEMOVE)) {
            if (msg.message == plat::WM_QUIT) return ExitCode(msg);
            if (take()) return 0;
        }
        if (!TakeMessage(&msg, plat::WM_RBUTTONDOWN, kLastMessage)) return 0;
        if (msg.message == plat::WM_QUIT) return ExitCode(msg);
        if (take()) return 0;
    }
}

void FlushKeyboardMessages(plat::HWND window) {
    RemoveWaiting(window, plat::WM_KEYFIRST, plat::WM_KEYLAST);
}

void FlushMouseMessages(plat::HWND window) {
    RemoveWaiting(window, plat::WM_MOUSEFIRST, plat::WM_MBUTTONDBLCLK);
}

// The longest rest of an idle wait: short enough that messages arriving meanwhile are handled
// without a visible delay.
constexpr uint32_t kIdleRestMs = 10;

uint32_t WaitWithMessages(int ms, int list) {
    const uint32_t length = static_cast<uint32_t>(std::max(ms, 0));
    const uint32_t start = plat::GetTickCount();
    for (;;) {
        const uint32_t now = plat::GetTickCount();
        if (plat::TicksElapsed(start, now, length)) return now;
        MSG msg;
        if (!TakeMessage(&msg)) {
            PresentWhenIdle(now);
            // Nothing to handle: rest a little instead of spinning a core (a stopped clock then
            // moves too, so the wait always ends).
            plat::Sleep(std::min<uint32_t>(length - (now - start), kIdleRestMs));
            continue;
        }
        if (msg.message == plat::WM_QUIT || InWaitList(list, msg.message)) continue;
        TranslateAndDispatch(msg);
        if (list == kWaitUntilRelease && msg.message == plat::WM_LBUTTONUP) return now;
    }
}

void ShowScreenChanges() {
    if (pgWinMan != nullptr && !pgWinMan->PaintedSinceShown()) return;
    // The count is taken before the present: what is drawn meanwhile is shown next time.
    const uint32_t serial = pgWinMan != nullptr ? pgWinMan->PaintSerial() : 0;
    if (PresentWhenIdle(plat::GetTickCount()) && pgWinMan != nullptr &&
        pgWinMan->PaintSerial() == serial)
        pgWinMan->MarkShown();
}

void ModalIdle() {
    ShowScreenChanges();
    (void)plat::WaitMessageTimeout(kIdleRestMs);
}

// ---- keyboard and music ------------------------------------------------------------------------

void FlushKeyboard(int flags) {
    if (!(flags & 1)) {
        const uint8_t cleared[256] = {};
        plat::SetKeyboardState(cleared);
    }
    if (!(flags & 2)) {
        for (int vk = 0; vk < 256; ++vk)
            plat::GetAsyncKeyState(vk);
    }
}

void ServiceMusicEvents() {
    if (gMusicBranchPending.load() != 0) BranchToRequestedSegment();
    if (gMusicSegmentEnded.load() != 0) NextMusicSegment();
}
