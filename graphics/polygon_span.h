// Polygon span routines: a span routine with three optional stages in front of the ink (a
// depth test and write driven by the polygon's own depth, perspective-correct texture mapping
// from a 256 × 256 texture, Gouraud shading), one per polygon key, kept in PolygonSpanList.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/span_cache.h"

// Polygon key: bits 0-7 the low byte of the ink key, then these, then the destination kind.
constexpr uint16_t kPolyKeyDepth = 0x100;
constexpr uint16_t kPolyKeyShade = 0x200;
constexpr uint16_t kPolyKeyTexture = 0x400;
constexpr int kPolyKeyKindShift = 11;

constexpr uint16_t MakePolygonKey(int destKind, uint16_t inkKey, int flags) {
    return static_cast<uint16_t>((destKind << kPolyKeyKindShift) | (inkKey & 0xFF) |
                                 ((flags & 7) << 8));
}

// The values at the span's first pixel and their per-pixel steps, all 16.16. W grows with
// nearness; U and V are texture coordinates (1.0 = the texture's width) multiplied by W. The
// routine leaves W, U, V and S at the values past the span.
struct PolySpanRecord {
    int32_t W = 0;
    int32_t U = 0;
    int32_t V = 0;
    int32_t S = 0;
    int32_t dW = 0;
    int32_t dU = 0;
    int32_t dV = 0;
    int32_t dS = 0;
};

constexpr int kTextureSize = 256;

struct PolygonSpanRoutine;

struct PolygonSpanArgs {
    // Destination, count, colour and what the canvas lends: key colour, source palette, ink
    // parameter, depth value. Its mask is unused; the polygon's own is below.
    SpanArgs span;
    uint16_t* mask = nullptr;  // the first pixel's mask-buffer entry (depth keys)
    PolySpanRecord* record = nullptr;
    // Texel (0, 0) of a 256 × 256 texture without row padding (a bit address for one-bit ones).
    PixelAddr texture = 0;
};

using PolygonSpanFunction = void (*)(const PolygonSpanRoutine& routine, PolygonSpanArgs& args);

struct PolygonSpanRoutine {
    PolygonSpanFunction run = nullptr;
    uint16_t key = 0;
};

constexpr int kPolygonSpanListSize = 256;

struct PolygonSpanList {
    struct Entry {
        uint16_t key = 0;
        PolygonSpanRoutine routine;
    };
    Entry entries[kPolygonSpanListSize];
    std::atomic<int> count{0};
};

extern PolygonSpanList gPolygonSpanList;

// The routine of a polygon key; run is null when the key has none (a destination kind without
// pixels, ink mode 15, or a texture of mapped 16-bit pixels). The caller holds the span-code lock.
PolygonSpanRoutine PolygonSpanCompiler(uint16_t key);

// The first list entry of the key; on a miss made under the span-code lock and appended. Null
// when the key has no routine or the list is full.
const PolygonSpanRoutine* SelectPolygonSpanRoutine(uint16_t key);

// The MMX flag: nothing draws through a four-lane routine, so it stays 0.
extern int gMmxFlag;
// Not called by the game: the MMX test (which leaves the flag 0 and gives 0) and the end of the
// MMX register state.
int DetectMMX();
void EndMMX();
