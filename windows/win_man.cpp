#include "windows/win_man.h"

#include "windows/message_queue.h"
#include "windows/timer_table.h"

WinMan* pgWinMan = nullptr;

WinMan::WinMan() {
    queue_ = new MessageQueue();
    timers_ = new TimerTable(queue_, WinTimerProc);
    pgWinMan = this;
}

WinMan::~WinMan() {
    // The table goes first: freeing it stops the platform timer before anything else goes.
    delete timers_;
    timers_ = nullptr;
    delete queue_;
    queue_ = nullptr;
    if (pgWinMan == this) pgWinMan = nullptr;
}

int WinMan::SetTimer(Window* window, int id, int milliseconds) {
    return timers_ ? timers_->SetTimer(window, id, milliseconds) : 0;
}

int WinMan::SetTimer(int milliseconds, int id, Window* window) {
    return SetTimer(window, id, milliseconds);
}

void WinMan::KillTimer(Window* window, int id) {
    if (timers_) timers_->KillTimer(window, id);
}

void WinMan::KillTimer(int id, Window* window) {
    KillTimer(window, id);
}

void WinMan::PauseTimer(Window* window, int id) {
    if (timers_) timers_->Pause(window, id);
}

void WinMan::PauseTimers(Window* window, int id) {
    PauseTimer(window, id);
}

void WinMan::UnpauseTimer(Window* window, int id) {
    if (timers_) timers_->Unpause(window, id);
}

void WinMan::UnpauseTimers(Window* window, int id) {
    UnpauseTimer(window, id);
}

void WinMan::AddMessage(tagMessage* record) {
    if (queue_) queue_->Add(record);
}

void WinMan::ClearMessages(Window* window) {
    if (queue_) queue_->ClearWindow(window);
}

void WinMan::ClearTimerMessages(Window* window, int id) {
    if (queue_) queue_->ClearTimer(window, id);
}

void WinTimerProc(plat::HWND, plat::UINT, plat::UINT_PTR, plat::DWORD) {
    if (!pgWinMan) return;
    if (TimerTable* table = pgWinMan->GetTimerTable()) table->Tick();
}
