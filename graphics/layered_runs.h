// The tables of Canvas::FillPolygonLayered: per canvas row (0-255) a list of up to 16 runs in
// the order of their first columns, and up to 16 layers, each drawn from its own source canvas.
// Process-wide: one layered picture at a time, on the interface thread.
#pragma once

#include <cstdint>

#include "graphics/fixed_point.h"

class Canvas;

constexpr int kLayerRows = 256;
constexpr int kRunsPerRow = 16;
constexpr int kLayerCount = 16;

// Covers columns column .. column + width.
struct LayerRun {
    uint8_t layer = 0;
    uint8_t column = 0;
    uint8_t width = 0;
    uint8_t spare = 0;
};

struct LayerRow {
    LayerRun runs[kRunsPerRow];
    uint8_t count = 0;
};

struct Layer {
    Canvas* source = nullptr;  // not owned; must live until the last flush
    Fixed xScale = kFixOne;
    Fixed yScale = kFixOne;
    int32_t firstRow = 0;
    int32_t lastRow = 0;
};

extern LayerRow gLayerRows[kLayerRows];
extern Layer gLayers[kLayerCount];
extern int gLastLayer;

// Puts run into row's list, cutting the run it starts in (a tail of that run follows it when
// it ends sooner). False, with nothing changed, when the row is outside 0-255, has no run at
// or left of run's column, or has no room.
bool InsertLayerRun(const LayerRun& run, int32_t row);
