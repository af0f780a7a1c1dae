// Routine selection by key: ordinary routines instantiated from the stage templates stand in for
// machine code assembled at run time. Keys without the depth bit map to one routine per
// destination kind; depth-tested keys share one composed routine per kind that reads its key.
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/debug_log.h"
#include "graphics/span_dispatch.h"

namespace spans {

uint8_t Inverse555[32768];

namespace {

template <int Kind, size_t Key>
constexpr SpanFunction PickSpan() {
    constexpr int src = Key & 7;
    constexpr bool keyed = (Key & 8) != 0;
    constexpr int mode = static_cast<int>(Key >> 4);
    return &Span<Kind, src, keyed, mode>;
}

template <int Kind, size_t... Keys>
constexpr std::array<SpanFunction, kSpanCacheSize> MakeTable(std::index_sequence<Keys...>) {
    return {PickSpan<Kind, Keys>()...};
}

template <int Kind>
constexpr std::array<SpanFunction, kSpanCacheSize> kTable =
    MakeTable<Kind>(std::make_index_sequence<kSpanCacheSize>{});

SpanFunction TableEntry(int kind, int key) {
    switch (kind) {
        case DestMono:
            return kTable<DestMono>[key];
        case Dest8:
            return kTable<Dest8>[key];
        case Dest555:
            return kTable<Dest555>[key];
        case Dest565:
            return kTable<Dest565>[key];
        case Dest24:
            return kTable<Dest24>[key];
        case Dest32:
            return kTable<Dest32>[key];
        default:
            return nullptr;
    }
}

// ---- the composed routine of depth-tested keys ---------------------------------------------

bool DepthPasses(uint16_t key, uint16_t depth, uint16_t entry) {
    if (key & kInkDepthReverse) return depth < entry;
    if (key & kInkDepthMasked) return depth > (entry & 0x7FFF);
    return depth > entry;
}

// Stages in the generator's order: read, convert, key test, depth test, ink, depth write,
// then every position advances (the mask too for skipped pixels).
template <int Kind>
void DepthSpan(const SpanRoutine& routine, SpanArgs& a) {
    const uint16_t key = routine.key;
    const int src = key & kInkSourceMask;
    const bool keyed = (key & kInkKeySkip) && src != SrcNone;
    const int mode = InkModeOf(key);
    const bool write = (key & kInkDepthWrite) == kInkDepthWrite;
    const PixelAddr unit = static_cast<PixelAddr>(SourceUnit(src));
    const PixelAddr whole = static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole)) * unit;
    PixelAddr d = a.dst, s = a.src;
    uint32_t acc = a.accumulator;
    InkState<Kind> st(a, mode);  // its mask position is the run's: mode 8 moves it too
    for (int32_t n = a.count; n > 0; --n) {
        const uint32_t v = src != SrcNone ? ReadConverted<Kind>(src, s, a) : a.color;
        // Without a mask buffer there is nothing to test against: nothing is drawn.
        if (st.mask != nullptr && !(keyed && KeyMatch<Kind>(v, a.keyColor)) &&
            DepthPasses(key, a.depth, *st.mask)) {
            InkAny<Kind>(mode, d, v, st);
            if (write) *st.mask = a.depth;
        }
        if (st.mask != nullptr) ++st.mask;
        d += DestUnit(Kind);
        if (src != SrcNone) {
            const uint32_t before = acc;
            acc += a.stepFraction;
            s += whole + (acc < before ? unit : 0);
        }
    }
    a.dst = d;
    a.src = s;
    a.accumulator = acc;
}

SpanFunction DepthSpanOf(int kind) {
    switch (kind) {
        case DestMono:
            return &DepthSpan<DestMono>;
        case Dest8:
            return &DepthSpan<Dest8>;
        case Dest555:
            return &DepthSpan<Dest555>;
        case Dest565:
            return &DepthSpan<Dest565>;
        case Dest24:
            return &DepthSpan<Dest24>;
        case Dest32:
            return &DepthSpan<Dest32>;
        default:
            return nullptr;
    }
}

// ---- the twelve fixed routines ---------------------------------------------------------------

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
        for (int32_t i = 0; i < n; ++i, d += 3)
            Store24(d, c);
    } else if constexpr (Kind == Dest32) {
        for (int32_t i = 0; i < n; ++i, d += 4)
            Store<uint32_t>(d, c);
    } else {
        for (int32_t i = 0; i < n; ++i, d += 2)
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
        return new SpanRoutine{DepthSpanOf(kind), static_cast<uint16_t>(key & kInkStoredMask),
                               static_cast<uint8_t>(kind)};
    }
    SpanRoutine& made = gGenerated[kind][key & 0xFF];
    made = {TableEntry(kind, key & 0xFF), static_cast<uint16_t>(key & 0xFF),
            static_cast<uint8_t>(kind)};
    return &made;
}
