// The message pumps, filters and waits that the main loop and the screens with a loop of their
// own drain the message queue with (all but the Smacker movie dialog, which plays while the music
// is stopped). None of them sleeps but PumpMessages; each hands what it dispatches to the window
// procedure of the message's window. Each answers the music driver's flags (ServiceMusicEvents)
// before it takes a message, so that the theme moves on to its next piece in every modal loop
// (WinMan's modal loops take their messages through PumpOneMessage).
#pragma once

#include <cstdint>

#include "platform/messages.h"

// What a filter makes of one message.
inline constexpr int kFilterDispatch = 0x8000;  // translate and dispatch it
inline constexpr int kFilterRemove = 0x8001;    // take it unhandled
inline constexpr int kFilterSkip = 0x8002;      // the player asked to skip
inline constexpr int kFilterNoMessage = 1002;   // a null message

// Key down, key up and character messages, and the pointer's moves and left and right buttons,
// are removed; everything else is dispatched.
int FilterInputMessage(const plat::MSG* msg);
// The same, but a pointer move first moves the software pointer to the message's position.
int FilterInputMessageTrackMouse(const plat::MSG* msg);
// The skip keys: the release of Esc or Space asks to skip; key presses, characters, other key
// releases and left and right presses and double clicks are removed; a pointer move moves the
// software pointer and is removed; a right-button release and everything else is dispatched.
int FilterSkipKeys(const plat::MSG* msg);

// One waiting message taken, translated and dispatched: non-zero. An empty queue: 0 at once.
// A quit request taken from the queue: its exit code.
int PumpOneMessage();
// The same, but an empty queue first yields the time slice.
int PumpMessages();
// Answers the music driver's flags, then pumps until the queue is empty (n < 0) or n + 1
// messages were taken. Always 0: a quit request taken here is not passed on.
int PumpPendingMessages(int n);
// Takes every waiting message, dispatching those FilterInputMessage passes; 0 once the queue is
// empty, the exit code of a quit request.
int FilteredPump();
// The same through FilterInputMessageTrackMouse.
int FilteredPumpTrackMouse();
// For 'ms' milliseconds, takes the waiting messages through FilterInputMessageTrackMouse
// without sleeping; 0 at the end, the exit code of a quit request.
int WaitPumping(int ms);
// Takes messages one at a time through FilterSkipKeys: -1 at the first skip request; with
// n < 0 until the queue is empty, else until n messages were taken (at least one). 0
// otherwise, also when a quit request was taken.
int PumpUntilSkip(int n);
// Takes, translates and dispatches messages below 0x201 and above 0x203 by turns, so that
// left-button messages stay queued; stops when none above is left or, with n >= 0, once n
// messages (at least one) were dispatched. The exit code of a quit request, else 0.
int PumpMessagesKeepClicks(int n);
// Remove the window's waiting keyboard (0x100-0x108) or pointer (0x200-0x209) messages; null:
// every window's. A quit request met on the way stays queued.
void FlushKeyboardMessages(plat::HWND window);
void FlushMouseMessages(plat::HWND window);

// The input removed by each filter list of WaitWithMessages.
enum WaitFilter : int {
    kWaitDropInput = 0,     // all keyboard and pointer input
    kWaitPassMoves = 1,     // ... but the pointer's moves
    kWaitPassReleases = 2,  // keys and button presses; releases and moves pass
    kWaitUntilRelease = 3,  // as 2, and a dispatched left-button release ends the wait
};
// For 'ms' milliseconds (by the tick count), takes every waiting message: those of the filter
// list are dropped, the rest translated and dispatched. A quit request is swallowed. Returns
// the tick count last read.
uint32_t WaitWithMessages(int ms, int list);

// Shows the screen when windows or the pointer drew on it since it was last shown.
void ShowScreenChanges();

// The idle step of modal loops (WinMan::SetIdleFunction): shows the screen's changes, then
// waits a little for the next message or timer.
void ModalIdle();

// Unless bit 0 of flags is set, clears the whole keyboard state; unless bit 1 is set, reads the
// asynchronous state of every key once, which forgets the presses made since the last read.
void FlushKeyboard(int flags);

// Answers the music driver: a pending branch jumps to the requested segment, a segment end
// chooses the next one.
void ServiceMusicEvents();
