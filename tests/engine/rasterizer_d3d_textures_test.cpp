// The device rasterizer's textures on the reference 3-D device: formats, mip chains, palettes
// and colour keys, registration, locks, and the box room drawn by both rasterizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/program_resources.h"
#include "engine/camera.h"
#include "engine/rasterizer_soft.h"
#include "platform/gdi.h"
#include "platform/resource_module.h"
#include "testkit/dib_writer.h"
#include "tests/engine/d3d_fixture.h"

namespace {

using namespace d3dtest;
using plat::DDSURFACEDESC;
using plat::Direct3DConfig;
using plat::DisplayDriverConfig;
using plat::DisplaySurface;

// Returns the registration's surface as the reference device's surface, so a test can read its
// memory, caps, palette and chain.
DisplaySurface* SurfaceOf(const TextureRegistration& entry) {
    return plat::AsDisplaySurface(entry.surface.Get());
}

// Rows are Pitch() bytes apart, and the pitch can be larger than the width.
uint8_t Texel8(const DisplaySurface* s, int x, int y) {
    return s->Memory()[static_cast<size_t>(y) * s->Pitch() + x];
}

// Reads the two bytes of a texel with the low byte first.
uint16_t Texel16(const DisplaySurface* s, int x, int y) {
    const uint8_t* p = s->Memory() + static_cast<size_t>(y) * s->Pitch() + 2 * x;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The default driver with its texture formats replaced by one, so Init has only that format to
// choose.
DisplayDriverConfig OnlyFormat(DDSURFACEDESC format) {
    DisplayDriverConfig driver = Driver();
    driver.direct3d.textureFormats = {format};
    return driver;
}

// RecordTextureFormat counts the set bits of each mask: 0xF800 gives 5, 0x07E0 gives 6 and 0x001F
// gives 5. colourBits is the sum of the red, green and blue runs, so 5-6-5 gives 16. With the
// alpha mask 0x8000, 5-5-5 gives 15 and alpha 1. A palettized format's colourBits equals its
// palette bits. A palettized format with alpha pixels is refused, and so is an RGB format with no
// red mask.
TEST(TextureFormatTest, RecordingCountsMaskRunsAndSkipsUnusableFormats) {
    TextureFormat f;
    EXPECT_TRUE(RecordTextureFormat(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), &f));
    EXPECT_EQ(f.palettized, 0);
    EXPECT_EQ(f.redBits, 5);
    EXPECT_EQ(f.greenBits, 6);
    EXPECT_EQ(f.blueBits, 5);
    EXPECT_EQ(f.alphaBits, 0);
    EXPECT_EQ(f.colourBits, 16);
    EXPECT_TRUE(
        RecordTextureFormat(Direct3DConfig::RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000), &f));
    EXPECT_EQ(f.alphaBits, 1);
    EXPECT_EQ(f.colourBits, 15);
    EXPECT_TRUE(RecordTextureFormat(Direct3DConfig::PalettisedFormat(4), &f));
    EXPECT_EQ(f.palettized, 1);
    EXPECT_EQ(f.paletteBits, 4);
    EXPECT_EQ(f.colourBits, 4);
    DDSURFACEDESC alphaPalette = Direct3DConfig::PalettisedFormat(8);
    alphaPalette.pixelFlags |= plat::DDPF_ALPHAPIXELS;
    EXPECT_FALSE(RecordTextureFormat(alphaPalette, &f));
    EXPECT_FALSE(RecordTextureFormat(Direct3DConfig::RgbFormat(16, 0, 0x07E0, 0x001F), &f));
}

// ChooseTextureFormat returns the index of its pick among the recorded formats, or -1. The cases
// give this order: the 8-bit palette before 5-6-5 and 5-5-5; 5-5-5 before 5-6-5 and 1-5-5-5; 5-6-5
// before 1-5-5-5; and 1-5-5-5 before 4-4-4-4. Neither 4-4-4-4 nor the 8-bit 3-3-2 RGB format is
// picked at all.
TEST(TextureFormatTest, ChoiceOrder) {
    auto record = [](std::vector<DDSURFACEDESC> descs) {
        std::vector<TextureFormat> formats;
        for (const DDSURFACEDESC& d : descs) {
            TextureFormat f;
            if (RecordTextureFormat(d, &f)) formats.push_back(f);
        }
        return ChooseTextureFormat(formats);
    };
    const DDSURFACEDESC pal8 = Direct3DConfig::PalettisedFormat(8);
    const DDSURFACEDESC f555 = Direct3DConfig::RgbFormat(16, 0x7C00, 0x03E0, 0x001F);
    const DDSURFACEDESC f565 = Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F);
    const DDSURFACEDESC f1555 = Direct3DConfig::RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    const DDSURFACEDESC f4444 = Direct3DConfig::RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    const DDSURFACEDESC rgb8 = Direct3DConfig::RgbFormat(8, 0xE0, 0x1C, 0x03);
    EXPECT_EQ(record({f565, f555, pal8}), 2);
    EXPECT_EQ(record({rgb8, f1555, f565, f555}), 3);  // 15 bits without a single alpha bit
    EXPECT_EQ(record({f1555, f565}), 1);
    EXPECT_EQ(record({f4444, f1555}), 1);  // the 1-5-5-5 fall-back
    EXPECT_EQ(record({f4444, rgb8}), -1);
}

TEST(TextureFormatTest, BitDepthFlags) {
    // 15 is not among the depths with a flag, and BitDepthFlag answers -100 for it.
    const int32_t bits[] = {1, 2, 4, 8, 16, 24, 32, 15};
    const int32_t flags[] = {0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100, -100};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(RasterizerD3D::BitDepthFlag(bits[i]), flags[i]) << bits[i];
}

// An 8-bit texture loaded in AGP mode gets key 0, the handle LoadTextures returned, a non-local
// video surface of the image's size, and a palette. Because the image is not colour keyed, it gets
// no colour key. FindTexture maps a handle to its entry and answers -1 for a handle that was never
// issued.
TEST_F(D3DTest, EightBitTexturesGetTheirPaletteAndHandle) {
    Start(kDeviceAgp);
    LoadWorld({SolidImage(32, 16, 5)});
    const uint32_t handle = LoadTextures(1)[0];
    ASSERT_EQ(raster_->RegistrationCount(), 1);
    const TextureRegistration& entry = raster_->Registration(0);
    EXPECT_EQ(entry.key, 0);
    EXPECT_EQ(entry.handle, handle);
    EXPECT_EQ(raster_->HandleOf(0), handle);
    DisplaySurface* s = SurfaceOf(entry);
    EXPECT_EQ(s->Width(), 32);
    EXPECT_EQ(s->Height(), 16);
    EXPECT_TRUE(s->Caps() & plat::DDSCAPS_NONLOCALVIDMEM);
    EXPECT_EQ(Texel8(s, 31, 15), 5);
    plat::PALETTEENTRY e[6];
    ASSERT_NE(s->Palette(), nullptr);
    ASSERT_EQ(s->Palette()->GetEntries(0, 0, 6, e), plat::DD_OK);
    EXPECT_EQ(e[5].red, 40);
    EXPECT_EQ(e[5].green, 215);
    EXPECT_EQ(s->ColorKey(), nullptr);
    EXPECT_EQ(raster_->FindTexture(handle), 0);
    EXPECT_EQ(raster_->FindTexture(handle + 100), -1);
}

// gMipMapping is a global read when textures are loaded, so it is set before Start. The texture
// stores three images, 64, 32 and 16 wide. With level 1 chosen, the chain starts at the 32-wide
// image and ends after the 16-wide one.
TEST_F(D3DTest, MipMappingFillsAChainFromTheChosenLevelOn) {
    gMipMapping = 1;
    Start(kDeviceEmulation);
    testkit::MapTexture three;
    three.levelCount = 3;
    three.images[0] = 0;
    three.images[1] = 1;
    three.images[2] = 2;
    LoadWorld({SolidImage(64, 64, 1), SolidImage(32, 32, 2), SolidImage(16, 16, 3)}, 0, {three});
    world_->Library().Textures()[0].chosenLevel = 1;
    LoadTextures(1);
    DisplaySurface* top = SurfaceOf(raster_->Registration(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Width(), 32);
    EXPECT_EQ(Texel8(top, 0, 0), 2);
    DisplaySurface* next = top->NextLevel();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Width(), 16);
    EXPECT_EQ(Texel8(next, 15, 15), 3);
    EXPECT_EQ(next->NextLevel(), nullptr);
    // Each level has a palette of its own; the registration keeps the top one.
    EXPECT_NE(next->Palette(), nullptr);
    EXPECT_EQ(top->Palette(), raster_->Registration(0).palette.Get());
    // Without mip-mapping the chosen level alone.
    gMipMapping = 0;
    raster_->ReleaseAllTextures();
    LoadTextures(1);
    EXPECT_EQ(SurfaceOf(raster_->Registration(0))->NextLevel(), nullptr);
}

// Only one 64 x 32 image is stored. For level 2 it is halved twice, to 64 >> 2 = 16 by 32 >> 2 =
// 8. No further levels are built, even with mip-mapping on.
TEST_F(D3DTest, ALevelBeyondTheStoredOnesIsTheLastImageShrunk) {
    gMipMapping = 1;
    Start(kDeviceEmulation);
    LoadWorld({SolidImage(64, 32, 4)});
    world_->Library().Textures()[0].chosenLevel = 2;
    LoadTextures(1);
    DisplaySurface* s = SurfaceOf(raster_->Registration(0));
    EXPECT_EQ(s->Width(), 16);
    EXPECT_EQ(s->Height(), 8);
    EXPECT_EQ(s->NextLevel(), nullptr);
    EXPECT_EQ(Texel8(s, 15, 7), 4);
}

// An 8-bit keyed texture gets a key of 0 at both ends. With the global gColorKeyHigh set, the key
// becomes 255 once the texture is loaded again.
TEST_F(D3DTest, ColourKeysByTexelDepthAndSwitch) {
    Start(kDeviceEmulation);
    LoadWorld({SolidImage(16, 16, 1, kImageColourKeyed)});
    LoadTextures(1);
    ASSERT_NE(SurfaceOf(raster_->Registration(0))->ColorKey(), nullptr);
    EXPECT_EQ(SurfaceOf(raster_->Registration(0))->ColorKey()->low, 0u);
    EXPECT_EQ(SurfaceOf(raster_->Registration(0))->ColorKey()->high, 0u);
    gColorKeyHigh = 1;
    raster_->ReleaseAllTextures();
    LoadTextures(1);
    EXPECT_EQ(SurfaceOf(raster_->Registration(0))->ColorKey()->low, 255u);
    // 16-bit texels key 0, in every device mode (the local-video copy too).
    for (const int32_t mode : {kDeviceEmulation, kDeviceAgp, kDeviceLocal}) {
        SCOPED_TRACE(mode);
        Start(mode, OnlyFormat(Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F)));
        EXPECT_EQ(raster_->GetTextureBitDepth(), 16);
        LoadWorld({SolidImage(16, 16, 1, kImageColourKeyed)}, kTextureFormatRgb565);
        LoadTextures(1);
        // The texel below packs entry 1 like this: red 8 >> 3 = 1 into bit 11 gives 0x0800; green
        // 247 >> 2 = 61 into bit 5 gives 0x07A0; blue 4 >> 3 = 0. The sum is 0x0FA0.
        DisplaySurface* s = SurfaceOf(raster_->Registration(0));
        ASSERT_NE(s->ColorKey(), nullptr);
        EXPECT_EQ(s->ColorKey()->low, 0u);
        EXPECT_EQ(s->ColorKey()->high, 0u);
        // Entry 1 (8, 247, 4) packed 5-6-5.
        EXPECT_EQ(Texel16(s, 3, 3), 0x0FA0);
    }
}

// In local video mode a texture is first made in system memory and then copied with LoadTexture
// into a video-memory surface. Both surfaces get a handle, hence the two GetTextureHandle calls.
// The source is released afterwards, so the live count rises by one, and ReleaseAllTextures brings
// it back.
TEST_F(D3DTest, LocalVideoTexturesAreCopiedFromSystemMemory) {
    Start(kDeviceLocal);
    LoadWorld({SolidImage(32, 32, 6)});
    const int live = Display()->LiveSurfaces();
    calls_->ClearLog();
    const uint32_t handle = LoadTextures(1)[0];
    EXPECT_EQ(calls_->Count("LoadTexture"), 1);
    EXPECT_EQ(calls_->Count("GetTextureHandle"), 2);
    // The system-memory source is given back: one surface more, in video memory.
    EXPECT_EQ(Display()->LiveSurfaces(), live + 1);
    DisplaySurface* s = SurfaceOf(raster_->Registration(0));
    EXPECT_TRUE(s->Caps() & plat::DDSCAPS_VIDEOMEMORY);
    EXPECT_FALSE(s->Caps() & plat::DDSCAPS_SYSTEMMEMORY);
    EXPECT_EQ(Texel8(s, 10, 10), 6);
    EXPECT_NE(s->Palette(), nullptr);
    EXPECT_EQ(raster_->HandleOf(0), handle);
    raster_->ReleaseAllTextures();
    EXPECT_EQ(Display()->LiveSurfaces(), live);
}

TEST_F(D3DTest, FailuresHalfWayGiveEverySurfaceBack) {
    Start(kDeviceLocal);
    LoadWorld({SolidImage(16, 16), SolidImage(16, 16)});
    const int live = Display()->LiveSurfaces();
    const plat::HRESULT bad = plat::MakeDisplayResult(995);
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"CreateTexture", "RasterizerD3D::RegisterTexture() failed."},
        {"GetTextureHandle", "Could not get the Source texture handle in RegisterTexture()"},
        {"LoadTexture", "Could not load texture into video memory in RegisterTexture()"},
    };
    // Each failure step is injected once. Every step must log its own text, leave the caller's
    // handle at 77, register nothing, and give back every surface made so far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        calls_->FailNext(c.call, bad);
        plat::ScopedDebugCapture debug;
        uint32_t handle = 77;
        EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), bad);
        EXPECT_TRUE(debug.Contains(c.message));
        EXPECT_EQ(handle, 77u);
        EXPECT_EQ(raster_->RegistrationCount(), 0);
        EXPECT_EQ(Display()->LiveSurfaces(), live);
    }
    // A damaged image.
    testkit::MapImage damaged = SolidImage(16, 16);
    damaged.damageStream = true;
    LoadWorld({damaged});
    plat::ScopedDebugCapture debug;
    uint32_t handle = 0;
    // A damaged image stream answers DDERR_NOTFOUND, and the surfaces are still given back.
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), plat::DDERR_NOTFOUND);
    EXPECT_TRUE(debug.Contains("Could not load the texture from complist in LoadTexture()"));
    EXPECT_EQ(Display()->LiveSurfaces(), live);
    // A texture the library does not have.
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 5, &handle), plat::E_INVALIDARG);
    EXPECT_EQ(raster_->LoadLibraryTexture(nullptr, 0, &handle), plat::E_INVALIDARG);
}

// Only 6,000 bytes of AGP memory are free. The first 64 x 64 8-bit texture takes 4,096, which
// leaves 1,904, too little for the second 4,096, so the second load answers
// DDERR_OUTOFVIDEOMEMORY.
TEST_F(D3DTest, AgpTexturesBeyondTheFreeMemoryAnswerOutOfVideoMemory) {
    DisplayDriverConfig driver = Driver();
    driver.trackVideoMemory = true;
    driver.videoMemory.nonLocalFree = 6000;
    Start(kDeviceAgp, driver);
    LoadWorld({SolidImage(64, 64), SolidImage(64, 64)});
    uint32_t handle = 0;
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), 0);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 1, &handle), plat::DDERR_OUTOFVIDEOMEMORY);
    EXPECT_TRUE(debug.Contains("Could not Create the Surface in LoadTexture()"));
}

TEST_F(D3DTest, RegistrationsStopAt256AndKeysOutsideTheTable) {
    Start(kDeviceEmulation);
    LoadWorld({SolidImage(16, 16)});
    uint32_t handle = 0;
    // The same library texture is registered 256 times, filling every entry. Loading it again
    // answers E_INVALIDARG.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), 0) << i;
    EXPECT_EQ(raster_->RegistrationCount(), 256);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), plat::E_INVALIDARG);
    EXPECT_TRUE(debug.Contains("RasterizerD3D::RegisterTexture() failed."));
    raster_->ReleaseAllTextures();
    ComRef<plat::IDirectDrawSurface> surface;
    ASSERT_EQ(raster_->LoadSolidTexture(&surface, nullptr, 8, 8, 16), 0);
    // Keys run from 0 to 255, so key 256 is refused even though the table is empty after the
    // release.
    EXPECT_EQ(raster_->RegisterTexture(&handle, std::move(surface), {}, 256, 0),
              plat::E_INVALIDARG);
    EXPECT_EQ(raster_->RegistrationCount(), 0);
}

// One texture given back by its handle or its entry: the others keep theirs, and the freed
// entry is the next one registered.
TEST_F(D3DTest, OneTextureIsReleasedByHandleOrByEntry) {
    Start(kDeviceEmulation);
    LoadWorld({SolidImage(16, 16, 1), SolidImage(16, 16, 2), SolidImage(16, 16, 3)});
    const std::vector<uint32_t> handles = LoadTextures(3);
    ASSERT_EQ(raster_->RegistrationCount(), 3);
    EXPECT_EQ(raster_->ReleaseTexture(handles[1]), 0);
    EXPECT_FALSE(raster_->Registration(1).Used());
    EXPECT_EQ(raster_->HandleOf(1), 0u);
    EXPECT_EQ(raster_->FindTexture(handles[1]), -1);
    EXPECT_EQ(raster_->FindTexture(handles[0]), 0);
    EXPECT_EQ(raster_->FindTexture(handles[2]), 2);
    EXPECT_EQ(raster_->ReleaseTexture(handles[1]), plat::E_INVALIDARG) << "already given back";
    EXPECT_EQ(raster_->ReleaseTextureEntry(2), 0);
    EXPECT_EQ(raster_->HandleOf(2), 0u);
    EXPECT_EQ(raster_->HandleOf(0), handles[0]);
    // Refused entries: -1 and 256 lie outside the table, 1 and 2 were just freed, and 3 was never
    // used.
    for (const int32_t entry : {-1, 1, 2, 3, 256})
        EXPECT_EQ(raster_->ReleaseTextureEntry(entry), plat::E_INVALIDARG) << entry;
    uint32_t handle = 0;
    // Entries 1 and 2 are both free, and the new registration takes the lower one.
    ASSERT_EQ(raster_->LoadLibraryTexture(world_.get(), 1, &handle), 0);
    EXPECT_EQ(raster_->Registration(1).key, 1);
    EXPECT_EQ(raster_->FindTexture(handle), 1);
}

// Rows are cut to the surface's height and pitch and to what the source holds.
TEST(CopyRowsTest, RowsStopAtTheSurfaceAndTheSource) {
    // The third argument is the source's row stride, the fourth the bytes per row, and the fifth
    // the rows asked for. In the first call, 4 rows are asked of a 3-row surface, so 3 rows are
    // copied. Row r takes source bytes 5r to 5r + 2 and is placed at offset 4r, which gives 1 2 3,
    // 6 7 8 and 11 12 13, and the fourth row stays 0.
    std::vector<uint8_t> surface(4 * 6, 0);
    plat::DDSURFACEDESC locked;
    locked.width = 3;
    locked.height = 3;
    locked.pitch = 4;
    locked.surface = surface.data();
    std::vector<uint8_t> source(5 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(CopyRowsToLockedSurface(locked, source, 5, 3, 4), 3);
    const std::vector<uint8_t> three = {1, 2, 3, 0, 6, 7, 8, 0, 11, 12, 13, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(surface.begin(), surface.begin() + 16), three);
    std::fill(surface.begin(), surface.end(), 0);
    // A row wider than the pitch is cut to it; a source of two and a half rows gives two.
    EXPECT_EQ(CopyRowsToLockedSurface(locked, std::span(source).first(12), 5, 9, 3), 2);
    // A 9-byte row is cut to the 4-byte pitch, so surface[3] takes source[3] = 4 and row 1 starts
    // with source[5] = 6. Twelve source bytes hold 12 / 5 = 2 whole rows, so surface[8] is
    // untouched.
    EXPECT_EQ(surface[3], 4);
    EXPECT_EQ(surface[4], 6);
    EXPECT_EQ(surface[8], 0);
    plat::DDSURFACEDESC none;
    // An unfilled descriptor and a zero source stride both copy no rows.
    EXPECT_EQ(CopyRowsToLockedSurface(none, source, 5, 3, 2), 0);
    EXPECT_EQ(CopyRowsToLockedSurface(locked, source, 0, 3, 2), 0);
}

// ---- bitmaps ----

// The pixels (0x00RRGGBB, rows top first) of a bitmap by the name the loaders take.
std::vector<uint32_t> BitmapPixels(const char* name, int* width, int* height) {
    // If the bitmap cannot be loaded, the empty vector is returned with width and height
    // unchanged, and the failed expectation records the name. The bitmap handle is deleted once
    // its pixels are read.
    std::vector<uint32_t> pixels;
    plat::HBITMAP bitmap = LoadNamedBitmap(name);
    EXPECT_NE(bitmap, nullptr) << name;
    if (bitmap) {
        EXPECT_TRUE(plat::GetBitmapPixels(bitmap, *width, *height, pixels));
        plat::DeleteObject(bitmap);
    }
    return pixels;
}

// An 8-bit bitmap file of 6 x 5 whose texels use the first 7 of 12 colours.
void PutPalettedBitmap(const testkit::TempDrive& drive, const char* path) {
    testkit::DibOptions o;
    o.bits = 8;
    o.fileHeader = true;
    // Each of the 12 palette colours is made from its index, so the colours differ from one
    // another.
    for (uint32_t i = 0; i < 12; ++i)
        o.palette.push_back(0x150000 * i + 0x0A00 * (12 - i) + 0x11 * (i % 4));
    std::vector<uint32_t> indices;
    // (i * 5) % 7 cycles through 0, 5, 3, 1, 6, 4, 2, so the 30 texels use indices 0 to 6 only.
    for (uint32_t i = 0; i < 30; ++i)
        indices.push_back((i * 5) % 7);
    const std::vector<uint8_t> file = testkit::WriteDib(6, 5, indices, o);
    drive.Put(path, std::string(file.begin(), file.end()));
}

// Bitmap #1045 is 320 wide and is stretched to 640 x 480. Screen x reads bitmap column x / 2, and
// screen y reads row y * height / 480. Each 0x00RRGGBB pixel is reduced to 5-6-5 by keeping the
// top 5, 6 and 5 bits of red, green and blue. Every seventh row and every third column is sampled.
TEST_F(D3DTest, TheProgramsBitmapIsStretchedOverTheBackBuffer) {
    ASSERT_TRUE(InstallProgramResources());
    Start(kDeviceEmulation);
    int width = 0, height = 0;
    const std::vector<uint32_t> picture = BitmapPixels("#1045", &width, &height);
    ASSERT_EQ(width, 320);
    EXPECT_EQ(raster_->LoadBitmapToBackbuffer("#1045"), 0);
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 3) {
            const uint32_t c = picture[static_cast<size_t>(y * height / 480) * width + x / 2];
            const auto expected = static_cast<uint16_t>(((c >> 19) & 31) << 11 |
                                                        ((c >> 10) & 63) << 5 | (c >> 3 & 31));
            ASSERT_EQ(BackPixel(x, y), expected) << x << "," << y;
        }
    }
    plat::ScopedDebugCapture debug;
    // A bitmap name that cannot be found answers E_FAIL and logs the failure.
    EXPECT_EQ(raster_->LoadBitmapToBackbuffer("NOTHERE.BMP"), plat::E_FAIL);
    EXPECT_TRUE(debug.Contains("Bitmap Load to Backbuffer failed."));
}

TEST_F(D3DTest, ABitmapTextureTakesTheFormatOfItsDepthAndPalettedOnesTheirColours) {
    PutPalettedBitmap(drive_, "ART/PALETTED.BMP");
    testkit::DibOptions rgb;
    rgb.fileHeader = true;
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 12; ++i)
        colours.push_back(0x1F0000 * (i % 8) + 0x0700 * i + 0x33 * (i % 5));
    const std::vector<uint8_t> file = testkit::WriteDib(4, 3, colours, rgb);
    drive_.Put("ART/TRUE.BMP", std::string(file.begin(), file.end()));

    // Adds a 24-bit RGB format to the defaults, so the true-colour bitmap has a format of its own
    // depth.
    DisplayDriverConfig with24 = Driver();
    with24.direct3d.textureFormats.push_back(
        Direct3DConfig::RgbFormat(24, 0xFF0000, 0x00FF00, 0x0000FF));
    Start(kDeviceEmulation, with24);
    // 8 bits: each texel indexes the palette entry of its pixel's colour.
    ComRef<plat::IDirectDrawSurface> surface;
    // The file was put as ART/PALETTED.BMP, and the lower-case path still reaches it.
    ASSERT_EQ(raster_->LoadBitmapTexture(&surface, "C:\\art\\paletted.bmp"), 0)
        << raster_->LastErrorText();
    int width = 0, height = 0;
    std::vector<uint32_t> picture = BitmapPixels("C:\\ART\\PALETTED.BMP", &width, &height);
    DisplaySurface* s = plat::AsDisplaySurface(surface.Get());
    ASSERT_EQ(s->Width(), 6);
    ASSERT_EQ(s->Height(), 5);
    EXPECT_TRUE(s->Caps() & plat::DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(s->Palette(), nullptr);
    plat::PALETTEENTRY entries[256];
    ASSERT_EQ(s->Palette()->GetEntries(0, 0, 256, entries), plat::DD_OK);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Each texel's palette colour is compared with the bitmap's pixel. The indices
            // themselves may differ from the file's, as long as they lead to the same colour.
            const plat::PALETTEENTRY& e = entries[Texel8(s, x, y)];
            EXPECT_EQ(static_cast<uint32_t>(e.red) << 16 | e.green << 8 | e.blue,
                      picture[static_cast<size_t>(y) * 6 + x])
                << x << "," << y;
        }
    }
    // 24 bits: the texels are the pixels.
    ASSERT_EQ(raster_->LoadBitmapTexture(&surface, "C:\\ART\\TRUE.BMP"), 0)
        << raster_->LastErrorText();
    s = plat::AsDisplaySurface(surface.Get());
    ASSERT_EQ(s->Width(), 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // A 24-bit texel stores blue, green and red in that order.
            const uint8_t* t = s->Memory() + static_cast<size_t>(y) * s->Pitch() + 3 * x;
            EXPECT_EQ(static_cast<uint32_t>(t[2]) << 16 | t[1] << 8 | t[0],
                      colours[static_cast<size_t>(y) * 4 + x])
                << x << "," << y;
        }
    }
}

TEST_F(D3DTest, ABitmapTextureFailsWithoutItsBitmapOrAFormatOfItsDepth) {
    testkit::DibOptions rgb;
    rgb.fileHeader = true;
    const std::vector<uint8_t> file = testkit::WriteDib(2, 2, {1, 2, 3, 4}, rgb);
    drive_.Put("TRUE.BMP", std::string(file.begin(), file.end()));
    Start(kDeviceEmulation);  // no 24-bit texture format
    struct Case {
        const char* name;
        const char* bitmap;
        bool out;
        int32_t result;
    };
    // Every case must fail with the same debug text and leave no surface. The four cases are: a
    // 24-bit bitmap with no 24-bit format, a missing file, a null name, and a null place for the
    // result.
    const Case cases[] = {
        {"no depth like it", "TRUE.BMP", true, plat::E_NOTIMPL},
        {"no bitmap", "NONE.BMP", true, plat::E_FAIL},
        {"no name", nullptr, true, plat::E_INVALIDARG},
        {"nowhere to put it", "TRUE.BMP", false, plat::E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ScopedDebugCapture debug;
        ComRef<plat::IDirectDrawSurface> surface;
        EXPECT_EQ(raster_->LoadBitmapTexture(c.out ? &surface : nullptr, c.bitmap), c.result);
        EXPECT_FALSE(surface);
        EXPECT_TRUE(debug.Contains("Bitmap Texture Load failed."));
    }
}

// Texels alternate along x and along y, so (63, 63), whose coordinates sum to an even number,
// shows the first colour again. The same constants are expected at depths 16 and 15 without alpha,
// and the 1-5-5-5 format gets its own pair.
TEST_F(D3DTest, CheckerTexelsAlternateEveryTexel) {
    const struct {
        DDSURFACEDESC format;
        int32_t bits;
        uint16_t first, second;
    } cases[] = {
        {Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F), 16, 0x000F, 0x7FFF},
        {Direct3DConfig::RgbFormat(16, 0x7C00, 0x03E0, 0x001F), 15, 0x000F, 0x7FFF},
        {Direct3DConfig::RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000), 15, 0x00F0, 0xFFFE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        Start(kDeviceEmulation, OnlyFormat(c.format));
        ComRef<plat::IDirectDrawSurface> surface;
        ASSERT_EQ(raster_->LoadCheckerTexture(&surface, nullptr, 64, 64, c.bits, 0), 0);
        DisplaySurface* s = plat::AsDisplaySurface(surface.Get());
        EXPECT_EQ(s->Width(), 64);
        EXPECT_EQ(Texel16(s, 0, 0), c.first);
        EXPECT_EQ(Texel16(s, 1, 0), c.second);
        EXPECT_EQ(Texel16(s, 0, 1), c.second);
        EXPECT_EQ(Texel16(s, 63, 63), c.first);
    }
    Start(kDeviceEmulation);
    ComRef<plat::IDirectDrawSurface> surface;
    ComRef<plat::IDirectDrawPalette> palette;
    plat::ScopedDebugCapture debug;
    // At 8 bits, a null palette pointer answers E_INVALIDARG. A 24-bit request with the default
    // formats answers E_NOTIMPL.
    EXPECT_EQ(raster_->LoadCheckerTexture(&surface, nullptr, 64, 64, 8, 0), plat::E_INVALIDARG);
    EXPECT_TRUE(debug.Contains("Checker Texture Load failed."));
    EXPECT_EQ(raster_->LoadCheckerTexture(&surface, &palette, 64, 64, 24, 0), plat::E_NOTIMPL);
    // An 8-bit checker with a palette and last argument 2 starts with texel 1 and has a next level
    // with a palette of its own.
    ASSERT_EQ(raster_->LoadCheckerTexture(&surface, &palette, 8, 8, 8, 2), 0);
    DisplaySurface* s = plat::AsDisplaySurface(surface.Get());
    EXPECT_EQ(Texel8(s, 0, 0), 1);
    EXPECT_EQ(Texel8(s, 1, 0), 0);
    ASSERT_NE(s->NextLevel(), nullptr);
    EXPECT_NE(s->NextLevel()->Palette(), s->Palette());
}

TEST_F(D3DTest, LocksPalettesAndLookUps) {
    Start(kDeviceEmulation);
    LoadWorld({SolidImage(16, 16, 2)});
    const uint32_t handle = LoadTextures(1)[0];
    plat::ScopedDebugCapture debug;
    int32_t pitch = 0;
    // Entry 3 holds no registration, so the lock gives null and logs. Entry 0 is locked, a texel
    // is written through the returned pointer, and the surface is unlocked.
    EXPECT_EQ(raster_->LockRegisteredTexture(3, &pitch), nullptr);
    EXPECT_TRUE(debug.Contains("Could not find the texture in LockRegisteredTexture()"));
    uint8_t* texels = raster_->LockRegisteredTexture(0, &pitch);
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(pitch, SurfaceOf(raster_->Registration(0))->Pitch());
    EXPECT_EQ(texels[0], 2);
    texels[0] = 9;
    EXPECT_EQ(raster_->UnlockRegisteredTexture(0), 0);
    EXPECT_EQ(SurfaceOf(raster_->Registration(0))->LockCount(), 0);
    // A second unlock passes on the surface's DDERR_NOTLOCKED. An entry with no registration
    // answers E_INVALIDARG.
    EXPECT_EQ(raster_->UnlockRegisteredTexture(0), plat::DDERR_NOTLOCKED);
    EXPECT_TRUE(debug.Contains("Could not unlock the texture in UnlockRegisteredTexture()"));
    EXPECT_EQ(raster_->UnlockRegisteredTexture(4), plat::E_INVALIDARG);

    EXPECT_EQ(raster_->ChangeTexturePalette(0, {}), plat::E_INVALIDARG);
    EXPECT_TRUE(debug.Contains("Given a NULL pointer as a parameter in ChangeTexturePalette()"));
    // Four bytes per palette entry, with the fourth byte unused. Eight bytes therefore change
    // entries 0 and 1 only, which is why entry 2 keeps its loaded colour.
    const uint8_t entries[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    EXPECT_EQ(raster_->ChangeTexturePalette(5, entries), plat::E_INVALIDARG);
    EXPECT_EQ(raster_->ChangeTexturePalette(0, entries), 0);
    plat::PALETTEENTRY e[3];
    ASSERT_EQ(SurfaceOf(raster_->Registration(0))->Palette()->GetEntries(0, 0, 3, e), plat::DD_OK);
    EXPECT_EQ(e[1].blue, 6);
    EXPECT_EQ(e[2].red, 16);  // beyond the count: as loaded

    EXPECT_EQ(raster_->FindTexture(handle), 0);
    // A replacement copies what the image and the surface both have, and the palette.
    std::vector<uint8_t> pixels(8 * 4, 7), palette(1024, 50);
    ReplacementImage image{8, 4, pixels, palette};
    EXPECT_EQ(raster_->ReplaceTexture(handle, image), 0);
    DisplaySurface* s = SurfaceOf(raster_->Registration(0));
    EXPECT_EQ(Texel8(s, 7, 3), 7);
    EXPECT_EQ(Texel8(s, 8, 3), 2);
    EXPECT_EQ(Texel8(s, 7, 4), 2);
    ASSERT_EQ(s->Palette()->GetEntries(0, 0, 1, e), plat::DD_OK);
    EXPECT_EQ(e[0].red, 50);
    EXPECT_EQ(raster_->ReplaceTexture(handle + 9, image), plat::E_INVALIDARG);
}

// The box room seen from inside through the camera, on the device rasterizer (hardware path) and
// on the software rasterizer, with one texture whose left half is entry 1 and right half entry
// 2. Both cover the whole view; a pixel is compared by which half it shows, and the colours of
// each half by 5-bit channel.
TEST_F(D3DTest, TheBoxRoomDrawsInEveryModeLikeTheSoftwareRasterizer) {
    // Columns 32 to 63 of every row are set to index 2, and columns 0 to 31 keep index 1.
    testkit::MapImage halves = SolidImage(64, 64, 1);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            halves.indices[static_cast<size_t>(y) * 64 + x] = 2;
    struct View {
        float yaw, pitch, x, z;
    } views[] = {{0, 0, 0, 0}, {0.6f, 0.2f, 1, -2}, {2.5f, -0.4f, -3, 3}};
    // Sets up the camera, brings the world's objects and visibility up to date for its position,
    // and transforms the visible polygons by the chosen path. It then draws one frame. The back
    // buffer is read before Flip, because once Flip has run the drawn frame is no longer in the
    // back buffer.
    auto render = [&](Rasterizer& raster, bool hardware, const View& v) {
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
        if (hardware)
            camera.TransformAndClipHardware(VisibleGeometry::Of(world_->Bsp()), visible,
                                            world_->VisiblePolygons().data());
        else
            camera.TransformAndClipSoftware(VisibleGeometry::Of(world_->Bsp()), visible,
                                            world_->VisiblePolygons().data());
        EXPECT_EQ(raster.BeginFrame(), 0);
        EXPECT_EQ(raster.DrawPolygons(camera.List()), 0);
        std::vector<uint16_t> frame(640 * 480);
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px)
                frame[static_cast<size_t>(py) * 640 + px] = BackPixel(px, py);
        EXPECT_EQ(raster.Flip(), 0);
        return frame;
    };
    for (const int32_t mode : {kDeviceEmulation, kDeviceAgp, kDeviceLocal}) {
        SCOPED_TRACE(mode);
        Start(mode);
        LoadWorld({halves});
        world_->SetGamma(kDefaultBrightnessTable);
        LoadTextures(1);
        // Point sampling, as the software rasterizer draws.
        EXPECT_EQ(raster_->SetFilterSettings(0, 0, 0), 0);
        // A software rasterizer on the same video object, drawing into the same back buffer that
        // BackPixel reads.
        RasterizerSoft soft(video_.get(), 3, 64u << 20);
        uint32_t handle = 0;
        ASSERT_EQ(soft.LoadLibraryTexture(world_.get(), 0, &handle), 0);
        soft.SetViewport(Rect::FromSize(0, 0, 640, 480));
        // The software rasterizer's exact 16-bit colours for the texture's entries 1 and 2 are the
        // reference for both halves.
        const uint16_t colourA = soft.Slot(0).palette[1], colourB = soft.Slot(0).palette[2];
        for (const View& v : views) {
            SCOPED_TRACE(v.yaw);
            const std::vector<uint16_t> device = render(*raster_, true, v);
            const std::vector<uint16_t> software = render(soft, false, v);
            int uncovered = 0, differing = 0, off = 0;
            for (size_t i = 0; i < device.size(); ++i) {
                const uint16_t d = device[i], s = software[i];
                uncovered += d == 0;
                // Allows one step in the 5-bit red and blue channels and two in the 6-bit green
                // channel. Two green steps equal one 5-bit step.
                auto near = [](uint16_t a, uint16_t b) {
                    return std::abs((a >> 11) - (b >> 11)) <= 1 &&
                           std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) <= 2 &&
                           std::abs((a & 31) - (b & 31)) <= 1;
                };
                // A device pixel is matched to a half within tolerance, while a software pixel
                // must match exactly. A half of 0 means neither colour.
                const int dh = near(d, colourA) ? 1 : near(d, colourB) ? 2 : 0;
                const int sh = s == colourA ? 1 : s == colourB ? 2 : 0;
                off += dh == 0;
                differing += dh != sh;
            }
            // No pixel may be 0 or off both colours. Fewer than 640 x 480 / 100 = 3,072 pixels may
            // disagree about which half they show.
            EXPECT_EQ(uncovered, 0);
            EXPECT_EQ(off, 0);
            EXPECT_LT(differing, 640 * 480 / 100);
        }
    }
}

}  // namespace
