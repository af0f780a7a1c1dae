/*
 * Counts each keyboard flush request and logs the flags it received.
 */
#include "core/main_loop.h"

#include "core/debug_log.h"

int gKeyboardFlushCount = 0;

void FlushKeyboard(int flags) {
    ++gKeyboardFlushCount;
    DebugPrint(5, "FlushKeyboard(%d): key state calls not built yet\n", flags);
}
