// The per-pixel stages of the span routines, as templates: one ordinary routine per destination
// kind, source format, key test and ink mode, so no per-pixel decision that the key settles.
#pragma once

#include <algorithm>
#include <cstring>

#include "graphics/fog_tables.h"
#include "graphics/scale_tables.h"
#include "graphics/span_cache.h"

namespace spans {

template <typename T>
inline T Load(PixelAddr a) {
    T v;
    std::memcpy(&v, reinterpret_cast<const void*>(a), sizeof v);
    return v;
}

template <typename T>
inline void Store(PixelAddr a, T v) {
    std::memcpy(reinterpret_cast<void*>(a), &v, sizeof v);
}

inline uint32_t Load24(PixelAddr a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

inline void Store24(PixelAddr a, uint32_t v) {
    uint8_t* p = reinterpret_cast<uint8_t*>(a);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// One-bit pixels: absolute bit addresses, most significant bit first.
inline uint32_t LoadBit(PixelAddr a) {
    return (*reinterpret_cast<const uint8_t*>(a >> 3) >> (7 - (a & 7))) & 1;
}

inline void StoreBit(PixelAddr a, uint32_t bit) {
    uint8_t* p = reinterpret_cast<uint8_t*>(a >> 3);
    const uint8_t m = static_cast<uint8_t>(0x80 >> (a & 7));
    *p = bit ? (*p | m) : (*p & ~m);
}

// Address units per pixel (bits for one-bit formats, else bytes).
constexpr int SourceUnit(int src) {
    constexpr int units[8] = {0, 1, 1, 2, 2, 2, 3, 4};
    return units[src];
}

constexpr int DestUnit(int kind) {
    constexpr int units[8] = {1, 1, 2, 2, 0, 3, 4, 4};
    return units[kind];
}

template <int Src>
inline uint32_t Read(PixelAddr s) {
    if constexpr (Src == SrcMono) return LoadBit(s);
    if constexpr (Src == SrcIndexed8) return *reinterpret_cast<const uint8_t*>(s);
    if constexpr (Src == Src555 || Src == Src565 || Src == SrcMapped16) return Load<uint16_t>(s);
    if constexpr (Src == Src24) return Load24(s);
    if constexpr (Src == Src32) return Load<uint32_t>(s);
    return 0;
}

// A palette entry, or 0 when the source has no palette or no entry for the value.
inline uint32_t Lookup(const SpanArgs& a, uint32_t v) {
    return v < a.paletteSize ? a.palette[v] : 0;
}

inline uint32_t From555To565(uint32_t v) {
    return ((v & 0x7FE0) << 1) | (v & 0x1F);
}
inline uint32_t From565To555(uint32_t v) {
    return ((v >> 1) & 0x7FE0) | (v & 0x1F);
}
inline uint32_t From555To24(uint32_t v) {
    return (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
}
inline uint32_t From565To24(uint32_t v) {
    const uint32_t g6 = (v >> 5) & 63;
    return (((v >> 11) & 31) << 19) | ((((g6 >> 1) << 3) | (g6 & 1)) << 8) | ((v & 31) << 3);
}
inline uint32_t From24To555(uint32_t v) {
    return (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
}
inline uint32_t From24To565(uint32_t v) {
    const uint32_t g = (v >> 8) & 255;
    return (((v >> 19) & 31) << 11) | ((((g >> 3) << 1) | (g & 1)) << 5) | ((v >> 3) & 31);
}

extern uint8_t Inverse555[32768];

template <int Kind, int Src>
inline uint32_t Convert(uint32_t v, const SpanArgs& a) {
    if constexpr (Kind == DestMono) {
        return v;
    } else if constexpr (Src == SrcMono) {
        return v ? a.monoForeground : a.keyColor;
    } else if constexpr (Src == SrcIndexed8) {
        if constexpr (Kind == Dest8) return v;
        return Lookup(a, v);
    } else if constexpr (Src == SrcMapped16) {
        if constexpr (Kind == Dest8) return v & 0xFF;
        return Lookup(a, v);
    } else if constexpr (Src == Src555) {
        if constexpr (Kind == Dest8) return Inverse555[v & 0x7FFF];
        if constexpr (Kind == Dest555) return v;
        if constexpr (Kind == Dest565) return From555To565(v);
        return From555To24(v);
    } else if constexpr (Src == Src565) {
        if constexpr (Kind == Dest8) return Inverse555[From565To555(v)];
        if constexpr (Kind == Dest555) return From565To555(v);
        if constexpr (Kind == Dest565) return v;
        return From565To24(v);
    } else {  // Src24, Src32
        if constexpr (Kind == Dest8) return Inverse555[From24To555(v)];
        if constexpr (Kind == Dest555) return From24To555(v);
        if constexpr (Kind == Dest565) return From24To565(v);
        return v;
    }
}

// True when the key test skips the pixel.
template <int Kind>
inline bool KeyMatch(uint32_t v, uint32_t key) {
    if constexpr (Kind == DestMono) return (v & 1) == 0;
    if constexpr (Kind == Dest8) return (v & 0xFF) == (key & 0xFF);
    if constexpr (Kind == Dest555 || Kind == Dest565) return (v & 0xFFFF) == (key & 0xFFFF);
    return v == key;
}

template <int Mode>
inline uint32_t Combine(uint32_t d, uint32_t v) {
    if constexpr (Mode == InkCopy) return v;
    if constexpr (Mode == InkXor) return d ^ v;
    if constexpr (Mode == InkOr) return d | v;
    if constexpr (Mode == InkAnd) return d & v;
    return ~d;  // InkInvert
}

constexpr bool IsWord(int kind) {
    return kind == Dest555 || kind == Dest565;
}
constexpr bool IsTrueColour(int kind) {
    return kind == Dest24 || kind == Dest32;
}

// False where the ink leaves the pixel as it is: modes 5-14 on one-bit and 8-bit canvases (but
// the 8-bit saturating shade), half-on-mark beyond 15/16 bits.
constexpr bool InkChanges(int kind, int mode) {
    if (mode <= InkInvert) return true;
    if (kind == Dest8) return mode == InkShade;
    if (kind == DestMono) return false;
    if (mode == InkHalfOnMark) return IsWord(kind);
    return true;
}

// One level's row of the scale tables: Scale(v, L) by table look-ups alone.
struct ScaleRow {
    const uint16_t* hi;
    const uint8_t* lo;
};

template <int Kind>
inline uint32_t Scale(ScaleRow row, uint32_t v) {
    if constexpr (IsWord(Kind)) {
        return row.lo[v & 0xFF] + row.hi[(v >> 8) & 0xFF];
    } else {
        return row.lo[v & 0xFF] | (row.lo[(v >> 8) & 0xFF] << 8) | (row.lo[(v >> 16) & 0xFF] << 16);
    }
}

// What the inks of modes 5-14 read besides the two pixels, settled once per run.
template <int Kind>
struct InkState {
    uint16_t* mask = nullptr;
    uint16_t depth = 0;
    const ScaleTables* tables = nullptr;
    ScaleRow valueRow{}, destRow{};     // blend: p / 2 and (255 − p) / 2
    const uint8_t* mulValue = nullptr;  // MulTable rows p and 255 − p
    const uint8_t* mulDest = nullptr;
    int divisor = 255;    // unblend: 255 − p
    ScaleRow fixedRow{};  // fog at a level fixed for the run
    uint32_t fixedColour = 0;
    const uint32_t* fogColour = nullptr;

    InkState(const SpanArgs& a, int mode) : mask(a.mask), depth(a.depth) {
        if (mode <= InkInvert || !InkChanges(Kind, mode)) return;
        // The parameter indexes tables: a level beyond them is taken as the last one.
        const int p = a.inkParameter < 0 ? 0 : a.inkParameter > 255 ? 255 : a.inkParameter;
        tables = &ScaleTablesFor(Kind);
        fogColour = FogColourFor(Kind);
        valueRow = RowOf(p >> 1);
        destRow = RowOf((255 - p) >> 1);
        mulValue = MulTable[p];
        mulDest = MulTable[255 - p];
        divisor = 255 - p;
        int level = p;
        if (mode == InkFogFixed)
            level =
                FogLevel[a.inkParameter < 0 ? 0 : std::min(a.inkParameter, kFogLevelDepths - 1)];
        fixedRow = RowOf(FogRow[level]);
        fixedColour = fogColour[level];
    }
    ScaleRow RowOf(int level) const { return {tables->hi[level], tables->lo[level]}; }
    uint32_t Fog(uint32_t v, int level) const {
        return Scale<Kind>(RowOf(FogRow[level]), v) + fogColour[level];
    }
};

// Component layout of a destination kind: shift and width of red, green and blue.
struct Components {
    int shift[3];
    int width[3];
    uint32_t packedMask;  // the bits a packed subtraction runs over
};
constexpr Components ComponentsOf(int kind) {
    if (kind == Dest565) return {{11, 5, 0}, {5, 6, 5}, 0xFFFF};
    if (kind == Dest555) return {{10, 5, 0}, {5, 5, 5}, 0xFFFF};
    return {{16, 8, 0}, {8, 8, 8}, 0xFFFFFF};
}

// Per component of n bits, k = 8 − n: MulTable row [c << k] >> k.
template <int Kind>
inline uint32_t MulComponents(const uint8_t* row, uint32_t v) {
    constexpr Components c = ComponentsOf(Kind);
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int k = 8 - c.width[i];
        const uint32_t part = (v >> c.shift[i]) & ((1u << c.width[i]) - 1);
        out |= static_cast<uint32_t>(row[part << k] >> k) << c.shift[i];
    }
    return out;
}

// The colour that lay under a blend of v at p: d less the scaled v as one packed number, each
// component divided back up; a quotient past 255 (or p = 255) is taken as 255.
template <int Kind>
inline uint32_t Unblend(uint32_t d, uint32_t v, const InkState<Kind>& st) {
    constexpr Components c = ComponentsOf(Kind);
    const uint32_t rest = (d - MulComponents<Kind>(st.mulValue, v)) & c.packedMask;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t part = (rest >> c.shift[i]) & ((1u << c.width[i]) - 1);
        const int up = 8 - c.width[i];  // 3, 2 or 0
        const uint32_t half = Kind == Dest555 ? 1792u : (128u << up);
        const uint32_t q = st.divisor == 0 ? 255u : (part * (256u << up) + half) / st.divisor;
        out |= ((q > 255 ? 255 : q) >> up) << c.shift[i];
    }
    return out;
}

// 4 ≤ v ≤ 31 on 15/16 bits (5-5-5 ignores bit 15), 25 ≤ v ≤ 255 on 24/32 bits.
template <int Kind>
inline bool IsLit(uint32_t v) {
    if constexpr (Kind == Dest555) return (v & 0x7FE0) == 0 && (v & 0x1C) != 0;
    if constexpr (Kind == Dest565) return (v & 0xFFE0) == 0 && (v & 0x1C) != 0;
    return v >= 25 && v <= 255;
}

// A mask-buffer entry as a fog depth: entries with any of bits 12-15 set are the farthest.
inline int FogDepthOf(uint16_t entry) {
    return (entry & 0xF000) ? kFogLevelDepths - 1 : entry;
}

// The new destination pixel of modes 5-14 on 15-, 16-, 24- and 32-bit canvases.
template <int Kind, int Mode>
inline uint32_t InkColour(uint32_t d, uint32_t v, InkState<Kind>& st) {
    if constexpr (Mode == InkBlend) return Scale<Kind>(st.valueRow, v) + Scale<Kind>(st.destRow, d);
    if constexpr (Mode == InkShade) {
        const int level = static_cast<int>(v & 0xFF) >> 1;
        return Scale<Kind>(st.RowOf(level), d);
    }
    if constexpr (Mode == InkUnblend) return Unblend<Kind>(d, v, st);
    if constexpr (Mode == InkDepthCopy) {
        const bool nearer = st.depth >= *st.mask;
        ++st.mask;  // whether or not the pixel is written
        return nearer ? v : d;
    }
    if constexpr (Mode == InkHalfOnMark) {
        if (d < 1 || d > 32) return d;
        return (v >> 1) & (Kind == Dest555 ? 0xFDEFu : 0xFBEFu);
    }
    if constexpr (Mode == InkFogDest) return Scale<Kind>(st.fixedRow, d) + st.fixedColour;
    if constexpr (Mode == InkFogBuffer || Mode == InkFogBufferLit) {
        if (Mode == InkFogBufferLit && IsLit<Kind>(v)) return v;
        return st.Fog(v, FogLevel[FogDepthOf(*st.mask)]);
    }
    if constexpr (Mode == InkBlendExact)
        return MulComponents<Kind>(st.mulValue, v) + MulComponents<Kind>(st.mulDest, d);
    if constexpr (Mode == InkFogFixed) return Scale<Kind>(st.fixedRow, v) + st.fixedColour;
    return d;
}

// Pixels of 15, 16, 24 and 32 bits.
template <int Kind>
inline uint32_t LoadDest(PixelAddr d) {
    if constexpr (IsWord(Kind)) return Load<uint16_t>(d);
    if constexpr (Kind == Dest24) return Load24(d);
    return Load<uint32_t>(d);
}

template <int Kind>
inline void StoreDest(PixelAddr d, uint32_t v) {
    if constexpr (IsWord(Kind)) Store<uint16_t>(d, static_cast<uint16_t>(v));
    if constexpr (Kind == Dest24) Store24(d, v);
    if constexpr (Kind != Dest24 && !IsWord(Kind)) Store<uint32_t>(d, v);
}

template <int Kind, int Mode>
inline void Ink(PixelAddr d, uint32_t v, InkState<Kind>& st) {
    if constexpr (!InkChanges(Kind, Mode)) {
        return;
    } else if constexpr (Kind == DestMono) {
        const uint32_t bit = LoadBit(d);
        StoreBit(d, Combine<Mode>(bit, v & 1) & 1);
    } else if constexpr (Kind == Dest8) {
        uint8_t* p = reinterpret_cast<uint8_t*>(d);
        if constexpr (Mode == InkShade) {
            *p = static_cast<uint8_t>(std::min(31u, (v & 31) + (*p & 31u)));
        } else {
            *p = static_cast<uint8_t>(Combine<Mode>(*p, v));
        }
    } else {
        // The inks that read the mask buffer leave the pixel when there is none.
        if constexpr (Mode == InkDepthCopy || Mode == InkFogBuffer || Mode == InkFogBufferLit) {
            if (st.mask == nullptr) return;
        }
        const uint32_t old = LoadDest<Kind>(d);
        if constexpr (Mode <= InkInvert) {
            StoreDest<Kind>(d, Combine<Mode>(old, v));
        } else {
            // Computed colours leave a 32-bit pixel's fourth byte 0: no component sum carries.
            StoreDest<Kind>(d, InkColour<Kind, Mode>(old, v, st));
        }
    }
}

// Invariant: d and s point at the next pixel; acc holds the source fraction in 2^-32 pixels.
template <int Kind, int Src, bool Keyed, int Mode>
void Span(const SpanRoutine&, SpanArgs& a) {
    PixelAddr d = a.dst;
    PixelAddr s = a.src;
    uint32_t acc = a.accumulator;
    InkState<Kind> st(a, Mode);
    const PixelAddr whole =
        static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole) * SourceUnit(Src));
    for (int32_t n = a.count; n > 0; --n) {
        uint32_t v = a.color;
        bool draw = true;
        if constexpr (Src != SrcNone) {
            v = Convert<Kind, Src>(Read<Src>(s), a);
            if constexpr (Keyed) draw = !KeyMatch<Kind>(v, a.keyColor);
        }
        if (draw) Ink<Kind, Mode>(d, v, st);
        d += DestUnit(Kind);
        if constexpr (Src != SrcNone) {
            const uint32_t before = acc;
            acc += a.stepFraction;
            s += whole + (acc < before ? SourceUnit(Src) : 0);
        }
    }
    a.dst = d;
    a.src = s;
    a.accumulator = acc;
}

}  // namespace spans
