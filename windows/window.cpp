#include "windows/window.h"

#include "windows/win_man.h"

Window::~Window() {
    // A window that forgot its timers would otherwise be called after it is gone.
    if (pgWinMan) {
        pgWinMan->KillTimer(this, -1);
        pgWinMan->ClearMessages(this);
    }
}

void Window::OnTimer(int) {}
