// Span routines and where they are kept: one SpanCache per pixel format for keys without the
// depth bit, and one DepthSpanList for depth-tested keys of every format.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "graphics/ink_key.h"

// A pixel address: a memory address, or for one-bit canvases an absolute bit address
// (byte address × 8 + bit), so no per-process base pointer is needed.
using PixelAddr = uintptr_t;

struct SpanRoutine;

// One run of pixels: the inputs a span routine is given and the positions it hands back.
struct SpanArgs {
    PixelAddr dst = 0;
    PixelAddr src = 0;
    int32_t count = 0;
    uint32_t color = 0;
    uint16_t* mask = nullptr;
    uint32_t accumulator = 0;  // 2^-32 pixel units
    // From the canvas.
    uint32_t keyColor = 0;
    uint16_t depth = 0;
    int32_t inkParameter = 0;
    int32_t stepWhole = 1;
    uint32_t stepFraction = 0;  // 2^-32 pixel units
    const uint32_t* palette = nullptr;
    uint32_t paletteSize = 0;  // entries readable in palette
    uint32_t monoForeground = 0xFFFFFFFFu;
};

using SpanFunction = void (*)(const SpanRoutine& routine, SpanArgs& args);

// Immutable once published; never freed.
struct SpanRoutine {
    SpanFunction run = nullptr;
    uint16_t key = 0;  // bits 0-12 of the ink key
    uint8_t destKind = 0;
};

struct SpanCache {
    int destKind = 0;
    std::atomic<const SpanRoutine*> entries[kSpanCacheSize] = {};
};

constexpr int kDepthSpanListSize = 256;

// List key: the ink key's bits 0-12 with the destination kind in bits 13-15.
struct DepthSpanList {
    struct Entry {
        uint16_t listKey = 0;
        const SpanRoutine* routine = nullptr;
    };
    Entry entries[kDepthSpanListSize];
    std::atomic<int> count{0};
};

extern DepthSpanList gDepthSpanList;

// How many routines the compiler has made in this process (cached keys make none).
extern std::atomic<int> gSpanRoutinesMade;

// Held while a routine is made and recorded (span and polygon span lists); look-ups take none.
std::mutex& SpanCodeLock();

// The process-wide cache of a pixel format, with its fill and same-format copy preset.
SpanCache* SpanCacheFor(int bitsPerPixel);

// True for the preset same-format copy of a byte-pixel format: a run of it at unit step is a
// block move of its bytes.
bool IsSameFormatCopy(const SpanRoutine* routine);
// True for the preset fill of a pixel format (key 0): it stores the colour's low bytes.
bool IsPlainFill(const SpanRoutine* routine);

// The routine of a key for a canvas of these bits: a look-up without the lock, then under the
// span-code lock made by SpanCompiler and recorded. Null when the key has no routine.
const SpanRoutine* SelectSpanRoutine(SpanCache* cache, uint16_t key, int bitsPerPixel);

// Makes the routine of a key (bits 0-12) for a destination of these bits; the caller holds the
// span-code lock. Null when no routine exists for the key.
const SpanRoutine* SpanCompiler(uint16_t key, int bitsPerPixel);
