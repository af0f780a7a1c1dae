// Inside the platform layer: how the message layer updates key and pointer state as input
// arrives and as messages are taken.
#pragma once

#include "platform/win_types.h"

namespace plat::detail {

// Asynchronous state, as input arrives: down now, and pressed since the last query.
void NoteAsyncKey(int vk, bool down);
bool AsyncKeyDown(int vk);
// The thread's state, as key and button messages are taken.
void NoteThreadKey(int vk, bool down);
bool ThreadKeyDown(int vk);
void ResetKeyState();

// Moves the pointer to (x, y) inside its confinement; returns where it ended.
POINT MovePointer(int x, int y);
void ResetPointerState();

}  // namespace plat::detail
