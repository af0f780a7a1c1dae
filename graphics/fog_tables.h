// The tables the fog inks read: the fog level of each depth, and per fog level the scale level
// and the fog colour in each pixel layout.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/fog_levels.h"

constexpr int kFogLevels = 256;

// Depth 0-4095 → fog level 0-255. Zero (no fog) until the fog set-up fills it for a density
// (ComputeFogLevels).
extern uint8_t FogLevel[kFogLevelDepths];

// Fills FogLevel for a density and fog mode; skipped when both equal the last fill's.
void BuildFogLevels(int density, int fogMode);
// The next BuildFogLevels fills the table whatever it was given before (for code that wrote
// FogLevel itself).
void ForgetFogLevels();

// Fog level → the scale level (255 − level) >> 1 that keeps what the fog leaves of a pixel.
constexpr std::array<uint8_t, kFogLevels> MakeFogRow() {
    std::array<uint8_t, kFogLevels> row{};
    for (int level = 0; level < kFogLevels; ++level)
        row[level] = static_cast<uint8_t>((255 - level) >> 1);
    return row;
}
inline constexpr std::array<uint8_t, kFogLevels> FogRow = MakeFogRow();

// Fog level → the fog colour (220, 220, 240) × level / 255 as a pixel of a destination kind's
// layout (5-5-5, 5-6-5, or 0xRRGGBB for 24 and 32 bits); built once per layout.
const uint32_t* FogColourFor(int destKind);
