#include "core/debug_log.h"
#include "graphics/span_cache.h"

// The routines themselves come with the pixel formats; until then no key has one.
const SpanRoutine* SpanCompiler(uint16_t key, int bitsPerPixel) {
    DebugPrint(2, "SpanCompiler: no routine for key %04X at %d bits\n", key, bitsPerPixel);
    return nullptr;
}
