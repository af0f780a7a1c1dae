// A literal, slow span that follows the rule tables pixel by pixel, with a switch at every
// decision; the routines under test must agree with it.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/span_cache.h"

namespace reference {

inline int Units(int fmt) {
    return fmt == 0 ? 0 : (fmt == 1 || fmt == 2) ? 1 : fmt == 6 ? 3 : fmt == 7 ? 4 : 2;
}
inline int DestUnits(int kind) {
    return kind == 0 || kind == 1 ? 1 : kind == 5 ? 3 : kind == 6 ? 4 : 2;
}

inline uint32_t ReadAt(int fmt, PixelAddr a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(fmt == 1 ? a / 8 : a);
    switch (fmt) {
        case 1:
            return (p[0] >> (7 - a % 8)) & 1;
        case 2:
            return p[0];
        case 3:
        case 4:
        case 5:
            return p[0] + 256u * p[1];
        case 6:
            return p[0] + 256u * p[1] + 65536u * p[2];
        case 7:
            return p[0] + 256u * p[1] + 65536u * p[2] + 16777216u * p[3];
    }
    return 0;
}

inline uint32_t ReadDest(int kind, PixelAddr a) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(kind == 0 ? a / 8 : a);
    switch (kind) {
        case 0:
            return (p[0] >> (7 - a % 8)) & 1;
        case 1:
            return p[0];
        case 2:
        case 3:
            return p[0] + 256u * p[1];
        case 5:
            return p[0] + 256u * p[1] + 65536u * p[2];
        default:
            return p[0] + 256u * p[1] + 65536u * p[2] + 16777216u * p[3];
    }
}

inline void WriteDest(int kind, PixelAddr a, uint32_t v) {
    uint8_t* p = reinterpret_cast<uint8_t*>(kind == 0 ? a / 8 : a);
    if (kind == 0) {
        const int bit = 7 - a % 8;
        p[0] = static_cast<uint8_t>((p[0] & ~(1 << bit)) | ((v & 1) << bit));
        return;
    }
    for (int i = 0; i < DestUnits(kind); ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Rgb {
    uint32_t r, g, b;
};

// Components of a 16-bit source: R5, G (5 or 6 bits), B5.
inline uint32_t Conv(int kind, int fmt, uint32_t v, const SpanArgs& a, const uint8_t* inverse) {
    if (kind == 0) return v;
    auto entry = [&](uint32_t i) { return (a.palette && i < a.paletteSize) ? a.palette[i] : 0u; };
    uint32_t r5 = 0, g5 = 0, b5 = 0, gLow = 0;  // a 5-5-5 view, and green's lost bit
    uint32_t r8 = 0, g8 = 0, b8 = 0;
    switch (fmt) {
        case 1:
            return v ? a.monoForeground : a.keyColor;
        case 2:
            return kind == 1 ? v : entry(v);
        case 5:
            return kind == 1 ? (v & 255) : entry(v);
        case 3:
            r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
            if (kind == 1) return inverse[v & 0x7FFF];
            if (kind == 2) return v;
            if (kind == 3) return (r5 << 11) | ((g5 * 2) << 5) | b5;
            return (r5 * 8 << 16) | (g5 * 8 << 8) | b5 * 8;
        case 4: {
            const uint32_t g6 = (v >> 5) & 63;
            r5 = (v >> 11) & 31, g5 = g6 >> 1, b5 = v & 31, gLow = g6 & 1;
            if (kind == 1) return inverse[(r5 << 10) | (g5 << 5) | b5];
            if (kind == 2) return (r5 << 10) | (g5 << 5) | b5;
            if (kind == 3) return v;
            return (r5 * 8 << 16) | ((g5 * 8 + gLow) << 8) | b5 * 8;
        }
        default:  // 6, 7
            r8 = (v >> 16) & 255, g8 = (v >> 8) & 255, b8 = v & 255;
            if (kind == 1) return inverse[((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3)];
            if (kind == 2) return ((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3);
            if (kind == 3) return ((r8 >> 3) << 11) | (((g8 >> 3) * 2 + (g8 & 1)) << 5) | (b8 >> 3);
            return v;
    }
}

inline bool KeySkips(int kind, uint32_t v, uint32_t key) {
    switch (kind) {
        case 0:
            return (v & 1) == 0;
        case 1:
            return (v & 0xFF) == (key & 0xFF);
        case 2:
        case 3:
            return (v & 0xFFFF) == (key & 0xFFFF);
        default:
            return v == key;
    }
}

inline uint32_t InkOf(int kind, int mode, uint32_t d, uint32_t v) {
    if (kind == 0) v &= 1;
    switch (mode) {
        case 0:
            return v;
        case 1:
            return d ^ v;
        case 2:
            return d | v;
        case 3:
            return d & v;
        default:
            return ~d;
    }
}

// copyOnlySets: the fixed one-bit copy sets bits and never clears them.
inline void Run(uint16_t key, int kind, SpanArgs& a, const uint8_t* inverse,
                bool copyOnlySets = false) {
    const int fmt = key & 7;
    const bool keyed = (key & 8) && fmt != 0;
    const int mode = (key >> 4) & 15;
    const bool depth = key & 0x100;
    for (int i = 0; i < a.count; ++i) {
        uint32_t v = a.color;
        if (fmt != 0) v = Conv(kind, fmt, ReadAt(fmt, a.src), a, inverse);
        bool draw = !(keyed && KeySkips(kind, v, a.keyColor));
        if (draw && depth) {
            const uint16_t e = *a.mask;
            if (key & 0x800)
                draw = a.depth < e;
            else if (key & 0x1000)
                draw = a.depth > (e & 0x7FFF);
            else
                draw = a.depth > e;
            if (draw && (key & 0x600) == 0x600) {
                WriteDest(kind, a.dst, InkOf(kind, mode, ReadDest(kind, a.dst), v));
                *a.mask = a.depth;
                draw = false;
            }
        }
        if (draw) {
            if (copyOnlySets) {
                if (v & 1) WriteDest(kind, a.dst, 1);
            } else {
                WriteDest(kind, a.dst, InkOf(kind, mode, ReadDest(kind, a.dst), v));
            }
        }
        if (depth) ++a.mask;
        a.dst += DestUnits(kind);
        if (fmt != 0) {
            const uint64_t sum = uint64_t{a.accumulator} + a.stepFraction;
            a.accumulator = static_cast<uint32_t>(sum);
            a.src += static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole + (sum >> 32)) *
                                            Units(fmt));
        }
    }
}

}  // namespace reference
