// The application-active flag of the window manager: 0 while the program is in the background,
// when screen grabs and most blits draw nothing. Written on the interface thread; the pointer
// timer reads it too.
#pragma once

#include <atomic>

extern std::atomic<int> gAppActive;

// The main window's activation: cleared while another application has the foreground, so the
// pointer's timer stops stepping. Written by the main window procedure; read on the timer thread.
extern std::atomic<int> gWindowActive;
