// The definitions behind span_tables.h, included by the six files that instantiate one
// destination kind each.
#pragma once

#include <array>
#include <utility>

#include "graphics/depth_span_routines.h"
#include "graphics/span_routines.h"
#include "graphics/span_tables.h"

namespace spans {

// Decodes a table index as a key's low byte: bits 0-2 give the source format, bit 3 the key test,
// and the bits from 4 up the ink mode. For example, index 0x2B gives source 3, keyed, mode 2.
template <int Kind, size_t Key>
constexpr SpanFunction PickSpan() {
    constexpr int src = Key & 7;
    constexpr bool keyed = (Key & 8) != 0;
    constexpr int mode = static_cast<int>(Key >> 4);
    return &Span<Kind, src, keyed, mode>;
}

template <int Kind, size_t Key>
constexpr SpanFunction PickDepthSpan() {
    constexpr int src = Key & 7;
    // With SrcNone there is no source pixel to test, so the key test is dropped and such keys get
    // the same routine as their unkeyed twins.
    constexpr bool keyed = (Key & 8) != 0 && src != SrcNone;
    constexpr int mode = static_cast<int>(Key >> 4);
    return &DepthSpan<Kind, src, keyed, mode>;
}

// Expanding the index pack yields one routine pointer for each index from 0 to kSpanCacheSize − 1,
// in index order.
template <int Kind, size_t... Keys>
constexpr std::array<SpanFunction, kSpanCacheSize> MakePlainTable(std::index_sequence<Keys...>) {
    return {PickSpan<Kind, Keys>()...};
}

template <int Kind, size_t... Keys>
constexpr std::array<SpanFunction, kSpanCacheSize> MakeDepthTable(std::index_sequence<Keys...>) {
    return {PickDepthSpan<Kind, Keys>()...};
}

template <int Kind>
SpanFunction PlainTableEntry(int entry) {
    // The table is a constant built at compile time. Nothing here checks the index, so callers
    // must keep entry below kSpanCacheSize.
    static constexpr std::array<SpanFunction, kSpanCacheSize> table =
        MakePlainTable<Kind>(std::make_index_sequence<kSpanCacheSize>{});
    return table[entry];
}

template <int Kind>
SpanFunction DepthTableEntry(int entry) {
    static constexpr std::array<SpanFunction, kSpanCacheSize> table =
        MakeDepthTable<Kind>(std::make_index_sequence<kSpanCacheSize>{});
    return table[entry];
}

}  // namespace spans
