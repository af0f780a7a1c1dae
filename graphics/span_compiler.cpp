// Routine selection by key: ordinary routines instantiated from the stage templates stand in for
// machine code assembled at run time. Keys map to one routine per destination kind, source
// format, key test and ink mode, and depth-tested keys to their own; both tables are filled
// per kind (span_tables.h).
#include <array>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "core/debug_log.h"
#include "graphics/depth_spans.h"
#include "graphics/span_routines.h"
#include "graphics/span_tables.h"
#include "graphics/span_wide.h"

namespace spans {

uint8_t Inverse555[32768];

namespace {

SpanFunction TableEntry(int kind, int key) {
    switch (kind) {
        case DestMono:
            return PlainTableEntry<DestMono>(key);
        case Dest8:
            return PlainTableEntry<Dest8>(key);
        case Dest555:
            return PlainTableEntry<Dest555>(key);
        case Dest565:
            return PlainTableEntry<Dest565>(key);
        case Dest24:
            return PlainTableEntry<Dest24>(key);
        case Dest32:
            return PlainTableEntry<Dest32>(key);
        default:
            return nullptr;
    }
}

// ---- the twelve fixed routines ---------------------------------------------------------------

// n copies of the 32-bit word c from d on. Where the C library's wide-character fill takes
// 32-bit words and d is aligned for them it is the library's tuned fill; else plain stores
// the compiler merges into wide ones.
inline void FillWords32(PixelAddr d, uint32_t c, int32_t n) {
    if constexpr (sizeof(wchar_t) == 4 && alignof(wchar_t) <= 4) {
        if (d % alignof(wchar_t) == 0) {
            std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(c),
                         static_cast<size_t>(n));
            return;
        }
    }
    auto* p = reinterpret_cast<uint8_t*>(d);
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(p + static_cast<size_t>(i) * 4, &c, 4);
}

template <int Kind>
void Fill(const SpanRoutine&, SpanArgs& a) {
    const int32_t n = a.count > 0 ? a.count : 0;
    const uint32_t c = a.color;
    PixelAddr d = a.dst;
    if constexpr (Kind == DestMono) {
        int32_t left = n;
        for (; left > 0 && (d & 7); --left, ++d)
            StoreBit(d, c & 1);
        const int32_t bytes = left / 8;
        std::memset(reinterpret_cast<void*>(d >> 3), (c & 1) ? 0xFF : 0, bytes);
        d += static_cast<PixelAddr>(bytes) * 8;
        for (left -= bytes * 8; left > 0; --left, ++d)
            StoreBit(d, c & 1);
    } else if constexpr (Kind == Dest8) {
        std::memset(reinterpret_cast<void*>(d), static_cast<uint8_t>(c), n);
        d += n;
    } else if constexpr (Kind == Dest24) {
        // Four pixels are three words: the pattern repeats every 12 bytes.
        const uint32_t p = c & 0xFFFFFF;
        const uint32_t words[3] = {p | p << 24, p >> 8 | p << 16, p >> 16 | p << 8};
        auto* out = reinterpret_cast<uint8_t*>(d);
        int32_t i = 0;
        for (; i + 4 <= n; i += 4, out += 12)
            std::memcpy(out, words, 12);
        d += static_cast<PixelAddr>(i) * 3;
        for (; i < n; ++i, d += 3)
            Store24(d, c);
    } else if constexpr (Kind == Dest32) {
        FillWords32(d, c, n);
        d += static_cast<PixelAddr>(n) * 4;
    } else {
        // Two pixels are one 32-bit word once the address is a multiple of four.
        int32_t left = n;
        if (left > 0 && (d & 3) == 2) {
            Store<uint16_t>(d, static_cast<uint16_t>(c));
            d += 2, --left;
        }
        if ((d & 1) == 0) {
            const uint32_t pair = (c & 0xFFFF) * 0x10001u;
            FillWords32(d, pair, left / 2);
            d += static_cast<PixelAddr>(left / 2) * 4;
            left &= 1;
        }
        for (; left > 0; --left, d += 2)
            Store<uint16_t>(d, static_cast<uint16_t>(c));
    }
    a.dst = d;
}

constexpr int SameFormatSource(int kind) {
    constexpr int sources[8] = {SrcMono, SrcIndexed8, Src555, Src565, 0, Src24, Src32, Src32};
    return sources[kind];
}

// The one-bit copy only sets bits: a 0 source bit leaves the destination as it is.
void CopyMono(const SpanRoutine&, SpanArgs& a) {
    Span<DestMono, SrcMono, false, InkOr>(SpanRoutine{}, a);
}

// A block move when the step is exactly one pixel (the accumulator stays), else stepped.
template <int Kind>
void Copy(const SpanRoutine& routine, SpanArgs& a) {
    constexpr int src = SameFormatSource(Kind);
    if (a.stepWhole == 1 && a.stepFraction == 0) {
        const size_t bytes = static_cast<size_t>(a.count) * DestUnit(Kind);
        std::memmove(reinterpret_cast<void*>(a.dst), reinterpret_cast<const void*>(a.src), bytes);
        a.dst += bytes;
        a.src += bytes;
        return;
    }
    Span<Kind, src, false, InkCopy>(routine, a);
}

struct FixedPair {
    SpanRoutine fill;
    SpanRoutine copy;
};

template <int Kind>
FixedPair MakeFixed() {
    const uint16_t copyKey = static_cast<uint16_t>(SameFormatSource(Kind));
    const SpanFunction copy = Kind == DestMono ? &CopyMono : &Copy<Kind>;
    return {{&Fill<Kind>, 0, Kind}, {copy, copyKey, Kind}};
}

SpanRoutine gGenerated[8][kSpanCacheSize];

}  // namespace
}  // namespace spans

SpanCache* SpanCacheFor(int bitsPerPixel) {
    using namespace spans;
    static SpanCache caches[8];
    static FixedPair fixed[8] = {MakeFixed<DestMono>(),
                                 MakeFixed<Dest8>(),
                                 MakeFixed<Dest555>(),
                                 MakeFixed<Dest565>(),
                                 {},
                                 MakeFixed<Dest24>(),
                                 MakeFixed<Dest32>(),
                                 {}};
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int kind : {DestMono, Dest8, Dest555, Dest565, Dest24, Dest32}) {
            caches[kind].destKind = kind;
            caches[kind].entries[0].store(&fixed[kind].fill, std::memory_order_release);
            caches[kind].entries[fixed[kind].copy.key].store(&fixed[kind].copy,
                                                             std::memory_order_release);
        }
    });
    const int kind = DestKindOf(bitsPerPixel);
    if (kind < 0 || kind > Dest32 || kind == 4) return nullptr;
    return &caches[kind];
}

bool IsSameFormatCopy(const SpanRoutine* routine) {
    using namespace spans;
    if (routine == nullptr) return false;
    const SpanFunction run = routine->run;
    return run == &Copy<Dest8> || run == &Copy<Dest555> || run == &Copy<Dest565> ||
           run == &Copy<Dest24> || run == &Copy<Dest32>;
}

bool IsPlainFill(const SpanRoutine* routine) {
    using namespace spans;
    if (routine == nullptr) return false;
    const SpanFunction run = routine->run;
    return run == &Fill<Dest8> || run == &Fill<Dest555> || run == &Fill<Dest565> ||
           run == &Fill<Dest24> || run == &Fill<Dest32>;
}

const SpanRoutine* SpanCompiler(uint16_t key, int bitsPerPixel) {
    using namespace spans;
    const int kind = DestKindOf(bitsPerPixel);
    const int mode = InkModeOf(key);
    if (kind < 0 || kind > Dest32 || kind == 4 || mode > InkFogFixed) {
        DebugPrint(2, "SpanCompiler: no routine for key %04X at %d bits\n", key, bitsPerPixel);
        return nullptr;
    }
    BuildMultiplyTable();  // the exact blend and the unblend read it
    if (key & kInkDepthTest) {
        // Bounded by the depth list, which refuses keys once full.
        return new SpanRoutine{DepthSpanOf(kind, key), static_cast<uint16_t>(key & kInkStoredMask),
                               static_cast<uint8_t>(kind)};
    }
    SpanRoutine& made = gGenerated[kind][key & 0xFF];
    SpanFunction run = WideSpan(kind, key & 0xFF);
    if (run == nullptr) run = TableEntry(kind, key & 0xFF);
    made = {run, static_cast<uint16_t>(key & 0xFF), static_cast<uint8_t>(kind)};
    return &made;
}
