/*
 * Tests the sliding edge panel against a patterned memory screen: its closed, hover, open and peek
 * rectangles for each dock at both screen sizes, its states and hooks, its timers, and the pixels
 * it draws and gives back. PanelScreen installs the headless backend and a window manager that
 * every panel needs, so it must be built before any panel and outlive it. PicturePanel gives the
 * base panel a synthetic picture, TestPanel also records hook calls in order, and TravelHost
 * answers only whether a journey is running. Slides are timed on the backend's virtual clock,
 * which only the panel's own waits move.
 */
#include "interface/slide_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/app_active.h"
#include "engine/world_view.h"
#include "graphics/canvas16.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "testkit/panel_probe.h"
#include "windows/timer_table.h"
#include "windows/win_man.h"

namespace {

// The picture's size; every rectangle in the geometry tests is worked out from these two values.
constexpr int kW = 300;
constexpr int kH = 200;
constexpr uint32_t kMagenta = 0xF81F;  // (252, 0, 252) in 5-6-5

// A picture that differs from pixel to pixel and from the screen's pattern, with a magenta
// square at (10..19, 10..19) that lets the screen show through.
uint32_t PictureValue(int x, int y) {
    // Inside the square the picture is transparent. Elsewhere the value mixes x and y so that
    // neighbouring pixels differ: (0,0) gives 1 and (1,0) gives 132. It is masked to 16 bits, and
    // a value equal to magenta is moved up by one, so that only the square is see-through.
    if (x >= 10 && x < 20 && y >= 10 && y < 20) return kMagenta;
    const uint32_t v = (static_cast<uint32_t>(x) * 131 + static_cast<uint32_t>(y) * 7 + 1) & 0xFFFF;
    return v == kMagenta ? v + 1 : v;
}

// Sets the colour before each Plot, so every pixel of the w by h canvas gets its own PictureValue.
std::unique_ptr<Canvas> MakePicture(int w = kW, int h = kH) {
    auto picture = std::make_unique<Canvas16>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            picture->color = PictureValue(x, y);
            picture->Plot(x, y);
        }
    return picture;
}

// A panel over a synthetic picture, as a derived panel that composes its own would be, with the
// base's hooks.
class PicturePanel : public SlidePanel {
public:
    // The panel owns the picture through background_, and picture_ points into it. ComputeRects
    // runs only after the picture is set, because the open rectangle takes its size (kW by kH in
    // the geometry test). PlaceWindow(closed_) makes a new panel start at its closed rectangle, as
    // the geometry test expects.
    PicturePanel(int dock, std::unique_ptr<Canvas> picture) : SlidePanel(nullptr, dock, nullptr) {
        background_ = std::move(picture);
        picture_ = background_.get();
        ComputeRects();
        PlaceWindow(closed_);
    }
};

// The same, noting its hooks.
class TestPanel : public PicturePanel {
public:
    using PicturePanel::PicturePanel;
    // Hook names in the order the base panel calls them.
    std::vector<const char*> hooks;
    void OnOpened() override { hooks.push_back("opened"); }
    void OnClosing() override { hooks.push_back("closing"); }
    void OnClosed() override { hooks.push_back("closed"); }
    void OnPeek() override { hooks.push_back("peek"); }
    // True while the panel holds a copy of the screen under it.
    bool SavedUnder() const { return saveUnder_ != nullptr; }
};

// A screen that answers only whether a journey holds it.
class TravelHost : public PanelHost {
public:
    // The only question this host answers; the hover test below switches it between false and
    // true.
    bool ModalTravel() const override { return travelling; }
    bool travelling = false;
};

// A window manager over a memory screen of the given size, on a virtual clock that only the
// panel's own waits move.
class PanelScreen {
public:
    // Members are built in declaration order: backend, then surface, then the window manager over
    // a 16-bit canvas on that surface. The message queue is reset and the app marked active first,
    // so no earlier test's state leaks in.
    PanelScreen(int width, int height)
        : backend_(std::make_unique<plat::HeadlessBackend>()), surface_(width, height, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        winMan_ = std::make_unique<WinMan>(new Canvas16(&surface_), nullptr);
    }
    ~PanelScreen() {
        // The window manager goes before the message system is reset and before the backend is
        // uninstalled.
        winMan_.reset();
        plat::ResetMessageSystem();
    }
    Canvas* Screen() { return winMan_->Screen(); }
    uint32_t Pixel(int x, int y) { return Screen()->GetPixel(x, y); }
    // Masked to 15 bits, so bit 15 is always clear. Magenta (0xF81F) has it set, so no screen
    // pixel can be mistaken for the see-through colour.
    static uint32_t ScreenValue(int x, int y) {
        return static_cast<uint32_t>(x * 7 + y * 13) & 0x7FFF;  // never magenta
    }
    void Pattern() {
        for (int y = 0; y < Screen()->height; ++y)
            for (int x = 0; x < Screen()->width; ++x) {
                Screen()->color = ScreenValue(x, y);
                Screen()->Plot(x, y);
            }
    }
    // Row by row, so two snapshots compare equal only if every pixel matches.
    std::vector<uint32_t> All() {
        std::vector<uint32_t> v;
        for (int y = 0; y < Screen()->height; ++y)
            for (int x = 0; x < Screen()->width; ++x)
                v.push_back(Pixel(x, y));
        return v;
    }
    // Reads the virtual clock without advancing it, so slide durations can be measured as
    // differences.
    uint32_t Now() { return static_cast<plat::HeadlessBackend&>(plat::GetBackend()).Time().Peek(); }

private:
    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
};

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{640, 480}, {800, 600}};
constexpr int kDocks[] = {SlidePanel::kDockRight, SlidePanel::kDockLeft, SlidePanel::kDockTop,
                          SlidePanel::kDockBottom};

// At 640 by 480 the panel is centred at y0 = 140 and x0 = 170; at 800 by 600 at 200 and 250. The
// right and bottom docks close to two pixels, the left and top docks to one. Hover shows seven
// columns or rows, eight at the bottom. Open shows the whole 300 by 200 picture against its edge.
TEST(SlidePanelGeometryTest, RectanglesForEveryDockAtBothWidths) {
    for (const Size& s : kSizes) {
        PanelScreen screen(s.w, s.h);
        const int R = s.w - 1, B = s.h - 1;
        const int y0 = (B + 1 - kH) / 2, x0 = (R + 1 - kW) / 2;
        struct Case {
            int dock;
            Rect closed, hover, open;
        };
        const Case cases[] = {
            {SlidePanel::kDockRight, Rect(R - 1, y0, R, y0 + kH - 1, 0),
             Rect(R - 6, y0, R, y0 + kH - 1, 0), Rect(R - 299, y0, R, y0 + kH - 1, 0)},
            {SlidePanel::kDockLeft, Rect(0, y0, 0, y0 + kH - 1, 0), Rect(0, y0, 6, y0 + kH - 1, 0),
             Rect(0, y0, kW - 1, y0 + kH - 1, 0)},
            {SlidePanel::kDockTop, Rect(x0, 0, x0 + kW - 1, 0, 0), Rect(x0, 0, x0 + kW - 1, 6, 0),
             Rect(x0, 0, x0 + kW - 1, kH - 1, 0)},
            {SlidePanel::kDockBottom, Rect(x0, B - 1, x0 + kW - 1, B, 0),
             Rect(x0, B - 7, x0 + kW - 1, B, 0), Rect(x0, B + 1 - kH, x0 + kW - 1, B, 0)},
        };
        // Each new panel starts closed and is placed at its closed rectangle.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "dock " << c.dock << " at " << s.w);
            TestPanel panel(c.dock, MakePicture());
            EXPECT_EQ(panel.ClosedRect(), c.closed);
            EXPECT_EQ(panel.HoverRect(), c.hover);
            EXPECT_EQ(panel.OpenRect(), c.open);
            EXPECT_EQ(panel.WindowRect(), c.closed);
            EXPECT_EQ(panel.State(), SlidePanel::kClosed);
        }
    }
}

// With a peek size of 109 the right dock's left edge is at 639 - 108 = 531, so 109 picture columns
// stay on screen. The other docks push the picture off the screen by the same measure.
TEST(SlidePanelGeometryTest, ThePeekRectangleLeavesAStripOnTheScreen) {
    PanelScreen screen(640, 480);
    const int R = 639, B = 479, y0 = (B + 1 - kH) / 2, x0 = (R + 1 - kW) / 2;
    struct Case {
        int dock;
        Rect peek;
    };
    const Case cases[] = {
        {SlidePanel::kDockRight, Rect(R - 108, y0, R - 108 + kW - 1, y0 + kH - 1, 0)},
        {SlidePanel::kDockLeft, Rect(109 - kW, y0, 109, y0 + kH - 1, 0)},
        {SlidePanel::kDockTop, Rect(x0, 109 - kH, x0 + kW - 1, 109, 0)},
        {SlidePanel::kDockBottom, Rect(x0, B - 109, x0 + kW - 1, B - 109 + kH, 0)},
    };
    for (const Case& c : cases) {
        TestPanel panel(c.dock, MakePicture());
        panel.SetPeekSize(109);
        EXPECT_EQ(panel.PeekRect(), c.peek) << c.dock;
    }
}

class SlidePanelTest : public testing::Test {
protected:
    // Declared before the panel so the window manager exists when the panel is built, and is
    // destroyed after it.
    PanelScreen screen_{640, 480};
    TestPanel panel_{SlidePanel::kDockRight, MakePicture()};
};

// Closing a closed panel and opening an open one do nothing and call no hook. A locked-open panel
// refuses both calls. Only a real close from the open state runs closing and then closed.
TEST_F(SlidePanelTest, OpenAndCloseAreRefusedInTheWrongStates) {
    panel_.Close(0);
    EXPECT_EQ(panel_.State(), SlidePanel::kClosed);
    EXPECT_TRUE(panel_.hooks.empty());
    panel_.Open(1, 0);
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);
    EXPECT_EQ(panel_.WindowRect(), panel_.OpenRect());
    panel_.Open(1, 0);
    EXPECT_EQ(panel_.hooks, (std::vector<const char*>{"opened"}));
    // Forces the state directly, without any hook, to reach a state the public calls don't give
    // here.
    PanelProbe::SetState(panel_, SlidePanel::kLockedOpen);
    panel_.Close(0);
    panel_.Open(1, 0);
    EXPECT_EQ(panel_.State(), SlidePanel::kLockedOpen);
    EXPECT_EQ(panel_.hooks.size(), 1u);
    PanelProbe::SetState(panel_, SlidePanel::kOpen);
    // Cleared first so that the 1 checked below can only come from this close.
    gFrameAbandoned = 0;
    panel_.Close(0);
    EXPECT_EQ(panel_.State(), SlidePanel::kClosed);
    EXPECT_EQ(panel_.WindowRect(), panel_.ClosedRect());
    EXPECT_EQ(gFrameAbandoned, 1);  // a frame being drawn under the panel is dropped
    EXPECT_EQ(panel_.hooks, (std::vector<const char*>{"opened", "closing", "closed"}));
}

TEST_F(SlidePanelTest, TheSpareHookChangesNothing) {
    panel_.Open(1, 0);
    panel_.SpareHook(1);
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);
    EXPECT_EQ(panel_.WindowRect(), panel_.OpenRect());
    EXPECT_EQ(panel_.hooks, (std::vector<const char*>{"opened"}));
}

// Three hover ticks keep the hover; the fourth opens the panel. Timer 999 sits between them and
// the panel still opens on the fourth of its own ticks, so a foreign timer neither opens it nor
// counts.
TEST_F(SlidePanelTest, HoverOpensOnTheFourthTickUnlessThePointerLeaves) {
    panel_.BeginHover();
    EXPECT_EQ(panel_.State(), SlidePanel::kHover);
    EXPECT_EQ(panel_.WindowRect(), panel_.HoverRect());
    for (int tick = 0; tick < 3; ++tick)
        panel_.OnTimer(SlidePanel::kHoverTimer);
    EXPECT_EQ(panel_.State(), SlidePanel::kHover);
    panel_.OnTimer(999);  // not the panel's
    panel_.OnTimer(SlidePanel::kHoverTimer);
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);

    TestPanel other(SlidePanel::kDockLeft, MakePicture());
    other.BeginHover();
    for (int tick = 0; tick < 3; ++tick)
        other.OnTimer(SlidePanel::kHoverTimer);
    // Leaving during the hover closes the panel and sets the countdown back to zero.
    other.EndHover(1);
    EXPECT_EQ(other.State(), SlidePanel::kClosed);
    EXPECT_EQ(other.WindowRect(), other.ClosedRect());
    EXPECT_EQ(other.Countdown(), 0);
    // A tick already on its way finds the panel closed and only ends.
    other.OnTimer(SlidePanel::kHoverTimer);
    EXPECT_EQ(other.State(), SlidePanel::kClosed);
}

// One auto-close tick leaves the panel pending, and cancelling returns it to open, where later
// ticks do nothing. A fresh start counts again from the beginning: its first tick still leaves it
// pending and its second closes it.
TEST_F(SlidePanelTest, TheAutoCloseCountdownIsCancelledByReentry) {
    panel_.Open(1, 0);
    panel_.StartAutoClose();
    EXPECT_EQ(panel_.State(), SlidePanel::kAutoClosePending);
    panel_.OnTimer(SlidePanel::kAutoCloseTimer);
    panel_.CancelAutoClose();
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);
    panel_.OnTimer(SlidePanel::kAutoCloseTimer);
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);

    panel_.StartAutoClose();
    panel_.OnTimer(SlidePanel::kAutoCloseTimer);
    EXPECT_EQ(panel_.State(), SlidePanel::kAutoClosePending);
    panel_.OnTimer(SlidePanel::kAutoCloseTimer);
    EXPECT_EQ(panel_.State(), SlidePanel::kClosed);
}

// Each pass moves the clock by one tick and dispatches. The 40-pass bound ends the loop if the
// panel never opens.
TEST_F(SlidePanelTest, TheTimersRunOnTheWindowSystemTicks) {
    panel_.BeginHover();
    // Timer messages come from the window system's tick; four of them open the panel.
    for (int i = 0; i < 40 && panel_.State() == SlidePanel::kHover; ++i) {
        static_cast<plat::HeadlessBackend&>(plat::GetBackend()).Time().Advance(TimerTable::kTickMs);
        pgWinMan->Dispatch();
    }
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);
}

// The item starts with no-hit style. Opening with a first argument of 1 clears that style and
// closing sets it again; an Open with a first argument of 0 leaves it set.
TEST_F(SlidePanelTest, ItemsTakeHitsOnlyWhileOpen) {
    auto* item = new Window(0, 0, 10, 10, &panel_, 7, kStyleNoHitTest);
    panel_.Open(1, 0);
    EXPECT_EQ(item->GetStyle() & kStyleNoHitTest, 0u);
    panel_.Close(0);
    EXPECT_NE(item->GetStyle() & kStyleNoHitTest, 0u);
    panel_.Open(0, 0);
    EXPECT_NE(item->GetStyle() & kStyleNoHitTest, 0u);
}

// The save-under flag is given while the panel is hidden and before it is shown, as the owners do.
// Closing in peek mode stops at the peek rectangle, and the peek hook comes between closing and
// closed.
TEST_F(SlidePanelTest, PeekModeStopsTheSlideOutAtThePeekDepth) {
    screen_.Pattern();
    panel_.HideAndDisable(0);
    panel_.SetSaveUnder(true);
    panel_.ShowAndEnable(0);
    panel_.SetPeekSize(109);
    panel_.SetPeekMode(1);
    panel_.Open(1, 1);
    panel_.Close(1);
    EXPECT_EQ(panel_.State(), SlidePanel::kPeeking);
    EXPECT_EQ(panel_.WindowRect(), panel_.PeekRect());
    EXPECT_EQ(panel_.hooks, (std::vector<const char*>{"opened", "closing", "peek", "closed"}));
    // That is screen row 240, well inside the picture's 200 rows.
    const int y = panel_.OpenRect().top + 100;
    // Columns 0..108 of the picture show at the edge, the screen comes back left of them.
    for (int x : {531, 600, 639})
        EXPECT_EQ(screen_.Pixel(x, y), PictureValue(x - 531, 100)) << x;
    for (int x : {340, 500, 530})
        EXPECT_EQ(screen_.Pixel(x, y), PanelScreen::ScreenValue(x, y)) << x;

    // Opening again slides in from the strip; leaving peek mode closes it for good.
    panel_.Open(1, 1);
    // Opening from the peek state reaches open, and a plain close returns the panel to its peek.
    // Only leaving peek mode moves it on to the closed rectangle.
    EXPECT_EQ(panel_.State(), SlidePanel::kOpen);
    panel_.Close(0);
    EXPECT_EQ(panel_.State(), SlidePanel::kPeeking);
    panel_.SetPeekMode(0);
    EXPECT_EQ(panel_.State(), SlidePanel::kClosed);
    EXPECT_EQ(panel_.WindowRect(), panel_.ClosedRect());
}

// With the base's hooks, which add nothing, a panel peeks and closes for good all the same.
TEST(SlidePanelSlideTest, APanelWithTheBasesHooksPeeksAndCloses) {
    PanelScreen screen(640, 480);
    PicturePanel panel(SlidePanel::kDockRight, MakePicture());
    panel.SetPeekSize(109);
    panel.SetPeekMode(1);
    panel.Open(1, 0);
    ASSERT_EQ(panel.State(), SlidePanel::kOpen);
    panel.Close(0);
    EXPECT_EQ(panel.State(), SlidePanel::kPeeking);
    EXPECT_EQ(panel.WindowRect(), panel.PeekRect());
    panel.SetPeekMode(0);
    EXPECT_EQ(panel.State(), SlidePanel::kClosed);
    EXPECT_EQ(panel.WindowRect(), panel.ClosedRect());
}

// For every dock at both sizes, opening takes at least 20 steps on the virtual clock and closing
// at least 10. The four probes include the picture's two corners, (0,0) and (299,199). After the
// close the whole screen matches the snapshot taken before the open, and the save-under and
// restore flag are cleared.
TEST(SlidePanelSlideTest, SlidingInShowsThePictureAndSlidingOutGivesTheScreenBack) {
    for (const Size& s : kSizes) {
        for (int dock : kDocks) {
            SCOPED_TRACE(testing::Message() << "dock " << dock << " at " << s.w);
            PanelScreen screen(s.w, s.h);
            TestPanel panel(dock, MakePicture());
            screen.Pattern();
            const std::vector<uint32_t> before = screen.All();
            // As the owners do it: hidden, given the save-under flag, shown and opened.
            panel.HideAndDisable(0);
            panel.SetSaveUnder(true);
            panel.ShowAndEnable(0);
            uint32_t start = screen.Now();
            panel.Open(1, 1);
            EXPECT_GE(screen.Now() - start, 20u * SlidePanel::kStepMs);
            const Rect open = panel.OpenRect();
            for (const auto& p : {Point(0, 0), Point(299, 199), Point(150, 40), Point(25, 190)})
                EXPECT_EQ(screen.Pixel(open.left + p.x, open.top + p.y), PictureValue(p.x, p.y));
            // Painted over, a refresh draws the open picture again.
            panel.OnRefresh(1);
            EXPECT_EQ(screen.Pixel(open.left + 150, open.top + 40), PictureValue(150, 40));

            start = screen.Now();
            panel.Close(1);
            EXPECT_GE(screen.Now() - start, 10u * SlidePanel::kStepMs);
            EXPECT_EQ(panel.State(), SlidePanel::kClosed);
            EXPECT_TRUE(screen.All() == before) << "the screen under the panel came back";
            EXPECT_EQ(panel.SaveUnder(), nullptr);
            EXPECT_EQ(panel.GetRestore(), 0);
        }
    }
}

// Opened without a slide or a save-under. Pixel (15,15) lies in the magenta square and keeps the
// screen's value, while (25,15), just right of the square, shows the picture.
TEST(SlidePanelSlideTest, OpenedAtOnceThePictureSkipsItsMagenta) {
    PanelScreen screen(640, 480);
    TestPanel panel(SlidePanel::kDockTop, MakePicture());
    screen.Pattern();
    panel.Open(1, 0);
    const Rect open = panel.OpenRect();
    EXPECT_EQ(screen.Pixel(open.left + 15, open.top + 15),
              PanelScreen::ScreenValue(open.left + 15, open.top + 15));
    EXPECT_EQ(screen.Pixel(open.left + 25, open.top + 15), PictureValue(25, 15));
}

// On a 640-wide screen the hover rectangle covers columns 633 to 639, showing picture columns 0 to
// 6. Column 632 keeps the screen pattern.
TEST(SlidePanelSlideTest, HoverShowsTheEdgeTab) {
    PanelScreen screen(640, 480);
    TestPanel panel(SlidePanel::kDockRight, MakePicture());
    screen.Pattern();
    panel.BeginHover();
    const int y = panel.HoverRect().top + 50;
    // The picture's first seven columns at the hover rectangle, nothing left of it.
    for (int x = 633; x <= 639; ++x)
        EXPECT_EQ(screen.Pixel(x, y), PictureValue(x - 633, 50)) << x;
    EXPECT_EQ(screen.Pixel(632, y), PanelScreen::ScreenValue(632, y));
}

// No 3-D frame is drawn under a journey, so the hover takes the background first; outside one
// (and with no host) the next frame gives it.
TEST(SlidePanelSlideTest, HoverDuringModalTravelSavesTheBackgroundFirst) {
    PanelScreen screen(640, 480);
    for (bool travelling : {false, true}) {
        TestPanel panel(SlidePanel::kDockRight, MakePicture());
        TravelHost host;
        host.travelling = travelling;
        panel.SetHost(&host);
        panel.BeginHover();
        EXPECT_EQ(panel.SavedUnder(), travelling) << travelling;
    }
    TestPanel alone(SlidePanel::kDockRight, MakePicture());
    alone.BeginHover();
    EXPECT_FALSE(alone.SavedUnder());
}

// A panel with no picture changes state on open and close without touching a pixel of the screen.
TEST(SlidePanelSlideTest, WithoutAPictureOrASavedBackgroundNothingIsDrawn) {
    PanelScreen screen(640, 480);
    screen.Pattern();
    const std::vector<uint32_t> before = screen.All();
    SlidePanel bare(nullptr, SlidePanel::kDockTop, nullptr);
    bare.Open(1, 1);
    EXPECT_EQ(bare.State(), SlidePanel::kOpen);
    bare.Close(1);
    EXPECT_EQ(bare.State(), SlidePanel::kClosed);
    EXPECT_TRUE(screen.All() == before);

    // A panel that saved nothing under it closes without sliding and leaves the owner to repaint.
    TestPanel unsaved(SlidePanel::kDockLeft, MakePicture());
    // No save-under flag was given here, so the close still ends in the closed state.
    unsaved.Open(1, 1);
    unsaved.Close(1);
    EXPECT_EQ(unsaved.State(), SlidePanel::kClosed);
}

// Each call changes both the hidden and the enabled flags together.
TEST(SlidePanelSlideTest, HideAndShowFollowTheWindow) {
    PanelScreen screen(640, 480);
    TestPanel panel(SlidePanel::kDockBottom, MakePicture());
    panel.HideAndDisable(0);
    EXPECT_TRUE(panel.Hidden());
    EXPECT_FALSE(panel.Enabled());
    panel.ShowAndEnable(1);
    EXPECT_FALSE(panel.Hidden());
    EXPECT_TRUE(panel.Enabled());
}

}  // namespace
