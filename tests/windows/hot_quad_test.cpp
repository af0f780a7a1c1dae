#include "windows/hot_quad.h"

#include <gtest/gtest.h>

namespace {

// The console's shape: a trapezoid wide at the top.
HotQuad Console() {
    return HotQuad(0, 0, 625, 0, 490, 135, 135, 135);
}

TEST(HotQuadTest, TheConsoleShapeHoldsItsInsideAndItsCorners) {
    struct Case {
        int x, y, inside;
    };
    const HotQuad quad = Console();
    const Case cases[] = {
        {300, 50, 1},  {0, 0, 1},     {600, 100, 0}, {625, 0, 1},  {490, 135, 1},
        {135, 135, 1}, {300, 135, 1}, {300, 136, 0}, {300, -1, 0}, {49, 50, 0},
        {50, 50, 1},   {525, 100, 1}, {526, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quad.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(HotQuadTest, EdgesAreLinesThroughTheirCorners) {
    const HotQuad quad = Console();
    EXPECT_EQ(quad.Slope(0), 0.0f);
    EXPECT_EQ(quad.Intercept(0), 0.0f);
    EXPECT_EQ(quad.Slope(1), -1.0f);
    EXPECT_EQ(quad.Intercept(1), 625.0f);
    EXPECT_EQ(quad.Slope(2), 0.0f);
    EXPECT_EQ(quad.Intercept(2), 135.0f);
    EXPECT_EQ(quad.Slope(3), 1.0f);
    EXPECT_EQ(quad.Intercept(3), 0.0f);
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(quad.Degenerate(e), HotQuad::kEdgeLine) << e;
}

TEST(HotQuadTest, PointsOnEverySlantedEdgeAreInside) {
    // A quad with four slanted edges of slope 1/4 (exact in a float); each probe lies exactly on
    // one of them.
    const HotQuad quad(8, 0, 108, 25, 83, 125, -17, 100);
    const int onEdges[][2] = {{48, 10}, {98, 65}, {35, 113}, {-2, 40}};
    for (const auto& p : onEdges) {
        EXPECT_EQ(quad.Contains(p[0], p[1]), 1) << p[0] << "," << p[1];
    }
    const int outside[][2] = {{48, 9}, {99, 65}, {35, 114}, {-3, 40}};
    for (const auto& p : outside) {
        EXPECT_EQ(quad.Contains(p[0], p[1]), 0) << p[0] << "," << p[1];
    }
}

TEST(HotQuadTest, PlaceAtMovesTheEdgesAndKeepsTheCorners) {
    const int16_t corners[8] = {0, 0, 625, 0, 490, 135, 135, 135};
    HotQuad quad(corners);
    quad.PlaceAt(100, 20);
    EXPECT_EQ(quad.Contains(100, 20), 1);
    EXPECT_EQ(quad.Contains(0, 0), 0);
    EXPECT_EQ(quad.Contains(400, 70), 1);
    EXPECT_EQ(quad.X(0), 0);
    EXPECT_EQ(quad.Y(1), 0);
    // Placed again, the region goes where the owner is now, not further.
    quad.PlaceAt(0, 0);
    EXPECT_EQ(quad.Contains(0, 0), 1);
    EXPECT_EQ(quad.Contains(100, 20), 1);
    EXPECT_EQ(quad.Contains(600, 100), 0);
}

TEST(HotQuadTest, OffsetMovesTheCornersToo) {
    HotQuad quad = Console();
    quad.Offset(-10, 5);
    EXPECT_EQ(quad.X(2), 480);
    EXPECT_EQ(quad.Y(2), 140);
    EXPECT_EQ(quad.Contains(-10, 5), 1);
    EXPECT_EQ(quad.Contains(0, 0), 0);
}

// Shapes none of the game's own has, which must still answer sensibly and never divide by zero.
TEST(HotQuadTest, DegenerateEdgesTestTheirConstantCoordinate) {
    struct Case {
        const char* what;
        HotQuad quad;
        int x, y, inside;
    };
    // A 50 x 100 box listed from its top-right corner: its top edge runs straight down along
    // x 50 with the inside left of it, and every other edge is degenerate too.
    const HotQuad downTop(50, 0, 50, 100, 0, 100, 0, 0);
    // A shape flattened onto the row y 0: its sides run flat, its top and bottom have no length.
    const HotQuad flatSide(0, 0, 0, 0, 100, 0, 100, 0);
    const HotQuad square(0, 0, 100, 0, 100, 100, 0, 100);
    const Case cases[] = {
        {"down top, left of it", downTop, 20, 50, 1},  {"down top, on it", downTop, 50, 50, 1},
        {"down top, right of it", downTop, 60, 50, 0}, {"flat side, on it", flatSide, 50, 0, 1},
        {"flat side, below", flatSide, 50, 1, 0},      {"square inside", square, 50, 50, 1},
        {"square outside", square, 101, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.quad.Contains(c.x, c.y), c.inside) << c.what;
    EXPECT_EQ(downTop.Degenerate(0), HotQuad::kEdgeAtMost);
    EXPECT_EQ(downTop.Slope(0), 50.0f);
    EXPECT_EQ(downTop.Degenerate(2), HotQuad::kEdgeAtLeast);
    EXPECT_EQ(flatSide.Degenerate(0), HotQuad::kEdgeAnything);
    EXPECT_EQ(flatSide.Degenerate(1), HotQuad::kEdgeAtLeast);
    EXPECT_EQ(flatSide.Degenerate(3), HotQuad::kEdgeAtMost);
}

TEST(HotQuadTest, AnUnplacedRegionHasZeroEdges) {
    const int16_t corners[8] = {10, 10, 20, 10, 20, 20, 10, 20};
    const HotQuad quad(corners);
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(quad.Slope(e), 0.0f);
        EXPECT_EQ(quad.Intercept(e), 0.0f);
    }
    EXPECT_EQ(quad.Contains(15, 15), 0);
}

}  // namespace
