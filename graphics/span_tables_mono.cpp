/*
 * Explicit instantiations of the plain and depth span-table entries for DestMono screens.
 */
#include "graphics/span_table_fill.h"

namespace spans {

template SpanFunction PlainTableEntry<DestMono>(int);
template SpanFunction DepthTableEntry<DestMono>(int);

}  // namespace spans
