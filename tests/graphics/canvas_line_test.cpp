/*
 * Checks line drawing against a plain Bresenham reference on 1-, 16- and 24-bit canvases, solid
 * and dashed. It also covers the line-style bit walk and StepLinePattern, clipping with ClipLine
 * and edge interpolation, the origin offset, and the pen update when nothing is drawn. It tests
 * the InterpolateFixed, InterpolateEdge and FixMulDiv helpers at extreme values, and DepthLineTo
 * over a per-pixel mask buffer. Drawn and Line turn a canvas into its set of non-zero pixels, so
 * pictures compare as point sets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "graphics/canvas1.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/line_helpers.h"

namespace {

using Points = std::set<std::pair<int32_t, int32_t>>;

// Any non-zero pixel counts, so colour 1 reads the same at every depth.
Points Drawn(const Canvas& c) {
    Points p;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            if (c.ReadPixel(c.PixelAddress(x, y)) != 0) p.insert({x, y});
    return p;
}

// A plain Bresenham in coordinates: both ends drawn, the minor step taken at e >= 0.
Points Reference(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Points p;
    const int32_t adx = std::abs(x1 - x0), ady = std::abs(y1 - y0);
    // sx and sy are the step signs, 0 when an axis does not change.
    const int32_t sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0), sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    int32_t x = x0, y = y0;
    // The longer axis drives the loop one pixel per step; the error e decides when the other axis
    // steps.
    if (ady < adx) {
        for (int32_t e = 2 * ady - adx;; e += 2 * ady, x += sx) {
            p.insert({x, y});
            if (x == x1) break;
            if (e >= 0) y += sy, e -= 2 * adx;
        }
    } else {
        for (int32_t e = 2 * adx - ady;; e += 2 * adx, y += sy) {
            p.insert({x, y});
            if (y == y1) break;
            if (e >= 0) x += sx, e -= 2 * ady;
        }
    }
    return p;
}

// The pixels of one line drawn on a fresh 40 × 40 canvas from (x0, y0).
Points Line(int16_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Canvas16 c(40, 40);
    c.color = 1;
    c.lineStyle = style;
    c.penX = x0, c.penY = y0;
    c.LineTo(x1, y1);
    return Drawn(c);
}

TEST(CanvasLineTest, EveryOctantMatchesTheReferenceOnEveryFormat) {
    // Twelve offsets from (20, 20) with a spread of slopes and directions, two diagonals and two
    // axis-aligned lines, all ending inside the 40 × 40 canvas.
    const std::pair<int32_t, int32_t> ends[] = {{15, 3},  {15, 12},  {3, 15},   {-4, 15},
                                                {-15, 7}, {-15, -2}, {-6, -15}, {5, -15},
                                                {9, 9},   {-9, 9},   {0, 11},   {11, 0}};
    for (auto [dx, dy] : ends) {
        Canvas16 c16(40, 40);
        Canvas24 c24(40, 40);
        Canvas1 c1(40, 40);
        for (Canvas* c :
             {static_cast<Canvas*>(&c16), static_cast<Canvas*>(&c24), static_cast<Canvas*>(&c1)}) {
            c->color = 1;
            c->penX = 20, c->penY = 20;
            c->LineTo(20 + dx, 20 + dy);
            EXPECT_EQ(Drawn(*c), Reference(20, 20, 20 + dx, 20 + dy))
                << dx << "," << dy << " at " << c->bitsPerPixel;
        }
    }
}

TEST(CanvasLineTest, DashedWalkMatchesTheReferenceToo) {
    for (auto [dx, dy] : {std::pair{13, 5}, std::pair{-13, -5}, std::pair{-4, 13}, std::pair{0, 9},
                          std::pair{-9, 0}}) {
        Canvas16 d(40, 40);
        d.color = 1;
        d.lineStyle = 0x7FFF;  // bit 15 off: only the 16th pixel is skipped
        d.penX = 20, d.penY = 20;
        // The longest of these lines has 14 pixels, so the skipped 16th bit is never reached and
        // the dashed walk must draw every pixel the reference draws.
        d.LineTo(20 + dx, 20 + dy);
        EXPECT_EQ(Drawn(d), Reference(20, 20, 20 + dx, 20 + dy));
    }
}

TEST(CanvasLineTest, PenToPenDrawsOnePixel) {
    EXPECT_EQ(Line(-1, 3, 4, 3, 4), (Points{{3, 4}}));
}

TEST(CanvasLineTest, HorizontalLinesSolidAndDashed) {
    Points expected;
    for (int32_t x = 3; x <= 10; ++x)
        expected.insert({x, 5});
    // Drawn right to left, the solid line covers x = 3 to 10 inclusive.
    EXPECT_EQ(Line(-1, 10, 5, 3, 5), expected);
    // With a style, the walk starts at (10, 5): bit 0 falls there.
    EXPECT_EQ(Line(0x0001, 10, 5, 3, 5), (Points{{10, 5}}));
}

TEST(CanvasLineTest, StyleRestartsAtBitZeroOnEveryCall) {
    Canvas16 c(40, 2);
    c.color = 1;
    c.lineStyle = 0x00FF;
    // Eight on, eight off: row 0 is drawn wherever x / 8 is even.
    c.LineTo(39, 0);
    c.penX = 0, c.penY = 1;
    // The second line starts again at bit 0, so its first pixel is drawn and x = 8 is not,
    // whatever bit row 0 ended on.
    c.LineTo(9, 1);
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(c.ReadPixel(c.PixelAddress(x, 0)) != 0, (x / 8) % 2 == 0) << x;
    EXPECT_NE(c.ReadPixel(c.PixelAddress(0, 1)), 0u);
    EXPECT_EQ(c.ReadPixel(c.PixelAddress(8, 1)), 0u);
    uint16_t pattern = 0x8001;
    // StepLinePattern rotates right by one: it returns bit 0, here 1, and moves it into bit 15, so
    // 0x8001 becomes 0xC000.
    EXPECT_EQ(StepLinePattern(pattern), 1);
    EXPECT_EQ(pattern, 0xC000);
}

TEST(CanvasLineTest, LeftEdgeCutTruncatesTheY) {
    Canvas16 c(20, 20);
    c.clip = Rect(5, 0, 19, 19, 0);
    int32_t x0 = 0, y0 = 0, x1 = 10, y1 = 3;
    ASSERT_EQ(c.ClipLine(x0, y0, x1, y1), 1);
    EXPECT_EQ(x0, 5);
    EXPECT_EQ(y0, 1);  // 5 × 3 / 10 = 1.5, truncated
    EXPECT_EQ(Canvas::InterpolateEdge(5, 10, 0, 3, 0), 1);
    EXPECT_EQ(Canvas::InterpolateEdge(-5, 0, 10, 0, 3), -1);  // truncated toward zero
}

TEST(CanvasLineTest, LineOutsideTheClipMovesOnlyThePen) {
    Canvas16 c(20, 20);
    c.color = 1;
    c.clip = Rect(0, 5, 19, 19, 0);
    // From (0, 0) to (19, 2) the line stays above clip row 5: nothing is drawn, yet the pen still
    // moves to the end.
    c.LineTo(19, 2);
    EXPECT_TRUE(Drawn(c).empty());
    EXPECT_EQ(c.penX, 19);
    EXPECT_EQ(c.penY, 2);
    // A canvas with no pixel buffer ignores LineTo entirely, pen included.
    Canvas16 none(4, 4, static_cast<uint8_t*>(nullptr));
    none.LineTo(5, 5);
    EXPECT_EQ(none.penX, 0);
}

TEST(CanvasLineTest, OriginIsAddedToEveryPoint) {
    Canvas16 c(10, 10);
    c.color = 1;
    c.originX = 3, c.originY = 2;
    // Origin (3, 2) shifts the drawn point only; the pen keeps the unshifted coordinates.
    c.LineTo(0, 0);
    EXPECT_EQ(Drawn(c), (Points{{3, 2}}));
    EXPECT_EQ(c.penX, 0);
    EXPECT_EQ(c.penY, 0);
}

TEST(CanvasLineTest, InterpolationWithoutOverflow) {
    EXPECT_EQ(Canvas::InterpolateFixed(5000, 0, 6553, 7, 99), 7);
    EXPECT_EQ(Canvas::InterpolateFixed(1 << 16, 0, 2 << 16, 0, 100), 50);
    // The span between the ends, 4e9, exceeds the 32-bit signed range, yet the midpoint 0 comes
    // back.
    EXPECT_EQ(Canvas::InterpolateEdge(0, -2000000000, 2000000000, -2000000000, 2000000000), 0);
    EXPECT_EQ(Sign(-7), -1);
    EXPECT_EQ(Sign(0), 0);
    // 2^20 × 2^20 = 2^40 exceeds 32 bits before the division by 2^10 brings it to 2^30; a zero
    // divisor saturates to 0x7FFFFFFF.
    EXPECT_EQ(FixMulDiv(1 << 20, 1 << 20, 1 << 10), 1 << 30);
    EXPECT_EQ(FixMulDiv(5, 5, 0), 0x7FFFFFFF);
}

TEST(CanvasLineTest, DepthLineMarksNearPixelsAndErases) {
    Canvas16 c(8, 1);
    c.color = 1;
    std::vector<uint16_t> cells(8, 0);
    cells[4] = 0x7FFF;  // nearer than anything the line has
    uint16_t* rows[1] = {cells.data()};
    c.maskBuffer = rows;
    c.penDepth = 1 << 30;  // far: w >> 15 is 3
    // The end x is 16.16 fixed point, 7 << 16; afterward the pen holds the whole pixel 7 and the
    // end's depth.
    c.DepthLineTo(7 << 16, 0, 1 << 30, 0);
    EXPECT_EQ(c.penX, 7);
    EXPECT_EQ(c.penDepth, 1 << 30);
    // Cell 0 receives the marker 0x8000; cell 4, nearer, is kept and its pixel left unpainted.
    EXPECT_EQ(cells[0], 0x8000);
    EXPECT_EQ(cells[4], 0x7FFF);
    EXPECT_EQ(c.ReadPixel(c.PixelAddress(4, 0)), 0u);
    EXPECT_NE(c.ReadPixel(c.PixelAddress(0, 0)), 0u);
    c.penX = 0;
    // A last argument of 1 erases: the marker in cell 0 goes back to 0.
    c.DepthLineTo(7 << 16, 0, 1 << 30, 1);
    EXPECT_EQ(cells[0], 0);
    // A depth of 0 has no w: it saturates to the nearest instead of dividing by zero.
    c.penX = 0;
    c.DepthLineTo(7 << 16, 0, 0, 0);
    EXPECT_EQ(cells[4], 0xFFFF);
    // Cleared before the local rows and cells go out of scope.
    c.maskBuffer = nullptr;
}

}  // namespace
