#include <gtest/gtest.h>

#include <vector>

#include "graphics/canvas16.h"
#include "graphics/layered_runs.h"
#include "graphics/polygon_fill.h"

namespace {

// A source canvas of one value.
struct Plain {
    Canvas16 canvas{8, 8};
    explicit Plain(uint16_t value) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                *reinterpret_cast<uint16_t*>(canvas.PixelAddress(x, y)) = value;
    }
    Canvas16* operator&() { return &canvas; }
};

struct Target {
    Canvas16 canvas;
    Target(int32_t w = 64, int32_t h = 64) : canvas(w, h) {
        canvas.fillFlag = 1;
        canvas.clip = Rect(4, 4, 40, 40, 1);
    }
    Canvas16* operator->() { return &canvas; }
    uint32_t At(int32_t x, int32_t y) const { return canvas.ReadPixel(canvas.PixelAddress(x, y)); }
};

struct RunValues {
    int layer, column, width;
    bool operator==(const RunValues&) const = default;
};

std::vector<RunValues> Runs(int32_t row) {
    std::vector<RunValues> out;
    for (int i = 0; i < gLayerRows[row].count; ++i) {
        const LayerRun& r = gLayerRows[row].runs[i];
        out.push_back({r.layer, r.column, r.width});
    }
    return out;
}

TEST(LayeredRunsTest, ResetThenFlushDrawsTheClipFromTheBackground) {
    Target c;
    Plain background(0x1111);
    c->FillPolygonLayered(-1, nullptr, &background);
    c->FillPolygonLayered(0, nullptr, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 4 && x <= 40 && y >= 4 && y <= 40;
            ASSERT_EQ(c.At(x, y), inside ? 0x1111u : 0u) << x << "," << y;
        }
    EXPECT_EQ(Runs(4), (std::vector<RunValues>{{0, 4, 36}}));
    EXPECT_EQ(gLayerRows[3].count, 0);
    EXPECT_EQ(c->sourceCanvas, nullptr);  // the flush puts the canvas's own source back
}

TEST(LayeredRunsTest, ARectangleCutsTheBackgroundRunsAndTheTailResumes) {
    Target c;
    Plain background(0x1111), front(0x2222);
    c->FillPolygonLayered(-1, nullptr, &background);
    const Point rect[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    c->FillPolygonLayered(4, rect, &front);
    EXPECT_EQ(gLastLayer, 1);
    EXPECT_EQ(gLayers[1].firstRow, 10);
    EXPECT_EQ(gLayers[1].lastRow, 19);
    EXPECT_EQ(Runs(15), (std::vector<RunValues>{{0, 4, 6}, {1, 10, 10}, {0, 20, 20}}));
    EXPECT_EQ(Runs(20), (std::vector<RunValues>{{0, 4, 36}}));
    EXPECT_EQ(c.At(15, 15), 0u);  // nothing drawn before the flush
    c->FillPolygonLayered(0, nullptr, nullptr);
    for (int x = 4; x <= 40; ++x) {
        EXPECT_EQ(c.At(x, 15), (x >= 10 && x <= 20) ? 0x2222u : 0x1111u) << x;
        EXPECT_EQ(c.At(x, 20), 0x1111u) << x;
    }
    // A flush can be repeated: the lists stay.
    c->FillPolygonLayered(0, nullptr, nullptr);
    EXPECT_EQ(c.At(12, 12), 0x2222u);
}

TEST(LayeredRunsTest, StartingAtARunsColumnReplacesIt) {
    Target c;
    Plain background(0x1111), front(0x2222);
    c->FillPolygonLayered(-1, nullptr, &background);
    const Point rect[] = {{4, 10}, {20, 10}, {20, 20}, {4, 20}};
    c->FillPolygonLayered(4, rect, &front);
    EXPECT_EQ(Runs(12), (std::vector<RunValues>{{1, 4, 16}, {0, 20, 20}}));
    // A run that reaches the end of the one it cuts leaves no tail.
    const Point right[] = {{30, 10}, {40, 10}, {40, 20}, {30, 20}};
    c->FillPolygonLayered(4, right, &front);
    EXPECT_EQ(Runs(12), (std::vector<RunValues>{{1, 4, 16}, {0, 20, 10}, {2, 30, 10}}));
}

TEST(LayeredRunsTest, AZeroWidthSpanAddsNoRun) {
    Target c;
    Plain background(0x1111), front(0x2222);
    c->FillPolygonLayered(-1, nullptr, &background);
    // The apex row has both edges on one column.
    const Point tri[] = {{20, 10}, {30, 20}, {10, 20}};
    c->FillPolygonLayered(3, tri, &front);
    EXPECT_EQ(Runs(10), (std::vector<RunValues>{{0, 4, 36}}));
    EXPECT_EQ(gLayerRows[11].count, 3);
}

TEST(LayeredRunsTest, FillFlagZeroOutlinesInMagentaAndClearsTheSource) {
    Target c;
    Plain front(0x2222);
    c->SetPattern(&front);
    c->fillFlag = 0;
    const Point tri[] = {{10, 10}, {30, 10}, {10, 30}};
    c->FillPolygonLayered(3, tri, &front);
    EXPECT_EQ(c->sourceCanvas, nullptr);
    EXPECT_EQ(c->color, 0xF81Fu);
    EXPECT_EQ(c.At(20, 10), 0xF81Fu);
    EXPECT_EQ(c.At(15, 15), 0u);
    EXPECT_EQ(c->penX, 10);
    EXPECT_EQ(c->penY, 30);
}

TEST(LayeredRunsTest, TablesAreBounded) {
    // A reset over rows beyond 255 fills rows up to 255 only.
    Target tall(300, 300);
    tall->clip = Rect(0, 0, 299, 299, 1);
    Plain background(0x1111), front(0x2222);
    tall->FillPolygonLayered(-1, nullptr, &background);
    EXPECT_EQ(Runs(255), (std::vector<RunValues>{{0, 0, 255}}));
    EXPECT_EQ(gLayers[0].lastRow, 255);
    // Rows without a run to cut and rows past the table take nothing.
    EXPECT_FALSE(InsertLayerRun({1, 5, 3, 0}, 256));
    Target c;
    c->FillPolygonLayered(-1, nullptr, &background);
    EXPECT_FALSE(InsertLayerRun({1, 5, 3, 0}, 50));  // outside the reset rectangle
    EXPECT_FALSE(InsertLayerRun({1, 2, 3, 0}, 10));  // left of the first run
    EXPECT_EQ(Runs(10), (std::vector<RunValues>{{0, 4, 36}}));
    // Sixteen runs to a row at most: each of these adds a run and a tail.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(InsertLayerRun({1, static_cast<uint8_t>(6 + 2 * i), 0, 0}, 10));
    EXPECT_EQ(gLayerRows[10].count, 15);
    EXPECT_FALSE(InsertLayerRun({1, 20, 0, 0}, 10));
    EXPECT_EQ(gLayerRows[10].count, 15);
    EXPECT_TRUE(InsertLayerRun({1, 30, 10, 0}, 10));  // up to the end: no tail
    EXPECT_EQ(gLayerRows[10].count, 16);
    EXPECT_FALSE(InsertLayerRun({1, 35, 0, 0}, 10));
    // Sixteen layers at most: 15 adds after the reset.
    const Point rect[] = {{10, 30}, {12, 30}, {12, 32}, {10, 32}};
    for (int i = 0; i < 17; ++i)
        c->FillPolygonLayered(4, rect, &front);
    EXPECT_EQ(gLastLayer, 15);
}

TEST(LayeredRunsTest, LayersKeepTheirOwnScale) {
    Target c;
    Canvas16 stripes(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            *reinterpret_cast<uint16_t*>(stripes.PixelAddress(x, y)) = uint16_t(x + 1);
    c->SetScales(2 * kFixOne, kFixOne);  // each source column twice
    c->FillPolygonLayered(-1, nullptr, &stripes);
    c->SetScales(kFixOne, kFixOne);
    c->FillPolygonLayered(0, nullptr, nullptr);
    EXPECT_EQ(c.At(4, 4), 3u);  // column 4 at half steps: source column 2
    EXPECT_EQ(c.At(5, 4), 3u);
    EXPECT_EQ(c.At(6, 4), 4u);
    EXPECT_EQ(c->xScale, kFixOne);
}

}  // namespace
