// The set-time clocks' saved state: the stage and three hours as a saved game brings them back,
// then the targets from an answer text. The first 16 bytes are the state, the rest the answer.
// Whatever the bytes, the stage and hours must come back in range and index nothing outside the
// answer or the face sheets.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "puzzles/clock_setting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kClockStateBytes || size > 4096) return 0;
    // A copy of exactly the state's length, so that any read past it is caught.
    const std::vector<uint8_t> state(data, data + kClockStateBytes);
    ClockSetting setting;
    setting.Restore(state.data());
    if (setting.stage < 0 || setting.stage > kClockStages) std::abort();
    for (int32_t hour : setting.hours)
        if (hour < 0 || hour > 23) std::abort();
    // The answer as the puzzle base keeps it: at most 40 characters and a terminator.
    constexpr size_t kAnswerSize = 40;
    char answer[kAnswerSize + 1] = {};
    const size_t length = std::min<size_t>(size - kClockStateBytes, kAnswerSize);
    std::memcpy(answer, data + kClockStateBytes, length);
    setting.ComputeTargets(answer);
    for (int32_t target : setting.targets)
        if (target < 0 || target > 23) std::abort();
    uint8_t again[kClockStateBytes];
    setting.Save(again);
    ClockSetting back;
    back.Restore(again);
    if (back.stage != setting.stage || back.hours != setting.hours) std::abort();
    return 0;
}
