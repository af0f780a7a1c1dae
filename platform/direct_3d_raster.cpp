// The raster loops of the reference 3D device (direct_3d_raster.h).
#include "platform/direct_3d_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sanitizer_checks.h"

namespace plat::d3d {

namespace {

// ---- drawing by runs -------------------------------------------------------------------------
//
// The usual drawing: each row's covered pixels found at once from the exact edge values, then
// the attributes of 16 pixels at a time computed together from their values at the run's first
// pixel and their steps along the row (loops the compiler vectorises), and texels addressed in
// fixed point with 16 bits of fraction and filtered with weights in 1/256. Coverage and the
// order of the tests are those of the plain per-pixel loop below (kept for inputs outside the
// ranges here, and as the reference the tests compare with); values differ from it only by
// rounding: a texel coordinate within 2^-16 texel of a boundary may take the next texel, and a
// filtered channel may be one off.

// Texture sizes and coordinates the fixed-point addressing holds: |u| * size * 2^16 within
// 2^28 and size << 17 within 2^29, so that with the bias below every coordinate is a positive
// 32-bit integer.
constexpr double kLargestRunTexels = 4096;

// One axis of a texture level as the runs address it.
struct RunAxis {
    int size = 1;
    int32_t span = 1 << 16;  // size << 16
    double scale = 0;        // size * 2^16
    double offset = 0.5;     // rounding, plus a bias that keeps wrapped values positive
    int low = 0, high = 0;   // where the filter's neighbours -1 and size land
    uint32_t mode = D3DTADDRESS_WRAP;

    RunAxis(int n, uint32_t addressMode) : size(n), mode(addressMode) {
        span = n << 16;
        scale = static_cast<double>(span);
        // A multiple of twice the span near 2^29: wrapping and mirroring keep their phase.
        if (mode != D3DTADDRESS_CLAMP) offset += 2.0 * span * ((1 << 29) / (2 * span));
        low = mode == D3DTADDRESS_CLAMP ? 0 : n - 1;
        high = mode == D3DTADDRESS_WRAP ? 0 : n - 1;
    }
    // The fixed-point coordinate as the block computes it: clamped to [0, span], or biased.
    [[gnu::always_inline]] double Fixed(double u) const {
        const double x = u * scale + offset;
        return mode == D3DTADDRESS_CLAMP ? std::min(std::max(x, 0.0), scale) : x;
    }
    // The coordinate after addressing, in [0, span] (wrapping: [0, span)), as the plain loop's
    // Address(u) * size.
    [[gnu::always_inline]] int32_t Addressed(int32_t t) const {
        if (mode == D3DTADDRESS_CLAMP) return t;
        if (mode == D3DTADDRESS_MIRROR) {
            const int32_t p = t % (2 * span);
            return p > span ? 2 * span - p : p;
        }
        return (span & (span - 1)) == 0 ? t & (span - 1) : t % span;
    }
    [[gnu::always_inline]] int Nearest(int32_t p) const { return std::min(p >> 16, size - 1); }
    // The filter's two texels and the weight of the second, in 1/256.
    [[gnu::always_inline]] void Pair(int32_t p, int* i0, int* i1, int* weight) const {
        const int32_t f = p - (1 << 15);
        const int i = f >> 16;  // -1 .. size - 1
        *weight = (f >> 8) & 255;
        *i0 = i < 0 ? low : i;
        *i1 = i + 1 >= size ? high : i + 1;
    }
};

// The pixels k >= 0 of a row, from its first candidate, where e + k * step >= least: narrows
// [*lo, *hi] to them (*hi < *lo when none).
inline void LimitRun(int64_t e, int64_t step, int64_t least, int64_t* lo, int64_t* hi) {
    if (step > 0) {
        if (e < least) *lo = std::max(*lo, (least - e + step - 1) / step);
    } else if (step < 0) {
        if (e < least)
            *hi = -1;
        else
            *hi = std::min(*hi, (e - least) / -step);
    } else if (e < least) {
        *hi = -1;
    }
}

// An attribute's per-pixel step along a row.
inline double StepOf(const Attribute& a, const RunSetup& r) {
    return (a.d1 * static_cast<double>(r.step[1]) + a.d2 * static_cast<double>(r.step[2])) *
           r.inverseArea;
}

// A colour's channels in 16-bit lanes, red highest, for blending several at once.
constexpr uint64_t kLanes = 0x000000FF00FF00FFull;
constexpr uint64_t kLaneHalves = 0x0000008000800080ull;
[[gnu::always_inline]] inline uint64_t Spread(const Rgb& c) {
    return (static_cast<uint64_t>(c.r) << 32) | (static_cast<uint64_t>(c.g) << 16) |
           static_cast<uint64_t>(c.b);
}

// Each loop runs all kBlock lanes, pixels past the run's end repeating its last one, so the
// compiler vectorises it without a remainder; built for AVX2 too where the processor has it
// (chosen when the program is loaded; not in sanitizer builds, whose run time is not set up
// that early).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define RUN_BLOCK_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define RUN_BLOCK_CLONES
#endif

// std::min and std::max spelled out, and the texel at a byte offset: under the address
// sanitizer the per-pixel loops are built without its checks (platform/sanitizer_checks.h), and
// the compiler inlines nothing built with them into those loops, so each call stayed a call.
[[gnu::always_inline]] inline double Least(double a, double b) {
    return b < a ? b : a;
}
[[gnu::always_inline]] inline double Most(double a, double b) {
    return a < b ? b : a;
}
[[gnu::always_inline]] inline uint32_t RawAt(const uint8_t* memory, bool indexed, int32_t at) {
    if (indexed) return memory[at];
    return static_cast<uint32_t>(memory[at] | (memory[at + 1] << 8));
}

RUN_BLOCK_CLONES WARDHALL_PER_PIXEL_LOOP void BlockDepth(const BlockInput& in, int count,
                                                         Block* out) {
    const double last = count - 1;
    for (int k = 0; k < kBlock; ++k) {
        const double fk = Least(static_cast<double>(k), last);
        const double d = Least(Most(in.z + fk * in.dz, 0.0), 1.0);
        out->z[k] = static_cast<int32_t>(d * 65535 + 0.5);
    }
}

RUN_BLOCK_CLONES WARDHALL_PER_PIXEL_LOOP void BlockColours(const BlockInput& in, int count,
                                                           Block* out) {
    const double last = count - 1;
    for (int k = 0; k < kBlock; ++k) {
        const double fk = Least(static_cast<double>(k), last);
        out->r[k] = static_cast<int32_t>(Most(in.r + fk * in.dr, 0.0) + 0.5);
        out->g[k] = static_cast<int32_t>(Most(in.g + fk * in.dg, 0.0) + 0.5);
        out->b[k] = static_cast<int32_t>(Most(in.b + fk * in.db, 0.0) + 0.5);
    }
}

// The fixed-point coordinates, clamped or biased (RunAxis::Fixed).
RUN_BLOCK_CLONES WARDHALL_PER_PIXEL_LOOP void BlockTexels(const BlockInput& in, int count,
                                                          bool perspective, Block* out) {
    const double last = count - 1;
    double u[kBlock], v[kBlock];
    if (perspective) {
        for (int k = 0; k < kBlock; ++k) {
            const double fk = Least(static_cast<double>(k), last);
            const double inverse = 1 / (in.q + fk * in.dq);
            u[k] = (in.u + fk * in.du) * inverse * in.uScale + in.uOffset;
            v[k] = (in.v + fk * in.dv) * inverse * in.vScale + in.vOffset;
        }
    } else {
        for (int k = 0; k < kBlock; ++k) {
            const double fk = Least(static_cast<double>(k), last);
            u[k] = (in.u + fk * in.du) * in.uScale + in.uOffset;
            v[k] = (in.v + fk * in.dv) * in.vScale + in.vOffset;
        }
    }
    const double uTop = in.clampU ? in.uScale : 0x1p30, vTop = in.clampV ? in.vScale : 0x1p30;
    for (int k = 0; k < kBlock; ++k) {
        out->u[k] = static_cast<int32_t>(Least(Most(u[k], 0.0), uTop));
        out->v[k] = static_cast<int32_t>(Least(Most(v[k], 0.0), vTop));
    }
}

// The texels of addressed coordinates in [0, size << 16] (RunAxis::Nearest and Pair).
RUN_BLOCK_CLONES WARDHALL_PER_PIXEL_LOOP void BlockOffsets(AxisOffsets ua, AxisOffsets va,
                                                           Block* b) {
    int32_t nx[kBlock], ny[kBlock], xa[kBlock], xb[kBlock], ya[kBlock], yb[kBlock], wx[kBlock],
        wy[kBlock];
    for (int k = 0; k < kBlock; ++k) {
        const int32_t pu = b->u[k], pv = b->v[k];
        const int32_t cu = pu >> 16, cv = pv >> 16;
        nx[k] = (cu < ua.size ? cu : ua.size - 1) * ua.unit;
        ny[k] = (cv < va.size ? cv : va.size - 1) * va.unit;
        const int32_t fu = pu - (1 << 15), fv = pv - (1 << 15);
        const int32_t iu = fu >> 16, iv = fv >> 16;
        wx[k] = (fu >> 8) & 255;
        wy[k] = (fv >> 8) & 255;
        xa[k] = (iu < 0 ? ua.low : iu) * ua.unit;
        xb[k] = (iu + 1 >= ua.size ? ua.high : iu + 1) * ua.unit;
        ya[k] = (iv < 0 ? va.low : iv) * va.unit;
        yb[k] = (iv + 1 >= va.size ? va.high : iv + 1) * va.unit;
    }
    std::memcpy(b->nx, nx, sizeof nx);
    std::memcpy(b->ny, ny, sizeof ny);
    std::memcpy(b->xa, xa, sizeof xa);
    std::memcpy(b->xb, xb, sizeof xb);
    std::memcpy(b->ya, ya, sizeof ya);
    std::memcpy(b->yb, yb, sizeof yb);
    std::memcpy(b->wx, wx, sizeof wx);
    std::memcpy(b->wy, wy, sizeof wy);
}

// Under the address sanitizer the runs are checked region by region, not access by access
// (platform/sanitizer_checks.h): the level's texels once, each row's pixels and depths once.
template <bool kTextured, bool kLinear>
WARDHALL_PER_PIXEL_LOOP void DrawRuns(const RunSetup& r, bool perspective) {
    const SnappedVertex* s = r.s;
    const RunAxis ua(kTextured ? r.level->width : 1, r.address);
    const RunAxis va(kTextured ? r.level->height : 1, r.address);
    BlockInput in;
    in.dz = StepOf(r.depth, r);
    in.dr = StepOf(r.red, r);
    in.dg = StepOf(r.green, r);
    in.db = StepOf(r.blue, r);
    in.dq = StepOf(r.q, r);
    in.du = StepOf(r.u, r);
    in.dv = StepOf(r.v, r);
    in.uScale = ua.scale;
    in.uOffset = ua.offset;
    in.vScale = va.scale;
    in.vOffset = va.offset;
    in.clampU = in.clampV = r.address == D3DTADDRESS_CLAMP;
    // White light modulates nothing.
    auto white = [](const Attribute& a) { return a.a0 == 255 && a.d1 == 0 && a.d2 == 0; };
    const bool lit = r.gouraud ? white(r.red) && white(r.green) && white(r.blue)
                               : r.flat.r == 255 && r.flat.g == 255 && r.flat.b == 255;
    const bool modulate = kTextured && r.modulate && !lit;
    const bool shaded = r.gouraud && (!kTextured || modulate);
    // An indexed level's palette spread into lanes once for the triangle.
    uint64_t spread[256];
    if (kTextured && kLinear && r.level->indexed)
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY& e = r.level->palette[i];
            spread[i] = Spread({e.red, e.green, e.blue});
        }
    AxisOffsets uo, vo;
    if (kTextured) {
        uo = {ua.size, ua.low, ua.high, r.level->indexed ? 1 : 2};
        vo = {va.size, va.low, va.high, static_cast<int32_t>(r.level->pitch)};
    }
    // Clamped and power-of-two wrapped coordinates are addressed in the block's loops.
    const bool plainAddress = r.address == D3DTADDRESS_MIRROR ||
                              (r.address == D3DTADDRESS_WRAP &&
                               ((ua.span & (ua.span - 1)) != 0 || (va.span & (va.span - 1)) != 0));
    // The triangle's constants in locals: the pixel stores (bytes) could alias anything read
    // through a pointer, and the compiler would read them again after every one.
    const bool zTest = r.zTest, zWrite = r.zWrite, is565 = r.is565, blackSource = r.blackSource,
               keepDestination = r.keepDestination;
    const uint32_t zFunc = r.zFunc;
    const Rgb flat = r.flat;
    const DDCOLORKEY* key = kTextured && r.keying ? r.level->key : nullptr;
    const uint32_t keyLow = key ? key->low : 1, keyHigh = key ? key->high : 0;
    const uint8_t* const memory = kTextured ? r.level->memory : nullptr;
    const bool indexed = kTextured && r.level->indexed;
    // Indexed levels of at least four bytes take the wide stage where there is one.
    WidePixels wide = nullptr;
    WideSetup ws;
    alignas(64) uint8_t channels[3 * 256];
    if (kTextured && indexed && r.wide) {
        const int64_t last =
            static_cast<int64_t>(r.level->pitch) * (r.level->height - 1) + r.level->width - 4;
        if (last >= 0 && last <= INT32_MAX) wide = WidePixelsFor(kLinear);
        if (wide) {
            for (int i = 0; i < 256; ++i) {
                const PALETTEENTRY& e = r.level->palette[i];
                channels[i] = e.red;
                channels[256 + i] = e.green;
                channels[512 + i] = e.blue;
            }
            ws.memory = memory;
            ws.last = static_cast<int32_t>(last);
            ws.channels = channels;
            ws.u = uo;
            ws.v = vo;
            ws.keyLow = keyLow;
            ws.keyHigh = keyHigh;
            ws.zFunc = zFunc;
            ws.zTest = zTest;
            ws.zWrite = zWrite;
            ws.is565 = is565;
            ws.blackSource = blackSource;
            ws.keepDestination = keepDestination;
            ws.modulate = modulate;
            ws.shaded = shaded;
            ws.flat = flat;
            if (r.address == D3DTADDRESS_WRAP) {
                ws.uMask = ua.span - 1;
                ws.vMask = va.span - 1;
            }
        }
    }
    // Clamped and power-of-two wrapped coordinates: whole runs at once.
    const WideRun wideRun = wide && !plainAddress ? WideRunFor(kLinear, perspective) : nullptr;
    if (kTextured && r.level->width > 0 && r.level->height > 0)
        CheckRegionAddressable(memory,
                               r.level->pitch * static_cast<size_t>(r.level->height - 1) +
                                   static_cast<size_t>(r.level->width) * (indexed ? 1 : 2),
                               "a texture level");
    Block block;
    for (int py = r.y0; py <= r.y1; ++py) {
        const int64_t sy = static_cast<int64_t>(py) * kSubpixels;
        const int64_t sx0 = static_cast<int64_t>(r.x0) * kSubpixels;
        const int64_t e[3] = {EdgeValue(s[1], s[2], sx0, sy), EdgeValue(s[2], s[0], sx0, sy),
                              EdgeValue(s[0], s[1], sx0, sy)};
        int64_t lo = 0, hi = r.x1 - r.x0;
        for (int i = 0; i < 3; ++i)
            LimitRun(e[i], r.step[i], r.least[i], &lo, &hi);
        if (lo > hi) continue;
        const int first = r.x0 + static_cast<int>(lo);
        const int count = static_cast<int>(hi - lo) + 1;
        uint8_t* row = r.target + static_cast<size_t>(py) * r.pitch;
        uint8_t* zRow = r.z ? r.z + static_cast<size_t>(py) * r.zPitch : nullptr;
        CheckRegionAddressable(row + 2 * static_cast<size_t>(first), 2 * static_cast<size_t>(count),
                               "a triangle's row");
        if (zRow != nullptr)
            CheckRegionAddressable(zRow + 2 * static_cast<size_t>(first),
                                   2 * static_cast<size_t>(count), "a triangle's depth row");
        // The attributes at the run's first pixel, as the plain loop finds them there.
        const double w1 = static_cast<double>(e[1] + lo * r.step[1]) * r.inverseArea;
        const double w2 = static_cast<double>(e[2] + lo * r.step[2]) * r.inverseArea;
        const double z0 = r.depth.At(w1, w2), red0 = r.red.At(w1, w2), green0 = r.green.At(w1, w2),
                     blue0 = r.blue.At(w1, w2), q0 = r.q.At(w1, w2), u0 = r.u.At(w1, w2),
                     v0 = r.v.At(w1, w2);
        if (wideRun) {
            const double start[7] = {z0, red0, green0, blue0, q0, u0, v0};
            wideRun(start, in, count, row, zRow, first, ws);
            continue;
        }
        for (int done = 0; done < count; done += kBlock) {
            const int n = count - done < kBlock ? count - done : kBlock;
            const double at = done;
            in.z = z0 + at * in.dz;
            BlockDepth(in, n, &block);
            if (shaded) {
                in.r = red0 + at * in.dr;
                in.g = green0 + at * in.dg;
                in.b = blue0 + at * in.db;
                BlockColours(in, n, &block);
            }
            if (kTextured) {
                in.q = q0 + at * in.dq;
                in.u = u0 + at * in.du;
                in.v = v0 + at * in.dv;
                BlockTexels(in, n, perspective, &block);
                if (plainAddress) {
                    for (int k = 0; k < n; ++k) {
                        block.u[k] = ua.Addressed(block.u[k]);
                        block.v[k] = va.Addressed(block.v[k]);
                    }
                } else if (r.address == D3DTADDRESS_WRAP) {
                    for (int k = 0; k < kBlock; ++k) {
                        block.u[k] &= ua.span - 1;
                        block.v[k] &= va.span - 1;
                    }
                }
                if (wide) {
                    wide(block, n, row, zRow, first + done, ws);
                    continue;
                }
                BlockOffsets(uo, vo, &block);
            }
            for (int k = 0; k < n; ++k) {
                const int px = first + done + k;
                const uint16_t zv = static_cast<uint16_t>(block.z[k]);
                if (zTest) {
                    const uint16_t stored =
                        static_cast<uint16_t>(zRow[2 * px] | (zRow[2 * px + 1] << 8));
                    if (!DepthPasses(zFunc, zv, stored)) continue;
                }
                Rgb diffuse = flat;
                if (shaded) diffuse = {block.r[k], block.g[k], block.b[k]};
                Rgb colour = diffuse;
                if constexpr (kTextured) {
                    const Level& level = *r.level;
                    const uint32_t nearest = RawAt(memory, indexed, block.ny[k] + block.nx[k]);
                    if (nearest >= keyLow && nearest <= keyHigh) continue;
                    Rgb texel{};
                    if constexpr (kLinear) {
                        // The channels in 16-bit lanes: a row's blend stays below 2^16 a lane.
                        const int32_t xa = block.xa[k], xb = block.xb[k], ya = block.ya[k],
                                      yb = block.yb[k];
                        uint64_t t00, t01, t10, t11;
                        if (indexed) {
                            t00 = spread[memory[ya + xa]];
                            t01 = spread[memory[ya + xb]];
                            t10 = spread[memory[yb + xa]];
                            t11 = spread[memory[yb + xb]];
                        } else {
                            t00 = Spread(TexelColour(level, RawAt(memory, indexed, ya + xa)));
                            t01 = Spread(TexelColour(level, RawAt(memory, indexed, ya + xb)));
                            t10 = Spread(TexelColour(level, RawAt(memory, indexed, yb + xa)));
                            t11 = Spread(TexelColour(level, RawAt(memory, indexed, yb + xb)));
                        }
                        const auto wx = static_cast<uint64_t>(block.wx[k]);
                        const auto wy = static_cast<uint64_t>(block.wy[k]);
                        const uint64_t top = ((t00 * (256 - wx) + t01 * wx) >> 8) & kLanes;
                        const uint64_t bottom = ((t10 * (256 - wx) + t11 * wx) >> 8) & kLanes;
                        const uint64_t mixed =
                            ((top * (256 - wy) + bottom * wy + kLaneHalves) >> 8) & kLanes;
                        texel = {static_cast<int>(mixed >> 32),
                                 static_cast<int>((mixed >> 16) & 0xFF),
                                 static_cast<int>(mixed & 0xFF)};
                    } else {
                        texel = TexelColour(level, nearest);
                    }
                    colour = modulate ? Modulated(texel, diffuse) : texel;
                }
                StorePixel(row, zRow, px, colour, zv, blackSource, keepDestination, is565, zWrite);
            }
        }
    }
}

}  // namespace

// Whether the runs can draw the triangle: finite depths, and texture sizes and coordinates
// within their fixed point (NaN and infinities go to the plain loop).
bool RunsHold(const SnappedVertex* s, const Level* level) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i].v->sz)) return false;
    if (level == nullptr) return true;
    if (level->width > kLargestRunTexels || level->height > kLargestRunTexels) return false;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(s[i].v->tu) * level->width <= kLargestRunTexels) ||
            !(std::fabs(s[i].v->tv) * level->height <= kLargestRunTexels))
            return false;
    return true;
}

RunDrawer RunDrawerFor(bool textured, bool linear) {
    if (!textured) return DrawRuns<false, false>;
    return linear ? DrawRuns<true, true> : DrawRuns<true, false>;
}

void DrawPixelByPixel(const RunSetup& r, bool linear, bool perspective) {
    // The triangle's constants in locals: the pixel stores (bytes) could alias anything read
    // through a reference, and the compiler would read them again after every one.
    const SnappedVertex* s = r.s;
    const int x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    const double inverseArea = r.inverseArea;
    const Attribute depthAt = r.depth, redAt = r.red, greenAt = r.green, blueAt = r.blue, qAt = r.q,
                    uAt = r.u, vAt = r.v;
    const bool zTest = r.zTest, zWrite = r.zWrite, is565 = r.is565, gouraud = r.gouraud,
               keying = r.keying, modulate = r.modulate, keepDestination = r.keepDestination,
               blackSource = r.blackSource;
    const uint32_t zFunc = r.zFunc, address = r.address;
    const Rgb flat = r.flat;
    const Level* const level = r.level;
    // The edge values step by a constant per pixel across a row: exact in integers.
    const int64_t step0 = -(s[2].y - s[1].y) * kSubpixels;
    const int64_t step1 = -(s[0].y - s[2].y) * kSubpixels;
    const int64_t step2 = -(s[1].y - s[0].y) * kSubpixels;
    const bool topLeft0 = TopLeft(s[1], s[2]), topLeft1 = TopLeft(s[2], s[0]),
               topLeft2 = TopLeft(s[0], s[1]);
    uint8_t* const targetMemory = r.target;
    const size_t targetPitch = r.pitch;
    uint8_t* const zMemory = r.z;
    const size_t zPitch = r.zPitch;
    // Invariant: a pixel's sample point is its integer coordinate; it is drawn when it lies
    // inside all three edges or on a top or left one. The pixels drawn on a row are one run
    // (the triangle is convex): the first pixel past it ends the row.
    for (int py = y0; py <= y1; ++py) {
        uint8_t* row = targetMemory + static_cast<size_t>(py) * targetPitch;
        uint8_t* zRow = zMemory ? zMemory + static_cast<size_t>(py) * zPitch : nullptr;
        const int64_t sy = static_cast<int64_t>(py) * kSubpixels;
        const int64_t sx0 = static_cast<int64_t>(x0) * kSubpixels;
        int64_t e0 = EdgeValue(s[1], s[2], sx0, sy);
        int64_t e1 = EdgeValue(s[2], s[0], sx0, sy);
        int64_t e2 = EdgeValue(s[0], s[1], sx0, sy);
        bool entered = false;
        for (int px = x0; px <= x1; ++px, e0 += step0, e1 += step1, e2 += step2) {
            if (e0 < 0 || e1 < 0 || e2 < 0 || (e0 == 0 && !topLeft0) || (e1 == 0 && !topLeft1) ||
                (e2 == 0 && !topLeft2)) {
                if (entered) break;
                continue;
            }
            entered = true;
            // Weights of vertices 1 and 2; a value equal at all three corners comes out exact.
            const double w1 = static_cast<double>(e1) * inverseArea;
            const double w2 = static_cast<double>(e2) * inverseArea;
            const double depth = depthAt.At(w1, w2);
            const uint16_t z =
                static_cast<uint16_t>(RoundHalfAway(std::clamp(depth, 0.0, 1.0) * 65535));
            if (zTest) {
                const uint16_t stored =
                    static_cast<uint16_t>(zRow[2 * px] | (zRow[2 * px + 1] << 8));
                if (!DepthPasses(zFunc, z, stored)) continue;
            }
            Rgb diffuse = flat;
            if (gouraud)
                diffuse = {static_cast<int>(RoundHalfAway(redAt.At(w1, w2))),
                           static_cast<int>(RoundHalfAway(greenAt.At(w1, w2))),
                           static_cast<int>(RoundHalfAway(blueAt.At(w1, w2)))};
            Rgb colour = diffuse;
            if (level != nullptr) {
                double u, vv;
                if (perspective) {
                    const double q = qAt.At(w1, w2);
                    u = uAt.At(w1, w2) / q;
                    vv = vAt.At(w1, w2) / q;
                } else {
                    u = uAt.At(w1, w2);
                    vv = vAt.At(w1, w2);
                }
                const double tu = Address(u, address) * level->width;
                const double tv = Address(vv, address) * level->height;
                // Address gives [0, 1] (or NaN, which Floor hands to the library).
                const int nx =
                    std::clamp(tu >= 0 ? static_cast<int>(tu) : static_cast<int>(Floor(tu)), 0,
                               level->width - 1);
                const int ny =
                    std::clamp(tv >= 0 ? static_cast<int>(tv) : static_cast<int>(Floor(tv)), 0,
                               level->height - 1);
                const uint32_t nearest = RawTexel(*level, nx, ny);
                if (keying && Keyed(*level, nearest)) continue;
                Rgb texel = TexelColour(*level, nearest);
                if (linear) {
                    const double fx = tu - 0.5, fy = tv - 0.5;
                    const int ix = static_cast<int>(Floor(fx));
                    const int iy = static_cast<int>(Floor(fy));
                    const double ax = fx - ix, ay = fy - iy;
                    double r = 0, g = 0, bl = 0;
                    for (int k = 0; k < 4; ++k) {
                        const int tx = Wrap(ix + (k & 1), level->width, address);
                        const int ty = Wrap(iy + (k >> 1), level->height, address);
                        const double weight = ((k & 1) ? ax : 1 - ax) * ((k >> 1) ? ay : 1 - ay);
                        const Rgb t = TexelColour(*level, RawTexel(*level, tx, ty));
                        r += weight * t.r;
                        g += weight * t.g;
                        bl += weight * t.b;
                    }
                    texel = {static_cast<int>(RoundHalfAway(r)), static_cast<int>(RoundHalfAway(g)),
                             static_cast<int>(RoundHalfAway(bl))};
                }
                colour = modulate ? Modulated(texel, diffuse) : texel;
            }
            StorePixel(row, zRow, px, colour, z, blackSource, keepDestination, is565, zWrite);
        }
    }
}

}  // namespace plat::d3d
