/*
 * Multiplexes up to kSlots window timers on one platform timer that runs only while a slot is in
 * use: SetTimer starts it with the first slot and FreeSlot kills it with the last. Tick counts
 * down the unpaused slots, reloads each expired one, marks it fired and calls its window's OnTimer
 * directly. QueueFiredTimers can turn those fired marks into timer messages on the queue instead.
 * count_ must equal the number of slots that have a window.
 */
#include "windows/timer_table.h"

#include "core/debug_log.h"
#include "windows/message_queue.h"
#include "windows/window.h"

namespace {

constexpr uint32_t kTimerMessage = 0x113;

}  // namespace

TimerTable::TimerTable(MessageQueue* queue, plat::TIMERPROC proc) : queue_(queue), proc_(proc) {}

TimerTable::~TimerTable() {
    // The platform timer must not outlive the table it drives.
    if (platformTimer_) plat::KillTimer(nullptr, platformTimer_);
}

int TimerTable::SetTimer(Window* window, int id, int milliseconds) {
    // A null window would mark the slot free while counting it used.
    if (!window) return 0;
    Slot* free = nullptr;
    for (Slot& slot : slots_) {
        if (!slot.window) {
            free = &slot;
            break;
        }
    }
    if (!free) return 0;
    // Only the first timer starts the platform timer. If starting fails, the slot is still taken
    // and the failure is only logged.
    if (count_ == 0 && proc_) {
        platformTimer_ = plat::SetTimer(nullptr, 0, kTickMs, proc_);
        if (!platformTimer_) DebugPrint(1, "TimerTable: the platform timer could not start\n");
    }
    // Integer division gives whole ticks: 1000 ms make 18 ticks, and anything under 55 ms is
    // raised to one tick.
    int period = milliseconds / kMsPerTick;
    if (period < 1) period = 1;
    *free = Slot{window, period, period, id, 0, 0};
    ++count_;
    return 1;
}

void TimerTable::FreeSlot(Slot& slot) {
    // Asks the queue to clear this timer's records that are still waiting.
    if (queue_) queue_->ClearTimer(slot.window, slot.id);
    slot.window = nullptr;
    slot.fired = 0;
    slot.paused = 0;
    --count_;
    if (count_ == 0 && platformTimer_) {
        plat::KillTimer(nullptr, platformTimer_);
        platformTimer_ = 0;
    }
}

void TimerTable::KillTimer(Window* window, int id) {
    for (Slot& slot : slots_) {
        // Stops as soon as no slot is in use, so the rest of the slots are not scanned.
        if (count_ == 0) return;
        if (!slot.window) continue;
        if (window && slot.window != window) continue;
        if (window && id != -1 && slot.id != id) continue;
        FreeSlot(slot);
        // With a window and an id, only the first match is freed; an id of -1 or a null window
        // frees every match.
        if (window && id != -1) return;  // only the first match
    }
}

void TimerTable::Pause(Window* window, int id) {
    SetPaused(window, id, 1);
}

void TimerTable::Unpause(Window* window, int id) {
    SetPaused(window, id, 0);
}

void TimerTable::SetPaused(Window* window, int id, int paused) {
    for (Slot& slot : slots_) {
        if (!slot.window) continue;
        // A null window matches every used slot, whatever its id.
        if (window && (slot.window != window || (id != -1 && slot.id != id))) continue;
        slot.paused = paused;
    }
}

void TimerTable::QueueFiredTimers() {
    for (Slot& slot : slots_) {
        if (!slot.window || !slot.fired) continue;
        slot.fired = 0;
        tagMessage record;
        record.message = kTimerMessage;
        record.wParam = static_cast<uint32_t>(slot.id);
        record.window = slot.window;
        if (queue_) queue_->Add(&record);
    }
}

void TimerTable::Tick() {
    for (Slot& slot : slots_) {
        if (!slot.window || slot.paused) continue;
        // The countdown is decremented before the test: a period of 3 fires on the third tick
        // after setting, then every third tick.
        if (--slot.countdown > 0) continue;
        slot.countdown = slot.period;
        slot.fired = 1;
        // The call may free or reuse this very slot; nothing of it is read afterwards.
        slot.window->OnTimer(slot.id);
    }
}
