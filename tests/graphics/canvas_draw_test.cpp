/*
 * Exercises the canvas drawing primitives on small Canvas8, Canvas16, Canvas24 and Canvas32
 * canvases and reads the pixels back with ReadPixel at PixelAddress. It covers plotting and pixel
 * tests, rectangles, alternate-row fills, ellipses, gradient and tint fills with their dithering
 * and band forms, band-edge dithering, area copies, quarter turns, resizing against a fixed row
 * table, and palette adoption. Several tests check that a call puts back the state it borrows,
 * such as colour, fill flag, ink mode and pen. The helpers At, All and Put are shared across the
 * tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"

namespace {

uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    return c.ReadPixel(c.PixelAddress(x, y));
}

// Reads the canvas row by row, top to bottom and left to right within a row, so two canvases of
// equal size compare pixel for pixel.
std::vector<uint32_t> All(const Canvas& c) {
    std::vector<uint32_t> v;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            v.push_back(At(c, x, y));
    return v;
}

// Writes one pixel as a single-pixel span in the canvas colour, so the wanted value is swapped
// into the colour for the call and the old colour is put back afterward; tests that later check
// the colour see it unchanged.
void Put(Canvas& c, int32_t x, int32_t y, uint32_t v) {
    const uint32_t keep = c.color;
    c.color = v;
    const PixelAddr p = c.PixelAddress(x, y);
    c.RunSpan(p, p, 1);
    c.color = keep;
}

TEST(CanvasDrawTest, PlotAndPixelTests) {
    Canvas16 c(4, 4);
    c.color = 0x1234;
    c.penX = 1, c.penY = 2;
    // Plot returns the pixel as it was before drawing: 0 on the fresh canvas, then the colour just
    // drawn.
    EXPECT_EQ(c.Plot(), 0u);
    EXPECT_EQ(c.Plot(), 0x1234u);
    EXPECT_EQ(c.GetPixel(), 0x1234u);
    c.penX = 4;
    // With the pen at x = 4, one past the right edge of a 4-wide canvas, Plot returns 0xFFFFFFFF.
    EXPECT_EQ(c.Plot(), 0xFFFFFFFFu);
    c.Plot(-1, 0);
    // Off the canvas IsPixelColor returns -1; at (1, 2), drawn in the current colour, it returns
    // 1.
    EXPECT_EQ(c.IsPixelColor(4, 0), -1);
    EXPECT_EQ(c.IsPixelColor(1, 2), 1);
    Canvas32 w(4, 4);
    w.clip = Rect(1, 1, 3, 3, 0);
    EXPECT_EQ(w.color, 0xFFFFFFFFu);
    EXPECT_EQ(w.IsPixelColor(0, 0), 1);  // outside the clip it reads -1, as the colour is
}

TEST(CanvasDrawTest, RectangleCornersInEitherOrder) {
    Canvas16 a(16, 16), b(16, 16);
    a.fillFlag = b.fillFlag = 1;
    a.color = b.color = 7;
    // Corners given bottom-right first must fill the same pixels as top-left first; both corners
    // are inclusive, so (5, 5) is filled and (11, 10), one past, is not.
    a.Rectangle(10, 10, 5, 5);
    b.Rectangle(5, 5, 10, 10);
    EXPECT_EQ(All(a), All(b));
    EXPECT_EQ(At(a, 5, 5), 7u);
    EXPECT_EQ(At(a, 11, 10), 0u);
    Canvas16 c(16, 16);
    c.fillFlag = 1;
    // A rectangle wholly past the 16 × 16 canvas leaves all 256 pixels at 0.
    c.Rectangle(20, 20, 30, 30);
    EXPECT_EQ(All(c), std::vector<uint32_t>(256, 0));
}

TEST(CanvasDrawTest, OutlineKeepsThePen) {
    Canvas16 c(8, 8);
    c.color = 1;
    c.penX = 6, c.penY = 7;
    // An outline touches only the border of (1, 1)-(4, 3): the corners are drawn, the interior
    // point (2, 2) is not, and the pen set beforehand survives.
    c.Rectangle(1, 1, 4, 3);
    EXPECT_EQ(c.penX, 6);
    EXPECT_EQ(c.penY, 7);
    EXPECT_EQ(At(c, 1, 1), 1u);
    EXPECT_EQ(At(c, 4, 3), 1u);
    EXPECT_EQ(At(c, 2, 2), 0u);
}

TEST(CanvasDrawTest, AlternateRowsDrawTheSecondFourthAndSixth) {
    Canvas16 c(4, 10);
    c.fillFlag = 1;
    c.color = 1;
    // Of rows 1 to 7 only the second, fourth and sixth (y = 2, 4, 6) are drawn; rows 1, 3, 5 and 7
    // stay 0.
    c.FillAlternateRows(0, 1, 3, 7);
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_EQ(At(c, 0, y), (y == 2 || y == 4 || y == 6) ? 1u : 0u) << y;
}

TEST(CanvasDrawTest, EllipseMiddleRowAndClipping) {
    Canvas16 c(12, 8);
    c.fillFlag = 1;
    c.color = 1;
    c.Ellipse(0, 0, 9, 5);  // a = 5, b = 3, centre (5, 3)
    // The filled middle row y = 3 runs from the centre minus a to the centre plus a, x = 0 to 10,
    // so x = 11 stays blank.
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(At(c, x, 3), x <= 10 ? 1u : 0u) << x;
    EXPECT_EQ(At(c, 5, 0), 1u);
    EXPECT_EQ(At(c, 0, 0), 0u);
    // Outlined: the four extreme points.
    Canvas16 o(12, 8);
    o.color = 1;
    o.Ellipse(0, 0, 9, 5);
    EXPECT_EQ(At(o, 5, 0), 1u);
    EXPECT_EQ(At(o, 5, 6), 1u);
    EXPECT_EQ(At(o, 0, 3), 1u);
    EXPECT_EQ(At(o, 10, 3), 1u);
    EXPECT_EQ(At(o, 5, 3), 0u);
    // Reaching far past the canvas draws only what lies inside; a point ellipse ends.
    Canvas16 small(6, 6);
    small.fillFlag = 1;
    small.color = 1;
    // The ellipse is far larger than the 6 × 6 canvas and is drawn filled, then outlined; the
    // corner (0, 0) lies inside the filled shape.
    small.Ellipse(-40, -40, 50, 50);
    EXPECT_EQ(At(small, 0, 0), 1u);
    small.fillFlag = 0;
    small.Ellipse(-40, -40, 50, 50);
    // Zero-size ellipses are drawn both outlined and filled; the test passes only if these calls
    // return.
    small.Ellipse(2, 2, 2, 2);
    small.fillFlag = 1;
    small.Ellipse(2, 2, 2, 2);
}

TEST(CanvasDrawTest, GradientOnEightBitsFillsTheMeanColour) {
    Canvas8 c(8, 8), twin(1, 1);
    c.fillFlag = 0;
    c.SetInk(InkXor, -1);
    // On 8 bits the gradient takes one flat colour, the mean of its ends: blue (0 + 0xFF) / 2 =
    // 127, converted through the separate canvas's SetColorRGB. The fill flag and the XOR ink set
    // beforehand must come back unchanged.
    c.GradientFill(0, 0, 7, 7, 0x000000, 0x0000FF, 2);
    EXPECT_EQ(At(c, 3, 3), twin.SetColorRGB(0, 0, 127));
    EXPECT_EQ(c.fillFlag, 0);
    EXPECT_EQ(c.InkMode(), InkXor);
}

TEST(CanvasDrawTest, DiagonalGradientShiftsTheStripPerRow) {
    Canvas16 c(12, 6);
    c.GradientFill(0, 0, 9, 4, 0x000000, 0xF8FCF8, 4);
    // Each pixel equals the one up and to the right of it, so the colour is constant along each
    // anti-diagonal and the strip moves one pixel left per row.
    for (int32_t y = 1; y <= 4; ++y)
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(At(c, x, y), At(c, x + 1, y - 1)) << x << "," << y;
    EXPECT_EQ(At(c, 0, 0), 0u);
    EXPECT_EQ(At(c, 9, 4), 0xFFFFu);  // the corner is colour 2
    // The canvas colour is left at the second colour; 0xF8FCF8 in 5-6-5 is F8 >> 3 = 31, FC >> 2 =
    // 63, F8 >> 3 = 31, that is 0xFFFF.
    EXPECT_EQ(c.color, 0xFFFFu);
    // (10, 0) lies right of the rectangle and is untouched.
    EXPECT_EQ(At(c, 10, 0), 0u);
    EXPECT_NE(At(c, 9, 3), 0u);
}

TEST(CanvasDrawTest, HorizontalWinsOverVertical) {
    Canvas16 a(10, 4), b(10, 4);
    a.GradientFill(0, 0, 9, 3, 0x000000, 0xFF0000, 3);
    b.GradientFill(0, 0, 9, 3, 0x000000, 0xFF0000, 2);
    // Form 3 carries both the vertical bit (1) and the horizontal bit (2), yet gives the same
    // picture as form 2: colours vary across columns and repeat down rows.
    EXPECT_EQ(All(a), All(b));
    EXPECT_EQ(At(a, 0, 0), At(a, 0, 3));
    EXPECT_NE(At(a, 0, 0), At(a, 9, 0));
}

TEST(CanvasDrawTest, VerticalGradientColoursRowsAndIsClipped) {
    Canvas24 c(4, 4);
    c.GradientFill(0, 0, 3, 3, 0x000000, 0x0000F0, 1);
    EXPECT_EQ(At(c, 2, 0), 0u);
    // Four rows from 0 to 0xF0 take three steps of 240 / 3 = 80, so row 1 is 80 and row 3 is 240,
    // and the colour stays at the last value.
    EXPECT_EQ(At(c, 2, 1), 80u);
    EXPECT_EQ(At(c, 0, 3), 240u);
    EXPECT_EQ(c.color, 240u);
    // Cut to the canvas: the rows shown are those of the whole gradient, not a squeezed one.
    c.GradientFill(-10, -10, 20, 20, 0x000000, 0x0000F0, 1);
    Canvas24 whole(31, 31);
    whole.GradientFill(0, 0, 30, 30, 0x000000, 0x0000F0, 1);
    // Each visible pixel matches the 31 × 31 gradient offset by 10, so the step size comes from
    // the full rectangle before clipping.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(c, x, y), At(whole, x + 10, y + 10)) << x << "," << y;
    EXPECT_NE(At(c, 0, 0), At(c, 0, 3));
}

TEST(CanvasDrawTest, DitherCarriesTheDroppedBits) {
    // A flat colour (3, 1, 5): 16 bits drop the low 3/2/3 bits and carry them on.
    Canvas16 c(8, 1);
    c.GradientFill(0, 0, 7, 0, 0x030105, 0x030105, 2);
    int r = 0, g = 0, b = 0;
    for (int32_t x = 0; x < 8; ++x) {
        // Worked through: at x = 1 the sums are (6, 2, 10), giving blue 10 >> 3 = 1 and carrying
        // (6, 2, 2); at x = 2 the sums are (9, 3, 7), giving red 1, pixel 0x0800.
        const int vr = 3 + r, vg = 1 + g, vb = 5 + b;
        EXPECT_EQ(At(c, x, 0),
                  (uint32_t((vr >> 3) << 11) | uint32_t((vg >> 2) << 5) | uint32_t(vb >> 3)))
            << x;
        r = vr & 7, g = vg & 3, b = vb & 7;
    }
    Canvas24 d(8, 1);
    d.GradientFill(0, 0, 7, 0, 0x030105, 0x030105, 2);
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(At(d, x, 0), 0x030105u);
}

// A gradient or tint with no length along its steps takes a step of nothing: the first colour
// (the whole tint colour) throughout its rectangle, nothing outside it touched. A band with no
// width has no strip and draws nothing.
TEST(CanvasDrawTest, ThinGradientsDivideByNothing) {
    // form is 1 for vertical, 2 for horizontal and 8 for the band; drawn says whether the
    // rectangle is expected to take the first colour.
    struct Case {
        bool tint;
        int form;
        int32_t x0, y0, x1, y1;
        bool drawn;
    } cases[] = {
        {false, 1, 0, 1, 3, 1, true}, {false, 2, 1, 0, 1, 3, true}, {false, 8, 1, 0, 1, 3, false},
        {false, 1, 2, 2, 2, 2, true}, {false, 2, 2, 2, 2, 2, true}, {false, 8, 2, 2, 2, 2, false},
        {true, 1, 0, 1, 3, 1, true},  {true, 2, 1, 0, 1, 3, true},
    };
    Canvas16 model(1, 1);
    // Low bits clear, so the 16-bit dither carries nothing.
    const uint32_t first = model.SetColorRGB(0x10, 0x20, 0x30);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.tint ? "tint " : "gradient ") << k.form << " "
                                          << k.x0 << "," << k.y0 << "-" << k.x1 << "," << k.y1);
        Canvas16 c(4, 4);
        if (k.tint)
            c.TintGradient(k.x0, k.y0, k.x1, k.y1, 0x102030, k.form);
        else
            c.GradientFill(k.x0, k.y0, k.x1, k.y1, 0x102030, 0xF0E0D0, k.form);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const bool inside = x >= k.x0 && x <= k.x1 && y >= k.y0 && y <= k.y1;
                EXPECT_EQ(At(c, x, y), inside && k.drawn ? first : 0u) << x << "," << y;
            }
    }
    // The diagonal form ends on the second colour, also when it is a single pixel.
    Canvas16 point(4, 4);
    point.GradientFill(2, 2, 2, 2, 0x102030, 0xF0E0D0, 4);
    EXPECT_EQ(At(point, 2, 2), model.SetColorRGB(0xF0, 0xE0, 0xD0));
    EXPECT_EQ(At(point, 1, 2), 0u);
}

TEST(CanvasDrawTest, BandGradientGoesThereAndBack) {
    Canvas24 c(8, 3);
    // Row 0 rises 0x40 / 4 = 0x10 per pixel to 0x40 at x = 4; row 1 reaches 0x40 at x = 2 and has
    // fallen back to 0x20 by x = 4.
    c.GradientFill(0, 0, 4, 2, 0x000000, 0x000040, 8);
    EXPECT_EQ(At(c, 0, 0), 0u);
    EXPECT_EQ(At(c, 4, 0), 0x40u);
    EXPECT_EQ(At(c, 2, 1), 0x40u);  // offset 2 on the second row
    EXPECT_EQ(At(c, 4, 1), 0x20u);
}

TEST(CanvasDrawTest, TintWeighsFromColourToPicture) {
    Canvas24 c(4, 5);
    c.TintGradient(0, 0, 3, 4, 0x0000C8, 1);
    // In the vertical form row 0 takes the whole tint 0xC8, row 2 of 0..4 takes half of it, 0x64,
    // and row 4 is the black picture unchanged.
    EXPECT_EQ(At(c, 0, 0), 0xC8u);
    EXPECT_EQ(At(c, 3, 2), 0x64u);
    EXPECT_EQ(At(c, 2, 4), 0u);
    Canvas24 d(5, 2);
    d.TintGradient(0, 0, 4, 1, 0xC80000, 0x20);
    // With form 0x20 the weighting runs across: the picture at (0, 0), the full tint at (4, 1).
    EXPECT_EQ(At(d, 0, 0), 0u);
    EXPECT_EQ(At(d, 4, 1), 0xC80000u);
}

TEST(CanvasDrawTest, DitherBandEdgesScattersAndEnds) {
    Canvas24 c(300, 1);
    for (int32_t x = 150; x < 300; ++x)
        Put(c, x, 0, 0xFF);
    // The boundary between black at x < 150 and blue at x >= 150 is scattered with a spread of 4;
    // each colour is expected four pixels into the other side.
    DitherBandEdges(&c, 0, 300, 4);
    EXPECT_EQ(At(c, 154, 0), 0u);     // the old colour carried right
    EXPECT_EQ(At(c, 146, 0), 0xFFu);  // the new one left
    DitherBandEdges(&c, 0, 300, 0);   // a spread that never grows
    Canvas24 narrow(200, 1);
    Put(narrow, 100, 0, 0xFF);
    DitherBandEdges(&narrow, 0, 200, 4);
    EXPECT_EQ(At(narrow, 96, 0), 0u);
}

TEST(CanvasDrawTest, CopyAreaOverlapsAndIsCut) {
    Canvas16 c(4, 4);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            Put(c, x, y, uint32_t(10 * y + x + 1));
    // Rows 1 to 3 must end up holding the original rows 0 to 2, which needs the overlapping source
    // rows read before they are overwritten.
    c.CopyArea(0, 0, 0, 1, 4, 3);
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(c, x, y), uint32_t(10 * (y - 1) + x + 1));
    // Moving right by one within a 4-wide row cuts the width to 3 at the edge: x = 1 gets the old
    // x = 0 and x = 3 the old x = 2.
    c.CopyArea(0, 1, 1, 1, 4, 1);  // same row, moving right
    EXPECT_EQ(At(c, 1, 1), 1u);
    EXPECT_EQ(At(c, 3, 1), 3u);
    // A source partly off the canvas, and a 100 × 100 area; the second copy is cut to the single
    // pixel (3, 3), which receives (0, 0).
    c.CopyArea(-5, -5, 2, 2, 100, 100);
    c.CopyArea(0, 0, 3, 3, 100, 100);
    EXPECT_EQ(At(c, 3, 3), At(c, 0, 0));
}

TEST(CanvasDrawTest, QuarterTurns) {
    const uint32_t a = 1, b = 2, c_ = 3, d = 4, e = 5, f = 6;
    for (int direction : {1, -1}) {
        Canvas16 c(3, 2);
        const uint32_t in[6] = {a, b, c_, d, e, f};
        for (int i = 0; i < 6; ++i)
            Put(c, i % 3, i / 3, in[i]);
        Canvas16 scratch(2, 3);
        // Rotate returns the direction it turned, swaps width and height, and works through the 2
        // × 3 scratch canvas.
        ASSERT_EQ(c.Rotate(&scratch, direction), direction);
        EXPECT_EQ(c.width, 2);
        EXPECT_EQ(c.height, 3);
        // Input rows a b c / d e f: clockwise gives d a / e b / f c, counter-clockwise gives c f /
        // b e / a d.
        const std::vector<uint32_t> cw = {d, a, e, b, f, c_}, ccw = {c_, f, b, e, a, d};
        EXPECT_EQ(All(c), direction > 0 ? cw : ccw);
    }
    Canvas16 c(3, 2), tooSmall(2, 2);
    // A 2 × 2 scratch cannot hold the turned 3 × 2 pixels, so Rotate returns 0 and the canvas
    // keeps its size.
    EXPECT_EQ(c.Rotate(&tooSmall, 1), 0);
    EXPECT_EQ(c.width, 3);
}

TEST(CanvasDrawTest, TurnsAndSizesRefuseATableWithoutRoom) {
    std::vector<uint8_t> bytes(8 * 2 * 2);
    int32_t rows[2] = {0, 16};
    // The canvas borrows a two-entry row-offset table and a 32-byte buffer: 8 pixels × 2 bytes × 2
    // rows.
    Canvas16 c(8, 2, rows, bytes.data());
    std::vector<uint8_t> scratch(bytes.size());
    EXPECT_EQ(c.Rotate(scratch.data(), 1), 0);  // 8 rows would not fit a 2-row table
    // 2 × 8 would also need eight row entries, so it is refused with 0.
    EXPECT_EQ(c.SetSize(2, 8), 0);
    EXPECT_EQ(c.SetSize(4, 2), 1);
    // 4 × 2 fits: the second row offset becomes 4 pixels × 2 bytes = 8, and the clip resets to the
    // new full canvas.
    EXPECT_EQ(rows[1], 8);
    EXPECT_EQ(c.clip, Rect(0, 0, 3, 1, 0));
}

TEST(CanvasDrawTest, AdoptedPaletteIsConverted) {
    Canvas16 c(2, 2);
    std::vector<uint32_t> entries(256, 0x00F80408);  // red F8, green 04, blue 08
    // Adoption converts the caller's entries in place to the 16-bit format and points the canvas
    // at that array.
    c.AdoptPalette(entries.data(), 16, 0, 0);
    EXPECT_EQ(c.palette, entries.data());
    EXPECT_EQ(c.paletteFormat, 16);
    // Red and blue exchanged first, so byte 2 is 08 and byte 0 is F8.
    EXPECT_EQ(entries[0], (0x08u >> 3 << 11) | (0x04u >> 2 << 5) | (0xF8u >> 3));
}

TEST(CanvasDrawTest, AdoptingItsOwnPaletteKeepsIt) {
    Canvas8 c(2, 2);
    ASSERT_NE(c.palette, nullptr);
    c.palette[5] = 0x123456;
    c.AdoptPalette(c.palette, 0, 0, 0);
    EXPECT_EQ(c.palette[5], 0x123456u);
    // Passing the canvas's own palette leaves its entries unconverted and the not-owned bit clear.
    EXPECT_EQ(c.Ownership() & kPaletteNotOwned, 0u);
}

}  // namespace
