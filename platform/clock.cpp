/*
 * Supplies the real clock and the game-facing tick and sleep calls. Those calls read the current
 * back end's clock, and each read or sleep also lets headless sound output catch up.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/sound_output.h"
#include "platform/sound_runtime.h"
#include "platform/wave_out.h"

namespace plat {

uint32_t RealClock::NowMs() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, so the count wraps about every 49.7 days; compare ticks with TicksElapsed.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void RealClock::SleepMs(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Each clock call also lets a headless sound output render what the time says is due.
uint32_t GetTickCount() {
    const uint32_t now = GetBackend().GetClock().NowMs();
    PumpSoundOutputAt(now);
    PumpWaveOutAt(now);
    return now;
}

uint32_t timeGetTime() {
    return GetTickCount();
}

void Sleep(uint32_t ms) {
    GetBackend().GetClock().SleepMs(ms);
    PumpSoundOutput();
}

}  // namespace plat
