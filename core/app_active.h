// The application-active flag of the window manager: 0 while the program is in the background,
// when screen grabs and most blits draw nothing. Written on the interface thread; the pointer
// timer reads it too.
#pragma once

#include <atomic>

extern std::atomic<int> gAppActive;

// The main window's activation as its window procedure last learned it, initially 0: while 0 no
// input or timer message reaches the window manager. The pointer timer and the 3-D frame loop
// read it from their own threads.
extern std::atomic<int> gWindowActive;
