// The screen canvas over the display object's surfaces: drawn into the back buffer, flipped,
// read back from the front buffer the back end shows.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/canvas.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "windows/dd_video.h"
#ifdef WARDHALL_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

namespace {

using namespace plat;

HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

// Draws a five-pixel red run at (x, y) through the canvas's own span routine.
void DrawRun(Canvas& canvas, int x, int y) {
    canvas.SetColorRGB(255, 0, 0);
    canvas.RunSpan(0, canvas.PixelAddress(x, y), 5);
}

// Starts the screen with the given 16-bit masks, draws two frames into the back buffer through
// a canvas and flips each; under the headless back end checks the frame shown.
void DrawTwoFrames(uint32_t redMask, uint32_t greenMask, uint16_t red) {
    DisplayDriverConfig driver;
    driver.redMask16 = redMask;
    driver.greenMask16 = greenMask;
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    ASSERT_EQ(video.Init(FakeWindow(), nullptr, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), DD_OK);
    std::unique_ptr<Canvas> canvas;
    if (video.bitCount == 15) {
        canvas = std::make_unique<Canvas15>(video.backBufferSurface);
    } else {
        canvas = std::make_unique<Canvas16>(video.backBufferSurface);
    }
    ASSERT_EQ(canvas->PixelBytes().data(), video.backMemory);

    DrawRun(*canvas, 10, 20);
    ASSERT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
    // The flip exchanged the buffers: the canvas follows the back buffer's new address, as the
    // world view re-points the screen canvas after each frame.
    ReplacePixelPointer(video.backMemory, canvas->PixelBytes().data());
    ASSERT_EQ(canvas->PixelBytes().data(), video.backMemory);
    DrawRun(*canvas, 100, 200);
    ASSERT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
    EXPECT_TRUE(PresentDisplay());  // the back end took the frame

    if (GetBackend().Kind() != BackendKind::Headless) return;
    const HeadlessBackend::Frame frame = static_cast<HeadlessBackend&>(GetBackend()).LastFrame();
    for (int x = 100; x < 105; ++x)
        EXPECT_EQ(frame.At(x, 200), red) << x;
    EXPECT_EQ(frame.At(105, 200), 0);
    EXPECT_EQ(frame.At(10, 20), 0);  // the first frame went into the other buffer
    EXPECT_EQ(frame.layout, video.bitCount == 15 ? PixelLayout::Rgb555 : PixelLayout::Rgb565);
}

TEST(DDVideoCanvasTest, CanvasDrawingInTheBackBufferReachesTheHeadlessFrontBuffer) {
    ScopedBackend scoped(std::make_unique<HeadlessBackend>());
    DrawTwoFrames(0xF800, 0x07E0, 0xF800);
    DrawTwoFrames(0x7C00, 0x03E0, 0x7C00);
}

#ifdef WARDHALL_HAVE_SDL
TEST(DDVideoCanvasTest, TheSameRunsUnderSdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend scoped(std::move(sdl));
    DrawTwoFrames(0xF800, 0x07E0, 0xF800);
}
#endif

}  // namespace
