// The routine tables of the span generator: for each destination kind, the plain routine and the
// depth-tested routine of every key's low byte (source format, key test, ink mode). Each kind's
// tables are filled in a file of their own (span_tables_<kind>.cpp): the routines are thousands
// of template instances, and six files compile side by side where one would take minutes alone.
#pragma once

#include "graphics/span_cache.h"

namespace spans {

// entry < kSpanCacheSize
template <int Kind>
SpanFunction PlainTableEntry(int entry);
template <int Kind>
SpanFunction DepthTableEntry(int entry);

#define SPAN_TABLES_OF(Kind)                                 \
    extern template SpanFunction PlainTableEntry<Kind>(int); \
    extern template SpanFunction DepthTableEntry<Kind>(int);
SPAN_TABLES_OF(DestMono)
SPAN_TABLES_OF(Dest8)
SPAN_TABLES_OF(Dest555)
SPAN_TABLES_OF(Dest565)
SPAN_TABLES_OF(Dest24)
SPAN_TABLES_OF(Dest32)
#undef SPAN_TABLES_OF

}  // namespace spans
