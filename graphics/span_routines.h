// The per-pixel stages of the span routines, as templates: one ordinary routine per destination
// kind, source format, key test and ink mode, so no per-pixel decision that the key settles.
#pragma once

#include <cstring>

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

template <int Kind, int Mode>
inline void Ink(PixelAddr d, uint32_t v) {
    if constexpr (Kind == DestMono) {
        const uint32_t bit = LoadBit(d);
        StoreBit(d, Combine<Mode>(bit, v & 1) & 1);
    } else if constexpr (Kind == Dest8) {
        uint8_t* p = reinterpret_cast<uint8_t*>(d);
        *p = static_cast<uint8_t>(Combine<Mode>(*p, v));
    } else if constexpr (Kind == Dest555 || Kind == Dest565) {
        Store<uint16_t>(d, static_cast<uint16_t>(Combine<Mode>(Load<uint16_t>(d), v)));
    } else if constexpr (Kind == Dest24) {
        Store24(d, Combine<Mode>(Load24(d), v));
    } else {
        Store<uint32_t>(d, Combine<Mode>(Load<uint32_t>(d), v));
    }
}

// Invariant: d and s point at the next pixel; acc holds the source fraction in 2^-32 pixels.
template <int Kind, int Src, bool Keyed, int Mode>
void Span(const SpanRoutine&, SpanArgs& a) {
    PixelAddr d = a.dst;
    PixelAddr s = a.src;
    uint32_t acc = a.accumulator;
    const PixelAddr whole =
        static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole) * SourceUnit(Src));
    for (int32_t n = a.count; n > 0; --n) {
        uint32_t v = a.color;
        bool draw = true;
        if constexpr (Src != SrcNone) {
            v = Convert<Kind, Src>(Read<Src>(s), a);
            if constexpr (Keyed) draw = !KeyMatch<Kind>(v, a.keyColor);
        }
        if (draw) Ink<Kind, Mode>(d, v);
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
