/*
 * Explicit instantiations of the plain and depth span-table entries for Dest8 screens.
 */
#include "graphics/span_table_fill.h"

namespace spans {

template SpanFunction PlainTableEntry<Dest8>(int);
template SpanFunction DepthTableEntry<Dest8>(int);

}  // namespace spans
