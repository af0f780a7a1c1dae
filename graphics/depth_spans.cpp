/*
 * Picks the depth-tested span routine for a key. The key's low byte indexes the routine table of
 * the destination kind; a byte past the table or an unknown kind gives null.
 */
#include "graphics/depth_spans.h"

#include "graphics/span_tables.h"

namespace spans {

SpanFunction DepthSpanOf(int kind, uint16_t key) {
    const int entry = key & 0xFF;
    if (entry >= kSpanCacheSize) return nullptr;
    switch (kind) {
        case DestMono:
            return DepthTableEntry<DestMono>(entry);
        case Dest8:
            return DepthTableEntry<Dest8>(entry);
        case Dest555:
            return DepthTableEntry<Dest555>(entry);
        case Dest565:
            return DepthTableEntry<Dest565>(entry);
        case Dest24:
            return DepthTableEntry<Dest24>(entry);
        case Dest32:
            return DepthTableEntry<Dest32>(entry);
        default:
            return nullptr;
    }
}

}  // namespace spans
