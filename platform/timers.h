// Timers. Thread timers (SetTimer) are delivered as WM_TIMER messages, only when a pump looks
// at the queue, and coalesce: however many periods passed, one message waits. Multimedia timers
// (timeSetEvent) call their callback on a thread of their own.
//
// On a virtual clock the multimedia timers do not run by themselves: RunMultimediaTimers fires
// the callbacks that are due by the clock, each on its timer's own thread, and returns when they
// have run. Runs stay repeatable; tests and the headless program decide when the timers tick.
#pragma once

#include "platform/win_types.h"

namespace plat {

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// With a window, (window, id) names the timer and an existing one is replaced; returns id. With
// no window a new id is made and returned. 0 on failure. Periods below 10 ms become 10.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Whether (window, id) runs 'proc'; DispatchMessage calls only procedures of live timers.
bool IsLiveTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

enum : MMRESULT {
    TIMERR_NOERROR = 0,
    MMSYSERR_INVALPARAM = 11,
    TIMERR_NOCANDO = 97,
};
enum : UINT { TIME_ONESHOT = 0x0000, TIME_PERIODIC = 0x0001 };

struct TIMECAPS {
    UINT wPeriodMin = 0;
    UINT wPeriodMax = 0;
};

// The smallest and largest periods (1 and 1000000 ms unless changed).
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// Changes the reported smallest period, to test a machine without a fine timer.
void SetMultimediaTimerMinimum(UINT ms);
MMRESULT timeBeginPeriod(UINT ms);
MMRESULT timeEndPeriod(UINT ms);
// Starts a timer that calls 'callback' after 'delay' ms (and every 'delay' ms when periodic);
// 0 on failure.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT flags);
// Stops a timer; does not return while its callback runs (unless called from that callback).
MMRESULT timeKillEvent(UINT id);

// Virtual clock only: fires every timer that is due now, once each (periods missed are
// skipped, as a late thread would), and waits for the callbacks. Returns how many fired.
int RunMultimediaTimers();
// Stops every multimedia timer, for tests and shutdown.
void KillAllMultimediaTimers();

}  // namespace plat
