// The window manager. So far: its timer table and message queue, which it owns and forwards
// to, and the global that reaches it.
#pragma once

#include "platform/win_types.h"

class Window;
class TimerTable;
class MessageQueue;
struct tagMessage;

class WinMan {
public:
    WinMan();
    ~WinMan();
    WinMan(const WinMan&) = delete;
    WinMan& operator=(const WinMan&) = delete;

    // 1 when started, 0 when all ten timer slots are in use.
    int SetTimer(Window* window, int id, int milliseconds);
    int SetTimer(int milliseconds, int id, Window* window);
    // id -1: every timer of the window; null window: every timer.
    void KillTimer(Window* window, int id);
    void KillTimer(int id, Window* window);
    void PauseTimer(Window* window, int id);
    void PauseTimers(Window* window, int id);
    void UnpauseTimer(Window* window, int id);
    void UnpauseTimers(Window* window, int id);

    void AddMessage(tagMessage* record);
    void ClearMessages(Window* window);
    void ClearTimerMessages(Window* window, int id);

    TimerTable* GetTimerTable() { return timers_; }
    MessageQueue* GetMessageQueue() { return queue_; }

private:
    MessageQueue* queue_ = nullptr;
    TimerTable* timers_ = nullptr;
};

// The one window manager; null before it is made and after it is destroyed.
extern WinMan* pgWinMan;

// The platform timer's procedure: a tick of the window manager's table; nothing without one.
void WinTimerProc(plat::HWND hwnd, plat::UINT message, plat::UINT_PTR id, plat::DWORD time);
