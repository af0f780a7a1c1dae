// Per-pixel shading of the reference 3D device (direct_3d_device.h): colours, depth tests and
// texel sampling as every drawing loop has them, and the wide stage that shades 16 pixels at a
// time where the processor has AVX-512 (direct_3d_shading.cpp). The raster loops
// (direct_3d_raster.h) find the pixels and hand them here.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/direct_3d.h"
#include "platform/display_surfaces.h"

namespace plat::d3d {

// A colour as 8-bit components.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

[[gnu::always_inline]] inline uint16_t Pack(const Rgb& c, bool is565) {
    if (is565) return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// A texel lit by the vertex colour.
[[gnu::always_inline]] inline Rgb Modulated(const Rgb& texel, const Rgb& diffuse) {
    return {texel.r * diffuse.r / 255, texel.g * diffuse.g / 255, texel.b * diffuse.b / 255};
}

// Writes a drawn pixel's colour and depth as the blend factors and depth writes ask.
[[gnu::always_inline]] inline void StorePixel(uint8_t* row, uint8_t* zRow, int px, Rgb colour,
                                              uint16_t z, bool blackSource, bool keepDestination,
                                              bool is565, bool zWrite) {
    if (blackSource) colour = {};
    if (!keepDestination) {
        const uint16_t pixel = Pack(colour, is565);
        row[2 * px] = static_cast<uint8_t>(pixel);
        row[2 * px + 1] = static_cast<uint8_t>(pixel >> 8);
    }
    if (zWrite) {
        zRow[2 * px] = static_cast<uint8_t>(z);
        zRow[2 * px + 1] = static_cast<uint8_t>(z >> 8);
    }
}

// One channel of a raw texel scaled to 0-255.
inline int Channel(uint32_t raw, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    const uint32_t value = (raw & mask) >> shift;
    return static_cast<int>((value * 255 + max / 2) / max);
}

inline Rgb FromColor(D3DCOLOR c) {
    return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>(c & 0xFF)};
}

// std::floor and std::lround (halves away from zero) without the library call: below 2^52 a
// double's integer part converts exactly and the fraction left is exact too. Larger values,
// infinities and NaN take the library's way, so the results are the same for every input.
inline double Floor(double t) {
    if (!(std::fabs(t) < 0x1p52)) return std::floor(t);
    const double i = static_cast<double>(static_cast<int64_t>(t));
    return i == t ? t : i > t ? i - 1 : i;  // t itself keeps the sign of a zero
}

inline long RoundHalfAway(double t) {
    if (t >= 0 && t < 0x1p31) {  // the usual case: colours, depths
        const int32_t i = static_cast<int32_t>(t);
        return i + (t - static_cast<double>(i) >= 0.5);
    }
    if (!(std::fabs(t) < 0x1p52)) return std::lround(t);
    const int64_t i = static_cast<int64_t>(t);
    const double fraction = t - static_cast<double>(i);
    return static_cast<long>(i + (fraction >= 0.5) - (fraction <= -0.5));
}

[[gnu::always_inline]] inline bool DepthPasses(uint32_t func, uint16_t z, uint16_t stored) {
    switch (func) {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return z < stored;
        case D3DCMP_EQUAL:
            return z == stored;
        case D3DCMP_LESSEQUAL:
            return z <= stored;
        case D3DCMP_GREATER:
            return z > stored;
        case D3DCMP_NOTEQUAL:
            return z != stored;
        case D3DCMP_GREATEREQUAL:
            return z >= stored;
        default:
            return true;
    }
}

// A coordinate within [0, 1) for a texture address mode.
[[gnu::always_inline]] inline double Address(double t, uint32_t mode) {
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(t, 0.0, 1.0);
    if (mode == D3DTADDRESS_MIRROR) {
        const double period = t - 2 * Floor(t / 2);
        return period > 1 ? 2 - period : period;
    }
    return t - Floor(t);
}

// One channel of a 16-bit texel format: its values scaled to 0-255 as Channel gives them,
// looked up instead of divided per texel (masks of up to eight bits within the texel's 16).
struct ChannelTable {
    uint32_t mask = 0;
    int shift = 0;
    std::vector<uint8_t> values;  // by the channel's value; empty: Channel per texel

    explicit ChannelTable(uint32_t m = 0) : mask(m) {
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        const uint32_t top = (mask & 0xFFFF) >> shift;  // the largest value a texel can hold
        if (top > 255) return;
        values.resize(top + 1);
        for (uint32_t v = 0; v <= top; ++v)
            values[v] = static_cast<uint8_t>(Channel(v << shift, mask));
    }
    int operator()(uint32_t raw) const {
        if (values.empty()) return Channel(raw, mask);
        return values[(raw & mask) >> shift];
    }
};

// One level of a texture as the sampler reads it.
struct Level {
    const DisplaySurface* surface = nullptr;
    const uint8_t* memory = nullptr;
    size_t pitch = 0;
    bool indexed = false;  // 8-bit through the palette, else 16-bit
    int width = 0, height = 0;
    const DDCOLORKEY* key = nullptr;
    PALETTEENTRY palette[256] = {};
    ChannelTable red, green, blue;
};

// The level 's' as the sampler reads it; false when its texels are neither 8 nor 16 bits.
bool ReadLevel(const DisplaySurface* s, Level* level);

[[gnu::always_inline]] inline uint32_t RawTexel(const Level& level, int x, int y) {
    const uint8_t* row = level.memory + static_cast<size_t>(y) * level.pitch;
    if (level.indexed) return row[x];
    return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
}

[[gnu::always_inline]] inline Rgb TexelColour(const Level& level, uint32_t raw) {
    if (level.indexed) {
        const PALETTEENTRY& e = level.palette[raw & 0xFF];
        return {e.red, e.green, e.blue};
    }
    return {level.red(raw), level.green(raw), level.blue(raw)};
}

inline bool Keyed(const Level& level, uint32_t raw) {
    return level.key != nullptr && raw >= level.key->low && raw <= level.key->high;
}

[[gnu::always_inline]] inline int Wrap(int i, int size, uint32_t mode) {
    // Within the texture every mode leaves the index as it is.
    if (static_cast<unsigned>(i) < static_cast<unsigned>(size)) return i;
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(i, 0, size - 1);
    const int m = ((i % size) + size) % size;
    if (mode == D3DTADDRESS_MIRROR && ((i < 0 ? -i - 1 : i) / size) % 2 == 1) return size - 1 - m;
    return m;
}

// The pixels of a run taken together: the drawing loops compute their attributes at once and
// the wide stage shades them at once.
constexpr int kBlock = 16;

// The attributes of up to kBlock pixels of a run: values at the block's first pixel and steps.
struct BlockInput {
    double z = 0, r = 0, g = 0, b = 0, q = 1, u = 0, v = 0;
    double dz = 0, dr = 0, dg = 0, db = 0, dq = 0, du = 0, dv = 0;
    double uScale = 0, uOffset = 0, vScale = 0, vOffset = 0;
    bool clampU = false, clampV = false;
};

struct Block {
    int32_t z[kBlock], r[kBlock], g[kBlock], b[kBlock], u[kBlock], v[kBlock];
    // Byte offsets in the level: the nearest texel's column and row, the filter's two columns
    // and two rows, and the weights of the second column and row in 1/256.
    int32_t nx[kBlock], ny[kBlock], xa[kBlock], xb[kBlock], ya[kBlock], yb[kBlock], wx[kBlock],
        wy[kBlock];
};

// An axis of a level as BlockOffsets reads it (RunAxis).
struct AxisOffsets {
    int32_t size = 1, low = 0, high = 0, unit = 1;  // unit: bytes a step along the axis
};

// What the wide stage needs of a triangle drawn from an indexed level.
struct WideSetup {
    const uint8_t* memory = nullptr;
    int32_t last = 0;                   // the largest offset a 4-byte read from the level starts at
    const uint8_t* channels = nullptr;  // the palette's red, green and blue, 256 bytes each
    AxisOffsets u, v;                   // the block's coordinates become offsets here
    uint32_t keyLow = 1, keyHigh = 0;   // none when low > high
    uint32_t zFunc = D3DCMP_LESSEQUAL;
    bool zTest = false, zWrite = false, is565 = true, blackSource = false, keepDestination = false,
         modulate = false, shaded = false;
    Rgb flat;
    // For whole runs (WideRun): the coordinates' masks after conversion (wrapping by powers
    // of two: span - 1; clamping: all ones).
    int32_t uMask = -1, vMask = -1;
};

// The block's first n pixels (1-16) from 'px' on: depth test and key as masks, the texels'
// bytes gathered and looked up in the palette's channels 64 at a time, the filter's blend and
// the modulation in 16-bit lanes (the same integer steps as the one-pixel loop, so the same
// pixels), masked stores.
using WidePixels = void (*)(const Block&, int, uint8_t*, uint8_t*, int, const WideSetup&);

// A whole run of an indexed level whose coordinates are clamped or wrapped by powers of two,
// 16 pixels at a time as WidePixels draws a block: each block's depth, colours and texel
// coordinates computed in registers exactly as the runs' block loops do (the same operations
// in the same order, in double precision, without contraction), the depth tested first. The
// first argument holds the attributes at the run's first pixel (depth, red, green, blue, q, u, v).
using WideRun = void (*)(const double*, const BlockInput&, int, uint8_t*, uint8_t*, int,
                         const WideSetup&);

// The wide stage for a triangle, or null where the processor has none.
WidePixels WidePixelsFor(bool linear);
// The fused run for a triangle, or null where the processor has no wide stage.
WideRun WideRunFor(bool linear, bool perspective);

}  // namespace plat::d3d
