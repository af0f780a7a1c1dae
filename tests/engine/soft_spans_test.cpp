// The span rules of the software rasterizer: coverage, rows, lined variants, set-up choices,
// the fill, and golden frames.
#include "engine/soft_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "testkit/sanitized_build.h"
#include "tests/engine/soft_fixture.h"

namespace {

using softtest::RedRampImage;
using softtest::SoftTest;

// The drawn pixels of the frame buffer (non-black), as (x, y) pairs in row order.
std::vector<std::pair<int, int>> Drawn(RasterizerSoft& r, int width = 64, int height = 64) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (r.BackBuffer()[y * kSoftBufferWidth + x] != 0) out.push_back({x, y});
    return out;
}

std::vector<int> Rows(const std::vector<std::pair<int, int>>& pixels) {
    std::vector<int> rows;
    for (const auto& p : pixels)
        if (rows.empty() || rows.back() != p.second) rows.push_back(p.second);
    return rows;
}

TEST(SpanTablesTest, ReciprocalsAreRoundedToSevenPlaces) {
    EXPECT_EQ(gSpanReciprocals[0], 0.0f);
    EXPECT_EQ(gSpanReciprocals[1], 1.0f);
    EXPECT_EQ(gSpanReciprocals[3], 0.3333333f);
    EXPECT_EQ(gSpanReciprocals[6], 0.1666667f);
    EXPECT_EQ(gSpanReciprocals[15], 0.0666667f);
}

TEST(SnapTest, ShiftsHalfAPixelAndKeepsTheRowUpward) {
    ScreenVertex v[3];
    v[0].sx = 3.5f;
    v[0].sy = 10.5f;
    v[1].sy = 10.6f;
    v[2].sy = 0.0f;
    SnapVertices(v, 3);
    EXPECT_EQ(v[0].sx, 3.0f);
    EXPECT_EQ(v[0].sy, 10.0f);
    EXPECT_EQ(v[0].specular, 10u);
    EXPECT_EQ(v[1].specular, 11u);
    EXPECT_EQ(v[2].specular, 0u);  // the ceiling of -0.5
}

// A vertex with its interpolants: 1/w, u and v.
ScreenVertex GradientVertex(float x, float y, float rhw, float u, float v) {
    ScreenVertex s;
    s.sx = x;
    s.sy = y;
    s.rhw = rhw;
    s.u = u;
    s.v = v;
    return s;
}

struct Gradients {
    float dqdx, duqdx, dvqdx, dqdy, duqdy, dvqdy;
    bool operator==(const Gradients&) const = default;
};

Gradients Of(const SpanRecord& r, const SpanGradients& g) {
    return {r.dqdx, r.duqdx, r.dvqdx, g.dqdy, g.duqdy, g.dvqdy};
}

// Twice the signed area, as the set-up measures it.
double AreaOf(const ScreenVertex* v) {
    return (double(v[1].sx) - v[2].sx) * (double(v[0].sy) - v[2].sy) -
           (double(v[0].sx) - v[2].sx) * (double(v[1].sy) - v[2].sy);
}

// The three forms agree on a triangle, whichever way round it winds.
TEST(SpanGradientsTest, TheThreeFormsGiveTheSameGradientsForATriangle) {
    const ScreenVertex triangles[][3] = {
        {GradientVertex(2, 3, 0.5f, 0.1f, 0.2f), GradientVertex(40, 7, 0.25f, 0.9f, 0.3f),
         GradientVertex(11, 30, 0.125f, 0.4f, 0.8f)},
        {GradientVertex(11, 30, 0.1f, 0.4f, 0.8f), GradientVertex(40, 7, 0.7f, 0.9f, 0.3f),
         GradientVertex(2, 3, 0.3f, 0.1f, 0.2f)},
    };
    for (const auto& t : triangles) {
        ScreenVertex v[3] = {t[0], t[1], t[2]};
        SpanRecord plain, triangle, fromArea;
        SpanGradients a, b, c;
        plain.Init(v);
        fromArea.Init(v);
        ASSERT_EQ(a.Compute(plain, v, 3), 0);
        ASSERT_EQ(b.ComputeTriangle(triangle, v[0], v[1], v[2]), 0);
        ASSERT_EQ(c.ComputeFromArea(fromArea, AreaOf(v)), 0);
        EXPECT_EQ(Of(triangle, b), Of(plain, a));
        EXPECT_EQ(Of(fromArea, c), Of(plain, a));
        // q changes across the triangle, so the gradients are not trivially zero.
        EXPECT_NE(plain.dqdx, 0.0f);
        EXPECT_NE(a.dqdy, 0.0f);
        // They span the plane of q = -1/w: from vertex 0 they reach vertex 2's q.
        const double predicted = -double(v[0].rhw) + plain.dqdx * (double(v[2].sx) - v[0].sx) +
                                 a.dqdy * (double(v[2].sy) - v[0].sy);
        EXPECT_NEAR(predicted, -double(v[2].rhw), 1e-5);
    }
}

// The triangle form has no size test: a triangle of a tenth of a pixel still gets its plane,
// where the polygon form refuses it. A zero area has no plane: both refuse it, and the record
// keeps what it had.
TEST(SpanGradientsTest, TinyTrianglesComputeAndZeroAreasFail) {
    ScreenVertex tiny[3] = {GradientVertex(0, 0, 1, 0, 0), GradientVertex(0.5f, 0, 0.5f, 1, 0),
                            GradientVertex(0, 0.4f, 0.25f, 0, 1)};
    ASSERT_LT(std::fabs(AreaOf(tiny)), 0.5);
    SpanRecord r;
    r.Init(tiny);
    SpanGradients g;
    EXPECT_EQ(g.Compute(r, tiny, 3), -1);
    ASSERT_EQ(g.ComputeTriangle(r, tiny[0], tiny[1], tiny[2]), 0);
    // q runs from -1 to -0.5 over half a pixel in x: 1 per pixel.
    EXPECT_FLOAT_EQ(r.dqdx, 1.0f);
    EXPECT_FLOAT_EQ(g.dqdy, 1.875f);  // -1 to -0.25 over 0.4 pixel

    ScreenVertex line[3] = {GradientVertex(0, 0, 1, 0, 0), GradientVertex(5, 5, 0.5f, 1, 0),
                            GradientVertex(10, 10, 0.25f, 0, 1)};
    SpanRecord kept;
    kept.dqdx = 7;
    kept.Init(line);
    SpanGradients h;
    h.dqdy = 9;
    EXPECT_EQ(h.ComputeTriangle(kept, line[0], line[1], line[2]), -1);
    EXPECT_EQ(h.ComputeFromArea(kept, 0.0), -1);
    EXPECT_EQ(h.ComputeFromArea(kept, std::nan("")), -1);
    EXPECT_EQ(h.ComputeFromArea(kept, INFINITY), -1);
    // An area so small that the gradients overflow a float is refused as well.
    EXPECT_EQ(h.ComputeFromArea(kept, 1e-300), -1);
    EXPECT_EQ(kept.dqdx, 7.0f);
    EXPECT_EQ(h.dqdy, 9.0f);
    SpanRecord none;
    EXPECT_EQ(h.ComputeFromArea(none, 10.0), -1) << "no polygon";
}

// The caller's area takes the place of the triangle's own: every gradient is the triangle's
// numerator over the area given. The triangle (0, 0), (4, 0), (0, 2) has the area measure -8;
// q = -1/w runs from -1 to -0.5 across x (1/8 a pixel) and to -0.25 down y (3/8), uq from 0 to
// -0.5 across x and vq from 0 to -0.25 down y. Another area scales all six by -8 / area.
TEST(SpanGradientsTest, TheGivenAreaScalesEveryGradient) {
    ScreenVertex v[3] = {GradientVertex(0, 0, 1, 0, 0), GradientVertex(4, 0, 0.5f, 1, 0),
                         GradientVertex(0, 2, 0.25f, 0, 1)};
    const Gradients own = {0.125f, -0.125f, 0.0f, 0.375f, 0.0f, -0.125f};
    for (const double area : {-8.0, -16.0, -4.0, 8.0, 2.0, -32.0}) {
        SCOPED_TRACE(area);
        SpanRecord r;
        r.Init(v);
        SpanGradients g;
        ASSERT_EQ(g.ComputeFromArea(r, area), 0);
        const float k = static_cast<float>(-8.0 / area);
        const Gradients expected = {own.dqdx * k, own.duqdx * k, own.dvqdx * k,
                                    own.dqdy * k, own.duqdy * k, own.dvqdy * k};
        EXPECT_EQ(Of(r, g), expected);
    }
}

// SetFrameBase moves the spans to another frame buffer of the same shape; the texture and the
// buffer's pitch and size stay as SetSpanTargets set them.
TEST(SpanFrameTest, SetFrameBaseSendsTheSpansToTheNewBuffer) {
    constexpr int kWidth = 16, kHeight = 16;
    TextureSlot slot;
    slot.width = slot.height = 4;
    slot.pixels = std::make_unique<uint8_t[]>(16);
    std::fill_n(slot.pixels.get(), 16, uint8_t{1});
    slot.palette = std::make_unique<uint16_t[]>(256);
    slot.palette[1] = 0xABCD;
    std::vector<uint16_t> first(kWidth * kHeight, 0), second(kWidth * kHeight, 0);
    SetSpanTargets(&slot, first.data(), 2 * kWidth, kWidth, kHeight);
    SetFrameBase(second.data());
    // Pixel centres (4..7, 10..11) after the half-pixel shift, every texel (1, 1).
    ScreenVertex quad[4];
    const float corners[4][2] = {{3.5f, 10.5f}, {7.5f, 10.5f}, {7.5f, 12.5f}, {3.5f, 12.5f}};
    for (int i = 0; i < 4; ++i)
        quad[i] = GradientVertex(corners[i][0], corners[i][1], 1, 1, 1);
    SnapVertices(quad, 4);
    AlignedPool<SpanEdge> edges(kSpanEdgeCapacity);
    SpanRecord record;
    ASSERT_TRUE(SetUpSpanPolygon(record, edges, quad, 4, 0, 0));
    BeginSpanFPU();
    DrawSpanOpaque(record);
    EndSpanFPU();
    SetSpanTargets(nullptr, nullptr, 0, 0, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= 4 && x <= 7 && y >= 10 && y <= 11;
            ASSERT_EQ(second[y * kWidth + x], inside ? 0xABCD : 0) << x << "," << y;
            ASSERT_EQ(first[y * kWidth + x], 0) << x << "," << y;
        }
}

TEST(Fill16Test, MisalignedRowStartsWithOnePixel) {
    alignas(4) uint16_t buffer[4 * 8] = {};
    // Row pitch 16 bytes; x = 1 starts two bytes past a 4-byte boundary.
    Fill16(buffer, 1, 1, 4, 2, 16, 0xABCD);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(buffer[8 * y + x], (y >= 1 && y < 3 && x >= 1 && x < 5) ? 0xABCD : 0)
                << x << "," << y;
    Fill16(buffer, 2, 3, 3, 1, 16, 0x1111);
    EXPECT_EQ(buffer[8 * 3 + 4], 0x1111);
    EXPECT_EQ(buffer[8 * 3 + 5], 0);
}

class SpanTest : public SoftTest {
protected:
    void SetUp() override {
        LoadTextures({RedRampImage(16, 16)});
        raster_->SetViewport(Rect::FromSize(0, 0, 640, 480));
    }
    std::vector<std::pair<int, int>> Draw() {
        EXPECT_EQ(raster_->DrawPolygons(list_), 0);
        return Drawn(*raster_);
    }
};

TEST_F(SpanTest, CoverageFollowsThePixelCentres) {
    // After the shift: left 3.0, right 7.0, rows 10.0 to 12.0.
    Add({{3.5f, 10.5f, 0, 0}, {7.5f, 10.5f, 1, 0}, {7.5f, 12.5f, 1, 1}, {3.5f, 12.5f, 0, 1}});
    const auto pixels = Draw();
    std::vector<std::pair<int, int>> expected;
    for (int y : {10, 11})
        for (int x = 4; x <= 7; ++x)
            expected.push_back({x, y});
    EXPECT_EQ(pixels, expected);
}

TEST_F(SpanTest, NegativeLeftEdgeStartsAtPixelZero) {
    Add({{0, 2, 0, 0}, {3, 2, 1, 0}, {3, 3, 1, 1}, {0, 3, 0, 1}});
    const auto pixels = Draw();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.front(), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(pixels.back(), (std::pair<int, int>{2, 2}));
}

TEST_F(SpanTest, AnticlockwisePolygonsDrawNothing) {
    Add({{10, 10, 0, 0}, {10, 30, 0, 1}, {30, 30, 1, 1}, {30, 10, 1, 0}});
    EXPECT_TRUE(Draw().empty());
}

TEST_F(SpanTest, TooSmallATriangleDrawsNothing) {
    // Area measure 0.4, though the sliver crosses the centre of pixel (10, 10).
    Add({{10.45f, 10, 0, 0}, {10.55f, 10, 1, 0}, {10.55f, 14, 1, 1}});
    EXPECT_TRUE(Draw().empty());
    ClearList();
    // Twice as wide (measure 0.8): now it draws.
    Add({{10.40f, 10, 0, 0}, {10.60f, 10, 1, 0}, {10.60f, 14, 1, 1}});
    EXPECT_FALSE(Draw().empty());
}

TEST_F(SpanTest, LinedVariantDrawsEvenRows) {
    raster_->SetScanlineMode(1);
    Add({{10, 5, 0, 0}, {20, 5, 1, 0}, {20, 10, 1, 1}, {10, 10, 0, 1}});
    EXPECT_EQ(Rows(Draw()), (std::vector<int>{6, 8}));
    raster_->SetScanlineMode(1);
    ClearList();
    Add({{10, 4, 0, 0}, {20, 4, 1, 0}, {20, 9, 1, 1}, {10, 9, 0, 1}});
    EXPECT_EQ(Rows(Draw()), (std::vector<int>{4, 6, 8}));
}

TEST_F(SpanTest, CollinearFirstVerticesTakeTheGradientsFromAnotherTriple) {
    testkit::MapImage image = RedRampImage(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.indices[16 * y + x] = static_cast<uint8_t>(x + y);
    raster_->ReleaseAllTextures();
    LoadTextures({image});
    Add({{0, 0, 0, 0}, {32, 0, 0.5f, 0}, {64, 0, 1, 0}, {64, 64, 1, 1}, {0, 64, 0, 1}});
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    const std::vector<uint16_t> five(raster_->BackBuffer(),
                                     raster_->BackBuffer() + kSoftBufferWidth * 64);
    raster_->SetViewport(Rect::FromSize(0, 0, 640, 480));
    ClearList();
    Add({{0, 0, 0, 0}, {64, 0, 1, 0}, {64, 64, 1, 1}, {0, 64, 0, 1}});
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    int differing = 0;
    for (int i = 0; i < kSoftBufferWidth * 64; ++i)
        differing += five[i] != raster_->BackBuffer()[i];
    // The two triples give the same gradients up to rounding.
    EXPECT_LE(differing, 64);
    EXPECT_NE(five[10 * kSoftBufferWidth + 10], five[10 * kSoftBufferWidth + 40]);
}

// Perspective: a quad receding to the right samples texels ever closer together; at each
// drawn pixel the texel is that of the exact perspective u within a texel's tolerance.
TEST_F(SpanTest, PerspectiveSpansFollowTheTrueTextureCoordinate) {
    testkit::MapImage image = RedRampImage(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.indices[32 * y + x] = static_cast<uint8_t>(x);
    raster_->ReleaseAllTextures();
    LoadTextures({image});
    // rhw 1 on the left, 0.25 on the right.
    Add({{0, 0, 0, 0}, {200, 0, 1, 0}, {200, 8, 1, 1}, {0, 8, 0, 1}});
    list_.vertices[1].rhw = 0.25f;
    list_.vertices[2].rhw = 0.25f;
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    for (int x = 0; x < 200; x += 7) {
        // Screen x after the shift is x; the edges run from -0.5 to 199.5.
        const double s = (x + 0.5) / 200;
        const double u = (s * 0.25) / ((1 - s) * 1 + s * 0.25);
        const double texel = u * 30 + 1;
        const int drawn = raster_->BackBuffer()[4 * kSoftBufferWidth + x] >> 11;
        EXPECT_NEAR(drawn, texel, 1.01) << x;
    }
}

// Golden checksums guard the exact pixels of a few frames against unintended change.
uint32_t Checksum(const uint16_t* pixels, int width, int height, int pitch) {
    uint32_t h = 2166136261u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            h = (h ^ (pixels[y * pitch + x] & 0xFF)) * 16777619u;
            h = (h ^ (pixels[y * pitch + x] >> 8)) * 16777619u;
        }
    return h;
}

class GoldenFrameTest : public SoftTest {};

TEST_F(GoldenFrameTest, BoxRoomFramesThroughTheCamera) {
    enginetest::PutWorld(drive_, testkit::MakeBoxRoom({.textureSide = 64}), "", "ROOM");
    world_ = World::Load("ROOM", 1 << 22, 0, false);
    ASSERT_NE(world_, nullptr);
    uint32_t handle = 0;
    ASSERT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), 0);
    struct View {
        float yaw, pitch, x, z;
        uint32_t golden;
    } views[] = {
        {0, 0, 0, 0, 2596524748u},
        {0.6f, 0.2f, 1, -2, 1699584179u},
        {2.5f, -0.4f, -3, 3, 1449894865u},
    };
    for (const View& v : views) {
        Camera camera;
        camera.ResetToPosition(v.x, 0, v.z);
        camera.Yaw(v.yaw);
        camera.Pitch(v.pitch);
        camera.BeginFrame();
        float x, y, z;
        camera.GetCullingOrigin(&x, &y, &z);
        world_->UpdateObjects(x, y, z);
        world_->UpdateZoneVisibility();
        const int32_t visible = world_->CollectVisiblePolygons(x, y, z, camera.WorldPlanes());
        camera.TransformAndClipSoftware(VisibleGeometry::Of(world_->Bsp()), visible,
                                        world_->VisiblePolygons().data());
        raster_->SetViewport(Rect::FromSize(0, 0, 640, 480));
        ASSERT_EQ(raster_->BeginFrame(), 0);
        ASSERT_EQ(raster_->DrawPolygons(camera.List()), 0);
        ASSERT_GE(camera.List().polygonCount, 1);
        // Every pixel of the view is covered by some wall.
        int black = 0;
        for (uint16_t p : back_.pixels)
            black += p == 0;
        EXPECT_LT(black, 640 * 480 / 100) << v.yaw;
        EXPECT_EQ(Checksum(back_.pixels.data(), 640, 480, 640), v.golden) << v.yaw;
    }
}

}  // namespace

// Under the address sanitizer the per-pixel walk is not checked access by access: its callers
// check the row and the texture whole. A texture shorter than its size says, and a frame buffer
// shorter than its rows, are reported there as the sanitizer reports a bad access.
TEST(SpanRegionCheckDeathTest, AShortTextureOrFrameIsReportedUnderTheAddressSanitizer) {
    if (!testkit::SanitizedBuild()) GTEST_SKIP() << "the plain build checks no region";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto draw = [](int32_t texelBytes, int32_t frameRows) {
        static TextureSlot slots[kTextureSlots];
        slots[0].width = 16;
        slots[0].height = 16;
        slots[0].pixels = std::make_unique<uint8_t[]>(texelBytes);
        slots[0].palette = std::make_unique<uint16_t[]>(256);
        std::vector<uint16_t> frame(static_cast<size_t>(64) * frameRows);
        SetSpanTargets(slots, frame.data(), 64 * 2, 64, 64);
        ScreenVertex v[4] = {GradientVertex(4, 4, 1, 0, 0), GradientVertex(40, 4, 1, 1, 0),
                             GradientVertex(40, 40, 1, 1, 1), GradientVertex(4, 40, 1, 0, 1)};
        SnapVertices(v, 4);
        AlignedPool<SpanEdge> edges(kSpanEdgeCapacity);
        SpanRecord record;
        if (!SetUpSpanPolygon(record, edges, v, 4, 0, 0)) return;
        BeginSpanFPU();
        DrawSpanOpaque(record);
        EndSpanFPU();
        SetSpanTargets(nullptr, nullptr, 0, 0, 0);
    };
    draw(16 * 16, 64);  // all there: drawn without a word
    EXPECT_DEATH(draw(16 * 8, 64), "a texture: 256 bytes");
    EXPECT_DEATH(draw(16 * 16, 20), "a span's row");
}
