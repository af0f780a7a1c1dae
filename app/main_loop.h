// The main loop's services, as the interpreter uses them so far.
#pragma once

// Unless bit 0 of flags is set, clears the whole keyboard state; unless bit 1 is set, reads the
// asynchronous state of every key once, which forgets the presses made since the last read.
void FlushKeyboard(int flags);
