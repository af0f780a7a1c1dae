/*
 * Explicit instantiations of the plain and depth span-table entries for Dest565 screens.
 */
#include "graphics/span_table_fill.h"

namespace spans {

template SpanFunction PlainTableEntry<Dest565>(int);
template SpanFunction DepthTableEntry<Dest565>(int);

}  // namespace spans
