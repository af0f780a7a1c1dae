// A literal, slow span that follows the rule tables pixel by pixel, with a switch at every
// decision; the routines under test must agree with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/fog_tables.h"
#include "graphics/span_cache.h"

namespace reference {

// Steps a source address moves per pixel, by format: none for 0, one for 1 (counted in bits) and 2
// (a byte), three for 6, four for 7, and two for 3, 4 and 5.
inline int Units(int fmt) {
    return fmt == 0 ? 0 : (fmt == 1 || fmt == 2) ? 1 : fmt == 6 ? 3 : fmt == 7 ? 4 : 2;
}
// Steps per destination pixel: kind 0 moves one bit, kind 1 one byte, kind 5 three bytes, kind 6
// four, and any other kind two.
inline int DestUnits(int kind) {
    return kind == 0 || kind == 1 ? 1 : kind == 5 ? 3 : kind == 6 ? 4 : 2;
}

// Format 1 addresses bits, most significant first, so a = 8·B + 3 reads bit 4 of byte B. Wider
// formats read little-endian, and format 0 reads nothing and yields 0.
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

// Uses the same bit and byte order as ReadAt; unlisted kinds, including 6, read four bytes.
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
    // Only the addressed bit changes, so neighbouring pixels sharing the byte survive.
    if (kind == 0) {
        const int bit = 7 - a % 8;
        p[0] = static_cast<uint8_t>((p[0] & ~(1 << bit)) | ((v & 1) << bit));
        return;
    }
    // Writes the low DestUnits bytes of v little-endian; higher bits are dropped, so a three-byte
    // kind ignores bits 24-31.
    for (int i = 0; i < DestUnits(kind); ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Rgb {
    uint32_t r, g, b;
};

// Components of a 16-bit source: R5, G (5 or 6 bits), B5.
inline uint32_t Conv(int kind, int fmt, uint32_t v, const SpanArgs& a, const uint8_t* inverse) {
    // A one-bit destination takes the raw value; the later steps use only bit 0.
    if (kind == 0) return v;
    // Indices at or past paletteSize, or any index when there is no palette, read as 0.
    auto entry = [&](uint32_t i) { return (a.palette && i < a.paletteSize) ? a.palette[i] : 0u; };
    uint32_t r5 = 0, g5 = 0, b5 = 0, gLow = 0;  // a 5-5-5 view, and green's lost bit
    uint32_t r8 = 0, g8 = 0, b8 = 0;
    switch (fmt) {
        case 1:
            // Set bits become the mono foreground and clear bits the key colour, which a key skip
            // then leaves undrawn.
            return v ? a.monoForeground : a.keyColor;
        case 2:
            return kind == 1 ? v : entry(v);
        case 5:
            // An 8-bit destination uses the value's low byte directly; other destinations look the
            // whole value up in the palette.
            return kind == 1 ? (v & 255) : entry(v);
        case 3:
            r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
            if (kind == 1) return inverse[v & 0x7FFF];
            if (kind == 2) return v;
            // To 5-6-5, green doubles and its new low bit is 0. To 8-bit components, each 5-bit
            // value is multiplied by 8, so 31 becomes 248.
            if (kind == 3) return (r5 << 11) | ((g5 * 2) << 5) | b5;
            return (r5 * 8 << 16) | (g5 * 8 << 8) | b5 * 8;
        case 4: {
            const uint32_t g6 = (v >> 5) & 63;
            r5 = (v >> 11) & 31, g5 = g6 >> 1, b5 = v & 31, gLow = g6 & 1;
            if (kind == 1) return inverse[(r5 << 10) | (g5 << 5) | b5];
            if (kind == 2) return (r5 << 10) | (g5 << 5) | b5;
            if (kind == 3) return v;
            // Green's dropped low bit is added back, so 0xFFFF gives green 31·8 + 1 = 249, and red
            // and blue 248.
            return (r5 * 8 << 16) | ((g5 * 8 + gLow) << 8) | b5 * 8;
        }
        default:  // 6, 7
            r8 = (v >> 16) & 255, g8 = (v >> 8) & 255, b8 = v & 255;
            if (kind == 1) return inverse[((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3)];
            if (kind == 2) return ((r8 >> 3) << 10) | ((g8 >> 3) << 5) | (b8 >> 3);
            // The sixth green bit comes from the 8-bit green's lowest bit, which makes 5-6-5 →
            // 8-bit → 5-6-5 return green unchanged. A 32-bit destination keeps all four bytes.
            if (kind == 3) return ((r8 >> 3) << 11) | (((g8 >> 3) * 2 + (g8 & 1)) << 5) | (b8 >> 3);
            return v;
    }
}

// Compares only the bytes the destination holds. On one bit, every clear source bit is skipped
// whatever the key.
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

// Scale(v, L) from the table formulas: per layout, each component times L / 128, truncated.
inline uint32_t Scale(int kind, uint32_t v, uint32_t L) {
    // A 16-bit value is scaled byte by byte. Each field, including green's parts in the low and
    // high bytes, is multiplied where it sits and masked back to its own bits, so no product
    // spills into a neighbour.
    if (kind == 2 || kind == 3) {
        const uint32_t l = v & 255, h = (v >> 8) & 255;
        const uint32_t lo = ((l & 0x1F) * L >> 7) + (((l >> 5) * L >> 2) & 0xE0);
        const uint32_t hi = kind == 3
                                ? (((h & 0xF8) * 2 * L) & 0xF800) + (((h & 0x07) * 2 * L) & 0x07E0)
                                : (((h & 0x7C) * 2 * L) & 0x7C00) + (((h & 0x03) * 2 * L) & 0x03E0);
        return lo + hi;
    }
    // Other layouts scale the three low bytes and drop the fourth. L = 64 halves each, so 0xFF
    // becomes 0x7F.
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= ((((v >> (8 * i)) & 255) * L) >> 7) << (8 * i);
    return out;
}

// Mul(255, 255) is 254 because the division is by 256, not 255.
inline uint32_t Mul(uint32_t a, uint32_t b) {
    return (a * b) >> 8;
}

// (220, 220, 240) × level / 255, dropping low bits into the layout.
inline uint32_t FogColour(int kind, uint32_t level) {
    // Red uses the same 220 as green. At level 255, g = 220 and b = 240; 5-6-5 keeps six bits of
    // green through g >> 2.
    const uint32_t g = 220 * level / 255, b = 240 * level / 255;
    if (kind == 2) return ((g >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (kind == 3) return ((g >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return (g << 16) | (g << 8) | b;
}

inline uint32_t Fogged(int kind, uint32_t v, uint32_t level) {
    // Level 0 keeps v·127/128 with no fog added; level 255 scales v by 0 and leaves only the fog
    // colour.
    return Scale(kind, v, (255 - level) >> 1) + FogColour(kind, level);
}

// Red, green, blue of a layout: shift and width.
struct Part {
    int shift, width;
};
inline void PartsOf(int kind, Part out[3]) {
    if (kind == 3) {
        out[0] = {11, 5}, out[1] = {5, 6}, out[2] = {0, 5};
    } else if (kind == 2) {
        out[0] = {10, 5}, out[1] = {5, 5}, out[2] = {0, 5};
    } else {
        // Every kind other than 2 and 3 is taken as 8-8-8 from bit 16 down.
        out[0] = {16, 8}, out[1] = {8, 8}, out[2] = {0, 8};
    }
}

// Per component c of n bits, k = 8 − n: Mul(p, c << k) >> k.
inline uint32_t ScaledParts(int kind, uint32_t v, uint32_t p) {
    Part parts[3];
    PartsOf(kind, parts);
    uint32_t out = 0;
    for (const Part& c : parts) {
        // k lifts the component to 8 bits so Mul sees the same scale for every width. With p =
        // 128, a 5-bit 31 becomes 248, Mul gives 124, and 124 >> 3 = 15.
        const uint32_t k = 8 - c.width;
        out |= (Mul(p, ((v >> c.shift) & ((1u << c.width) - 1)) << k) >> k) << c.shift;
    }
    return out;
}

// Quotients past 255, and p = 255 (no quotient at all), are taken as 255.
inline uint32_t Unblend(int kind, uint32_t d, uint32_t v, uint32_t p) {
    const uint32_t bits = (kind == 2 || kind == 3) ? 0xFFFF : 0xFFFFFF;
    // The subtraction runs across the whole word and wraps within the layout's bits, so a borrow
    // from one field reaches the next.
    const uint32_t D = (d - ScaledParts(kind, v, p)) & bits;
    Part parts[3];
    PartsOf(kind, parts);
    uint32_t out = 0;
    for (const Part& c : parts) {
        const uint32_t comp = (D >> c.shift) & ((1u << c.width) - 1);
        uint32_t num, shift;
        if (kind == 3 && c.width == 5) {
            // Each numerator is the component lifted to eight bits, times 256, plus a rounding
            // half, and the quotient is shifted back down. For 5-6-5 red 10 and p = 127: 21504 /
            // 128 = 168, and 168 >> 3 = 21.
            num = comp * 2048 + 1024, shift = 3;
        } else if (kind == 3) {
            num = comp * 1024 + 512, shift = 2;
        } else if (kind == 2) {
            num = comp * 2048 + 1792, shift = 3;
        } else {
            num = comp * 256 + 128, shift = 0;
        }
        uint32_t q = p == 255 ? 255 : num / (255 - p);
        if (q > 255) q = 255;
        out |= (q >> shift) << c.shift;
    }
    return out;
}

// The pixel after the ink; mask is the run's mask position (mode 8 moves it). Parameters
// beyond their tables are taken as the last entry; inks that read a missing mask buffer leave
// the pixel.
inline uint32_t InkOf(int kind, int mode, uint32_t d, uint32_t v, const SpanArgs& a,
                      uint16_t*& mask) {
    if (kind == 0) v &= 1;
    // The parameter is clamped to 0-255, so 4000 acts as 255.
    const uint32_t p = a.inkParameter < 0 ? 0 : a.inkParameter > 255 ? 255 : a.inkParameter;
    const bool word = kind == 2 || kind == 3;
    const bool mono = kind == 0, eight = kind == 1;
    switch (mode) {
        case 0:
            return v;
        case 1:
            return d ^ v;
        case 2:
            return d | v;
        case 3:
            return d & v;
        case 4:
            return ~d;
        case 5:
            if (mono || eight) return d;
            // Roughly v·p/256 + d·(255 − p)/256, with each halved parameter taken as a fraction of
            // 128.
            return Scale(kind, v, p >> 1) + Scale(kind, d, (255 - p) >> 1);
        case 6:
            if (mono) return d;
            // Eight-bit destinations add the low five bits and cap the sum at 31; other layouts
            // scale d by half of v's low byte.
            if (eight) return std::min<uint32_t>(31, (v & 31) + (d & 31));
            return Scale(kind, d, (v & 0xFF) >> 1);
        case 7:
            if (mono || eight) return d;
            return Unblend(kind, d, v, p);
        case 8: {
            if (mono || eight || mask == nullptr) return d;
            const bool write = a.depth >= *mask;
            // The pointer is Run's own, which Run advances again under a depth test, so this mode
            // then uses two entries per pixel.
            ++mask;
            return write ? v : d;
        }
        case 9:
            // Only 16-bit layouts with d from 1 to 32 are marked. The mask clears the bits that a
            // field's low bit shifts into the next field.
            if (!word || d < 1 || d > 32) return d;
            return (v >> 1) & (kind == 2 ? 0xFDEF : 0xFBEF);
        case 10:
            if (mono || eight) return d;
            return Fogged(kind, d, p);
        case 11:
        case 12: {
            if (mono || eight || mask == nullptr) return d;
            if (mode == 12) {
                // Lit colours pass untouched. On 16-bit layouts these are values whose only set
                // bits are blue ones, with some of bits 2-4 set; on wider layouts they are values
                // 25-255.
                const bool lit = kind == 2   ? (v & 0x7FE0) == 0 && (v & 0x1C) != 0
                                 : kind == 3 ? (v & 0xFFE0) == 0 && (v & 0x1C) != 0
                                             : v >= 25 && v <= 255;
                if (lit) return v;
            }
            // Entries with any of bits 12-15 set take the last fog level, index 4095.
            const uint32_t e = (*mask & 0xF000) ? 4095 : *mask;
            return Fogged(kind, v, FogLevel[e]);
        }
        case 13:
            if (mono || eight) return d;
            return ScaledParts(kind, v, p) + ScaledParts(kind, d, 255 - p);
        default: {  // 14
            if (mono || eight) return d;
            // Here the parameter is a depth clamped to 0-4095, the FogLevel range, rather than a
            // 0-255 level.
            const int depth = a.inkParameter < 0 ? 0 : std::min(a.inkParameter, 4095);
            return Fogged(kind, v, FogLevel[depth]);
        }
    }
}

// copyOnlySets: the fixed one-bit copy sets bits and never clears them.
inline void Run(uint16_t key, int kind, SpanArgs& a, const uint8_t* inverse,
                bool copyOnlySets = false) {
    // Key layout: bits 0-2 source format, bit 3 key skip (ignored with no source), bits 4-7 ink
    // mode, bit 8 depth test. 0x600 writes depth, 0x800 reverses the compare and 0x1000 masks it.
    const int fmt = key & 7;
    const bool keyed = (key & 8) && fmt != 0;
    const int mode = (key >> 4) & 15;
    const bool depth = key & 0x100;
    uint16_t* mask = a.mask;
    for (int i = 0; i < a.count; ++i) {
        // Format 0 paints a.color at every pixel.
        uint32_t v = a.color;
        if (fmt != 0) v = Conv(kind, fmt, ReadAt(fmt, a.src), a, inverse);
        bool draw = !(keyed && KeySkips(kind, v, a.keyColor));
        if (draw && depth) {
            const uint16_t e = *mask;
            // A plain test draws when the run is deeper than the entry, and 0x800 reverses it.
            // 0x1000 ignores the entry's bit 15, so depth 1000 against 0x8000 | 999 draws when
            // masked but not under the plain test.
            if (key & 0x800)
                draw = a.depth < e;
            else if (key & 0x1000)
                draw = a.depth > (e & 0x7FFF);
            else
                draw = a.depth > e;
        }
        if (draw) {
            if (copyOnlySets) {
                if (v & 1) WriteDest(kind, a.dst, 1);
            } else {
                WriteDest(kind, a.dst, InkOf(kind, mode, ReadDest(kind, a.dst), v, a, mask));
            }
            // Depth is written only for drawn pixels, and only when both 0x200 and 0x400 are set.
            if (depth && (key & 0x600) == 0x600) *mask = a.depth;
        }
        // The mask moves for every pixel, drawn or skipped.
        if (depth) ++mask;
        a.dst += DestUnits(kind);
        if (fmt != 0) {
            // The source step is whole plus fraction in 32.32 fixed point, and the carry out of
            // the 32-bit accumulator adds one. A fraction of 0x80000000 starting from 0 carries on
            // every second pixel, so each source pixel is used twice; a negative whole step walks
            // backwards.
            const uint64_t sum = uint64_t{a.accumulator} + a.stepFraction;
            a.accumulator = static_cast<uint32_t>(sum);
            a.src += static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole + (sum >> 32)) *
                                            Units(fmt));
        }
    }
}

}  // namespace reference
