/*
 * Renders polygons into fresh 16-bit canvases and compares the set of nonzero pixels with
 * hand-built boxes or with independent computations. FillPolygon takes integer points; its tests
 * cover coverage rules, ClipPolygon's result codes, pattern sources and outline mode, and use
 * ReferenceFill, a scanline reference built on a closed-form edge walk. DrawPolygon takes 16.16
 * fixed-point vertices made by V; its tests cover winding, edge stepping, shared edges, depth
 * through a mask buffer, shading, texturing and near-plane clipping. The fixed-point helpers are
 * pinned by a table of results. Each test builds its own canvases, so no state carries from one
 * test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/polygon_fill.h"
#include "graphics/polygon_span.h"

namespace {

using Pixels = std::set<std::pair<int32_t, int32_t>>;

// Any pixel that reads nonzero counts as drawn. Fill colours are chosen nonzero so every filled
// pixel shows up, and an untouched canvas yields an empty set.
Pixels Drawn(const Canvas& c) {
    Pixels p;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            if (c.ReadPixel(c.PixelAddress(x, y)) != 0) p.insert({x, y});
    return p;
}

// Both corners are inclusive: Box(10, 10, 20, 19) holds 11 columns × 10 rows.
Pixels Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Pixels p;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            p.insert({x, y});
    return p;
}

// A 16-bit canvas filling in colour 1.
struct Filled {
    Canvas16 canvas;
    // Colour 1 makes every filled pixel nonzero. fillFlag 1 selects filling; the tests that set it
    // to 0 get outlines instead.
    Filled(int32_t w = 40, int32_t h = 40) : canvas(w, h) {
        canvas.color = 1;
        canvas.fillFlag = 1;
    }
    // The arrow forwards to the canvas, so tests can write c->FillPolygon, and the conversion lets
    // Drawn take a Filled directly.
    Canvas16* operator->() { return &canvas; }
    operator const Canvas&() const { return canvas; }
};

TEST(FillPolygonTest, SquareFillsItsRowsAndBothEndColumns) {
    Filled c;
    const Point square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    c->FillPolygon(4, square);
    // Rows 10 to 19 are filled, so the bottom row is excluded, while columns 10 to 20 include both
    // ends.
    EXPECT_EQ(Drawn(c), Box(10, 10, 20, 19));
    // Lower edge on the clip rectangle's bottom row: that row is filled too.
    Filled d;
    // The clip's bottom row is 20, the same row the lower edge lies on.
    d->clip = Rect(0, 0, 39, 20, 1);
    d->FillPolygon(4, square);
    EXPECT_EQ(Drawn(d), Box(10, 10, 20, 20));
}

TEST(FillPolygonTest, FlatOutsideAndTooLargePolygonsDrawNothing) {
    Filled c;
    // All three points share y = 5, so no row is crossed.
    const Point flat[] = {{3, 5}, {20, 5}, {9, 5}};
    c->FillPolygon(3, flat);
    const Point outside[] = {{50, 1}, {60, 1}, {60, 9}};
    c->FillPolygon(3, outside);
    // 397 points, one of them far from the rest, so the shape would have area if it were drawn.
    std::vector<Point> many(397, Point(5, 5));
    many[100] = Point(30, 30);
    c->FillPolygon(397, many.data());
    EXPECT_TRUE(Drawn(c).empty());
}

TEST(FillPolygonTest, ClipResultAndWhollyInside) {
    Filled c;
    c->clip = Rect(5, 5, 30, 30, 1);
    Point out[kPolygonPointCapacity];
    out[0] = Point(-9, -9);
    const Point inside[] = {{6, 6}, {20, 6}, {20, 20}};
    // -1 means wholly inside; the sentinel in out[0] shows nothing was written.
    EXPECT_EQ(c->ClipPolygon(3, inside, out), -1);
    EXPECT_EQ(out[0], Point(-9, -9));  // untouched
    const Point outside[] = {{0, 0}, {4, 0}, {4, 40}};
    // Every x is at most 4, left of the clip's x = 5, so 0 means wholly outside.
    EXPECT_EQ(c->ClipPolygon(3, outside, out), 0);
    // A square over the left edge: cut at x = 5.
    const Point over[] = {{0, 10}, {10, 10}, {10, 20}, {0, 20}};
    const int n = c->ClipPolygon(4, over, out);
    ASSERT_EQ(n, 4);
    // The output order isn't fixed by the test, so the vertices are compared as a set.
    const std::set<std::pair<int, int>> got = {
        {out[0].x, out[0].y}, {out[1].x, out[1].y}, {out[2].x, out[2].y}, {out[3].x, out[3].y}};
    EXPECT_EQ(got, (std::set<std::pair<int, int>>{{5, 10}, {10, 10}, {10, 20}, {5, 20}}));
    c->FillPolygon(4, over);
    // The fill is clipped the same way, giving columns 5 to 10 and rows 10 to 19 with the bottom
    // row excluded.
    EXPECT_EQ(Drawn(c), Box(5, 10, 10, 19));
}

TEST(FillPolygonTest, AClipThatWouldOverflowTheBufferIsRefused) {
    Filled c(400, 40);
    c->clip = Rect(0, 0, 399, 20, 1);
    // A comb of 396 points whose teeth cross the bottom edge: each tooth adds two vertices.
    std::vector<Point> comb;
    for (int i = 0; i < 198; ++i) {
        comb.push_back(Point(2 * i, 10));
        comb.push_back(Point(2 * i + 1, 30));
    }
    std::vector<Point> out(kPolygonPointCapacity);
    // When the clipped result would exceed the buffer, the call returns 0, the same as a wholly
    // outside polygon.
    EXPECT_EQ(c->ClipPolygon(static_cast<int>(comb.size()), comb.data(), out.data()), 0);
    // FillPolygon draws nothing for the same comb.
    c->FillPolygon(static_cast<int>(comb.size()), comb.data());
    EXPECT_TRUE(Drawn(c).empty());
}

// The edge's columns in closed form: x0 + k step + sign × the carries of an error that starts
// at dy / 2 and carries when it passes dy.
int32_t EdgeX(const EdgeEntry& e, int32_t y) {
    // Only called with dy > 0, because ReferenceFill drops horizontal edges and orders each edge
    // top to bottom. Example: x0 = 0, dx = 3, dy = 4, k = 3 gives r = 3, start = 2 + 9 = 11,
    // carries = 10 / 4 = 2, so x = 0 + 3 × 0 + 2 = 2.
    const int32_t dy = e.y1 - e.y0, dx = e.x1 - e.x0, k = y - e.y0;
    const int32_t r = std::abs(dx % dy);
    const int32_t start = dy / 2 + k * r;
    // An error equal to dy doesn't carry; only passing dy does. The guard matters when start is 0
    // (dy = 1 with k × r = 0), where (0 − 1) / 1 would give −1.
    const int32_t carries = start >= 1 ? (start - 1) / dy : 0;
    return e.x0 + k * (dx / dy) + (dx < 0 ? -carries : dx > 0 ? carries : 0);
}

// Edges come from each consecutive pair, including last to first, and cover rows y0 ≤ y < y1. An
// edge ending on clipBottom is lengthened by one row so that row fills, as the square test shows.
// Each row's crossings are sorted and paired, and each pair is filled inclusive of both ends.
Pixels ReferenceFill(const std::vector<Point>& pts, int32_t clipBottom) {
    Pixels p;
    std::vector<EdgeEntry> edges;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point& a = pts[i == 0 ? pts.size() - 1 : i - 1];
        const Point& b = pts[i];
        if (a.y == b.y) continue;
        EdgeEntry e = a.y < b.y ? EdgeEntry{a.x, a.y, b.x, b.y} : EdgeEntry{b.x, b.y, a.x, a.y};
        if (e.y1 == clipBottom) ++e.y1;
        edges.push_back(e);
    }
    // Rows −1 to 99 cover every row a polygon with coordinates 0 to 59 can reach.
    for (int32_t y = -1; y < 100; ++y) {
        std::vector<int32_t> xs;
        for (const EdgeEntry& e : edges)
            if (e.y0 <= y && y < e.y1) xs.push_back(EdgeX(e, y));
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            if (xs[i + 1] > xs[i])
                for (int32_t x = xs[i]; x <= xs[i + 1]; ++x)
                    p.insert({x, y});
    }
    return p;
}

TEST(FillPolygonTest, RandomPolygonsMatchTheClosedFormEdges) {
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        // Each round uses 3 to 10 vertices with coordinates 0 to 59. The fixed seed makes a
        // failing round reproducible from the printed number.
        std::vector<Point> pts(3 + rng() % 8);
        for (Point& p : pts)
            p = Point(static_cast<int32_t>(rng() % 60), static_cast<int32_t>(rng() % 60));
        Filled c(64, 64);
        c->FillPolygon(static_cast<int>(pts.size()), pts.data());
        // 63 is the last row of the 64-high canvas, so edges that end there are lengthened.
        ASSERT_EQ(Drawn(c), ReferenceFill(pts, 63)) << "round " << round;
    }
}

TEST(FillPolygonTest, SourceCanvasFillsAsAPattern) {
    Filled c(16, 16);
    Canvas16 pattern(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *reinterpret_cast<uint16_t*>(pattern.PixelAddress(x, y)) = uint16_t(0x100 + 16 * y + x);
    c->SetPattern(&pattern);
    const Point square[] = {{2, 2}, {9, 2}, {9, 9}, {2, 9}};
    c->FillPolygon(4, square);
    for (int y = 2; y < 9; ++y)
        for (int x = 2; x <= 9; ++x)
            EXPECT_EQ(c->ReadPixel(c->PixelAddress(x, y)), 0x100u + 16 * (y & 3) + (x & 3));
}

TEST(FillPolygonTest, FillFlagZeroOutlinesAndLeavesThePenOnTheLastPoint) {
    Filled c;
    c->fillFlag = 0;
    const Point tri[] = {{5, 5}, {25, 5}, {5, 25}};
    c->FillPolygon(3, tri);
    EXPECT_EQ(c->penX, 5);
    EXPECT_EQ(c->penY, 25);
    const Pixels p = Drawn(c);
    // (15, 5) lies midway along the top edge, so lines are drawn between the vertices and not only
    // at them.
    EXPECT_TRUE(p.count({5, 5}) && p.count({25, 5}) && p.count({5, 25}) && p.count({15, 5}));
    EXPECT_FALSE(p.count({8, 8}));  // inside stays empty
}

// ---- DrawPolygon -------------------------------------------------------------------------

PolyVertex V(double x, double y, double w = 1, double u = 0, double v = 0, double s = 0) {
    // Each value is multiplied by 65536 and truncated toward zero into 16.16. W defaults to 1.0,
    // and U, V and S default to 0.
    auto f = [](double d) { return static_cast<Fixed>(d * 65536.0); };
    return {f(x), f(y), f(w), f(u), f(v), f(s)};
}

TEST(DrawPolygonTest, ClockwiseFillsAnticlockwiseDrawsNothing) {
    Filled c;
    // With y growing downward, (5,5) → (25,5) → (5,25) turns clockwise.
    const PolyVertex cw[] = {V(5, 5), V(25, 5), V(5, 25)};
    c->DrawPolygon(3, cw, 0);
    const Pixels p = Drawn(c);
    EXPECT_TRUE(p.count({5, 5}) && p.count({24, 5}) && p.count({5, 24}));
    EXPECT_FALSE(p.count({25, 5}));  // the right edge is exclusive
    // (20, 20) lies beyond the hypotenuse from (25, 5) to (5, 25).
    EXPECT_FALSE(p.count({20, 20}));
    Filled d;
    const PolyVertex ccw[] = {V(5, 5), V(5, 25), V(25, 5)};
    d->DrawPolygon(3, ccw, 0);
    EXPECT_TRUE(Drawn(d).empty());
}

TEST(DrawPolygonTest, EdgeSteppingIsExact) {
    PolyEdge e;
    const PolyGradients g;
    // The value returned is one row past the last crossed row. Rows 0 to 9 are crossed here, so 10
    // comes back, and x starts at 10 and gains one each row.
    const int32_t end = SetupPolygonEdge(e, V(10, 0), V(20, 10), 0, g);
    EXPECT_EQ(end, 10);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(e.x >> 16, 10 + row);
        StepPolygonEdge(e);
    }
    // Under 1/256 of a pixel high, or no row crossed: no edge.
    EXPECT_EQ(SetupPolygonEdge(e, V(0, 3.2), V(5, 3.9), 0, g), -1);
    EXPECT_EQ(SetupPolygonEdge(e, V(0, 3), V(5, 3.002), 0, g), -1);
    // Fractional ends: the first column at or right of the edge on each row's top.
    EXPECT_EQ(SetupPolygonEdge(e, V(2.5, 0.5), V(7.5, 5.5), 0, g), 6);
    EXPECT_EQ(e.x >> 16, 3);  // x = 3.0 at y = 1
}

TEST(DrawPolygonTest, AdjacentPolygonsMeetWithoutGapsOrDoublePixels) {
    std::mt19937 rng(8);
    for (int round = 0; round < 50; ++round) {
        Filled c(64, 64);
        // With XOR ink a pixel drawn twice returns to zero. Any double pixel on the shared
        // diagonal would therefore be missing from the result, and a gap would be missing too.
        c->SetInk(InkXor, -1);
        // Returns lo plus a multiple of 1/64 below hi. For example, r(2, 20) is 2 + k/64 with k <
        // 1152.
        auto r = [&](int lo, int hi) { return lo + (rng() % ((hi - lo) * 64)) / 64.0; };
        // A convex quad cut along its diagonal into two clockwise triangles.
        const PolyVertex a = V(r(2, 20), r(2, 20)), b = V(r(40, 60), r(2, 20)),
                         d = V(r(40, 60), r(40, 60)), e = V(r(2, 20), r(40, 60));
        const PolyVertex t1[] = {a, b, d}, t2[] = {a, d, e}, quad[] = {a, b, d, e};
        c->DrawPolygon(3, t1, 0);
        c->DrawPolygon(3, t2, 0);
        Filled whole(64, 64);
        whole->DrawPolygon(4, quad, 0);
        ASSERT_EQ(Drawn(c), Drawn(whole)) << "round " << round;  // XOR: twice would erase
    }
}

TEST(DrawPolygonTest, ReferenceTriangleIsRotatedPastANearVertex) {
    // Vertices 1 and 2 within 1/64 of a pixel: triangle 0, 1, 2 has no area.
    const PolyVertex quad[] = {V(5, 5, 1, 0, 0, 0.2), V(25, 5, 1, 0, 0, 0.6),
                               V(25 + 1.0 / 128, 5, 1, 0, 0, 0.6), V(5, 25, 1, 0, 0, 0.2)};
    // The shade gradient comes from the rotated triangle: brighter to the right.
    Filled d;
    d->color = 0xFFFF;
    // Shade runs from 0.2 on the left vertices to 0.6 on the right.
    d->DrawPolygon(4, quad, kPolyShade);
    Filled e;
    const PolyVertex tri[] = {quad[0], quad[2], quad[3]};
    e->DrawPolygon(3, tri, 0);
    // The near vertex changes no coverage: the pixels match the unshaded triangle 0, 2, 3.
    EXPECT_EQ(Drawn(d), Drawn(e));
    const uint32_t leftPixel = d->ReadPixel(d->PixelAddress(6, 6));
    const uint32_t rightPixel = d->ReadPixel(d->PixelAddress(20, 6));
    // Only the low five bits are compared.
    EXPECT_GT(rightPixel & 0x1F, leftPixel & 0x1F);
}

TEST(DrawPolygonTest, DepthKeepsTheNearerPolygonInEitherOrder) {
    for (int order = 0; order < 2; ++order) {
        Filled c;
        // Read as signed 16 bits, 0x8000 is the lowest value, so any polygon passes the first
        // depth test.
        std::vector<uint16_t> cells(40 * 40, 0x8000);  // farthest
        std::vector<uint16_t*> rows(40);
        for (int y = 0; y < 40; ++y)
            rows[y] = cells.data() + 40 * y;
        c->maskBuffer = rows.data();
        // The near square has the larger W; the stored depth is W >> 15.
        const PolyVertex nearSquare[] = {V(5, 5, 4), V(20, 5, 4), V(20, 20, 4), V(5, 20, 4)};
        const PolyVertex farSquare[] = {V(10, 10, 2), V(30, 10, 2), V(30, 30, 2), V(10, 30, 2)};
        for (int i = 0; i < 2; ++i) {
            const bool nearNow = (i == order);
            c->color = nearNow ? 0x1111 : 0x2222;
            c->DrawPolygon(4, nearNow ? nearSquare : farSquare, kPolyDepth);
        }
        // (15, 15) lies in both squares, and (25, 25) lies only in the far one.
        EXPECT_EQ(c->ReadPixel(c->PixelAddress(15, 15)), 0x1111u) << order;
        EXPECT_EQ(c->ReadPixel(c->PixelAddress(25, 25)), 0x2222u) << order;
        // (4 << 16) >> 15 = 8.
        EXPECT_EQ(cells[15 * 40 + 15], (4 << 16) >> 15);
        c->maskBuffer = nullptr;
        // Without a mask buffer a depth polygon draws nothing.
        c->color = 0x3333;
        c->DrawPolygon(4, nearSquare, kPolyDepth);
        EXPECT_EQ(c->ReadPixel(c->PixelAddress(15, 15)), 0x1111u);
    }
}

TEST(DrawPolygonTest, TextureIsMappedFromA256Texture) {
    Canvas16 texture(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            *reinterpret_cast<uint16_t*>(texture.PixelAddress(x, y)) = uint16_t(x + 256 * (y & 7));
    Filled c(64, 64);
    c->SetPattern(&texture);
    // W = 1: U and V are the texture coordinates; 1.0 across 64 pixels = 4 texels a pixel.
    const PolyVertex sq[] = {V(0, 0, 1, 0, 0), V(64, 0, 1, 1, 0), V(64, 64, 1, 1, 1),
                             V(0, 64, 1, 0, 1)};
    c->DrawPolygon(4, sq, kPolyTexture);
    for (int x : {0, 1, 10, 33, 62})
        EXPECT_EQ(c->ReadPixel(c->PixelAddress(x, 0)), uint32_t(4 * x)) << x;
    // Pixel (5, 1) samples texel (20, 4): 20 + 256 × 4.
    EXPECT_EQ(c->ReadPixel(c->PixelAddress(5, 1)), uint32_t(20 + 256 * 4));
    // A source that is no 256 × 256 texture is refused.
    Canvas16 small(16, 16);
    Filled d(64, 64);
    d->SetPattern(&small);
    d->DrawPolygon(4, sq, kPolyTexture);
    EXPECT_TRUE(Drawn(d).empty());
}

TEST(DrawPolygonTest, FlagsAndCountsThatDrawNothing) {
    Filled c;
    const PolyVertex tri[] = {V(5, 5), V(25, 5), V(5, 25)};
    // Flag values 16 and −1 are rejected.
    c->DrawPolygon(3, tri, 16);
    c->DrawPolygon(3, tri, -1);
    // A triangle of about 0.01 pixel per side.
    const PolyVertex tiny[] = {V(5, 5), V(5.01, 5), V(5, 5.01)};
    c->DrawPolygon(3, tiny, 0);
    // 61 vertices draw nothing, even though all of them coincide.
    std::vector<PolyVertex> many(61, V(5, 5));
    c->DrawPolygon(61, many.data(), 0);
    EXPECT_TRUE(Drawn(c).empty());
    c->DrawPolygon(3, tri, 8);  // bit 3 names no stage: drawn as flags 0 on this canvas
    EXPECT_FALSE(Drawn(c).empty());
}

TEST(DrawPolygonTest, FillFlagZeroOutlinesWithThePenOnTheLastVertex) {
    Filled c;
    c->fillFlag = 0;
    const PolyVertex tri[] = {V(5, 5), V(25, 5), V(5, 25, 3)};
    c->DrawPolygon(3, tri, 0);
    EXPECT_EQ(c->penX, 5);
    EXPECT_EQ(c->penY, 25);
    // The pen depth takes the last vertex's W in 16.16, here 3.0.
    EXPECT_EQ(c->penDepth, 3 << 16);
    const Pixels p = Drawn(c);
    EXPECT_TRUE(p.count({25, 5}) && p.count({5, 25}));
    EXPECT_FALSE(p.count({8, 8}));
}

TEST(DrawPolygonTest, ClippedPolygonStaysInsideTheClip) {
    Filled c;
    c->clip = Rect(10, 10, 29, 29, 1);
    // The quad covers the whole clip rectangle.
    const PolyVertex big[] = {V(-50, -50), V(90, -40), V(70, 90), V(-30, 70)};
    c->DrawPolygon(4, big, 0);
    // The right and bottom clip edges are exclusive for DrawPolygon.
    EXPECT_EQ(Drawn(c), Box(10, 10, 28, 28));
}

TEST(ClipPolygonNearTest, NearPlaneAtDepthOne) {
    PolyVertex out[kPolyVertexCapacity];
    const PolyVertex far[] = {V(0, 0, 2), V(10, 0, 3), V(0, 10, 2)};
    // Every W is at least 1.0, so −1 means nothing is cut.
    EXPECT_EQ(Canvas::ClipPolygonNear(3, far, out, 0), -1);
    const PolyVertex nearer[] = {V(0, 0, 0.5), V(10, 0, 0.5), V(0, 10, 0.25)};
    // Every W is below 1.0, so 0 means nothing is left.
    EXPECT_EQ(Canvas::ClipPolygonNear(3, nearer, out, 0), 0);
    const PolyVertex half[] = {V(0, 0, 0.5, 0, 0, 0), V(10, 0, 1.5, 0, 0, 1), V(0, 10, 1.5)};
    // Only vertex 0 lies nearer than W = 1. It is replaced by two cuts, giving four vertices.
    const int n = Canvas::ClipPolygonNear(3, half, out, 1);
    ASSERT_EQ(n, 4);
    int atPlane = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(out[i].W, kFixOne);
        if (out[i].W == kFixOne) ++atPlane;
    }
    EXPECT_EQ(atPlane, 2);
    // The cut on the edge 0-1 lies halfway, with its shade halfway too.
    bool found = false;
    for (int i = 0; i < n; ++i)
        if (out[i].W == kFixOne && out[i].y == 0) {
            // W runs from 0.5 to 1.5 along edge 0-1, so W = 1 falls at t = 0.5. That gives x = 5
            // and S = 0.5, which is 1 << 15.
            EXPECT_EQ(out[i].x, 5 << 16);
            EXPECT_EQ(out[i].S, 1 << 15);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(FixedHelpersTest, TableOfResults) {
    EXPECT_EQ(Int64ToFix(int64_t{5} << 16), 5);
    EXPECT_EQ(Int64ToFix(int64_t{0x7FFF} << 32), 0x7FFF << 16);
    // 0x8000 << 16 doesn't fit in int32, so the result saturates. Its negative saturates to
    // −INT32_MAX, not INT32_MIN.
    EXPECT_EQ(Int64ToFix(int64_t{0x8000} << 32), INT32_MAX);
    EXPECT_EQ(Int64ToFix(-(int64_t{0x8000} << 32)), -INT32_MAX);
    // Div64By32 truncates toward zero, saturates on overflow, and returns INT32_MAX for a zero
    // divisor.
    EXPECT_EQ(Div64By32(-7, 2), -3);
    EXPECT_EQ(Div64By32(int64_t{1} << 40, 2), INT32_MAX);
    EXPECT_EQ(Div64By32(5, 0), INT32_MAX);
    int32_t q, r;
    FloorDivMod(-7, 2, q, r);
    // FloorDivMod rounds down and keeps the remainder non-negative: −7 = −4 × 2 + 1.
    EXPECT_EQ(q, -4);
    EXPECT_EQ(r, 1);
    FloorDivMod(7, 2, q, r);
    EXPECT_EQ(q, 3);
    EXPECT_EQ(r, 1);
    // FixFloor and FixToInt round toward minus infinity: −1/65536 floors to −1.0.
    EXPECT_EQ(FixFloor(-1), -65536);
    EXPECT_EQ(FixCeil(65537), 131072);
    EXPECT_EQ(FixCeilToInt(65536), 1);
    // Halves round away from zero: 1.5 gives 2 and −1.5 gives −2, while just under −1.5 gives −1.
    EXPECT_EQ(FixRoundToInt(0x18000), 2);
    EXPECT_EQ(FixRoundToInt(-0x18000), -2);
    EXPECT_EQ(FixRoundToInt(-0x17FFF), -1);
    EXPECT_EQ(FixToInt(-1), -1);
    // Shr64 keeps the sign.
    EXPECT_EQ(Shr64(-256, 4), -16);
    int64_t a = 5;
    Add64(a, 7);
    Sub64(a, 2);
    EXPECT_EQ(a, 10);
}

}  // namespace
