// The software rasterizer: textures, viewport and border, drawing, presenting and flipping.
#include "engine/rasterizer_soft.h"

#include <gtest/gtest.h>

#include "core/debug_log.h"
#include "engine/world_view.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "tests/engine/soft_fixture.h"

namespace {

using softtest::RedRampImage;
using softtest::SoftTest;

// Extracts the red field of an RGB565 pixel, which is its top five bits: 0x0821 gives 1 and 0xFFFF
// gives 31.
int Red565(uint16_t pixel) {
    return pixel >> 11;
}

// The expected pixels match rounding to the nearest level, then clamping. In 565, c = 4 gives red
// (4 + 4) >> 3 = 1, green (4 + 2) >> 2 = 1 and blue 1, so 0x0821. c = 3 gives red 0 and green 1,
// so 0x0020. c = 255 would round to 32, which is clamped to 31.
TEST(PackColorTest, RoundsEachChannelWithoutOverflow) {
    const ChannelFormat f565[3] = {InitChannelFormat(0xF800), InitChannelFormat(0x07E0),
                                   InitChannelFormat(0x001F)};
    const ChannelFormat f555[3] = {InitChannelFormat(0x7C00), InitChannelFormat(0x03E0),
                                   InitChannelFormat(0x001F)};
    // Each format is derived from its mask alone. The shift is the lowest set bit, so 0xF800 gives
    // 11 and 0x03E0 gives 5. The bits are the width of the mask, so 0x07E0 gives 6.
    EXPECT_EQ(f565[0].shift, 11);
    EXPECT_EQ(f565[1].bits, 6);
    EXPECT_EQ(f565[1].limit, 128);
    EXPECT_EQ(f555[1].shift, 5);
    struct Case {
        const ChannelFormat* f;
        int c;
        uint16_t pixel;
    } cases[] = {{f565, 255, 0xFFFF}, {f565, 128, 0x8410}, {f565, 4, 0x0821}, {f565, 3, 0x0020},
                 {f565, 0, 0x0000},   {f555, 255, 0x7FFF}, {f555, 4, 0x0421}};
    for (const Case& c : cases)
        EXPECT_EQ(PackColor16(c.f, c.c, c.c, c.c), c.pixel) << c.c;
}

// Both fillers write the same 32-by-32 pattern. The 565 variant only moves red up by one bit and
// doubles green into the six-bit field.
TEST(BorderTileTest, Row2AndTheGreenDoubledVariant) {
    std::vector<uint16_t> a(32 * 32), b(32 * 32);
    // A pitch of 64 bytes is 32 sixteen-bit pixels, so the tile rows lie back to back and index 64
    // is row 2, column 0.
    FillBorderTile555(reinterpret_cast<uint8_t*>(a.data()), 64);
    FillBorderTile565(reinterpret_cast<uint8_t*>(b.data()), 64);
    EXPECT_EQ(a[64], 0x0C64);
    EXPECT_EQ(a[64 + 10], 0x1CC9);
    EXPECT_EQ(a[64 + 31], 0x1086);
    double sumR = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Each channel of a 555 pixel is unpacked with its own shift and a mask of 31.
        const int r = (a[i] >> 10) & 31, g = (a[i] >> 5) & 31, bl = a[i] & 31;
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 9);
        EXPECT_GE(g, 1);
        EXPECT_LE(bl, 9);
        sumR += r;
        // The 565 pixel keeps red and blue as they are and doubles green, so green keeps its
        // weight in the six-bit field.
        EXPECT_EQ(b[i], (r << 11) | ((2 * g) << 5) | bl);
    }
    // The mean red level over all 1024 texels must lie within 1 of 4.
    EXPECT_NEAR(sumR / 1024, 4, 1);
}

TEST_F(SoftTest, ConstructionDefaultsAndTextureMemory) {
    EXPECT_EQ(raster_->Valid(), 1);
    // Texture memory starts at 32 MiB, and all of it is free until a texture is loaded.
    EXPECT_EQ(raster_->GetTextureMemoryTotal(), 32u << 20);
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 32u << 20);
    EXPECT_EQ(raster_->StateBlock().values[0], 1);
    EXPECT_EQ(raster_->StateBlock().values[1], 2);
    EXPECT_STREQ(raster_->GetErrorText(0), "No error.");
    EXPECT_STREQ(raster_->GetErrorText(kRasterBadZCompare),
                 "Unsupported Z Compare mode requested.");
    // kRasterLockFailed has no message of its own, so it gets the generic text.
    EXPECT_STREQ(raster_->GetErrorText(kRasterLockFailed), "Unknown error code.");
    // A rasterizer built without a surface reports itself invalid and keeps
    // kRasterInvalidArguments as its last status.
    RasterizerSoft none(nullptr, 3, 1);
    EXPECT_EQ(none.Valid(), 0);
    EXPECT_EQ(none.LastStatus(), kRasterInvalidArguments);
}

TEST_F(SoftTest, StateBlockAndZFunction) {
    EXPECT_EQ(raster_->SetStateBlock(nullptr), kRasterInvalidArguments);
    // An accepted Z function is stored in values[1]. A rejected one, such as 4 on the next line,
    // leaves that value at 1.
    EXPECT_EQ(raster_->SetZBufferZFunc(1), 0);
    EXPECT_EQ(raster_->SetZBufferZFunc(4), kRasterBadZCompare);
    EXPECT_EQ(raster_->StateBlock().values[1], 1);
    RenderStateBlock block;
    block.values[1] = 8;
    block.values[5] = 2;
    // The whole block is refused when its Z function is bad, so values[5] is not copied and stays
    // 0.
    EXPECT_EQ(raster_->SetStateBlock(&block), kRasterBadZCompare);
    EXPECT_EQ(raster_->StateBlock().values[5], 0);
    EXPECT_EQ(raster_->SetFilterSettings(1, 1, 1), 0);
    // The three filter settings are combined into the single value 6 in values[4].
    EXPECT_EQ(raster_->StateBlock().values[4], 6);
}

TEST_F(SoftTest, TexturesLoadIntoSlotsAndLowerTheFreeMemory) {
    LoadTextures({RedRampImage(16, 32), RedRampImage(64, 64, kImageColourKeyed)});
    EXPECT_EQ(raster_->SlotCount(), 2);
    // Each texture costs width times height bytes plus 512: 16 * 32 + 512 = 1024 and 64 * 64 + 512
    // = 4608.
    EXPECT_EQ(raster_->GetTextureMemoryFree(), (32u << 20) - (16 * 32 + 512) - (64 * 64 + 512));
    EXPECT_EQ(raster_->Slot(1).flags, kImageColourKeyed);
    // Only handles 0 and 1 exist after two loads, so handle 2 is not found.
    EXPECT_EQ(raster_->FindTexture(2), -1);
    EXPECT_EQ(raster_->FindTexture(1), 1);
    int32_t pitch = 0;
    const uint8_t* pixels = raster_->LockRegisteredTexture(0, &pitch);
    ASSERT_NE(pixels, nullptr);
    // Textures are eight bits per texel, so the pitch equals the width of 16.
    EXPECT_EQ(pitch, 16);
    EXPECT_EQ(pixels[0], 1);
    // The ramp palette gives entry i a red level of i, and palette 5 unpacks to red 5.
    EXPECT_EQ(Red565(raster_->Slot(0).palette[5]), 5);
    // Palette entries are four bytes each, and only the first three are used as colour. Here 255
    // becomes white and 128 becomes 0x8410, with the same rounding as PackColor16.
    const uint8_t entries[8] = {255, 255, 255, 0, 128, 128, 128, 0};
    EXPECT_EQ(raster_->ChangeTexturePalette(0, entries), 0);
    EXPECT_EQ(raster_->Slot(0).palette[0], 0xFFFF);
    EXPECT_EQ(raster_->Slot(0).palette[1], 0x8410);
    uint32_t handle = 0;
    // These three calls are rejected for an out-of-range library index, a null world and a null
    // handle pointer.
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 256, &handle), kRasterInvalidArguments);
    EXPECT_EQ(raster_->LoadLibraryTexture(nullptr, 0, &handle), kRasterInvalidArguments);
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, nullptr), kRasterInvalidArguments);
    // Releasing every texture empties the slots and returns all the memory, so slot 0 can no
    // longer be locked.
    EXPECT_EQ(raster_->ReleaseAllTextures(), 0);
    EXPECT_EQ(raster_->SlotCount(), 0);
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 32u << 20);
    EXPECT_EQ(raster_->LockRegisteredTexture(0, &pitch), nullptr);
}

TEST_F(SoftTest, ALevelBeyondTheStoredOnesShrinksTheLastImage) {
    LoadTextures({RedRampImage(64, 32)});
    raster_->ReleaseAllTextures();
    // The library image holds fewer levels than 2, so the loader halves the last stored image once
    // per missing level: 64x32 becomes 32x16 and then 16x8.
    world_->Library().Textures()[0].chosenLevel = 2;
    uint32_t handle = 0;
    ASSERT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), 0);
    EXPECT_EQ(raster_->Slot(0).width, 16);
    EXPECT_EQ(raster_->Slot(0).height, 8);
}

TEST_F(SoftTest, MoreThan256TexturesAreRefused) {
    LoadTextures({RedRampImage(16, 16)});
    uint32_t handle = 0;
    // The first load plus 255 more fills exactly 256 slots.
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), 0);
    // A load past 256 slots is refused, and the slot count stays at the limit.
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), kRasterInvalidArguments);
    EXPECT_EQ(raster_->SlotCount(), 256);
}

TEST_F(SoftTest, EmptyListPaintsTheBorderAndCopiesTheView) {
    // The view covers rows 40 to 439, and everything outside it gets the border pattern.
    raster_->SetViewport(Rect::FromSize(0, 40, 640, 400));
    ASSERT_EQ(raster_->BeginFrame(), 0);
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    // One frame locks the back surface once and unlocks it once.
    EXPECT_EQ(back_.locks, 1);
    EXPECT_EQ(back_.unlocks, 1);
    std::vector<uint16_t> tile(32 * 32);
    FillBorderTile565(reinterpret_cast<uint8_t*>(tile.data()), 64);
    // Tile rows 0 and 1 are border, but the view covers rows 40-63 again; rows 440-479 likewise.
    EXPECT_EQ(back_.At(5, 2), tile[2 * 32 + 5]);
    // Row 39 is border and lies in tile row 39 % 32 = 7. Row 40 is inside the view, which copies
    // the all-zero back buffer.
    EXPECT_EQ(back_.At(600, 39), tile[7 * 32 + 600 % 32]);
    EXPECT_EQ(back_.At(600, 40), 0);
    // Row 470 uses tile row 470 % 32 = 22, while row 430 is still inside the view.
    EXPECT_EQ(back_.At(3, 470), tile[(470 % 32) * 32 + 3]);
    EXPECT_EQ(back_.At(3, 430), 0);
    ASSERT_EQ(raster_->Flip(), 0);
    EXPECT_EQ(primary_.flips, 1);
}

TEST_F(SoftTest, FullViewPaintsNoTile) {
    // The surface is filled with a non-zero value first, so the check proves the view copy
    // overwrote every pixel.
    std::fill(back_.pixels.begin(), back_.pixels.end(), 0x1234);
    raster_->SetViewport(Rect::FromSize(0, 0, 640, 480));
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    for (uint16_t p : back_.pixels)
        ASSERT_EQ(p, 0);
}

TEST_F(SoftTest, TexturedQuadCoversTheView) {
    // Column x holds palette index x + 1, so a sampled texel t shows red t + 1.
    testkit::MapImage image = RedRampImage(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.indices[16 * y + x] = static_cast<uint8_t>(x + 1);
    LoadTextures({image});
    Add({{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}});
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    // Column c samples u at c (after the half-pixel shift): texel 1 + 14 (c + 0.5) / 640.
    for (int c : {0, 10, 100, 300, 500, 639}) {
        // For c = 300, 14 * 300.5 / 640 is 6.57, which gives texel 7 and red 8. For c = 639 the
        // value is 13.99, which gives texel 14 and red 15.
        const int texel = 1 + static_cast<int>(14 * (c + 0.5) / 640);
        for (int r : {0, 240, 479})
            EXPECT_EQ(Red565(back_.At(c, r)), texel + 1) << c << "," << r;
    }
    // The first vertex is marked and the coordinates are texel units now.
    EXPECT_EQ(list_.vertices[0].colour, 1u);
    // Drawing leaves the list prepared: u = 1 is scaled to the 16-wide texture as 15.
    EXPECT_EQ(list_.vertices[2].u, 15);
}

// Keyed texels leave what lies under them; in scan-line mode on the drawn rows alone, the rows
// between staying black.
TEST_F(SoftTest, KeyedTexelsLeaveTheFrameBuffer) {
    // The left half of the keyed texture uses index 0, which is the key.
    testkit::MapImage image = RedRampImage(16, 16, kImageColourKeyed);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            image.indices[16 * y + x] = 0;
    testkit::MapImage under = RedRampImage(16, 16);
    std::fill(under.indices.begin(), under.indices.end(), 9);
    LoadTextures({image, under});
    for (const int scanlines : {0, 1}) {
        SCOPED_TRACE(scanlines);
        raster_->SetScanlineMode(scanlines);
        ClearList();
        // The solid texture, slot 1, is drawn first, so the keyed quad drawn after it shows it
        // through its left half.
        Add({{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}}, 1);
        Add({{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}}, 0);
        ASSERT_EQ(raster_->DrawPolygons(list_), 0);
        for (int row : {0, 100, 478}) {
            // Column 50 samples the keyed left half and shows the underlying red 9. Column 600
            // samples the keyed texture's own index 1.
            EXPECT_EQ(Red565(back_.At(50, row)), 9) << row;
            EXPECT_EQ(Red565(back_.At(600, row)), 1) << row;
            EXPECT_EQ(Red565(back_.At(50, row + 1)), scanlines ? 0 : 9) << row + 1;
            EXPECT_EQ(Red565(back_.At(600, row + 1)), scanlines ? 0 : 1) << row + 1;
        }
    }
}

// The set-up pass prepares each polygon as drawing does but in texel units without the offset
// of 1 (u by width - 1, v by height - 1), marks its first vertex, and draws nothing.
TEST_F(SoftTest, SetUpPolygonsScalesWithoutTheOffsetAndDrawsNothing) {
    LoadTextures({RedRampImage(16, 32)});
    // The first vertex's u = 0.5 and v = 0.5 check non-integer scaling. The texture is 16 wide and
    // 32 high, so the axes scale differently.
    Add({{0, 0, 0.5f, 0.5f}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}});
    raster_->SetUpPolygons(list_);
    EXPECT_EQ(list_.vertices[0].colour, 1u);
    // The scaled coordinates are 0.5 * (16 - 1) = 7.5 and 0.5 * (32 - 1) = 15.5. The far corner
    // gets 15 and 31.
    EXPECT_EQ(list_.vertices[0].u, 7.5f);
    EXPECT_EQ(list_.vertices[0].v, 15.5f);
    EXPECT_EQ(list_.vertices[2].u, 15.0f);
    EXPECT_EQ(list_.vertices[2].v, 31.0f);
    // The back buffer stays all zero, and the surface is never locked.
    for (int i = 0; i < kSoftBufferWidth * 480; ++i)
        ASSERT_EQ(raster_->BackBuffer()[i], 0) << i;
    EXPECT_EQ(back_.locks, 0);
}

// What the software rasterizer leaves alone: batches of triangles draw nothing, a replacement
// image leaves the texture as it was, and there is no render target to reset.
TEST_F(SoftTest, TriangleBatchesReplacementsAndTheRenderTargetAreLeftAlone) {
    LoadTextures({RedRampImage(16, 16)});
    EXPECT_EQ(raster_->Init(), 0);
    std::vector<ScreenVertex> triangle(3);
    triangle[1].sx = 640;
    triangle[2].sy = 480;
    for (ScreenVertex& v : triangle)
        v.rhw = 1;
    const TriangleBatch batch{0, 1};
    // A batch over a full-screen triangle must leave the back buffer entirely zero.
    EXPECT_EQ(raster_->DrawTriangleBatches(triangle, std::span(&batch, 1)), 0);
    for (int i = 0; i < kSoftBufferWidth * 480; ++i)
        ASSERT_EQ(raster_->BackBuffer()[i], 0) << i;

    // The replacement image is all index 7, yet texel (5, 5) still reads the original 1.
    const std::vector<uint8_t> pixels(16 * 16, 7), palette(256 * 4, 0xFF);
    EXPECT_EQ(raster_->ReplaceTexture(0, ReplacementImage{16, 16, pixels, palette}), 0);
    int32_t pitch = 0;
    const uint8_t* texels = raster_->LockRegisteredTexture(0, &pitch);
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[5 * pitch + 5], 1);
    EXPECT_EQ(raster_->ResetRenderTarget(), 0);
}

TEST_F(SoftTest, HiddenTexturesAndBadTextureIndicesAreSkipped) {
    LoadTextures({RedRampImage(16, 16, kImageNotSoftware)});
    // The three quads use a texture flagged kImageNotSoftware, an out-of-range index 7, and -1.
    Add({{0, 0, 0.5f, 0.5f}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}}, 0);
    Add({{0, 0, 0.5f, 0.5f}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}}, 7);
    Add({{0, 0, 0.5f, 0.5f}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}}, -1);
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    for (int p = 0; p < 3; ++p) {
        // Each quad has four vertices, so vertex 4 * p is quad p's first. Unchanged u and an
        // unmarked colour show that none was prepared.
        EXPECT_EQ(list_.vertices[4 * p].u, 0.5f);
        EXPECT_EQ(list_.vertices[4 * p].colour, 0u);
    }
    EXPECT_EQ(back_.At(320, 240), 0);
}

TEST_F(SoftTest, ScanlineModeDrawsEvenRowsOnly) {
    LoadTextures({RedRampImage(16, 16)});
    raster_->SetScanlineMode(1);
    Add({{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}});
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    // Even rows 100 and 478 are drawn, and the odd rows below them stay zero.
    EXPECT_EQ(Red565(back_.At(100, 100)), 1);
    EXPECT_EQ(back_.At(100, 101), 0);
    EXPECT_EQ(Red565(back_.At(100, 478)), 1);
    EXPECT_EQ(back_.At(100, 479), 0);
}

TEST_F(SoftTest, PixelDoubleFillsTheSurfaceFromAHalfSizeView) {
    testkit::MapImage image = RedRampImage(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.indices[16 * y + x] = static_cast<uint8_t>(x + 1);
    LoadTextures({image});
    raster_->SetViewport(Rect::FromSize(0, 0, 320, 240));
    // The 320x240 view is doubled to fill the 640x480 surface.
    raster_->SetPixelDouble(1);
    Add({{0, 0, 0, 0}, {320, 0, 1, 0}, {320, 240, 1, 1}, {0, 240, 0, 1}});
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    const uint16_t* buffer = raster_->BackBuffer();
    for (int y : {0, 1, 100, 479})
        for (int x : {0, 1, 2, 3, 301, 639})
            EXPECT_EQ(back_.At(x, y), buffer[(y / 2) * kSoftBufferWidth + x / 2]) << x << "," << y;
}

TEST_F(SoftTest, PixelDoubleOfALargerViewDoublesItsTopLeftQuarter) {
    raster_->SetViewport(Rect::FromSize(0, 0, 640, 480));
    // Doubling still reads only a 320x240 source, so of a 640x480 view only the top-left quarter
    // appears.
    raster_->SetPixelDouble(1);
    // Buffer index 5 is row 0, column 5, so it covers the surface block from (10, 0) to (11, 1).
    raster_->BackBuffer()[5] = 0x7777;
    // Column 320 lies outside the doubled quarter, so this value must appear nowhere on the
    // surface.
    raster_->BackBuffer()[320] = 0x1111;
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    EXPECT_EQ(back_.At(10, 0), 0x7777);
    EXPECT_EQ(back_.At(11, 1), 0x7777);
    for (uint16_t p : back_.pixels)
        ASSERT_NE(p, 0x1111);
}

TEST_F(SoftTest, LockFailureLeavesTheSurfaceAlone) {
    // The first lock returns a failure that is neither busy nor lost, so nothing is retried.
    back_.lockResults = {static_cast<plat::HRESULT>(0x8007000Eu)};
    std::fill(back_.pixels.begin(), back_.pixels.end(), 0x4321);
    raster_->SetViewport(Rect::FromSize(0, 40, 640, 400));
    // A failed lock is returned and also kept as the last status. The surface keeps its fill
    // because nothing was copied.
    EXPECT_EQ(raster_->DrawPolygons(list_), kRasterLockFailed);
    EXPECT_EQ(raster_->LastStatus(), kRasterLockFailed);
    for (uint16_t p : back_.pixels)
        ASSERT_EQ(p, 0x4321);
    // Busy: locked again with waiting. Lost: restored, then locked with waiting.
    back_.lockResults = {plat::DDERR_SURFACEBUSY};
    back_.lockFlags.clear();
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    EXPECT_EQ(back_.lockFlags, (std::vector<uint32_t>{0, plat::DDLOCK_WAIT}));
    back_.lockResults = {plat::DDERR_SURFACELOST};
    back_.lockFlags.clear();
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    EXPECT_EQ(back_.restores, 1);
    EXPECT_EQ(back_.lockFlags, (std::vector<uint32_t>{0, plat::DDLOCK_WAIT}));
    back_.lockResults = {plat::DDERR_SURFACELOST};
    // Restoring the lost surface fails, so no second lock is tried and the frame reports
    // kRasterLockFailed.
    back_.restoreResult = plat::E_FAIL;
    EXPECT_EQ(raster_->DrawPolygons(list_), kRasterLockFailed);
}

TEST_F(SoftTest, FlipRestoresALostSurfaceAndReportsOtherFailures) {
    primary_.flipResult = plat::DDERR_SURFACELOST;
    // A lost surface during Flip is not reported as an error, but it is checked for loss at least
    // once.
    EXPECT_EQ(raster_->Flip(), 0);
    EXPECT_GE(primary_.lostChecks, 1);
    primary_.flipResult = plat::DD_OK;
    EXPECT_EQ(raster_->Flip(), 0);
    plat::ScopedDebugCapture capture;
    primary_.flipResult = plat::DDERR_NOTFLIPPABLE;
    EXPECT_EQ(raster_->Flip(), plat::DDERR_NOTFLIPPABLE);
    // Any other flip failure is returned as is and logged, with a message plus the generic error
    // text.
    EXPECT_TRUE(capture.Contains("Rasterizer: Flipping surface failed.\r\nUnknown error code."));
}

TEST_F(SoftTest, PumpRunsBeforeEvery300thPolygonAndCanAbandonTheFrame) {
    LoadTextures({RedRampImage(16, 16)});
    // Each triangle is three vertices, so polygon i starts at vertex 3 * i.
    for (int i = 0; i < 1000; ++i)
        Add({{10, 10, 0, 0}, {20, 10, 1, 0}, {20, 20, 1, 1}});
    int pumps = 0;
    raster_->SetMessagePump([&pumps] { ++pumps; });
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    // The pump runs before polygon 299, the 300th, and then every 300 polygons. With 1000 polygons
    // that is indices 299, 599 and 899, so 3 pumps.
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(back_.locks, 1);

    ClearList();
    for (int i = 0; i < 400; ++i)
        Add({{10, 10, 0, 0}, {20, 10, 1, 0}, {20, 20, 1, 1}});
    // This pump abandons the frame at its first call, before polygon 299.
    raster_->SetMessagePump([] { gFrameAbandoned = 1; });
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    // The flag is global, so it is cleared before any later drawing could see it.
    gFrameAbandoned = 0;
    // The lock count is still 1 from the first frame, so the abandoned frame locked and presented
    // nothing.
    EXPECT_EQ(back_.locks, 1);  // nothing presented
    // Polygons from the 300th on were not prepared.
    EXPECT_EQ(list_.vertices[3 * 298].colour, 1u);
    EXPECT_EQ(list_.vertices[3 * 299].colour, 0u);
}

// With no program host installed, the engine's defaults do nothing and say nothing: no pump
// during a long frame, no progress window, no held item over the view.
TEST_F(SoftTest, DefaultsWithNoHostAreQuiet) {
    LoadTextures({RedRampImage(16, 16)});
    for (int i = 0; i < 400; ++i)
        Add({{10, 10, 0, 0}, {20, 10, 1, 0}, {20, 20, 1, 1}});
    const int savedLevel = gnDebugLevel;
    // The debug level is raised so that any output would be captured. It is restored before the
    // check.
    gnDebugLevel = 1;
    plat::ScopedDebugCapture capture;
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    WorldViewHost host;
    // The default host's progress window is created and begun, and must log nothing.
    host.MakeProgress("title", "text")->Begin();
    host.RedrawHeldItem();
    gnDebugLevel = savedLevel;
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(SoftTest, ViewportIsHeldInsideTheFrameBuffer) {
    // The requested view is clamped to the buffer. Left -10 becomes 0, and right and bottom become
    // the last column and row. Top 500 is kept.
    raster_->SetViewport(Rect::FromSize(-10, 500, 900, 400));
    EXPECT_EQ(raster_->View().left, 0);
    EXPECT_EQ(raster_->View().top, 500);
    EXPECT_EQ(raster_->View().right, kSoftBufferWidth - 1);
    EXPECT_EQ(raster_->View().bottom, kSoftBufferHeight - 1);
    // Drawing with the clamped view still succeeds.
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
}

TEST_F(SoftTest, DrawNumberWritesFiveBySevenDigitsOverAClearedBox) {
    raster_->SetViewport(Rect::FromSize(10, 20, 100, 100));
    uint16_t* b = raster_->BackBuffer();
    auto at = [&](int x, int y) { return b[(20 + y) * kSoftBufferWidth + 10 + x]; };
    // Row 0 of the first 21 columns is pre-filled, so every zero found there afterwards was
    // cleared by DrawNumber.
    for (int x = 0; x < 21; ++x)
        b[20 * kSoftBufferWidth + 10 + x] = 0x5555;
    // Three digit cells are seven columns apart, 21 columns in all. The digits 4 and 2 fill the
    // first two cells, and the third cell is cleared but stays blank.
    raster_->DrawNumber(3, 42, 0, 0, 0xFFFF);
    EXPECT_EQ(at(3, 0), 0xFFFF);  // '4', row 0: 00010
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(0, 4), 0xFFFF);  // '4', row 4: 11111
    for (int x = 7; x < 12; ++x)
        EXPECT_EQ(at(x, 6), 0xFFFF);  // '2', row 6: 11111
    // The third cell, columns 14 to 20, is cleared to zero and holds no digit.
    for (int x = 14; x < 21; ++x)
        EXPECT_EQ(at(x, 0), 0);
    raster_->DrawNumber(2, 0, 30, 0, 0x1111);
    EXPECT_EQ(at(31, 0), 0x1111);  // one '0', row 0: 01110
    // With two cells from column 30, the second cell starting at column 37 is cleared but left
    // blank.
    EXPECT_EQ(at(37 + 1, 0), 0);
}

TEST_F(SoftTest, WireframeDrawsTheEdgesAndWaitsForTheFrameTime) {
    Add({{10, 10, 0, 0}, {50, 10, 1, 0}, {50, 30, 1, 1}});
    const uint32_t before = plat::timeGetTime();
    ASSERT_EQ(raster_->DrawWireframe(list_), 0);
    // Wireframe drawing waits out a frame time of more than 16 ms before it returns.
    EXPECT_GT(plat::timeGetTime() - before, 16u);
    EXPECT_EQ(back_.locks, 1);
    const uint16_t* b = raster_->BackBuffer();
    EXPECT_EQ(b[10 * kSoftBufferWidth + 30], 0x7FE0);  // top edge
    EXPECT_EQ(b[20 * kSoftBufferWidth + 50], 0x7FE0);  // right edge
    // The closing edge runs from (50, 30) back to (10, 10), so at column 30 it passes row 20.
    EXPECT_EQ(b[20 * kSoftBufferWidth + 30], 0x7FE0);  // the closing diagonal
    // Point (20, 25) lies on none of the three edges and stays zero.
    EXPECT_EQ(b[25 * kSoftBufferWidth + 20], 0);
}

class SoftLargeTest : public SoftTest {
protected:
    // The fixture gives this test an 800x600 surface.
    SoftLargeTest() : SoftTest(800, 600, false) {}
};

TEST_F(SoftLargeTest, AnEightHundredBySixHundredViewIsDrawnWhole) {
    LoadTextures({RedRampImage(16, 16)});
    raster_->SetViewport(Rect::FromSize(0, 0, 800, 600));
    Add({{0, 0, 0, 0}, {800, 0, 1, 0}, {800, 600, 1, 1}, {0, 600, 0, 1}});
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    // This surface uses the 5-5-5 layout, so red sits above bit 10. The ramp's red level of 1
    // reaches both far corners.
    EXPECT_EQ(back_.At(799, 599) >> 10, 1);
    EXPECT_EQ(back_.At(0, 0) >> 10, 1);
    // A smaller view leaves border tiles all round, the last row of tiles cut by the surface.
    raster_->SetViewport(Rect::FromSize(80, 60, 640, 480));
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    std::vector<uint16_t> tile(32 * 32);
    FillBorderTile555(reinterpret_cast<uint8_t*>(tile.data()), 64);
    // Pixel (790, 590) is border, taken from tile row 590 % 32 = 14 and column 790 % 32 = 22.
    EXPECT_EQ(back_.At(790, 590), tile[(590 % 32) * 32 + 790 % 32]);
    EXPECT_EQ(back_.At(3, 300), tile[(300 % 32) * 32 + 3]);
}

}  // namespace
