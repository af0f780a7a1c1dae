// The engine view's frame around the 3-D image on the headless 3-D device: the screen canvas
// drawing into the back buffer while the windows are repainted over the frame (once more when
// the frame's callback asks), the statistics lines in the dialog font, and the canvas back on
// the visible surface after the flip.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "core/app_active.h"
#include "core/debug_log.h"
#include "engine/camera.h"
#include "engine/view_switches.h"
#include "engine/world_view.h"
#include "graphics/canvas16.h"
#include "platform/cursor.h"
#include "platform/headless_backend.h"
#include "testkit/scoped_install.h"
#include "tests/engine/d3d_fixture.h"
#include "windows/frame_windows.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

using namespace d3dtest;

// Counts its repaints and notes where the screen canvas drew while it painted.
class WatchWindow final : public Window {
public:
    WatchWindow() : Window(10, 10, 40, 20, nullptr, 5, 0) {}
    void Paint() override {
        ++paints;
        if (pgWinMan) pixelsAtPaint = pgWinMan->Screen()->PixelBytes().data();
    }
    int paints = 0;
    uint8_t* pixelsAtPaint = nullptr;
};

struct CallbackState {
    int calls = 0;
    int answer = 0;
    uint8_t* pixels = nullptr;
};

int FrameCallback(void* argument) {
    auto* state = static_cast<CallbackState*>(argument);
    ++state->calls;
    state->pixels = pgWinMan->Screen()->PixelBytes().data();
    return state->answer;
}

class WorldViewFrameTest : public D3DTest {
protected:
    void SetUp() override {
        Start(kDeviceAgp);
        gnRasterMode = 1;
        gAppActive.store(1);
        videoInstall_.emplace(pgDDVideo, video_.get());
        winMan_ = std::make_unique<WinMan>(new Canvas16(video_->primarySurface), video_.get());
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(12);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        fontInstall_.emplace(gDialogFont, font_.get());
        SetWorldViewHost(nullptr);
        viewInstall_.emplace(pgWorldView, &view_);
        ResetFrameTiming();
        view_.AttachRasterizer(raster_.get(), 1);
        view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.map->images = {SolidImage(64, 64, 1)};
        enginetest::PutWorld(drive_, room, "", "ROOM");
        ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
        view_.GetCamera().ResetToPosition(0, 0, 0);
    }
    void TearDown() override {
        (void)view_.UnloadWorld();
        viewInstall_.reset();
        gShowFrameRate = 0;
        gDebugDisplay = 0;
        gnDebugLevel = 0;
        winMan_.reset();
    }
    Canvas* Screen() { return winMan_->Screen(); }

    std::optional<testkit::ScopedInstall<DDVideo>> videoInstall_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<AAFont> font_;
    std::optional<testkit::ScopedInstall<AAFont>> fontInstall_;
    WorldView view_;
    std::optional<testkit::ScopedInstall<WorldView>> viewInstall_;
};

TEST_F(WorldViewFrameTest, TheWindowsArePaintedIntoTheBackBufferAndTheCanvasComesBack) {
    auto* window = new WatchWindow();
    window->Show();
    window->paints = 0;
    uint8_t* const front = video_->frontMemory;
    uint8_t* const back = video_->backMemory;
    ASSERT_EQ(Screen()->PixelBytes().data(), front);
    const int shown = winMan_->GetMouseMan()->ShowCount();
    CallbackState state;
    EXPECT_EQ(view_.RenderFrame(FrameCallback, &state), 0);
    EXPECT_EQ(window->paints, 1);
    EXPECT_EQ(window->pixelsAtPaint, back);
    EXPECT_EQ(state.calls, 1);
    EXPECT_EQ(state.pixels, back);
    // After the flip the canvas draws into what is visible now.
    EXPECT_EQ(Screen()->PixelBytes().data(), video_->frontMemory);
    plat::IDirectDrawSurface* primary = nullptr;
    video_->GetPrimarySurface(&primary);
    EXPECT_EQ(Screen()->surface, primary);
    // A callback that answers 1 has the windows painted once more.
    state.answer = 1;
    window->paints = 0;
    EXPECT_EQ(view_.RenderFrame(FrameCallback, &state), 0);
    EXPECT_EQ(window->paints, 2);
    EXPECT_EQ(state.calls, 2);
    // The pointer is shown as often as it was hidden.
    EXPECT_EQ(winMan_->GetMouseMan()->ShowCount(), shown);
    delete window;
}

// A picture pointer: every frame the display presents shows it where it stands.
TEST_F(WorldViewFrameTest, EveryFrameShownCarriesThePointer) {
    auto picture = std::make_unique<Canvas16>(8, 8);
    const uint32_t green = picture->SetColorRGB(0, 255, 0);
    picture->fillFlag = 1;
    picture->Rectangle(0, 0, 7, 7);
    MouseCursor cursor(std::move(picture), 1, 0, 0, 1, MouseCursor::kStay);
    MouseMan* mouse = winMan_->GetMouseMan();
    plat::SetCursorPos(200, 150);
    mouse->SetCursor(&cursor);
    while (mouse->ShowCount() < 1)
        mouse->ShowMouse();
    ASSERT_EQ(mouse->IsDrawn(), 1);
    auto& headless = static_cast<plat::HeadlessBackend&>(plat::GetBackend());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int presents = headless.PresentCount();
        EXPECT_EQ(view_.RenderFrame(), 0);
        ASSERT_GT(headless.PresentCount(), presents);
        const plat::HeadlessBackend::Frame frame = headless.LastFrame();
        EXPECT_EQ(frame.At(203, 153), green);
        EXPECT_NE(frame.At(220, 153), green);
        EXPECT_EQ(mouse->IsDrawn(), 1);
    }
    // The manager goes before the pointer it shows.
    winMan_.reset();
}

int CountCall(void* argument) {
    ++*static_cast<int*>(argument);
    return 1;
}

TEST_F(WorldViewFrameTest, WithoutAWindowManagerTheCallbackStillRuns) {
    {
        testkit::ScopedInstall<WinMan> noWinMan(pgWinMan, nullptr);
        EXPECT_EQ(PointScreenAtBackBuffer(1), 0);
        int calls = 0;
        PaintWindowsOverFrame(CountCall, &calls);
        EXPECT_EQ(calls, 1);
        PointScreenAtPrimary();
        ShowPointerOverFrame();
    }
    EXPECT_EQ(Screen()->PixelBytes().data(), video_->frontMemory);
}

TEST_F(WorldViewFrameTest, TheStatisticsLinesAreDrawnInTheWindowTextColourAtXThree) {
    gShowFrameRate = 1;
    gDebugDisplay = 1;
    gnDebugLevel = 3;
    EXPECT_EQ(view_.RenderFrame(), 0);
    auto textIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += Screen()->GetPixel(x, y) == gWindowTextPen ? 1 : 0;
        return n;
    };
    // "FPS ..." at y 3, the texture memory at 19, the pick at 35, position at 51, heading 67.
    for (int y : {3, 19, 35, 51, 67})
        EXPECT_GT(textIn(3, y, 300, y + 11), 10) << y;
    EXPECT_EQ(textIn(0, 0, 2, 479), 0);
    EXPECT_EQ(textIn(0, 83, 639, 479), 0);
    EXPECT_EQ(gWindowTextPen, gWhitePixel);
}

}  // namespace
