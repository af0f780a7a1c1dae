// Wide-vector forms of the unit-step copies from 8-bit palette and 24-bit sources onto 15/16-bit
// pixels, and of the depth-tested fog from 8-bit indices, for processors that have them (chosen at
// run time; every x86-64 build carries them). Each does whole blocks of pixels and answers how many
// it did; the caller's plain loop does the rest, so the pixels are those of the plain loop whatever
// the processor.
#pragma once

#include <cstdint>

#include "graphics/span_cache.h"

namespace spans {

// Pixels from 8-bit indices through a palette of at least 256 entries (each entry's low 16
// bits), keyed ones (equal to 'key') left as they were when 'keyed'.
using PaletteWordsFunction = int32_t (*)(const uint8_t* src, uint8_t* dst, int32_t n,
                                         const uint32_t* palette, bool keyed, uint16_t key);
// 8-8-8 source pixels (3 bytes each) to 5-6-5 as From24To565, keyed likewise.
using Rgb24To565Function = int32_t (*)(const uint8_t* src, uint8_t* dst, int32_t n, bool keyed,
                                       uint16_t key);

// A depth-tested run of the fixed fog (mode 14) from 8-bit indices through a full palette:
// the run's constants, and the depth test and write as the key's options choose them.
struct DepthFogRun {
    bool keyed = false;
    uint16_t key = 0;
    bool reverse = false;    // drawn where the run is nearer than the entry, not farther
    uint16_t entryBits = 0;  // the entry's bits the test reads
    uint16_t depth = 0;
    bool write = false;   // drawn pixels write the run's depth into their entries
    uint16_t level = 0;   // ScaleWord's level, 0-127
    uint16_t colour = 0;  // the fog colour added
};
// Whole blocks of such a run; the pixels and entries the plain loop gives, and how many.
using DepthFogWordsFunction = int32_t (*)(const uint8_t* src, uint8_t* dst, uint16_t* mask,
                                          int32_t n, const uint32_t* palette,
                                          const DepthFogRun& run);

// The forms this processor runs, or null.
PaletteWordsFunction WidePaletteWords();
DepthFogWordsFunction WideDepthFogWords(int kind);
Rgb24To565Function WideRgb24To565();

// The routine of a key of modes 5-14 on 15/16-bit pixels compiled for 256-bit vectors, when
// the processor has them; else null. The same stages and pixels as the plain routine.
SpanFunction WideSpan(int kind, int key);

}  // namespace spans
