/*
 * Explicit instantiations of the plain and depth span-table entries for Dest555 screens.
 */
#include "graphics/span_table_fill.h"

namespace spans {

template SpanFunction PlainTableEntry<Dest555>(int);
template SpanFunction DepthTableEntry<Dest555>(int);

}  // namespace spans
