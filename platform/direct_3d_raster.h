// The raster loops of the reference 3D device: the pixels a triangle covers, found exactly
// from its edges in 1/16 pixel, drawn by runs (direct_3d_raster.cpp), or one by one where the
// runs' fixed point does not hold the triangle (and as the reference the tests compare with).
// The device (direct_3d_device.cpp) sets a triangle up; the shading (direct_3d_shading.h)
// colours its pixels.
#pragma once

#include <cstdint>

#include "platform/direct_3d_shading.h"

namespace plat::d3d {

// What each pixel interpolates, as a value at vertex 0 and its differences to vertices 1
// and 2: a0 + w1 (a1 - a0) + w2 (a2 - a0), in that order.
struct Attribute {
    double a0 = 0, d1 = 0, d2 = 0;
    void Set(double a, double b, double c) {
        a0 = a;
        d1 = b - a;
        d2 = c - a;
    }
    double At(double w1, double w2) const { return a0 + w1 * d1 + w2 * d2; }
};

// Screen positions snap to 1/16 pixel, so that the edge tests are exact.
constexpr int kSubpixels = 16;
constexpr double kLargestCoordinate = 1 << 20;

struct SnappedVertex {
    int64_t x = 0, y = 0;
    const D3DTLVERTEX* v = nullptr;
};

inline int64_t EdgeValue(const SnappedVertex& a, const SnappedVertex& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// With the triangle wound so that its doubled area is positive (clockwise on the screen), the
// top edge runs right and left edges run up; pixels exactly on them are drawn.
inline bool TopLeft(const SnappedVertex& a, const SnappedVertex& b) {
    return (a.y == b.y && b.x > a.x) || b.y < a.y;
}

// What drawing a triangle needs, fixed for the triangle.
struct RunSetup {
    const SnappedVertex* s = nullptr;  // wound clockwise
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int64_t step[3] = {}, least[3] = {};
    double inverseArea = 0;
    Attribute depth, red, green, blue, q, u, v;
    uint8_t* target = nullptr;
    size_t pitch = 0;
    uint8_t* z = nullptr;
    size_t zPitch = 0;
    bool zTest = false, zWrite = false, is565 = true, gouraud = true, keying = false,
         modulate = true, keepDestination = false, blackSource = false;
    uint32_t zFunc = D3DCMP_LESSEQUAL;
    Rgb flat;
    const Level* level = nullptr;
    uint32_t address = D3DTADDRESS_WRAP;
    bool wide = true;  // the per-pixel stage may take 16 pixels at a time
};

// Whether the runs can draw the triangle: finite depths, and texture sizes and coordinates
// within their fixed point (NaN and infinities go to the plain loop).
bool RunsHold(const SnappedVertex* s, const Level* level);

// Draws a triangle by runs: the second argument says whether its texels are filtered.
using RunDrawer = void (*)(const RunSetup&, bool);
RunDrawer RunDrawerFor(bool textured, bool linear);

// Draws a triangle pixel by pixel: the plain loop the runs match.
void DrawPixelByPixel(const RunSetup& r, bool linear, bool perspective);

}  // namespace plat::d3d
