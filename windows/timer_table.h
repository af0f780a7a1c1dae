// Every window timer of the interface runs from one platform timer of 54 ms with ten slots.
// A slot counts ticks down and calls its window's OnTimer when it reaches 0; periods are the
// milliseconds divided by 55, at least one tick.
#pragma once

#include "platform/timers.h"
#include "platform/win_types.h"

class MessageQueue;
class Window;

class TimerTable {
public:
    static constexpr int kSlots = 10;
    static constexpr unsigned kTickMs = 54;
    static constexpr int kMsPerTick = 55;

    struct Slot {
        Window* window = nullptr;  // null: free
        int period = 0;            // ticks
        int countdown = 0;         // ticks to the next expiry
        int id = 0;
        int fired = 0;
        int paused = 0;
    };

    // QueueFiredTimers queues expired timers on 'queue'; 'proc' is the platform timer's
    // procedure that ticks the table (null: no platform timer).
    TimerTable(MessageQueue* queue, plat::TIMERPROC proc);
    ~TimerTable();
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    // 1 when a slot was taken, 0 when all ten are in use (or there is no window).
    int SetTimer(Window* window, int id, int milliseconds);
    // id -1: every timer of the window; null window: every timer.
    void KillTimer(Window* window, int id);
    void Pause(Window* window, int id);
    void Unpause(Window* window, int id);
    // Null window: every used slot; else the window's slots with that id, or all for id -1.
    void SetPaused(Window* window, int id, int paused);
    // Turns fired slots into queued timer records (the program calls the windows at once
    // instead, from Tick).
    void QueueFiredTimers();

    // One tick of the platform timer: counts down and calls the windows that expire, in slot
    // order, so a change made by one OnTimer is seen by the slots after it.
    void Tick();

    const Slot& GetSlot(int index) const { return slots_[index]; }
    int Count() const { return count_; }
    plat::UINT_PTR PlatformTimer() const { return platformTimer_; }

private:
    void FreeSlot(Slot& slot);

    MessageQueue* queue_;
    plat::TIMERPROC proc_;
    Slot slots_[kSlots];
    int count_ = 0;
    plat::UINT_PTR platformTimer_ = 0;
};
