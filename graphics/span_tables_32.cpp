/*
 * Explicit instantiations of the plain and depth span-table entries for Dest32 screens.
 */
#include "graphics/span_table_fill.h"

namespace spans {

template SpanFunction PlainTableEntry<Dest32>(int);
template SpanFunction DepthTableEntry<Dest32>(int);

}  // namespace spans
