// Where the interface thread's stack begins, recorded at entry; the memory manager uses it to
// tell stack addresses from heap ones.
#pragma once

#include <thread>

// Highest address of the interface thread's stack in use at entry; null until recorded.
extern void* gStackTop;
// The thread that recorded gStackTop.
extern std::thread::id gInterfaceThreadId;

// Records the calling thread as the interface thread with 'top' as its stack top.
void RecordStackTop(void* top);
