// Lines: Cohen-Sutherland clipping, then one span for solid horizontal lines, one pixel per row
// for solid vertical ones and Bresenham for the rest, every pixel through the current span
// routine so every ink mode works on lines.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "graphics/canvas.h"
#include "graphics/line_helpers.h"

namespace {

int Outcode(const Rect& c, int32_t x, int32_t y) {
    int code = 0;
    if (x < c.left) code |= 1;
    if (x > c.right) code |= 2;
    if (y < c.top) code |= 4;
    if (y > c.bottom) code |= 8;
    return code;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The address one row up or down; pitch is in the canvas's address units.
PixelAddr RowStep(PixelAddr p, int32_t pitch, int32_t sy) {
    return sy > 0 ? p + static_cast<PixelAddr>(static_cast<intptr_t>(pitch))
                  : p - static_cast<PixelAddr>(static_cast<intptr_t>(pitch));
}

// Per-pixel callbacks of the walk: Draw(bit, p, x, y) returns the address after the pixel.
template <typename Draw>
void WalkLine(const Canvas& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t pattern,
              Draw draw) {
    const int32_t adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    const int32_t sx = Sign(x1 - x0), sy = Sign(y1 - y0);
    PixelAddr p = c.PixelAddress(x0, y0);
    int32_t x = x0, y = y0;
    if (ady < adx) {
        // Invariant: p addresses (x, y); e decides the row step (taken at e >= 0).
        int64_t e = 2 * int64_t{ady} - adx;
        for (;;) {
            p = draw(StepLinePattern(pattern), p, x, y);
            if (x == x1) break;
            if (e >= 0) {
                p = RowStep(p, c.pitch, sy);
                y += sy;
                e -= 2 * int64_t{adx};
            }
            if (sx < 0) p = c.StepLeft(p, 2);
            x += sx;
            e += 2 * int64_t{ady};
        }
        return;
    }
    int64_t e = 2 * int64_t{adx} - ady;
    for (;;) {
        p = draw(StepLinePattern(pattern), p, x, y);
        if (y == y1) break;
        if (e < 0) {
            p = c.StepLeft(p, 1);
        } else {
            if (sx < 0) p = c.StepLeft(p, 2);
            x += sx;
            e -= 2 * int64_t{ady};
        }
        p = RowStep(p, c.pitch, sy);
        y += sy;
        e += 2 * int64_t{adx};
    }
}

}  // namespace

int StepLinePattern(uint16_t& pattern) {
    const int bit = pattern & 1;
    pattern = static_cast<uint16_t>((pattern >> 1) | (bit << 15));
    return bit;
}

int32_t Sign(int64_t value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int32_t FixMulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return a == 0 || b == 0 ? 0 : ((int64_t{a} * b < 0) ? -INT32_MAX : INT32_MAX);
    return Clamp32(int64_t{a} * b / c);
}

// 64-bit products, so large coordinates cannot overflow; the results equal the 32-bit ones
// wherever those did not overflow.
int32_t Canvas::InterpolateEdge(int32_t s, int32_t s0, int32_t s1, int32_t w0, int32_t w1) {
    if (s1 == s0) return w0;
    if (s0 < s) return Clamp32(w0 + (int64_t{s} - s0) * (int64_t{w1} - w0) / (int64_t{s1} - s0));
    return Clamp32(w1 + (int64_t{s} - s1) * (int64_t{w0} - w1) / (int64_t{s0} - s1));
}

Fixed Canvas::InterpolateFixed(Fixed s, Fixed s0, Fixed s1, Fixed w0, Fixed w1) {
    const int64_t ds = int64_t{s1} - s0;
    if (std::abs(ds) <= 6553) return w0;
    return Clamp32(w0 + (int64_t{s} - s0) * (int64_t{w1} - w0) / ds);
}

namespace {

// One clipping pass in the fixed order; attributes (when given) move with their coordinate.
struct ClipTarget {
    int32_t* x[2];
    int32_t* y[2];
    Fixed* a[2];
};

void CutVertical(ClipTarget& t, int i, int32_t edge) {
    if (t.a[i] != nullptr) {
        *t.a[i] = Canvas::InterpolateFixed(edge, *t.x[0], *t.x[1], *t.a[0], *t.a[1]);
    }
    *t.y[i] = Canvas::InterpolateEdge(edge, *t.x[0], *t.x[1], *t.y[0], *t.y[1]);
    *t.x[i] = edge;
}

void CutHorizontal(ClipTarget& t, int i, int32_t edge) {
    if (t.a[i] != nullptr) {
        *t.a[i] = Canvas::InterpolateFixed(edge, *t.y[0], *t.y[1], *t.a[0], *t.a[1]);
    }
    *t.x[i] = Canvas::InterpolateEdge(edge, *t.y[0], *t.y[1], *t.x[0], *t.x[1]);
    *t.y[i] = edge;
}

int Clip(const Rect& c, ClipTarget t) {
    for (;;) {
        const int o[2] = {Outcode(c, *t.x[0], *t.y[0]), Outcode(c, *t.x[1], *t.y[1])};
        if (o[0] & o[1]) return 0;
        if ((o[0] | o[1]) == 0) return 1;
        for (int i = 0; i < 2; ++i)
            if (o[i] & 1) CutVertical(t, i, c.left);
        for (int i = 0; i < 2; ++i)
            if (o[i] & 2) CutVertical(t, i, c.right);
        for (int i = 0; i < 2; ++i)
            if (o[i] & 4) CutHorizontal(t, i, c.top);
        for (int i = 0; i < 2; ++i)
            if (o[i] & 8) CutHorizontal(t, i, c.bottom);
    }
}

}  // namespace

int Canvas::ClipLine(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    return Clip(clip, ClipTarget{{&x0, &x1}, {&y0, &y1}, {nullptr, nullptr}});
}

int Canvas::ClipLineAttr(int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1, Fixed& a0,
                         Fixed& a1) const {
    return Clip(clip, ClipTarget{{&x0, &x1}, {&y0, &y1}, {&a0, &a1}});
}

void Canvas::LineTo(int32_t x, int32_t y) {
    const uint16_t style = static_cast<uint16_t>(lineStyle);
    if (!HasPixels()) return;
    int32_t x0 = penX + originX, y0 = penY + originY;
    int32_t x1 = x + originX, y1 = y + originY;
    penX = x;
    penY = y;
    if (!ClipLine(x0, y0, x1, y1)) return;
    const bool solid = lineStyle == -1;
    if (solid && y0 == y1) {
        const PixelAddr p = PixelAddress(std::min(x0, x1), y0);
        RunSpan(p, p, std::abs(x1 - x0) + 1);
        return;
    }
    if (solid && x0 == x1) {
        PixelAddr p = PixelAddress(x0, std::min(y0, y1));
        for (int32_t n = std::abs(y1 - y0) + 1; n > 0; --n)
            p = NextRow(RunSpan(p, p, 1), 1);
        return;
    }
    WalkLine(*this, x0, y0, x1, y1, style, [this](int bit, PixelAddr p, int32_t, int32_t) {
        return bit ? RunSpan(p, p, 1) : StepRight(p, 1);
    });
}

namespace {

// w = (2^47 - 1) / depth, larger when nearer; depths too small for 32 bits (0 included)
// saturate to the nearest possible value instead of trapping.
int32_t DepthToW(Fixed depth) {
    constexpr int64_t kTop = (int64_t{1} << 47) - 1;
    if (depth == 0) return INT32_MAX;
    return Clamp32(kTop / depth);
}

}  // namespace

void Canvas::DepthLineTo(Fixed x, Fixed y, Fixed z, int erase) {
    const uint16_t style = static_cast<uint16_t>(lineStyle);
    if (!HasPixels()) return;
    int32_t x0 = penX + originX, y0 = penY + originY;
    int32_t x1 = (x >> 16) + originX, y1 = (y >> 16) + originY;
    Fixed w0 = DepthToW(penDepth), w1 = DepthToW(z);
    penX = x >> 16;
    penY = y >> 16;
    penDepth = z;
    if (!ClipLineAttr(x0, x1, y0, y1, w0, w1)) return;
    const int64_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    const int64_t dw = steps > 0 ? (int64_t{w1} - w0) / steps : 0;
    int64_t w = w0;
    uint16_t** rows = maskBuffer;
    WalkLine(*this, x0, y0, x1, y1, style,
             [&](int bit, PixelAddr p, int32_t px, int32_t py) -> PixelAddr {
                 w += dw;
                 // Without a mask buffer there is nothing to test against.
                 if (!bit || rows == nullptr) return StepRight(p, 1);
                 uint16_t& cell = rows[py - clip.top][px - clip.left];
                 if (erase) {
                     cell &= 0x7FFF;
                     return StepRight(p, 1);
                 }
                 if (int64_t{cell} > (w >> 15)) return StepRight(p, 1);
                 cell |= 0x8000;
                 return RunSpan(p, p, 1);
             });
}
