// The main loop's services, as the interpreter uses them so far.
#pragma once

// Forgets the keyboard state (unless bit 0 of flags) and the presses since the last
// asynchronous read (unless bit 1). Until the key-state calls exist this only counts the calls.
void FlushKeyboard(int flags);
extern int gKeyboardFlushCount;
