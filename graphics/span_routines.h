// The per-pixel stages of the span routines, as templates: one ordinary routine per destination
// kind, source format, key test and ink mode, so no per-pixel decision that the key settles.
#pragma once

#include <algorithm>
#include <cstring>

#include "graphics/fog_tables.h"
#include "graphics/scale_tables.h"
#include "graphics/span_cache.h"
#include "graphics/span_wide.h"

// The stages must melt into each routine's loop: at -O3 the size of a routine can otherwise
// stop the compiler from inlining them, and the loop is then neither lean nor vectorised.
#if defined(__GNUC__)
#define SPAN_INLINE inline __attribute__((always_inline))
#else
#define SPAN_INLINE inline
#endif

namespace spans {

template <typename T>
SPAN_INLINE T Load(PixelAddr a) {
    T v;
    std::memcpy(&v, reinterpret_cast<const void*>(a), sizeof v);
    return v;
}

template <typename T>
SPAN_INLINE void Store(PixelAddr a, T v) {
    std::memcpy(reinterpret_cast<void*>(a), &v, sizeof v);
}

SPAN_INLINE uint32_t Load24(PixelAddr a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

SPAN_INLINE void Store24(PixelAddr a, uint32_t v) {
    uint8_t* p = reinterpret_cast<uint8_t*>(a);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}

// One-bit pixels: absolute bit addresses, most significant bit first.
SPAN_INLINE uint32_t LoadBit(PixelAddr a) {
    return (*reinterpret_cast<const uint8_t*>(a >> 3) >> (7 - (a & 7))) & 1;
}

SPAN_INLINE void StoreBit(PixelAddr a, uint32_t bit) {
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
SPAN_INLINE uint32_t Read(PixelAddr s) {
    if constexpr (Src == SrcMono) return LoadBit(s);
    if constexpr (Src == SrcIndexed8) return *reinterpret_cast<const uint8_t*>(s);
    if constexpr (Src == Src555 || Src == Src565 || Src == SrcMapped16) return Load<uint16_t>(s);
    if constexpr (Src == Src24) return Load24(s);
    if constexpr (Src == Src32) return Load<uint32_t>(s);
    return 0;
}

// A palette entry, or 0 when the source has no palette or no entry for the value.
SPAN_INLINE uint32_t Lookup(const SpanArgs& a, uint32_t v) {
    return v < a.paletteSize ? a.palette[v] : 0;
}

SPAN_INLINE uint32_t From555To565(uint32_t v) {
    return ((v & 0x7FE0) << 1) | (v & 0x1F);
}
SPAN_INLINE uint32_t From565To555(uint32_t v) {
    return ((v >> 1) & 0x7FE0) | (v & 0x1F);
}
SPAN_INLINE uint32_t From555To24(uint32_t v) {
    return (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
}
SPAN_INLINE uint32_t From565To24(uint32_t v) {
    const uint32_t g6 = (v >> 5) & 63;
    return (((v >> 11) & 31) << 19) | ((((g6 >> 1) << 3) | (g6 & 1)) << 8) | ((v & 31) << 3);
}
SPAN_INLINE uint32_t From24To555(uint32_t v) {
    return (((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31);
}
SPAN_INLINE uint32_t From24To565(uint32_t v) {
    const uint32_t g = (v >> 8) & 255;
    return (((v >> 19) & 31) << 11) | ((((g >> 3) << 1) | (g & 1)) << 5) | ((v >> 3) & 31);
}

extern uint8_t Inverse555[32768];

template <int Kind, int Src>
SPAN_INLINE uint32_t Convert(uint32_t v, const SpanArgs& a) {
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
SPAN_INLINE bool KeyMatch(uint32_t v, uint32_t key) {
    if constexpr (Kind == DestMono) return (v & 1) == 0;
    if constexpr (Kind == Dest8) return (v & 0xFF) == (key & 0xFF);
    if constexpr (Kind == Dest555 || Kind == Dest565) return (v & 0xFFFF) == (key & 0xFFFF);
    return v == key;
}

template <int Mode>
SPAN_INLINE uint32_t Combine(uint32_t d, uint32_t v) {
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

// Modes 11 and 12 within one plain run, whose mask position stays: the fog level read once.
constexpr int kInkFogRun = 16;
constexpr int kInkFogRunLit = 17;

// One level's row of the scale tables: Scale(v, L) by table look-ups alone.
struct ScaleRow {
    const uint16_t* hi;
    const uint8_t* lo;
};

template <int Kind>
SPAN_INLINE uint32_t Scale(ScaleRow row, uint32_t v) {
    if constexpr (IsWord(Kind)) {
        return row.lo[v & 0xFF] + row.hi[(v >> 8) & 0xFF];
    } else {
        return row.lo[v & 0xFF] | (row.lo[(v >> 8) & 0xFF] << 8) | (row.lo[(v >> 16) & 0xFF] << 16);
    }
}

// Scale of a pixel by level / 128 (levels 0-127) as the scale tables give it, by arithmetic
// the compiler can run on many pixels at once: each component c becomes (c × level) >> 7, but
// on 15/16 bits green is scaled as its high and its low three bits apart, as the two table
// bytes split it. Every product fits in 16 bits.
// On 15/16 bits in 16-bit arithmetic, so that the compiler multiplies eight pixels at once.
template <int Kind>
SPAN_INLINE uint16_t ScaleWord(uint16_t l, uint16_t w) {
    constexpr int kRed = Kind == Dest555 ? 10 : 11;
    constexpr uint16_t kGreenHigh = Kind == Dest555 ? 0x300 : 0x700;
    const auto r = static_cast<uint16_t>(static_cast<uint16_t>((w >> kRed) & 31) * l >> 7);
    const auto gh = static_cast<uint16_t>(static_cast<uint16_t>((w & kGreenHigh) >> 5) * l >> 7);
    const auto gl = static_cast<uint16_t>(static_cast<uint16_t>((w >> 5) & 7) * l >> 7);
    const auto b = static_cast<uint16_t>(static_cast<uint16_t>(w & 31) * l >> 7);
    return static_cast<uint16_t>((r << kRed) | ((gh + gl) << 5) | b);
}

template <int Kind>
SPAN_INLINE uint32_t ScaleBy(uint32_t level, uint32_t v) {
    if constexpr (IsWord(Kind)) {
        return ScaleWord<Kind>(static_cast<uint16_t>(level), static_cast<uint16_t>(v));
    } else {
        return ((((v >> 16) & 0xFF) * level) >> 7) << 16 | ((((v >> 8) & 0xFF) * level) >> 7) << 8 |
               (((v & 0xFF) * level) >> 7);
    }
}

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

// Per component of n bits, k = 8 − n: MulTable row p at [c << k], then >> k; that is
// (c × p) >> 8, computed rather than looked up.
// On 15/16 bits every product fits in 16 bits: 63 × 255 at most.
template <int Kind>
SPAN_INLINE uint16_t MulWord(uint16_t q, uint16_t w) {
    constexpr Components c = ComponentsOf(Kind);
    const auto r = static_cast<uint16_t>(static_cast<uint16_t>((w >> c.shift[0]) & 31) * q >> 8);
    const auto g =
        static_cast<uint16_t>(static_cast<uint16_t>((w >> 5) & ((1u << c.width[1]) - 1)) * q >> 8);
    const auto b = static_cast<uint16_t>(static_cast<uint16_t>(w & 31) * q >> 8);
    return static_cast<uint16_t>((r << c.shift[0]) | (g << 5) | b);
}

template <int Kind>
SPAN_INLINE uint32_t MulComponents(uint32_t p, uint32_t v) {
    if constexpr (IsWord(Kind)) {
        return MulWord<Kind>(static_cast<uint16_t>(p), static_cast<uint16_t>(v));
    } else {
        const uint32_t r = (((v >> 16) & 0xFF) * p) >> 8;
        const uint32_t g = (((v >> 8) & 0xFF) * p) >> 8;
        const uint32_t b = ((v & 0xFF) * p) >> 8;
        return (r << 16) | (g << 8) | b;
    }
}

// What the inks of modes 5-14 read besides the two pixels, settled once per run.
template <int Kind>
struct InkState {
    uint16_t* mask = nullptr;
    uint16_t depth = 0;
    uint32_t valueLevel = 0, destLevel = 0;  // blend: p / 2 and (255 − p) / 2
    uint32_t mulValue = 0, mulDest = 0;      // exact blend: p and 255 − p
    float inverse = 0;                       // unblend: 1 / (255 − p), 0 for p = 255
    float halfStep = 255.5f;                 // half of that, or 255.5 where every quotient is 255
    uint32_t fixedLevel = 0;                 // fog at a level fixed for the run
    uint32_t fixedColour = 0;
    const uint32_t* fogColour = nullptr;

    InkState(const SpanArgs& a, int mode) : mask(a.mask), depth(a.depth) {
        if (mode <= InkInvert || !InkChanges(Kind, mode)) return;
        // The parameter indexes tables: a level beyond them is taken as the last one.
        const int p = a.inkParameter < 0 ? 0 : a.inkParameter > 255 ? 255 : a.inkParameter;
        fogColour = FogColourFor(Kind);
        valueLevel = static_cast<uint32_t>(p >> 1);
        destLevel = static_cast<uint32_t>((255 - p) >> 1);
        mulValue = static_cast<uint32_t>(p);
        mulDest = static_cast<uint32_t>(255 - p);
        if (p < 255) {
            inverse = 1.0f / static_cast<float>(255 - p);
            halfStep = 0.5f / static_cast<float>(255 - p);
        }
        int level = p;
        if (mode == InkFogFixed)
            level =
                FogLevel[a.inkParameter < 0 ? 0 : std::min(a.inkParameter, kFogLevelDepths - 1)];
        fixedLevel = FogRow[level];
        fixedColour = fogColour[level];
    }
    uint32_t Fog(uint32_t v, int level) const {
        return ScaleBy<Kind>(FogRow[level], v) + fogColour[level];
    }
};

// The colour that lay under a blend of v at p: d less the scaled v as one packed number, each
// component divided back up; a quotient past 255 (or p = 255) is taken as 255. The division by
// the run's divisor is a multiplication by its inverse in single precision, with half a step
// added: numerators below 2^16 keep the error under a fortieth of the step to the next
// multiple, so the truncated product is the exact quotient in any rounding mode.
// Component i (0 red, 1 green, 2 blue) of that colour, from its part of the difference, in
// place.
template <int Kind>
SPAN_INLINE uint32_t UnblendPart(int i, uint32_t part, const InkState<Kind>& st) {
    constexpr Components c = ComponentsOf(Kind);
    const int up = 8 - c.width[i];  // 3, 2 or 0
    const uint32_t half = Kind == Dest555 ? 1792u : (128u << up);
    const auto numerator = static_cast<int32_t>(part * (256u << up) + half);
    const auto q = static_cast<uint32_t>(static_cast<float>(numerator) * st.inverse + st.halfStep);
    return ((q > 255 ? 255 : q) >> up) << c.shift[i];
}

template <int Kind>
SPAN_INLINE uint32_t Unblend(uint32_t d, uint32_t v, const InkState<Kind>& st) {
    constexpr Components c = ComponentsOf(Kind);
    const uint32_t rest = (d - MulComponents<Kind>(st.mulValue, v)) & c.packedMask;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= UnblendPart<Kind>(i, (rest >> c.shift[i]) & ((1u << c.width[i]) - 1), st);
    return out;
}

// 4 ≤ v ≤ 31 on 15/16 bits (5-5-5 ignores bit 15), 25 ≤ v ≤ 255 on 24/32 bits.
template <int Kind>
SPAN_INLINE bool IsLit(uint32_t v) {
    if constexpr (Kind == Dest555) return (v & 0x7FE0) == 0 && (v & 0x1C) != 0;
    if constexpr (Kind == Dest565) return (v & 0xFFE0) == 0 && (v & 0x1C) != 0;
    return v >= 25 && v <= 255;
}

// A mask-buffer entry as a fog depth: entries with any of bits 12-15 set are the farthest.
SPAN_INLINE int FogDepthOf(uint16_t entry) {
    return (entry & 0xF000) ? kFogLevelDepths - 1 : entry;
}

// The new destination pixel of modes 5-14 on 15-, 16-, 24- and 32-bit canvases.
template <int Kind, int Mode>
SPAN_INLINE uint32_t InkColour(uint32_t d, uint32_t v, InkState<Kind>& st) {
    if constexpr (Mode == InkBlend)
        return ScaleBy<Kind>(st.valueLevel, v) + ScaleBy<Kind>(st.destLevel, d);
    if constexpr (Mode == InkShade) return ScaleBy<Kind>((v & 0xFF) >> 1, d);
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
    if constexpr (Mode == InkFogDest) return ScaleBy<Kind>(st.fixedLevel, d) + st.fixedColour;
    if constexpr (Mode == InkFogBuffer || Mode == InkFogBufferLit) {
        if (Mode == InkFogBufferLit && IsLit<Kind>(v)) return v;
        return st.Fog(v, FogLevel[FogDepthOf(*st.mask)]);
    }
    if constexpr (Mode == InkBlendExact)
        return MulComponents<Kind>(st.mulValue, v) + MulComponents<Kind>(st.mulDest, d);
    if constexpr (Mode == InkFogFixed || Mode == kInkFogRun)
        return ScaleBy<Kind>(st.fixedLevel, v) + st.fixedColour;
    if constexpr (Mode == kInkFogRunLit)
        return IsLit<Kind>(v) ? v : ScaleBy<Kind>(st.fixedLevel, v) + st.fixedColour;
    return d;
}

// Pixels of 15, 16, 24 and 32 bits.
template <int Kind>
SPAN_INLINE uint32_t LoadDest(PixelAddr d) {
    if constexpr (IsWord(Kind)) return Load<uint16_t>(d);
    if constexpr (Kind == Dest24) return Load24(d);
    return Load<uint32_t>(d);
}

template <int Kind>
SPAN_INLINE void StoreDest(PixelAddr d, uint32_t v) {
    if constexpr (IsWord(Kind)) Store<uint16_t>(d, static_cast<uint16_t>(v));
    if constexpr (Kind == Dest24) Store24(d, v);
    if constexpr (Kind != Dest24 && !IsWord(Kind)) Store<uint32_t>(d, v);
}

template <int Kind, int Mode>
SPAN_INLINE void Ink(PixelAddr d, uint32_t v, InkState<Kind>& st) {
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

// True where the ink reads nothing but the two pixels and the run's constants: a keyed-out
// pixel can then be written back as it was instead of skipped, and the loop has no branch.
template <int Kind, int Mode>
constexpr bool PureInk() {
    if (Kind == DestMono || !InkChanges(Kind, Mode)) return false;
    if (Kind == Dest8) return Mode <= InkInvert || Mode == InkShade;
    return Mode != InkDepthCopy && Mode != InkFogBuffer && Mode != InkFogBufferLit;
}

// The pixel a pure ink makes of the destination pixel d and the value v.
template <int Kind, int Mode>
SPAN_INLINE uint32_t PurePixel(uint32_t d, uint32_t v, InkState<Kind>& st) {
    if constexpr (Kind == Dest8) {
        if constexpr (Mode == InkShade) return std::min(31u, (v & 31) + (d & 31));
        return Combine<Mode>(d, v);
    } else if constexpr (Mode <= InkInvert) {
        return Combine<Mode>(d, v);
    } else {
        return InkColour<Kind, Mode>(d, v, st);
    }
}

// The same on 15/16 bits in 16-bit values, so that eight pixels go in one vector.
template <int Kind, int Mode>
SPAN_INLINE uint16_t WordPixel(uint16_t d, uint32_t v, InkState<Kind>& st) {
    const auto w = static_cast<uint16_t>(v);
    if constexpr (Mode == InkCopy) return w;
    if constexpr (Mode == InkXor) return static_cast<uint16_t>(d ^ w);
    if constexpr (Mode == InkOr) return static_cast<uint16_t>(d | w);
    if constexpr (Mode == InkAnd) return static_cast<uint16_t>(d & w);
    if constexpr (Mode == InkInvert) return static_cast<uint16_t>(~d);
    if constexpr (Mode == InkBlend) {
        return static_cast<uint16_t>(ScaleWord<Kind>(static_cast<uint16_t>(st.valueLevel), w) +
                                     ScaleWord<Kind>(static_cast<uint16_t>(st.destLevel), d));
    }
    if constexpr (Mode == InkShade)
        return ScaleWord<Kind>(static_cast<uint16_t>((w & 0xFF) >> 1), d);
    if constexpr (Mode == InkFogDest || Mode == InkFogFixed || Mode == kInkFogRun ||
                  Mode == kInkFogRunLit) {
        const uint16_t fogged = static_cast<uint16_t>(
            ScaleWord<Kind>(static_cast<uint16_t>(st.fixedLevel), Mode == InkFogDest ? d : w) +
            static_cast<uint16_t>(st.fixedColour));
        if constexpr (Mode == kInkFogRunLit) return IsLit<Kind>(w) ? w : fogged;
        return fogged;
    }
    if constexpr (Mode == InkBlendExact) {
        return static_cast<uint16_t>(MulWord<Kind>(static_cast<uint16_t>(st.mulValue), w) +
                                     MulWord<Kind>(static_cast<uint16_t>(st.mulDest), d));
    }
    if constexpr (Mode == InkHalfOnMark) {
        // This ink shifts bit 16 of the value into the pixel.
        return static_cast<uint16_t>(PurePixel<Kind, Mode>(d, v, st));
    } else {
        return static_cast<uint16_t>(PurePixel<Kind, Mode>(d, static_cast<uint16_t>(v), st));
    }
}

template <int Kind>
SPAN_INLINE uint32_t LoadPixel(PixelAddr d) {
    if constexpr (Kind == Dest8) return *reinterpret_cast<const uint8_t*>(d);
    return LoadDest<Kind>(d);
}

template <int Kind>
SPAN_INLINE void StorePixel(PixelAddr d, uint32_t v) {
    if constexpr (Kind == Dest8) {
        *reinterpret_cast<uint8_t*>(d) = static_cast<uint8_t>(v);
    } else {
        StoreDest<Kind>(d, v);
    }
}

// One pixel: the key test, then the ink.
template <int Kind, bool Keyed, int Mode>
SPAN_INLINE void Put(PixelAddr d, uint32_t v, uint32_t key, InkState<Kind>& st) {
    if constexpr (PureInk<Kind, Mode>() && IsWord(Kind)) {
        // Pixels as 16-bit values throughout, so that eight go in one vector.
        const auto old = Load<uint16_t>(d);
        const auto value = static_cast<uint16_t>(v);
        const uint16_t made = WordPixel<Kind, Mode>(old, v, st);
        if constexpr (Keyed) {
            Store<uint16_t>(d, value == static_cast<uint16_t>(key) ? old : made);
        } else {
            Store<uint16_t>(d, made);
        }
    } else if constexpr (PureInk<Kind, Mode>()) {
        const uint32_t old = LoadPixel<Kind>(d);
        const uint32_t made = PurePixel<Kind, Mode>(old, v, st);
        if constexpr (Keyed) {
            StorePixel<Kind>(d, KeyMatch<Kind>(v, key) ? old : made);
        } else {
            StorePixel<Kind>(d, made);
        }
    } else {
        if (!Keyed || !KeyMatch<Kind>(v, key)) Ink<Kind, Mode>(d, v, st);
    }
}

// The run's palette, unchecked when it has an entry for every byte.
template <int Kind, int Src, bool FullPalette>
SPAN_INLINE uint32_t Value(PixelAddr s, const SpanArgs& a) {
    if constexpr (FullPalette) {
        return a.palette[Read<Src>(s)];
    } else {
        return Convert<Kind, Src>(Read<Src>(s), a);
    }
}

// Unit step: the source advances one pixel a pixel and the accumulator stays.
template <int Kind, int Src, bool Keyed, int Mode, bool FullPalette>
SPAN_INLINE void UnitRun(const SpanArgs& a, InkState<Kind>& st, int32_t n) {
    const PixelAddr d = a.dst, s = a.src;
    const uint32_t key = a.keyColor;
    if constexpr (Mode == InkDepthCopy && !Keyed && InkChanges(Kind, Mode)) {
        // Every pixel moves the mask on: the entries are the run's own, read by index.
        if (st.mask == nullptr) return;
        const uint16_t* mask = st.mask;
        const uint16_t depth = st.depth;
        for (int32_t i = 0; i < n; ++i) {
            const PixelAddr at = d + static_cast<PixelAddr>(i) * DestUnit(Kind);
            const uint32_t v =
                Value<Kind, Src, FullPalette>(s + static_cast<PixelAddr>(i) * SourceUnit(Src), a);
            if constexpr (IsWord(Kind)) {
                const auto old = Load<uint16_t>(at);
                Store<uint16_t>(at, depth >= mask[i] ? static_cast<uint16_t>(v) : old);
            } else {
                const uint32_t old = LoadDest<Kind>(at);
                StoreDest<Kind>(at, depth >= mask[i] ? v : old);
            }
        }
        return;
    }
    int32_t i = 0;
    if constexpr (IsWord(Kind) && Mode == InkCopy && (FullPalette || Src == Src24)) {
        // Four pixels a step: their source bytes in one or three loads, the four results in
        // one store; keyed-out pixels take back what the destination held.
        const auto* from = reinterpret_cast<const uint8_t*>(s);
        auto* to = reinterpret_cast<uint8_t*>(d);
        // Whole blocks in wide vectors where the processor has them; the rest as below.
        if constexpr (FullPalette) {
            if (const PaletteWordsFunction wide = WidePaletteWords())
                i = wide(from, to, n, a.palette, Keyed, static_cast<uint16_t>(key));
        } else if constexpr (Kind == Dest565) {
            if (const Rgb24To565Function wide = WideRgb24To565())
                i = wide(from, to, n, Keyed, static_cast<uint16_t>(key));
        }
        for (; i + 4 <= n; i += 4) {
            uint32_t p[4];
            if constexpr (FullPalette) {
                uint32_t index;
                std::memcpy(&index, from + i, 4);
                for (int k = 0; k < 4; ++k)
                    p[k] = a.palette[(index >> (8 * k)) & 0xFF] & 0xFFFF;
            } else {
                uint32_t w[3];
                std::memcpy(w, from + static_cast<size_t>(i) * 3, 12);
                p[0] = Convert<Kind, Src>(w[0] & 0xFFFFFF, a);
                p[1] = Convert<Kind, Src>((w[0] >> 24) | ((w[1] & 0xFFFF) << 8), a);
                p[2] = Convert<Kind, Src>((w[1] >> 16) | ((w[2] & 0xFF) << 16), a);
                p[3] = Convert<Kind, Src>(w[2] >> 8, a);
            }
            const PixelAddr at = d + static_cast<PixelAddr>(i) * 2;
            uint64_t out =
                p[0] | uint64_t{p[1]} << 16 | uint64_t{p[2]} << 32 | uint64_t{p[3]} << 48;
            if constexpr (Keyed) {
                uint64_t old;
                std::memcpy(&old, reinterpret_cast<const void*>(at), 8);
                uint64_t keep = 0;
                for (int k = 0; k < 4; ++k)
                    keep |= (p[k] == (key & 0xFFFF) ? uint64_t{0xFFFF} : 0) << (16 * k);
                out = (out & ~keep) | (old & keep);
            }
            std::memcpy(reinterpret_cast<void*>(at), &out, 8);
        }
    }
    for (; i < n; ++i) {
        const uint32_t v =
            Value<Kind, Src, FullPalette>(s + static_cast<PixelAddr>(i) * SourceUnit(Src), a);
        Put<Kind, Keyed, Mode>(d + static_cast<PixelAddr>(i) * DestUnit(Kind), v, key, st);
    }
}

// Invariant: d and s point at the next pixel; acc holds the source fraction in 2^-32 pixels.
template <int Kind, int Src, bool Keyed, int Mode>
SPAN_INLINE void SpanBody(const SpanArgs& a, InkState<Kind>& st, SpanArgs& out) {
    const int32_t n = a.count > 0 ? a.count : 0;
    if constexpr (Src == SrcNone) {
        const uint32_t v = a.color;
        for (int32_t i = 0; i < n; ++i)
            Put<Kind, false, Mode>(a.dst + static_cast<PixelAddr>(i) * DestUnit(Kind), v, 0, st);
        out.dst = a.dst + static_cast<PixelAddr>(n) * DestUnit(Kind);
    } else {
        if (a.stepWhole == 1 && a.stepFraction == 0) {
            constexpr bool kPalette = Src == SrcIndexed8 && Kind != Dest8 && Kind != DestMono;
            if (kPalette && a.palette != nullptr && a.paletteSize >= 256) {
                UnitRun<Kind, Src, Keyed, Mode, kPalette>(a, st, n);
            } else {
                UnitRun<Kind, Src, Keyed, Mode, false>(a, st, n);
            }
            out.dst = a.dst + static_cast<PixelAddr>(n) * DestUnit(Kind);
            out.src = a.src + static_cast<PixelAddr>(n) * SourceUnit(Src);
            return;
        }
        PixelAddr d = a.dst;
        PixelAddr s = a.src;
        uint32_t acc = a.accumulator;
        const PixelAddr whole =
            static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole) * SourceUnit(Src));
        for (int32_t i = 0; i < n; ++i) {
            Put<Kind, Keyed, Mode>(d, Convert<Kind, Src>(Read<Src>(s), a), a.keyColor, st);
            d += DestUnit(Kind);
            const uint32_t before = acc;
            acc += a.stepFraction;
            s += whole + (acc < before ? SourceUnit(Src) : 0);
        }
        out.dst = d;
        out.src = s;
        out.accumulator = acc;
    }
}

// The record's fields are read into locals once: pixel stores could otherwise alias it.
template <int Kind, int Src, bool Keyed, int Mode>
void Span(const SpanRoutine&, SpanArgs& args) {
    const SpanArgs a = args;
    InkState<Kind> st(a, Mode);
    if constexpr ((Mode == InkFogBuffer || Mode == InkFogBufferLit) && InkChanges(Kind, Mode)) {
        // The mask position stays for the run: one fog level serves every pixel.
        if (a.mask != nullptr) {
            const int level = FogLevel[FogDepthOf(*a.mask)];
            st.fixedLevel = FogRow[level];
            st.fixedColour = st.fogColour[level];
            SpanBody<Kind, Src, Keyed, Mode == InkFogBuffer ? kInkFogRun : kInkFogRunLit>(a, st,
                                                                                          args);
            return;
        }
    }
    SpanBody<Kind, Src, Keyed, Mode>(a, st, args);
}

}  // namespace spans
