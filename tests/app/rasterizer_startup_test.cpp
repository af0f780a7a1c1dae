// The start-up's choice of rasterizer by raster mode, and the fall-back to the software
// rasterizer when the device rasterizer cannot start.
#include "app/rasterizer_startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/rasterizer.h"
#include "engine/rasterizer_d3d.h"
#include "engine/rasterizer_soft.h"
#include "platform/debug_output.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "platform/messages.h"
#include "testkit/scoped_install.h"
#include "windows/dd_video.h"

namespace {

class RasterizerStartupTest : public testing::Test {
protected:
    // available decides whether Direct3D can start on the single display driver. The rest of the
    // set-up is the same for every case: 3-D caps, non-local video memory, a full-screen exclusive
    // 640x480 16-bit mode and a primary surface.
    void Display(bool available) {
        plat::DisplayDriverConfig driver;
        driver.hardwareCaps.caps = plat::DDCAPS_3D;
        driver.hardwareCaps.caps2 = plat::DDCAPS2_NONLOCALVIDMEM;
        // Each figure is in bytes; 8u << 20 is 8 MiB.
        driver.videoMemory = {8u << 20, 6u << 20, 16u << 20, 12u << 20};
        driver.direct3d.available = available;
        drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(
            std::vector<plat::DisplayDriverConfig>{driver});
        const DriverCriterion any[] = {{1, nullptr, 1}};
        ASSERT_EQ(video_.Init(reinterpret_cast<plat::HWND>(uintptr_t{0x1234}), any, 1,
                              plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3),
                  plat::DD_OK);
        ASSERT_EQ(video_.SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
        ASSERT_EQ(video_.CreatePrimarySurface(nullptr, 0x11), plat::DD_OK);
    }
    // Start-up writes these globals when it falls back, and each case sets them, so they are put
    // back for the next test.
    ~RasterizerStartupTest() override {
        gnRasterMode = -1;
        gnTextureMemory = 0;
    }

    // The backend is the first member, so it is built before the drivers and the video object and
    // torn down after them.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    std::unique_ptr<plat::ScopedDisplayDrivers> drivers_;
    DDVideo video_;
    // The start-up names the rasterizer it makes here; the test's own end puts the slot back.
    testkit::ScopedInstall<RasterizerD3D> installRasterizer_{pgRasterizerD3D, nullptr};
};

TEST_F(RasterizerStartupTest, RasterModesMakeTheirRasterizers) {
    Display(true);
    const struct {
        int rasterMode;
        int32_t deviceMode;  // 0: software
    } cases[] = {{0, kDeviceEmulation}, {1, kDeviceAgp}, {2, kDeviceLocal}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rasterMode);
        gnRasterMode = c.rasterMode;
        // Texture memory is set to 7, so finding it unchanged shows that a successful start leaves
        // the settings alone.
        gnTextureMemory = 7;
        // This case passes 2 as the second argument and the software rasterizer reports
        // PixelDouble 1; the fall-back case passes 0 and sees 0.
        std::unique_ptr<Rasterizer> raster = CreateRasterizer(&video_, 2, 64u << 20);
        auto* device = dynamic_cast<RasterizerD3D*>(raster.get());
        auto* soft = dynamic_cast<RasterizerSoft*>(raster.get());
        if (c.deviceMode != 0) {
            ASSERT_NE(device, nullptr);
            EXPECT_EQ(device->DeviceMode(), c.deviceMode);
            // A device rasterizer that starts is published through pgRasterizerD3D.
            EXPECT_EQ(pgRasterizerD3D, device);
        } else {
            ASSERT_NE(soft, nullptr);
            EXPECT_EQ(soft->PixelDouble(), 1);
        }
        EXPECT_EQ(gnRasterMode, c.rasterMode);
        EXPECT_EQ(gnTextureMemory, 7);
        // Destroying the device rasterizer empties the slot again, so each case starts with it
        // null.
        raster.reset();
        EXPECT_EQ(pgRasterizerD3D, nullptr);
    }
}

TEST_F(RasterizerStartupTest, AFailedDeviceStartFallsBackToSoftware) {
    // With Direct3D unavailable the device rasterizer cannot start, which forces the fall-back.
    Display(false);
    gnRasterMode = 1;
    gnTextureMemory = 7;
    std::unique_ptr<Rasterizer> raster = CreateRasterizer(&video_, 0, 64u << 20);
    auto* soft = dynamic_cast<RasterizerSoft*>(raster.get());
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->PixelDouble(), 0);
    // The fall-back rewrites the settings to raster mode 3, the software mode in the table above,
    // and texture memory to 1.
    EXPECT_EQ(gnRasterMode, 3);
    EXPECT_EQ(gnTextureMemory, 1);
    EXPECT_EQ(pgRasterizerD3D, nullptr);
}

// Raster modes outside 0-3 (a setting out of range, or the automatic one) take device mode 0
// and still try the 3-D device first, with the same fall-back when it cannot start.
constexpr int kOtherRasterModes[] = {-1, 4, 7};

TEST_F(RasterizerStartupTest, OtherRasterModesStartTheDeviceWithDeviceModeZero) {
    Display(true);
    // Each out-of-range mode starts a device rasterizer whose DeviceMode is 0, and no setting is
    // rewritten.
    for (const int rasterMode : kOtherRasterModes) {
        SCOPED_TRACE(rasterMode);
        gnRasterMode = rasterMode;
        gnTextureMemory = 7;
        std::unique_ptr<Rasterizer> raster = CreateRasterizer(&video_, 0, 64u << 20);
        auto* device = dynamic_cast<RasterizerD3D*>(raster.get());
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->DeviceMode(), 0);
        EXPECT_EQ(pgRasterizerD3D, device);
        EXPECT_EQ(gnRasterMode, rasterMode);
        EXPECT_EQ(gnTextureMemory, 7);
    }
}

TEST_F(RasterizerStartupTest, OtherRasterModesFallBackLikeTheDeviceModes) {
    Display(false);
    // Out-of-range modes end in the same state as a failed mode 1 start: software, mode 3, texture
    // memory 1.
    for (const int rasterMode : kOtherRasterModes) {
        SCOPED_TRACE(rasterMode);
        gnRasterMode = rasterMode;
        gnTextureMemory = 7;
        std::unique_ptr<Rasterizer> raster = CreateRasterizer(&video_, 0, 64u << 20);
        EXPECT_NE(dynamic_cast<RasterizerSoft*>(raster.get()), nullptr);
        EXPECT_EQ(pgRasterizerD3D, nullptr);
        EXPECT_EQ(gnRasterMode, 3);
        EXPECT_EQ(gnTextureMemory, 1);
    }
}

// The software rasterizer made at start-up dispatches waiting messages before its 300th polygon
// and leaves the left-button messages queued for after the frame.
TEST_F(RasterizerStartupTest, TheSoftwareRasterizerPumpsMessagesMidFrame) {
    Display(true);
    // Mode 3 takes the software path directly, with no device start.
    gnRasterMode = 3;
    std::unique_ptr<Rasterizer> raster = CreateRasterizer(&video_, 0, 64u << 20);
    ASSERT_NE(dynamic_cast<RasterizerSoft*>(raster.get()), nullptr);
    // WM_USER should be dispatched during the frame; WM_LBUTTONDOWN should still be queued after
    // it.
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_USER, 0, 0));
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_LBUTTONDOWN, 0, 0));
    // Empty entries draw nothing but count towards the pump.
    DisplayList list;
    // 300 entries are enough to reach the pump point before the 300th polygon.
    list.polygonCount = 300;
    for (int i = 0; i < 300; ++i) {
        list.first[i] = 0;
        list.count[i] = 0;
        list.polygons[i] = nullptr;
    }
    const int level = gnDebugLevel;
    // At debug level 1 any "not built yet" output from the draw would be captured; the old level
    // is put back right after the draw.
    gnDebugLevel = 1;
    plat::ScopedDebugCapture debug;
    EXPECT_EQ(raster->DrawPolygons(list), kRasterOk);
    gnDebugLevel = level;
    EXPECT_FALSE(debug.Contains("not built yet")) << debug.Text();
    std::vector<plat::UINT> left;
    plat::MSG msg;
    // WM_PAINT is skipped because the backend may post it on its own; every other message still
    // queued is collected.
    while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE))
        if (msg.message != plat::WM_PAINT) left.push_back(msg.message);
    EXPECT_EQ(left, std::vector<plat::UINT>{plat::WM_LBUTTONDOWN});
}

}  // namespace
