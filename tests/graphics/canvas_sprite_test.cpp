#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/canvas16.h"
#include "graphics/canvas8.h"
#include "graphics/fog_tables.h"
#include "graphics/sprite.h"
#include "reference_span.h"
#include "testkit/sprite_writer.h"

namespace {

using testkit::SpriteImage;
using testkit::SpriteImageRow;

uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    return c.ReadPixel(c.PixelAddress(x, y));
}

// The colour of palette index i as the palette canvas holds it.
uint32_t P(uint32_t i) {
    return 0x100 + i * 3;
}

void FillPalette(Canvas8& pal) {
    for (uint32_t i = 0; i < kPaletteEntries; ++i)
        pal.palette[i] = P(i);
}

// Width 4: row 0 "-12-", row 1 "3456", row 2 empty, row 3 "---7".
SpriteImage Sample(uint16_t kind = 0) {
    return {kind, 4, {{1, {1, 2}}, {0, {3, 4, 5, 6}}, {2, {}}, {3, {7}}}, false};
}

// Draws with the pen at (x, y) whole pixels; the data is copied to a buffer of its exact size.
void Draw(Canvas& dest, Canvas8& pal, const std::vector<uint8_t>& bytes, int32_t x, int32_t y,
          int anchored = 0, size_t length = SIZE_MAX) {
    length = std::min(length, bytes.size());
    std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(length, 1)]);
    std::copy_n(bytes.begin(), length, exact.get());
    dest.penX = x << 16;
    dest.penY = y << 16;
    dest.DrawSprite(exact.get(), length, &pal, anchored);
}

// Every pixel of the canvas as "index+1" of the sample's colours, 0 where untouched.
std::vector<std::vector<uint32_t>> Picture(const Canvas& c) {
    std::vector<std::vector<uint32_t>> out(c.height, std::vector<uint32_t>(c.width));
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            out[y][x] = At(c, x, y);
    return out;
}

struct Fixture {
    Canvas16 dest{16, 12};
    Canvas8 pal{1, 1};
    Fixture() { FillPalette(pal); }
};

TEST(CanvasSpriteTest, RunsLandAtTheirSkipsAndEmptyRowsDrawNothing) {
    Fixture f;
    Draw(f.dest, f.pal, testkit::WriteSprite(Sample()), 2, 3);
    EXPECT_EQ(At(f.dest, 2, 3), 0u);
    EXPECT_EQ(At(f.dest, 3, 3), P(1));
    EXPECT_EQ(At(f.dest, 4, 3), P(2));
    EXPECT_EQ(At(f.dest, 5, 3), 0u);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(f.dest, 2 + x, 4), P(3 + x));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(At(f.dest, x, 5), 0u);
    EXPECT_EQ(At(f.dest, 5, 6), P(7));
    EXPECT_EQ(At(f.dest, 4, 6), 0u);
    // The source canvas is put back.
    EXPECT_EQ(f.dest.sourceCanvas, nullptr);
    EXPECT_EQ(f.dest.inkKey & kInkSourceMask, SrcNone);
}

TEST(CanvasSpriteTest, AnchoredSpritesScaleAroundTheBottomCentre) {
    Fixture f;
    f.dest.SetScales(2 * kFixOne, 2 * kFixOne);
    const SpriteImage spec{0, 2, {{0, {1, 2}}, {0, {3, 4}}}, true};
    Draw(f.dest, f.pal, testkit::WriteSprite(spec), 4, 6, 1);
    const uint32_t want[4][4] = {{P(1), P(1), P(2), P(2)},
                                 {P(1), P(1), P(2), P(2)},
                                 {P(3), P(3), P(4), P(4)},
                                 {P(3), P(3), P(4), P(4)}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(f.dest, 2 + x, 2 + y), want[y][x]) << x << "," << y;
    EXPECT_EQ(At(f.dest, 1, 2), 0u);
    EXPECT_EQ(At(f.dest, 6, 5), 0u);
    EXPECT_EQ(At(f.dest, 2, 6), 0u);
}

struct ClipCase {
    const char* name;
    uint16_t kind;
    int32_t x, y;
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> pixels;  // expected non-zero pixels
};

TEST(CanvasSpriteTest, ClippingAtEveryEdge) {
    const std::vector<ClipCase> cases = {
        // Cut at the left: the first visible source column is found inside each run.
        {"left", 0, -2, 0, {{0, 0, P(2)}, {0, 1, P(5)}, {1, 1, P(6)}, {1, 3, P(7)}}},
        // Whole-column sprites draw a cut run whole from its first pixel at the clip edge.
        {"left whole columns",
         kSpriteWholeColumns,
         -2,
         0,
         {{0, 0, P(1)},
          {1, 0, P(2)},
          {0, 1, P(3)},
          {1, 1, P(4)},
          {2, 1, P(5)},
          {3, 1, P(6)},
          {1, 3, P(7)}}},
        {"right", 0, 14, 0, {{15, 0, P(1)}, {14, 1, P(3)}, {15, 1, P(4)}}},
        {"top", 0, 0, -1, {{0, 0, P(3)}, {1, 0, P(4)}, {2, 0, P(5)}, {3, 0, P(6)}, {3, 2, P(7)}}},
        {"bottom",
         0,
         0,
         10,
         {{1, 10, P(1)},
          {2, 10, P(2)},
          {0, 11, P(3)},
          {1, 11, P(4)},
          {2, 11, P(5)},
          {3, 11, P(6)}}},
    };
    for (const ClipCase& k : cases) {
        Fixture f;
        Draw(f.dest, f.pal, testkit::WriteSprite(Sample(k.kind)), k.x, k.y);
        auto want = std::vector<std::vector<uint32_t>>(12, std::vector<uint32_t>(16));
        for (auto [x, y, v] : k.pixels)
            want[y][x] = v;
        EXPECT_EQ(Picture(f.dest), want) << k.name;
    }
}

TEST(CanvasSpriteTest, DamagedDataStopsAtTheDamage) {
    SpriteImage spec = Sample();
    spec.withPalette = true;
    const std::vector<uint8_t> bytes = testkit::WriteSprite(spec);
    Fixture whole;
    Draw(whole.dest, whole.pal, bytes, 2, 3);
    // Every cut: no read past the data, and only whole rows before the cut are drawn.
    for (size_t length = 0; length < bytes.size(); ++length) {
        Fixture f;
        Draw(f.dest, f.pal, bytes, 2, 3, 0, length);
        const auto picture = Picture(f.dest);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 16; ++x)
                if (picture[y][x] != 0) {
                    EXPECT_EQ(picture[y][x], At(whole.dest, x, y));
                }
        EXPECT_EQ(At(f.dest, 5, 6), 0u) << length;
    }
    // The last row lost its final byte: rows 0 and 1 are drawn, row 3 not.
    Fixture f;
    Draw(f.dest, f.pal, bytes, 2, 3, 0, bytes.size() - 1);
    EXPECT_EQ(At(f.dest, 3, 3), P(1));
    EXPECT_EQ(At(f.dest, 5, 4), P(6));
}

TEST(CanvasSpriteTest, ImpossibleRunsAndSizesDrawNothingOutside) {
    Fixture f;
    // A run claiming more bytes than remain, a skip far past the canvas, more rows than coded.
    std::vector<uint8_t> bytes = testkit::WriteSprite({0, 4, {{0, {1, 2}}}, false});
    bytes[32 + 2] = 0xFF;
    Draw(f.dest, f.pal, bytes, 0, 0);
    EXPECT_EQ(At(f.dest, 0, 0), 0u);
    bytes = testkit::WriteSprite({0, 4, {{0xFFFF, {1}}, {0, {2}}}, false});
    bytes[4] = 200;  // height 200, two rows coded
    Draw(f.dest, f.pal, bytes, 0, 0);
    EXPECT_EQ(At(f.dest, 0, 1), P(2));
    // Scaled by 3 with a half-pixel offset, the run sits in the exact-size buffer's last bytes.
    Fixture g;
    g.dest.SetScales(3 * kFixOne, 3 * kFixOne);
    Draw(g.dest, g.pal, testkit::WriteSprite({0, 3, {{1, {9, 8}}}, false}), 5, 3, 1);
    const uint32_t want[10] = {0, 0, 0, P(9), P(9), P(9), P(8), P(8), P(8), 0};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(g.dest, x, y), want[x]) << x << "," << y;
    EXPECT_EQ(At(g.dest, 4, 3), 0u);
}

TEST(CanvasSpriteTest, ZeroScalesDrawNothing) {
    Fixture f;
    f.dest.SetScales(0, 0);
    const std::vector<uint8_t> bytes = testkit::WriteSprite(Sample());
    Draw(f.dest, f.pal, bytes, 2, 3, 1);
    Draw(f.dest, f.pal, bytes, 2, 3, 0);
    EXPECT_EQ(Picture(f.dest), Picture(Canvas16(16, 12)));
    // A zero y scale takes the x scale.
    f.dest.SetScales(kFixOne, 0);
    Draw(f.dest, f.pal, bytes, 2, 3);
    EXPECT_EQ(f.dest.yScale, kFixOne);
    EXPECT_EQ(At(f.dest, 5, 6), P(7));
}

// ---- fog ---------------------------------------------------------------------------------------

TEST(CanvasFogTest, FogTablesForDensityZeroAndTheirCache) {
    ForgetFogLevels();
    Canvas16 c(1, 1);
    c.BuildFogTables(0);
    EXPECT_EQ(FogLevel[kFogLevelDepths - 1], 0);
    EXPECT_EQ(FogLevel[1], 51);
    EXPECT_EQ(FogLevel[0], 51);
    FogLevel[1] = 7;
    c.BuildFogTables(0);  // same density and mode: kept
    EXPECT_EQ(FogLevel[1], 7);
    c.fogMode = 1;
    c.BuildFogTables(0);
    uint8_t dimmed[kFogLevelDepths];
    ComputeFogLevels(0, 1, dimmed);
    EXPECT_EQ(FogLevel[1], dimmed[1]);
    ForgetFogLevels();
}

TEST(CanvasFogTest, FogPaletteFogsEntriesOneToTheEndAtTheInkCanvasDepth) {
    ForgetFogLevels();
    Canvas8 pal(1, 1);
    FillPalette(pal);
    Canvas16 ink(1, 1), other(1, 1);
    ink.SetPattern(&other);
    ink.depthValue = 100;
    ink.inkKey |= kInkDepthTest | kInkKeySkip;
    ink.SetInk(InkBlend, 77);
    const uint16_t key = ink.inkKey;
    pal.FogPalette(&ink, 0x100);  // density & 0xFF is 0: nothing
    EXPECT_EQ(pal.palette[5], P(5));
    pal.FogPalette(&ink, 0x140);
    uint8_t levels[kFogLevelDepths];
    ComputeFogLevels(0x40, 0, levels);
    EXPECT_EQ(pal.palette[0], P(0));
    for (uint32_t i = 1; i < kPaletteEntries; ++i)
        EXPECT_EQ(pal.palette[i], reference::Fogged(Dest565, P(i), levels[100])) << i;
    EXPECT_EQ(ink.inkKey, key);
    EXPECT_EQ(ink.inkParameter, 77);
    EXPECT_EQ(ink.depthValue, 100);
    EXPECT_EQ(ink.sourceCanvas, &other);
    ForgetFogLevels();
}

TEST(CanvasFogTest, CopyPaletteCopiesAllEntries) {
    std::vector<uint32_t> from(kPaletteEntries), to(kPaletteEntries + 1, 9);
    for (uint32_t i = 0; i < kPaletteEntries; ++i)
        from[i] = i * 7919;
    CopyPalette(from.data(), to.data());
    EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin()));
    EXPECT_EQ(to[kPaletteEntries], 9u);
}

// A depth-tested canvas in fog over a mask buffer of zero entries.
struct FogFixture {
    Canvas16 dest{40, 40};
    Canvas8 pal{1, 1};
    std::vector<uint16_t> mask = std::vector<uint16_t>(40 * 40);
    std::vector<uint16_t*> rows;
    FogFixture() {
        FillPalette(pal);
        for (int y = 0; y < 40; ++y)
            rows.push_back(mask.data() + 40 * y);
        dest.maskBuffer = rows.data();
        dest.fogDensity = 64;
        dest.depthValue = 300;
        dest.inkKey |= kInkDepthTest;
        dest.SetInk(InkCopy, -1);
        dest.inkParameter = 5;
    }
};

SpriteImage Block(uint16_t kind, int size, uint8_t index) {
    SpriteImage spec{kind, static_cast<uint16_t>(size), {}, false};
    for (int y = 0; y < size; ++y)
        spec.rows.push_back({0, std::vector<uint8_t>(size, index)});
    return spec;
}

TEST(CanvasFogTest, LargeSpritesDrawThroughAFoggedCopyOfThePalette) {
    ForgetFogLevels();
    FogFixture f;
    Draw(f.dest, f.pal, testkit::WriteSprite(Block(0, 30, 5)), 1, 1);
    uint8_t levels[kFogLevelDepths];
    ComputeFogLevels(64, 0, levels);
    EXPECT_EQ(At(f.dest, 1, 1), reference::Fogged(Dest565, P(5), levels[300]));
    EXPECT_EQ(At(f.dest, 30, 30), reference::Fogged(Dest565, P(5), levels[300]));
    EXPECT_EQ(f.pal.palette[5], P(5));  // the palette canvas keeps its own colours
    EXPECT_EQ(f.dest.InkMode(), InkCopy);
    EXPECT_EQ(f.dest.depthValue, 300);
    ForgetFogLevels();
}

TEST(CanvasFogTest, SmallSpritesFogPerPixelAtTheirDepth) {
    ForgetFogLevels();
    for (uint16_t kind : {uint16_t{0}, kSpriteSmallFog}) {
        FogFixture f;
        f.dest.BuildFogTables(64);
        Draw(f.dest, f.pal, testkit::WriteSprite(Block(kind, 4, 6)), 2, 2);
        const int depth = kind == kSpriteSmallFog ? 900 : 300;
        EXPECT_EQ(At(f.dest, 3, 3), reference::Fogged(Dest565, P(6), FogLevel[depth])) << kind;
        EXPECT_EQ(f.dest.InkMode(), InkCopy);
        EXPECT_EQ(f.dest.inkParameter, 5);
    }
    ForgetFogLevels();
}

}  // namespace

namespace {

// A row lying wholly left of the clip draws nothing, for both kinds of run placement; the row
// after it, partly visible, lands where it belongs.
TEST(CanvasSpriteTest, RowsWhollyLeftOfTheClipDrawNothing) {
    for (uint16_t kind : {uint16_t{0}, uint16_t{kSpriteWholeColumns}}) {
        Fixture f;
        const SpriteImage spec{
            kind, 8, {{0, {1, 2}}, {5, {3, 4}}, {0, {5, 6, 7}}, {2, {1, 2, 3}}}, false};
        Draw(f.dest, f.pal, testkit::WriteSprite(spec), -3, 2);
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(At(f.dest, x, 2), 0u) << kind << " " << x;
        EXPECT_EQ(At(f.dest, 1, 3), 0u) << kind;
        EXPECT_EQ(At(f.dest, 2, 3), P(3)) << kind;
        EXPECT_EQ(At(f.dest, 3, 3), P(4)) << kind;
        EXPECT_EQ(At(f.dest, 4, 3), 0u) << kind;
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(At(f.dest, x, 4), 0u) << kind << " " << x;
        // A run cut by the edge: the bytes under the visible columns, or for whole columns
        // the run from its first byte at the edge.
        const bool whole = kind == kSpriteWholeColumns;
        EXPECT_EQ(At(f.dest, 0, 5), whole ? P(1) : P(2)) << kind;
        EXPECT_EQ(At(f.dest, 1, 5), whole ? P(2) : P(3)) << kind;
        EXPECT_EQ(At(f.dest, 2, 5), whole ? P(3) : 0u) << kind;
    }
}

}  // namespace
