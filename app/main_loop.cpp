#include "app/main_loop.h"

#include <cstdint>

#include "platform/keyboard.h"

void FlushKeyboard(int flags) {
    if (!(flags & 1)) {
        const uint8_t cleared[256] = {};
        plat::SetKeyboardState(cleared);
    }
    if (!(flags & 2)) {
        for (int vk = 0; vk < 256; ++vk)
            plat::GetAsyncKeyState(vk);
    }
}
