#include "platform/clock.h"

#include <chrono>
#include <thread>

#include "platform/backend.h"

namespace plat {

uint32_t RealClock::NowMs() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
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

uint32_t GetTickCount() {
    return GetBackend().GetClock().NowMs();
}

uint32_t timeGetTime() {
    return GetBackend().GetClock().NowMs();
}

void Sleep(uint32_t ms) {
    GetBackend().GetClock().SleepMs(ms);
}

}  // namespace plat
