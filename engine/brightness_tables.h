// The twelve brightness (gamma) tables every texture palette passes through: table t maps i to
// floor(255 x (i / 255)^(1 / g_t)). Table 3 is the identity; lower tables darken.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kBrightnessTableCount = 12;
inline constexpr int kDefaultBrightnessTable = 3;

using BrightnessTable = std::array<uint8_t, 256>;

// The table of index 0-11 (indices outside are clamped).
const BrightnessTable& GetBrightnessTable(int index);
// The exponent divisor g of a table.
float BrightnessGamma(int index);
