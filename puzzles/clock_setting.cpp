/*
 * Works out the three clock targets for the current stage from a string of digits. It also saves
 * and restores the stage and the three hours as four little-endian 32-bit values.
 */
#include "puzzles/clock_setting.h"

#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"

namespace {

int Digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

void ClockSetting::ComputeTargets(const char* answer) {
    const int s = std::clamp<int32_t>(stage, 0, kClockStages - 1);
    int h = 0;
    if (answer != nullptr) {
        const size_t length = strnlen(answer, 2 * kClockStages);
        const size_t at = static_cast<size_t>(2 * s);
        // At stage 1 with "071523", characters 2 and 3 give h = 15. A null answer, or one too
        // short for the pair, leaves h at 0, and a non-digit counts as 0.
        if (at + 1 < length) h = 10 * Digit(answer[at]) + Digit(answer[at + 1]);
    }
    h %= 24;
    // For h = 15 the targets are 15, 0 (24 % 24) and 9 (33 % 24).
    targets = {h, (h + 9) % 24, (h + 18) % 24};
}

void ClockSetting::Restore(const uint8_t* data) {
    const int32_t savedStage = ReadLe32(data);
    // A restored stage may equal kClockStages, meaning all settings are made, whereas
    // ComputeTargets clamps to the last real stage.
    stage = std::clamp<int32_t>(savedStage, 0, kClockStages);
    if (stage != savedStage)
        DebugPrint(1, "ClockPuzzle: saved stage %d out of range\n", savedStage);
    for (int c = 0; c < kClockCount; ++c) {
        const int32_t saved = ReadLe32(data + 4 + 4 * c);
        hours[c] = std::clamp<int32_t>(saved, 0, 23);
        if (hours[c] != saved) DebugPrint(1, "ClockPuzzle: saved hour %d out of range\n", saved);
    }
}

void ClockSetting::Save(uint8_t* data) const {
    PutLe32(data, stage);
    for (int c = 0; c < kClockCount; ++c)
        PutLe32(data + 4 + 4 * c, hours[c]);
}
