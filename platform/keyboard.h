// Key state. The asynchronous state follows the input as it arrives from the back end (mouse
// buttons as the physical buttons); the thread's state (GetKeyState) follows the key and button
// messages as the queue hands them out.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace plat {

// Top bit: down now. Low bit: pressed since the last query of that key, cleared by this query.
SHORT GetAsyncKeyState(int vk);
// Top bit: down as of the last message taken; low bit: toggled (Caps Lock and the like).
SHORT GetKeyState(int vk);
BOOL GetKeyboardState(uint8_t state[256]);
// Replaces the thread's key state (bit 7 down, bit 0 toggled).
BOOL SetKeyboardState(const uint8_t state[256]);

// The character a key gives under the US layout with the given modifiers; 0 for none.
int CharacterForKey(int vk, bool shift, bool capsLock, bool control);

}  // namespace plat
