// The routines of depth-tested keys: one per destination kind, source format, key test and ink
// mode, each reading its depth-test options from its key once per run.
#pragma once

#include <cstdint>

#include "graphics/span_cache.h"

namespace spans {

// The routine of a depth-tested key (bits 0-12) for a destination kind; null for no kind.
SpanFunction DepthSpanOf(int kind, uint16_t key);

}  // namespace spans
