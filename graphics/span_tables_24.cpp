/*
 * Explicit instantiations of the plain and depth span-table entries for Dest24 screens.
 */
#include "graphics/span_table_fill.h"

namespace spans {

template SpanFunction PlainTableEntry<Dest24>(int);
template SpanFunction DepthTableEntry<Dest24>(int);

}  // namespace spans
