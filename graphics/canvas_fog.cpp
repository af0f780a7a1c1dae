// Fog set-up of a canvas: the fog-level table for a density, and fogged palettes.
#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/fog_tables.h"

namespace {

constexpr uint16_t kDepthBits = 0x1F00;

}  // namespace

void CopyPalette(const uint32_t* source, uint32_t* destination) {
    if (source == nullptr || destination == nullptr || source == destination) return;
    std::memmove(destination, source, kPaletteEntries * sizeof(uint32_t));
}

// The fog rows and colours are constant tables per pixel layout (fog_tables.h), so only the
// levels depend on the call.
void Canvas::BuildFogTables(int density) {
    BuildFogLevels(density, fogMode);
}

void Canvas::FogEntries(uint32_t* entries, uint32_t count, int level) {
    const uint16_t key = inkKey;
    const int32_t parameter = inkParameter;
    const int32_t depth = depthValue;
    Canvas* source = sourceCanvas;
    SetPattern(nullptr);
    inkKey = static_cast<uint16_t>(inkKey & ~(kDepthBits | kInkKeySkip));
    depthValue = 0;
    SetInk(InkFogDest, level);
    for (uint32_t i = 1; i < std::min<uint32_t>(count, kPaletteEntries); ++i) {
        const PixelAddr entry = reinterpret_cast<PixelAddr>(entries + i);
        RunSpan(entry, entry, 1);
    }
    inkKey = key;
    inkParameter = parameter;
    depthValue = depth;
    SetPattern(source);
}

void Canvas::FogPalette(Canvas* inkCanvas, int density) {
    if ((density & 0xFF) == 0) return;
    if (inkCanvas == nullptr || palette == nullptr) {
        DebugPrint(2, "FogPalette: no ink canvas or no palette\n");
        return;
    }
    BuildFogTables(density & 0xFF);
    const int depth = std::clamp(inkCanvas->depthValue, 0, kFogLevelDepths - 1);
    inkCanvas->FogEntries(palette, paletteSize, FogLevel[depth]);
}
