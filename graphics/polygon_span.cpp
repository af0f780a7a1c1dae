// The polygon span routines: one composed loop per destination kind and stage set (depth,
// shading, texture), reading its key's source format, key test and ink mode; polygons are rare
// enough that these choices stay inside the loop, as for the depth-tested spans.
#include "graphics/polygon_span.h"

#include <mutex>

#include "core/debug_log.h"
#include "graphics/span_dispatch.h"

PolygonSpanList gPolygonSpanList;
int gMmxFlag = 0;

namespace spans {
namespace {

int32_t AddWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t MulWrap(int32_t a, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(n));
}

// u = (U × 65536) / W at the span's start, as ((U × 32768) / W) × 2 unsigned. False when W is 0
// or the quotient does not fit 32 bits.
bool StartQuotient(int32_t U, int32_t W, uint32_t& out) {
    const uint32_t den = static_cast<uint32_t>(W);
    if (den == 0) return false;
    const uint64_t q = uint64_t{static_cast<uint32_t>(U)} * 32768 / den;
    if (q > 0xFFFFFFFFu) return false;
    out = static_cast<uint32_t>(q) * 2;
    return true;
}

// The same at a block's end, signed.
bool EndQuotient(int32_t U, int32_t W, uint32_t& out) {
    if (W == 0) return false;
    const int64_t q = int64_t{U} * 32768 / W;
    if (q < INT32_MIN || q > INT32_MAX) return false;
    out = static_cast<uint32_t>(q) * 2;
    return true;
}

// Blocks of 16 pixels and a last block of count mod 16.
int32_t BlockLength(int32_t left) {
    return left >= 16 ? 16 : left;
}

// Whether every division of the span is defined; a span with one that is not is skipped whole.
bool PerspectiveDefined(const PolySpanRecord& r, int32_t count) {
    uint32_t q;
    if (!StartQuotient(r.U, r.W, q) || !StartQuotient(r.V, r.W, q)) return false;
    int32_t U = r.U, V = r.V, W = r.W;
    for (int32_t left = count; left > 0;) {
        const int32_t n = BlockLength(left);
        U = AddWrap(U, MulWrap(r.dU, n));
        V = AddWrap(V, MulWrap(r.dV, n));
        W = AddWrap(W, MulWrap(r.dW, n));
        if (!EndQuotient(U, W, q) || !EndQuotient(V, W, q)) return false;
        left -= n;
    }
    return true;
}

constexpr bool ShadesOn(int kind) {
    return IsWord(kind) || IsTrueColour(kind);
}

// The shade level: bits 9-15 of S, so S runs from 0 (black) to just under 1.0 (full colour);
// values outside that are taken as the nearer end.
inline int ShadeLevel(int32_t S) {
    const int32_t level = S >> 9;
    return level < 0 ? 0 : level > 127 ? 127 : level;
}

template <int Kind>
PixelAddr Texel(int src, PixelAddr texture, uint32_t u, uint32_t v) {
    const PixelAddr index = ((v >> 8) & 255) * kTextureSize + ((u >> 8) & 255);
    return texture + index * static_cast<PixelAddr>(SourceUnit(src));
}

template <int Kind, bool Depth, bool Shade, bool Texture>
void PolygonSpan(const PolygonSpanRoutine& routine, PolygonSpanArgs& pa) {
    SpanArgs& a = pa.span;
    PolySpanRecord& r = *pa.record;
    const uint16_t key = routine.key;
    const int src = key & kInkSourceMask;
    const bool keyed = (key & kInkKeySkip) && src != SrcNone;
    const int mode = InkModeOf(key);
    if (a.count <= 0) return;
    if constexpr (Depth) {
        if (pa.mask == nullptr) return;  // nothing to test against
    }
    if constexpr (Texture) {
        if (!PerspectiveDefined(r, a.count)) {
            DebugPrint(3, "PolygonSpan: perspective undefined (W %d), span skipped\n", r.W);
            return;
        }
    }
    InkState<Kind> st(a, mode);
    const ScaleTables* shades = (Shade && ShadesOn(Kind)) ? &ScaleTablesFor(Kind) : nullptr;
    PixelAddr d = a.dst;
    uint16_t* m = pa.mask;
    int32_t W = r.W, S = r.S;
    // Without a texture the value is the colour, converted and key-tested once for the span.
    const uint32_t colour = ConvertAny<Kind>(src, a.color, a);
    const bool colourSkips = keyed && KeyMatch<Kind>(colour, a.keyColor);

    // Invariant: d (and m) address the next pixel; W, S and u, v are its values.
    auto pixel = [&](uint32_t u, uint32_t v) {
        bool draw = true;
        if constexpr (Depth) {
            const uint16_t z = static_cast<uint16_t>(W >> 15);
            if (static_cast<int16_t>(z) <= static_cast<int16_t>(*m)) {
                draw = false;
            } else {
                *m = z;  // before the pixel: a keyed-out texel still takes its depth
            }
        }
        if (draw) {
            uint32_t value = colour;
            bool skip = colourSkips;
            if constexpr (Texture) {
                if (src != SrcNone) {
                    value = ReadConverted<Kind>(src, Texel<Kind>(src, pa.texture, u, v), a);
                    skip = keyed && KeyMatch<Kind>(value, a.keyColor);
                }
            }
            if (!skip) {
                if constexpr (Shade && ShadesOn(Kind)) {
                    const int level = ShadeLevel(S);
                    value = Scale<Kind>(ScaleRow{shades->hi[level], shades->lo[level]}, value);
                }
                if constexpr (Depth) st.mask = m;  // inks that read the mask read this pixel's
                InkAny<Kind>(mode, d, value, st);
            }
        }
        d += DestUnit(Kind);
        if constexpr (Depth) ++m;
        if constexpr (Depth || Texture) W = AddWrap(W, r.dW);
        if constexpr (Shade) S = AddWrap(S, r.dS);
    };

    if constexpr (Texture) {
        uint32_t u = 0, v = 0;
        (void)StartQuotient(r.U, r.W, u);  // checked above
        (void)StartQuotient(r.V, r.W, v);
        int32_t U = r.U, V = r.V;
        const int32_t blockStartW = r.W;
        int32_t WBlock = blockStartW;
        for (int32_t left = a.count; left > 0;) {
            const int32_t n = BlockLength(left);
            const int32_t UEnd = AddWrap(U, MulWrap(r.dU, n));
            const int32_t VEnd = AddWrap(V, MulWrap(r.dV, n));
            const int32_t WEnd = AddWrap(WBlock, MulWrap(r.dW, n));
            uint32_t uEnd = 0, vEnd = 0;
            (void)EndQuotient(UEnd, WEnd, uEnd);
            (void)EndQuotient(VEnd, WEnd, vEnd);
            const int32_t uSpan = static_cast<int32_t>(uEnd - u);
            const int32_t vSpan = static_cast<int32_t>(vEnd - v);
            const int32_t du = n == 16 ? uSpan >> 4 : uSpan / n;
            const int32_t dv = n == 16 ? vSpan >> 4 : vSpan / n;
            for (int32_t i = 0; i < n; ++i) {
                pixel(u, v);
                u += static_cast<uint32_t>(du);
                v += static_cast<uint32_t>(dv);
            }
            // Each block ends on the exact values.
            U = UEnd, V = VEnd, WBlock = WEnd;
            u = uEnd, v = vEnd;
            left -= n;
        }
        r.U = U;
        r.V = V;
    } else {
        for (int32_t n = a.count; n > 0; --n)
            pixel(0, 0);
    }
    r.W = W;
    r.S = S;
    a.dst = d;
}

template <int Kind>
PolygonSpanFunction PolygonSpanOf(int stages) {
    switch (stages & 7) {
        case 0:
            return &PolygonSpan<Kind, false, false, false>;
        case 1:
            return &PolygonSpan<Kind, true, false, false>;
        case 2:
            return &PolygonSpan<Kind, false, true, false>;
        case 3:
            return &PolygonSpan<Kind, true, true, false>;
        case 4:
            return &PolygonSpan<Kind, false, false, true>;
        case 5:
            return &PolygonSpan<Kind, true, false, true>;
        case 6:
            return &PolygonSpan<Kind, false, true, true>;
        default:
            return &PolygonSpan<Kind, true, true, true>;
    }
}

PolygonSpanFunction PolygonSpanFor(int kind, int stages) {
    switch (kind) {
        case DestMono:
            return PolygonSpanOf<DestMono>(stages);
        case Dest8:
            return PolygonSpanOf<Dest8>(stages);
        case Dest555:
            return PolygonSpanOf<Dest555>(stages);
        case Dest565:
            return PolygonSpanOf<Dest565>(stages);
        case Dest24:
            return PolygonSpanOf<Dest24>(stages);
        case Dest32:
            return PolygonSpanOf<Dest32>(stages);
        default:
            return nullptr;
    }
}

const PolygonSpanRoutine* FindPolygonRoutine(uint16_t key) {
    const int count = gPolygonSpanList.count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (gPolygonSpanList.entries[i].key == key) return &gPolygonSpanList.entries[i].routine;
    }
    return nullptr;
}

}  // namespace
}  // namespace spans

PolygonSpanRoutine PolygonSpanCompiler(uint16_t key) {
    const int kind = key >> kPolyKeyKindShift;
    const int stages = (key >> 8) & 7;
    const int src = key & kInkSourceMask;
    // No texel fetch is defined for mapped 16-bit pixels.
    if (InkModeOf(key) > InkFogFixed || ((stages & 4) && src == SrcMapped16)) {
        DebugPrint(2, "PolygonSpanCompiler: no routine for key %04X\n", key);
        return {};
    }
    const PolygonSpanFunction run = spans::PolygonSpanFor(kind, stages);
    if (run == nullptr) {
        DebugPrint(2, "PolygonSpanCompiler: no destination kind %d (key %04X)\n", kind, key);
        return {};
    }
    BuildMultiplyTable();  // the exact blend and the unblend read it
    return {run, key};
}

const PolygonSpanRoutine* SelectPolygonSpanRoutine(uint16_t key) {
    if (const PolygonSpanRoutine* found = spans::FindPolygonRoutine(key)) return found;
    std::lock_guard<std::mutex> hold(SpanCodeLock());
    if (const PolygonSpanRoutine* found = spans::FindPolygonRoutine(key)) return found;
    const int count = gPolygonSpanList.count.load(std::memory_order_relaxed);
    if (count >= kPolygonSpanListSize) {
        DebugPrint(1, "PolygonSpanList full: no routine for key %04X\n", key);
        return nullptr;
    }
    const PolygonSpanRoutine made = PolygonSpanCompiler(key);
    if (made.run == nullptr) return nullptr;
    gPolygonSpanList.entries[count] = {key, made};
    gPolygonSpanList.count.store(count + 1, std::memory_order_release);
    return &gPolygonSpanList.entries[count].routine;
}

int DetectMMX() {
    gMmxFlag = 0;
    return 0;
}

void EndMMX() {}
