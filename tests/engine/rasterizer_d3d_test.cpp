// The device rasterizer's device and frame on the reference 3-D device: Init in every device
// mode and every failure of it, render states, the memory figures, grouping and drawing of the
// display list, flipping and the rebuild after lost surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/d3d_fixture.h"

namespace {

using namespace d3dtest;
using plat::DisplayDriverConfig;

// Ends each line with a newline before joining, so a failed EXPECT_EQ on two call logs prints both
// logs one call per line. An empty vector joins to an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Each pass builds and initialises a rasterizer with Start, then checks the whole result of Init
// in that mode: one CreateDevice call, the 640 x 480 x 16 screen, the viewport, the exact sequence
// of render states, the texture limits and formats, and the z-buffer. The rasterizer is dropped at
// the end of a pass, so every mode begins with a new one.
TEST_F(D3DTest, InitMakesTheDeviceOfEachModeWithItsViewportAndStates) {
    const struct Case {
        int32_t mode;
        const char* device;
        bool blend;
        int32_t maxSide;  // the emulation device reports none: the 512 test gives 512
    } cases[] = {{kDeviceEmulation, "CreateDevice RGB", false, 512},
                 {kDeviceAgp, "CreateDevice HAL", true, 1024},
                 {kDeviceLocal, "CreateDevice HAL", true, 1024}};
    for (const Case& c : cases) {
        Start(c.mode);
        // Tags each failure with the mode, because the same assertions run once per mode.
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(calls_->Count("CreateDevice"), 1);
        EXPECT_EQ(calls_->Calls("CreateDevice")[0], c.device);
        EXPECT_EQ(raster_->ScreenWidth(), 640);
        EXPECT_EQ(raster_->ScreenHeight(), 480);
        EXPECT_EQ(raster_->ScreenBits(), 16);
        const plat::D3DVIEWPORT2& vp = raster_->ViewportDesc();
        EXPECT_EQ(vp.width, 640u);
        EXPECT_EQ(vp.height, 480u);
        // The clip window is 2 wide over 640 pixels, so over 480 pixels it is 2 x 480 / 640 = 1.5
        // high. Centred on zero, it runs from -1 to 1 across and from 0.75 down to -0.75.
        EXPECT_FLOAT_EQ(vp.clipX, -1.0f);
        EXPECT_FLOAT_EQ(vp.clipY, 0.75f);
        EXPECT_FLOAT_EQ(vp.clipWidth, 2.0f);
        EXPECT_FLOAT_EQ(vp.clipHeight, 1.5f);
        EXPECT_FLOAT_EQ(vp.maxZ, 3000.0f);
        EXPECT_EQ(calls_->Calls("SetViewport2")[0], "SetViewport2 0 0 640 480");
        // The default block {1, 4, 1, 1, 2, 2, ...} applied in order.
        std::vector<std::string> expected = {"SetRenderState 3 3",  "SetRenderState 4 1",
                                             "SetRenderState 41 1", "SetRenderState 7 1",
                                             "SetRenderState 14 1", "SetRenderState 23 4",
                                             "SetRenderState 19 2", "SetRenderState 20 1"};
        // Only the two hardware cases expect state 27, between state 20 and state 17. The
        // emulation log has 11 calls; the AGP and local logs have 12.
        if (c.blend) expected.push_back("SetRenderState 27 1");
        expected.insert(expected.end(),
                        {"SetRenderState 17 2", "SetRenderState 18 2", "SetRenderState 31 1"});
        // Compared as joined text, so the order of the calls counts as well as which calls were
        // made.
        EXPECT_EQ(Joined(calls_->Calls("SetRenderState")), Joined(expected));
        EXPECT_EQ(raster_->GetMaxTextureWidth(), c.maxSide);
        EXPECT_EQ(raster_->GetMaxTextureHeight(), c.maxSide);
        // The default formats: the 8-bit palettized one is chosen.
        EXPECT_EQ(raster_->FormatCount(), 5);
        EXPECT_EQ(raster_->ChosenFormat(), 0);
        EXPECT_EQ(raster_->GetTextureBitDepth(), 8);
        EXPECT_EQ(raster_->RequiresSquareTextures(), 0);
        // Textures are expected to be readable in emulation and AGP mode, and not in local video
        // mode.
        EXPECT_EQ(raster_->AreTexturesReadable(), c.mode == kDeviceLocal ? 0 : 1);
        EXPECT_NE(video_->zBufferSurface, nullptr);
        raster_.reset();
    }
}

// Sets the square-only bit in the hardware description and gives non-square limits. In AGP mode
// both limits are reported unchanged alongside the square-only flag.
TEST_F(D3DTest, SquareOnlyDevicesAreRecognised) {
    DisplayDriverConfig driver = Driver();
    driver.direct3d.hardware.triCaps.textureCaps |= plat::D3DPTEXTURECAPS_SQUAREONLY;
    driver.direct3d.hardware.maxTextureWidth = 256;
    driver.direct3d.hardware.maxTextureHeight = 128;
    Start(kDeviceAgp, driver);
    EXPECT_EQ(raster_->RequiresSquareTextures(), 1);
    EXPECT_EQ(raster_->GetMaxTextureWidth(), 256);
    EXPECT_EQ(raster_->GetMaxTextureHeight(), 128);
    // The emulation description is read in device mode 1: it is not square-only.
    raster_.reset();
    Start(kDeviceEmulation, driver);
    EXPECT_EQ(raster_->RequiresSquareTextures(), 0);
}

// caps2 = 0 takes AGP memory away. With raster mode 1, asking for AGP mode ends in local video
// mode, and Init also writes 2 back into the global gnRasterMode. That is why the global is set
// again before each Start.
TEST_F(D3DTest, RasterModeOneWithoutAgpBecomesLocalVideoTextures) {
    DisplayDriverConfig driver = Driver();
    driver.hardwareCaps.caps2 = 0;
    gnRasterMode = 1;
    Start(kDeviceAgp, driver);
    EXPECT_EQ(raster_->DeviceMode(), kDeviceLocal);
    EXPECT_EQ(gnRasterMode, 2);
    // With AGP memory nothing changes.
    raster_.reset();
    gnRasterMode = 1;
    Start(kDeviceAgp);
    EXPECT_EQ(raster_->DeviceMode(), kDeviceAgp);
    EXPECT_EQ(gnRasterMode, 1);
}

// One injected Init failure: the device call that fails, the debug text it must produce, and
// whether the Direct3D object and the device must still be held afterwards.
struct InjectedFailure {
    const char* call;
    const char* message;
    bool direct3dKept;
    bool deviceKept;
};

// The injected code is one the reference device does not produce on its own. Getting exactly that
// code back shows that Init passes on the failing call's own result and records it as LastStatus.
TEST_F(D3DTest, EveryInjectedInitFailureReportsReleasesAndAnswersItsStatus) {
    const plat::HRESULT kInjected = plat::MakeDisplayResult(999);
    const InjectedFailure cases[] = {
        {"CreateDirect3D", "Creation of IDirect3D2 failed.", false, false},
        {"CreateDevice", "Create D3D Device failed.", false, false},
        {"CreateViewport", "Create D3D viewport failed.", false, false},
        {"AddViewport", "Add D3D viewport failed.", false, false},
        {"SetViewport2", "SetViewport failed.", false, false},
        {"CreateMaterial", "Create Background Material failed.", false, false},
        {"EnumTextureFormats", "Enumeration of texture formats failed.", false, false},
    };
    for (const InjectedFailure& c : cases) {
        SCOPED_TRACE(c.call);
        // Make builds the rasterizer without initialising it, so the failure can be armed before
        // Init runs.
        Make(kDeviceAgp);
        // FailNext fails only the next call of that name. Every call Init makes before it
        // succeeds, so each case reaches a different step of Init.
        calls_->FailNext(c.call, kInjected);
        plat::ScopedDebugCapture debug;
        EXPECT_EQ(raster_->Init(), kInjected);
        EXPECT_TRUE(debug.Contains(std::string("Rasterizer: ") + c.message + "\r\n"));
        EXPECT_EQ(raster_->LastStatus(), kInjected);
        EXPECT_EQ(raster_->HasDirect3D(), c.direct3dKept);
        EXPECT_EQ(raster_->HasDevice(), c.deviceKept);
        // A rasterizer whose Init failed answers without touching a device.
        EXPECT_EQ(raster_->BeginFrame(), plat::CO_E_NOTINITIALIZED);
        AddQuad(0, 0, 10, 10);
        EXPECT_EQ(raster_->DrawPolygons(list_), plat::CO_E_NOTINITIALIZED);
        list_.Clear();
        raster_.reset();
    }
}

TEST_F(D3DTest, MemoryQueryFailuresEndInit) {
    // Device mode 2 on a driver without AGP memory (the raster mode is not 1, so no switch).
    DisplayDriverConfig noAgp = Driver();
    noAgp.hardwareCaps.caps2 = 0;
    // Init answers DDERR_INVALIDCAPS when the memory query has nothing to report, and no Direct3D
    // object is kept.
    Make(kDeviceAgp, noAgp);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->Init(), plat::DDERR_INVALIDCAPS);
    EXPECT_TRUE(debug.Contains("Attempt to get available AGP memory failed."));
    EXPECT_FALSE(raster_->HasDirect3D());
    // Device mode 4 on a driver that has no 3-D hardware to report texture memory.
    DisplayDriverConfig no3d = Driver();
    no3d.hardwareCaps.caps = 0;
    Make(kDeviceLocal, no3d);
    debug.Clear();
    EXPECT_EQ(raster_->Init(), plat::DDERR_INVALIDCAPS);
    EXPECT_TRUE(debug.Contains("Attempt to get available video memory failed."));
}

// Init answers the plain value 1, not a display HRESULT, when there is no room for the z-buffer.
// One 640 x 480 surface of 2-byte pixels is 614,400 bytes, which is 600 KB. The flip chain's pair
// therefore takes 1,200 KB of the 1,300 KB, leaving 100 KB.
TEST_F(D3DTest, ZBufferWithoutVideoMemoryFailsWithStatusOne) {
    DisplayDriverConfig driver = Driver();
    driver.trackVideoMemory = true;
    // Room for the flip chain (2 x 600 KB) but not for the z-buffer as well.
    driver.videoMemory.localFree = 1300u << 10;
    Make(kDeviceLocal, driver);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->Init(), 1);
    EXPECT_TRUE(debug.Contains("Not enough video memory to create the Z-buffer"));
    EXPECT_TRUE(debug.Contains("Create Z-Buffer failed."));
    EXPECT_EQ(raster_->LastStatus(), 1);
    EXPECT_FALSE(raster_->HasDirect3D());
    EXPECT_EQ(video_->zBufferSurface, nullptr);
    // The emulation device puts its z-buffer in system memory, which always has room.
    Make(kDeviceEmulation, driver);
    EXPECT_EQ(raster_->Init(), 0);
}

// Neither format can be used: the 4-4-4-4 RGB one and the 4-bit palettized one. Both are still
// recorded, so FormatCount is 2, but no format is chosen, the bit depth stays 0, and Init answers
// E_NOTIMPL.
TEST_F(D3DTest, NoUsableTextureFormatAnswersNotImplemented) {
    DisplayDriverConfig driver = Driver();
    driver.direct3d.textureFormats = {
        plat::Direct3DConfig::RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
        plat::Direct3DConfig::PalettisedFormat(4)};
    Make(kDeviceAgp, driver);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->Init(), plat::E_NOTIMPL);
    EXPECT_TRUE(debug.Contains("The 3D Device does not support the search pixel formats."));
    EXPECT_EQ(raster_->ChosenFormat(), -1);
    EXPECT_EQ(raster_->GetTextureBitDepth(), 0);
    EXPECT_EQ(raster_->FormatCount(), 2);
}

// A maximum width of 0 means the device reports no limit, so Init tries to create a 512 x 512 test
// texture. In the chosen 8-bit format that texture needs 262,144 bytes, which is 256 KB. With 200
// KB of AGP memory free the surface cannot be made, and both limits fall to 256.
TEST_F(D3DTest, The512TestFallsBackTo256WhenTheSurfaceCannotBeMade) {
    DisplayDriverConfig driver = Driver();
    driver.direct3d.hardware.maxTextureWidth = 0;
    driver.trackVideoMemory = true;
    driver.videoMemory.nonLocalFree = 200u << 10;  // less than a 512 x 512 texture
    Make(kDeviceAgp, driver);
    plat::ScopedDebugCapture debug;
    ASSERT_EQ(raster_->Init(), 0);
    EXPECT_TRUE(debug.Contains("Current D3D does not support 512x512 textures"));
    EXPECT_EQ(raster_->GetMaxTextureWidth(), 256);
    EXPECT_EQ(raster_->GetMaxTextureHeight(), 256);
    // The surface of a passing test is given back.
    driver.videoMemory.nonLocalFree = 1u << 20;
    Start(kDeviceAgp, driver);
    EXPECT_EQ(raster_->GetMaxTextureWidth(), 512);
    // With 1 MB free the test surface is made, so the limit is 512. No AGP memory stays in use,
    // which shows the surface is released after the test.
    EXPECT_EQ(Display()->NonLocalVideoMemoryUsed(), 0u);
}

// The texture memory figures come from a different source in each device mode. Each Start replaces
// the previous rasterizer.
TEST_F(D3DTest, MemoryFiguresByDeviceMode) {
    // Device mode 4: the local video figures as they are.
    Start(kDeviceLocal);
    EXPECT_EQ(raster_->GetTextureMemoryTotal(), 8u << 20);
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 6u << 20);
    // Device mode 2: AGP figures, held to half of the 64 MB machine: 16 MB total, 4 MB used.
    DisplayDriverConfig big = Driver();
    big.videoMemory.nonLocalTotal = 48u << 20;
    big.videoMemory.nonLocalFree = 44u << 20;
    Start(kDeviceAgp, big);
    // Total and used AGP memory are 48 MB and 4 MB. The total is capped at 32 MB, half of the 64
    // MB machine, and the used 4 MB is subtracted from the cap: 32 - 4 = 28 MB free.
    EXPECT_EQ(raster_->GetTextureMemoryTotal(), 32u << 20);
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 28u << 20);
    // Below half, the figures stand.
    Start(kDeviceAgp);
    EXPECT_EQ(raster_->GetTextureMemoryTotal(), 16u << 20);
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 12u << 20);
    // Device mode 1: half of the machine, less what the textures hold.
    Start(kDeviceEmulation);
    EXPECT_EQ(raster_->GetTextureMemoryTotal(), 32u << 20);
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 32u << 20);
    LoadWorld({SolidImage(64, 64)});
    LoadTextures(1);
    // One 64 x 64 texture of one byte per texel takes 4,096 bytes from the free figure.
    // ReleaseAllTextures gives them back.
    EXPECT_EQ(raster_->GetTextureMemoryFree(), (32u << 20) - 64 * 64);
    raster_->ReleaseAllTextures();
    EXPECT_EQ(raster_->GetTextureMemoryFree(), 32u << 20);
}

TEST_F(D3DTest, StateOperationsSetTheDeviceAndReportFailures) {
    Start(kDeviceAgp);
    calls_->ClearLog();
    // SetZBufferOn writes two render states, SetZBufferZFunc one, and SetFilterSettings two. Each
    // write is logged as it happens.
    EXPECT_EQ(raster_->SetZBufferOn(0), 0);
    EXPECT_EQ(raster_->SetZBufferZFunc(kZAlways), 0);
    EXPECT_EQ(raster_->SetFilterSettings(1, 1, 1), 0);
    EXPECT_EQ(Joined(calls_->Calls("SetRenderState")),
              Joined({"SetRenderState 7 0", "SetRenderState 14 0", "SetRenderState 23 8",
                      "SetRenderState 17 2", "SetRenderState 18 6"}));
    // The state block keeps the z switch in values[0] and the z function in values[1].
    // SetStateBlock(nullptr) replays these values.
    EXPECT_EQ(raster_->StateBlock().values[0], 0);
    EXPECT_EQ(raster_->StateBlock().values[1], kZAlways);
    const plat::HRESULT bad = plat::MakeDisplayResult(998);
    calls_->FailNext("SetRenderState", bad);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->SetZBufferOn(1), bad);
    EXPECT_TRUE(debug.Contains("SetRenderState(ZENABLE) failed in SetZBufferOn()."));
    calls_->FailNext("SetRenderState", bad);
    EXPECT_EQ(raster_->SetZBufferZFunc(kZLess), bad);
    EXPECT_TRUE(debug.Contains("SetRenderState(ZFUNC) failed in SetZBufferZFunc()."));
    // A null block re-applies the current one; its failures are reported and answer 0.
    calls_->ClearLog();
    // With every SetRenderState failing, re-applying the block still attempts each of the 12
    // states. Each failure is reported, and the call answers 0. Clear then lifts the standing
    // failure, while the log keeps the 12 attempts counted below.
    calls_->FailAlways("SetRenderState", bad);
    EXPECT_EQ(raster_->SetStateBlock(nullptr), 0);
    calls_->Clear();
    EXPECT_TRUE(debug.Contains(
        "SetRenderState(D3DRENDERSTATE_COLORKEYENABLE) failed in SetRenderState()."));
    EXPECT_TRUE(debug.Contains("SetRenderState(TEXTUREMINFILTER) failed in SetRenderState()."));
    EXPECT_EQ(calls_->Count("SetRenderState"), 12);
    // GetErrorText gives fixed text for 0 and a generic text for a code it does not know.
    EXPECT_STREQ(raster_->GetErrorText(0), "No error.");
    EXPECT_STREQ(raster_->GetErrorText(bad), "Unrecognized error value.");
}

// With the z-buffer on, BeginFrame clears with the flags 3. Once SetZBufferOn(0) has run, it
// clears with 1, so the z-buffer is left out of the clear.
TEST_F(D3DTest, BeginFrameClearsTheTargetAndTheZBufferOnlyWithZOn) {
    Start(kDeviceEmulation);
    calls_->ClearLog();
    EXPECT_EQ(raster_->BeginFrame(), 0);
    EXPECT_EQ(raster_->SetZBufferOn(0), 0);
    EXPECT_EQ(raster_->BeginFrame(), 0);
    EXPECT_EQ(Joined(calls_->Calls("Clear")), Joined({"Clear 1 3", "Clear 1 1"}));
}

// An empty display list opens no scene. Flip still runs, and the primary surface's flip count
// rises by one.
TEST_F(D3DTest, AnEmptyFrameBeginsNoSceneAndStillFlips) {
    Start(kDeviceEmulation);
    calls_->ClearLog();
    const int flips = plat::AsDisplaySurface(video_->primarySurface)->FlipCount();
    EXPECT_EQ(raster_->BeginFrame(), 0);
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    EXPECT_EQ(raster_->Flip(), 0);
    EXPECT_EQ(calls_->Count("BeginScene"), 0);
    EXPECT_EQ(calls_->Count("EndScene"), 0);
    EXPECT_EQ(plat::AsDisplaySurface(video_->primarySurface)->FlipCount(), flips + 1);
}

// Polygons are fanned into triangles, n - 2 triangles for n vertices, and each texture's triangles
// go out in one draw whose third figure is the vertex count. Texture A has two quads, 2 + 2 = 4
// triangles and 12 vertices. B has two triangles, 6 vertices. C has one pentagon, 3 triangles and
// 9 vertices. The texture groups are drawn in the order they first appear: A, B, C.
TEST_F(D3DTest, PolygonsAreGroupedByTextureInOrderOfFirstAppearance) {
    Start(kDeviceEmulation);
    LoadWorld({SolidImage(16, 16, 1), SolidImage(16, 16, 2), SolidImage(16, 16, 3)});
    const std::vector<uint32_t> h = LoadTextures(3);
    ASSERT_NE(h[0], h[1]);
    // Textures A, B, A, C, B: a quad, a triangle, a quad, a pentagon, a triangle.
    AddQuad(0, 0, 10, 10, 0);
    Add({{20, 0, 0, 0}, {30, 0, 1, 0}, {30, 10, 1, 1}}, 1);
    AddQuad(40, 0, 50, 10, 0);
    Add({{60, 0, 0, 0}, {70, 0, 1, 0}, {72, 5, 1, 1}, {70, 10, 0, 1}, {60, 10, 0, 1}}, 2);
    Add({{80, 0, 0, 0}, {90, 0, 1, 0}, {90, 10, 1, 1}}, 1);
    calls_->ClearLog();
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    const std::string texture = "SetRenderState 1 ";
    EXPECT_EQ(Joined(calls_->Log()),
              Joined({"BeginScene", texture + std::to_string(h[0]), "DrawPrimitive 4 3 12 5",
                      texture + std::to_string(h[1]), "DrawPrimitive 4 3 6 5",
                      texture + std::to_string(h[2]), "DrawPrimitive 4 3 9 5", "EndScene"}));
}

// One draw carries at most 256 triangles, 768 vertices, so the 300 triangles go out as 256 and 44
// (132 vertices).
TEST_F(D3DTest, FansAreCutIntoDrawsOfAtMost256TrianglesAndAFullBufferIsDrawnEarly) {
    Start(kDeviceEmulation);
    // 100 pentagons: 300 triangles of one texture, 256 and 44.
    for (int i = 0; i < 100; ++i)
        Add({{0, 0, 0, 0}, {4, 0, 1, 0}, {5, 2, 1, 1}, {4, 4, 0, 1}, {0, 4, 0, 1}}, 7);
    calls_->ClearLog();
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    EXPECT_EQ(Joined(calls_->Calls("DrawPrimitive")),
              Joined({"DrawPrimitive 4 3 768 5", "DrawPrimitive 4 3 132 5"}));
    // No texture is registered under 7: drawn with handle 0.
    EXPECT_EQ(calls_->Calls("SetRenderState")[0], "SetRenderState 1 0");
    // 600 pentagons, 1,800 triangles: the buffer's 1,500 are drawn when it fills.
    list_.Clear();
    // The fixture's polygon storage is cleared along with the list, so the second run starts
    // empty.
    polygons_.clear();
    for (int i = 0; i < 600; ++i)
        Add({{0, 0, 0, 0}, {4, 0, 1, 0}, {5, 2, 1, 1}, {4, 4, 0, 1}, {0, 4, 0, 1}}, 0);
    calls_->ClearLog();
    // When the triangle buffer fills, its 1,500 triangles are drawn as five draws of 256 (1,280
    // triangles) and one of 220 (660 vertices). The remaining 300 triangles then go out as 256 and
    // 44.
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    EXPECT_EQ(
        Joined(calls_->Calls("DrawPrimitive")),
        Joined({"DrawPrimitive 4 3 768 5", "DrawPrimitive 4 3 768 5", "DrawPrimitive 4 3 768 5",
                "DrawPrimitive 4 3 768 5", "DrawPrimitive 4 3 768 5", "DrawPrimitive 4 3 660 5",
                "DrawPrimitive 4 3 768 5", "DrawPrimitive 4 3 132 5"}));
}

// The list is filled to its capacity with triangles that cycle through 300 texture numbers.
// Exactly 300 texture sets and 300 draws show that each group is drawn once, with no polygon drawn
// twice or skipped.
TEST_F(D3DTest, AFullDisplayListOfDistinctTexturesIsDrawnWhole) {
    Start(kDeviceEmulation);
    for (int i = 0; i < kDisplayListPolygons; ++i)
        Add({{0, 0, 0, 0}, {2, 0, 1, 0}, {2, 2, 1, 1}}, static_cast<int16_t>(i % 300));
    calls_->ClearLog();
    ASSERT_EQ(raster_->DrawPolygons(list_), 0);
    // Every polygon is marked and drawn once: one draw per texture.
    EXPECT_EQ(calls_->Count("DrawPrimitive"), 300);
    EXPECT_EQ(calls_->Count("SetRenderState"), 300);
}

TEST_F(D3DTest, AFailedDrawEndsTheSceneSoThatTheNextFrameCanBegin) {
    Start(kDeviceEmulation);
    AddQuad(0, 0, 10, 10, 0);
    AddQuad(0, 0, 10, 10, 1);
    const plat::HRESULT bad = plat::MakeDisplayResult(997);
    // The first draw fails. The second texture's draw is not attempted, but EndScene still runs,
    // so the next DrawPolygons can open a scene.
    calls_->FailNext("DrawPrimitive", bad);
    calls_->ClearLog();
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster_->DrawPolygons(list_), bad);
    EXPECT_TRUE(debug.Contains("DrawPrimitive failed."));
    EXPECT_EQ(Joined(calls_->Log()),
              Joined({"BeginScene", "SetRenderState 1 0", "DrawPrimitive 4 3 6 5", "EndScene"}));
    EXPECT_EQ(raster_->DrawPolygons(list_), 0);
    // BeginScene and EndScene failures are reported and answered.
    calls_->FailNext("BeginScene", bad);
    EXPECT_EQ(raster_->DrawPolygons(list_), bad);
    EXPECT_TRUE(debug.Contains("BeginScene failed."));
    calls_->FailNext("EndScene", bad);
    EXPECT_EQ(raster_->DrawPolygons(list_), bad);
    EXPECT_TRUE(debug.Contains("EndScene failed."));
}

// There are 300 triangles of vertices. The first batch asks for 290 triangles, cut into 256 (768
// vertices) and 34 (102 vertices). The second batch asks for 100, but only 300 - 290 = 10
// triangles remain, so it draws 30 vertices.
TEST_F(D3DTest, TriangleBatchesDrawWithTheirHandlesWithinTheVerticesGiven) {
    Start(kDeviceEmulation);
    std::vector<ScreenVertex> vertices(3 * 300);
    const TriangleBatch batches[] = {{5, 290}, {6, 100}};
    calls_->ClearLog();
    EXPECT_EQ(raster_->DrawTriangleBatches(vertices, batches), 0);
    EXPECT_EQ(Joined(calls_->Log()),
              Joined({"BeginScene", "SetRenderState 1 5", "DrawPrimitive 4 3 768 5",
                      "DrawPrimitive 4 3 102 5", "SetRenderState 1 6", "DrawPrimitive 4 3 30 5",
                      "EndScene"}));
}

// Flip finds the back buffer lost, restores it, clears it once and answers 0.
TEST_F(D3DTest, ALostBackBufferAtTheFlipIsRestoredAndCleared) {
    Start(kDeviceEmulation);
    Display()->LoseSurfaces();
    calls_->ClearLog();
    EXPECT_EQ(raster_->Flip(), 0);
    EXPECT_FALSE(Back()->Lost());
    EXPECT_EQ(calls_->Count("Clear"), 1);
}

TEST_F(D3DTest, LostTexturesRebuildTheDeviceAndAskForAReload) {
    Start(kDeviceAgp);
    LoadWorld({SolidImage(16, 16)});
    LoadTextures(1);
    // With nothing lost, RestoreSurfaces answers 0. After the display surfaces are lost and
    // restored, it answers DDERR_SURFACELOST to ask for a reload. It also creates the device again
    // and drops every registration and table handle.
    EXPECT_EQ(raster_->RestoreSurfaces(), 0);
    Display()->LoseSurfaces();
    ASSERT_EQ(video_->RestoreSurfaces(), plat::DD_OK);
    calls_->ClearLog();
    EXPECT_EQ(raster_->RestoreSurfaces(), plat::DDERR_SURFACELOST);
    EXPECT_EQ(calls_->Count("CreateDevice"), 1);
    EXPECT_TRUE(raster_->HasDevice());
    EXPECT_EQ(raster_->RegistrationCount(), 0);
    EXPECT_EQ(raster_->HandleOf(0), 0u);
    LoadTextures(1);
    EXPECT_EQ(raster_->RestoreSurfaces(), 0);
    // A rebuild that fails leaves no device; every operation then answers without one.
    Display()->LoseSurfaces();
    ASSERT_EQ(video_->RestoreSurfaces(), plat::DD_OK);
    // CreateDevice fails on every call, so the rebuild leaves no device. Drawing, loading, state
    // changes and BeginFrame then answer CO_E_NOTINITIALIZED, and a later RestoreSurfaces answers
    // 0.
    calls_->FailAlways("CreateDevice", plat::MakeDisplayResult(996));
    EXPECT_EQ(raster_->RestoreSurfaces(), plat::DDERR_SURFACELOST);
    EXPECT_FALSE(raster_->HasDevice());
    AddQuad(0, 0, 10, 10);
    EXPECT_EQ(raster_->DrawPolygons(list_), plat::CO_E_NOTINITIALIZED);
    uint32_t handle = 0;
    EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), 0, &handle), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(raster_->SetZBufferOn(1), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(raster_->BeginFrame(), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(raster_->RestoreSurfaces(), 0);
}

TEST_F(D3DTest, ResetRenderTargetGivesTheRegistrationsAndTheTableNewHandles) {
    Start(kDeviceAgp);
    LoadWorld({SolidImage(16, 16)});
    LoadTextures(1);
    calls_->ClearLog();
    // ResetRenderTarget sets the target and the viewport once each. It leaves the registration and
    // the handle table agreeing on a handle that is not 0.
    EXPECT_EQ(raster_->ResetRenderTarget(), 0);
    EXPECT_EQ(calls_->Count("SetRenderTarget"), 1);
    EXPECT_EQ(calls_->Count("SetViewport2"), 1);
    EXPECT_EQ(raster_->HandleOf(0), raster_->Registration(0).handle);
    EXPECT_NE(raster_->HandleOf(0), 0u);
    // This rasterizer is constructed but never initialised. ResetRenderTarget answers
    // E_INVALIDARG, not the CO_E_NOTINITIALIZED of the other operations.
    RasterizerD3D idle(video_.get(), kDeviceAgp, 64u << 20);
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(idle.ResetRenderTarget(), plat::E_INVALIDARG);
    EXPECT_TRUE(debug.Contains("D3DDevice2 not initialized."));
}

}  // namespace
