// The fog level of every depth for a fog density and fog mode: what the fog set-up writes into
// the fog-level table the fog inks read.
#pragma once

#include <cstdint>

constexpr int kFogLevelDepths = 4096;

// out[d] for depths 0-4095 (depth values hold 65536 / distance). Densities outside 0-255 are
// taken as the nearest end.
void ComputeFogLevels(int density, int fogMode, uint8_t (&out)[kFogLevelDepths]);
