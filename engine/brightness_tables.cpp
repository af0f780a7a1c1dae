/*
 * Builds the twelve gamma tables once, on first use, and hands them out by clamped index.
 */
#include "engine/brightness_tables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGammas[kBrightnessTableCount] = {0.5f, 0.75f, 0.9f, 1.0f,  1.1f, 1.2f,
                                                  1.3f, 1.4f,  1.5f, 1.75f, 2.0f, 2.5f};

std::array<BrightnessTable, kBrightnessTableCount> MakeTables() {
    std::array<BrightnessTable, kBrightnessTableCount> tables{};
    for (int t = 0; t < kBrightnessTableCount; ++t)
        for (int i = 0; i < 256; ++i) {
            // With g = 2.0 and i = 64: 255 x sqrt(64 / 255) = 127.75, floored to 127.
            const double v = 255.0 * std::pow(i / 255.0, 1.0 / kGammas[t]);
            // The identity table must stay exact: pow may land a hair below an integer.
            tables[t][i] = static_cast<uint8_t>(t == kDefaultBrightnessTable ? i : std::floor(v));
        }
    return tables;
}

}  // namespace

const BrightnessTable& GetBrightnessTable(int index) {
    // A function-local static is initialised once, on the first call.
    static const std::array<BrightnessTable, kBrightnessTableCount> tables = MakeTables();
    // An index of -1 gives table 0, and 20 gives table 11.
    return tables[std::clamp(index, 0, kBrightnessTableCount - 1)];
}

float BrightnessGamma(int index) {
    return kGammas[std::clamp(index, 0, kBrightnessTableCount - 1)];
}
