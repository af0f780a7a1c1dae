/*
 * Holds the process-wide fog-level table and the per-layout fog colour tables. BuildFogLevels
 * refills FogLevel under a lock only when the density or mode changed since the last fill, and
 * ForgetFogLevels forces the next fill. The three colour tables are built together on the first
 * FogColourFor call.
 */
#include "graphics/fog_tables.h"

#include <mutex>

#include "graphics/ink_key.h"
#include "graphics/true_color_canvas.h"

uint8_t FogLevel[kFogLevelDepths];

namespace {

// Density and fog mode of the last fill; density -1 while none is known.
std::mutex gFogLevelLock;
// Reset to -1 by ForgetFogLevels, so the next BuildFogLevels call with a density in 0-255 refills
// the table.
int gFogDensity = -1;
int gFogMode = 0;

void BuildFogColours(uint32_t (&table)[kFogLevels], int destKind) {
    for (uint32_t level = 0; level < kFogLevels; ++level) {
        // Level 255 gives grey 220 and blue 240; level 128 gives grey 110 and blue 120.
        const uint32_t grey = 220 * level / 255, blue = 240 * level / 255;
        const uint32_t rgb = (grey << 16) | (grey << 8) | blue;
        table[level] = destKind == Dest555   ? RgbTo555(rgb)
                       : destKind == Dest565 ? RgbTo565(rgb)
                                             : rgb;
    }
}

}  // namespace

// One table per layout, so a canvas of any layout fogs towards its own colour.
const uint32_t* FogColourFor(int destKind) {
    static uint32_t colours555[kFogLevels], colours565[kFogLevels], coloursBytes[kFogLevels];
    static std::once_flag built;
    std::call_once(built, [] {
        BuildFogColours(colours555, Dest555);
        BuildFogColours(colours565, Dest565);
        BuildFogColours(coloursBytes, Dest24);
    });
    if (destKind == Dest555) return colours555;
    if (destKind == Dest565) return colours565;
    return coloursBytes;
}

void BuildFogLevels(int density, int fogMode) {
    std::lock_guard<std::mutex> hold(gFogLevelLock);
    if (density == gFogDensity && fogMode == gFogMode) return;
    ComputeFogLevels(density, fogMode, FogLevel);
    gFogDensity = density;
    gFogMode = fogMode;
}

void ForgetFogLevels() {
    std::lock_guard<std::mutex> hold(gFogLevelLock);
    gFogDensity = -1;
}
