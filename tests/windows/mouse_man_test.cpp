// The pointer manager: show counts, the picture pointer drawn into the screen and taken away
// again, cursor changes, the animation step and its timer, buttons and confinement.
#include "windows/mouse_man.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/app_active.h"
#include "platform/cursor.h"
#include "platform/input_state.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "pointer_fixture.h"
#include "testkit/gif_writer.h"

namespace {

// The system pointer's display count, read without changing it.
int SystemShowCount() {
    const int count = plat::ShowCursor(1) - 1;
    plat::ShowCursor(0);
    return count;
}

class MouseManTest : public PointerFixture {
protected:
    // Selects the strip with the system pointer at (x, y).
    void Select(const MouseCursor* cursor, int x = 100, int y = 100) {
        plat::SetCursorPos(x, y);
        Mouse()->SetCursor(cursor);
    }
};

TEST_F(MouseManTest, APictureAppearsAtThePointerWithFrameOneThenFrameZero) {
    auto strip = Strip(4, MouseCursor::kLoop);
    Select(strip.get());
    ExpectPointer(100, 100, 1);  // a fresh copy's -1 shows frame 1
    EXPECT_EQ(Mouse()->IsDrawn(), 1);
    EXPECT_EQ(SystemShowCount(), -1);  // the platform pointer went when the picture came
    Mouse()->AnimateCursor();
    ExpectPointer(100, 100, 0);
    Mouse()->HideMouse(1);
    EXPECT_TRUE(ScreenIsPattern());
}

TEST_F(MouseManTest, PixelsUnderThePointerComeBackExactlyAlsoAtTheEdges) {
    auto strip = Strip(2, MouseCursor::kLoop);
    const Point places[] = {{100, 100}, {0, 0}, {639, 479}, {1, 478}, {638, 2}};
    Select(strip.get(), 50, 50);
    for (const Point& p : places) {
        Mouse()->MouseMoved(p.x, p.y);
        ExpectPointer(p.x, p.y, 1);
    }
    Mouse()->HideMouse(1);
    EXPECT_TRUE(ScreenIsPattern());
    EXPECT_EQ(Mouse()->Position(), Point(638, 2));
}

TEST_F(MouseManTest, NestedHidesNeedAsManyShows) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->HideMouse(1);
    Mouse()->HideMouse(1);
    Mouse()->ShowMouse();
    EXPECT_EQ(Mouse()->ShowCount(), 0);
    EXPECT_EQ(Mouse()->IsShown(), 0);
    EXPECT_TRUE(ScreenIsPattern());
    Mouse()->ShowMouse();
    EXPECT_EQ(Mouse()->IsShown(), 1);
    ExpectPointer(100, 100, 1);
}

TEST_F(MouseManTest, HidingWithoutEraseLeavesThePixelsAndTheNextShowSavesAfresh) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->HideMouse(0);
    EXPECT_EQ(Mouse()->IsDrawn(), 0);
    ExpectPointer(100, 100, 1);  // still on the screen
    // The caller repaints over it; the next show must not bring the old pixels back.
    Pattern();
    Mouse()->ShowMouse();
    ExpectPointer(100, 100, 1);
    Mouse()->HideMouse(1);
    EXPECT_TRUE(ScreenIsPattern());
}

TEST_F(MouseManTest, ForcedCounts) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->ShowMouse();
    Mouse()->ShowMouse();
    ASSERT_EQ(Mouse()->ShowCount(), 3);
    Mouse()->ForceHide(0, 1);
    EXPECT_EQ(Mouse()->ShowCount(), 0);
    EXPECT_TRUE(ScreenIsPattern());
    Mouse()->ForceShow(2);
    EXPECT_EQ(Mouse()->ShowCount(), 2);
    ExpectPointer(100, 100, 1);
    Mouse()->ForceHide(-2, 1);
    EXPECT_EQ(Mouse()->ShowCount(), -2);
    EXPECT_TRUE(ScreenIsPattern());
    Mouse()->ForceShow(0);  // shows once; a count of 0 is not taken
    EXPECT_EQ(Mouse()->ShowCount(), 1);
    ExpectPointer(100, 100, 1);
}

TEST_F(MouseManTest, ThePlatformPointerIsShownAndHiddenOnlyOnTransitions) {
    ASSERT_EQ(SystemShowCount(), 0);
    struct Step {
        int show;  // 1 ShowMouse, 0 HideMouse
        int count, system;
    } steps[] = {{0, 0, -1}, {0, -1, -1}, {1, 0, -1}, {1, 1, 0}, {1, 2, 0}, {0, 1, 0}};
    for (const Step& s : steps) {
        if (s.show) {
            Mouse()->ShowMouse();
        } else {
            Mouse()->HideMouse(1);
        }
        EXPECT_EQ(Mouse()->ShowCount(), s.count);
        EXPECT_EQ(SystemShowCount(), s.system);
    }
}

TEST_F(MouseManTest, WhileInactiveShowAndHideOnlyCount) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->HideMouse(1);
    gAppActive.store(0);
    for (int i = 0; i < 3; ++i) {
        Mouse()->ShowMouse();
        Mouse()->HideMouse(1);
    }
    Mouse()->ShowMouse();
    EXPECT_EQ(Mouse()->ShowCount(), 1);
    EXPECT_EQ(Mouse()->IsDrawn(), 0);
    EXPECT_TRUE(ScreenIsPattern());
    Mouse()->HideMouse(1);
    gAppActive.store(1);
    Mouse()->ShowMouse();
    ExpectPointer(100, 100, 1);
}

// Reactivation moves the pointer before the screen is live again (nothing is drawn while the
// application is inactive): the picture stays where it stands, is taken down there by the next
// paint bracket and drawn at the new place, and no stale pixels remain.
TEST_F(MouseManTest, MovesWhileInactiveLeaveNoStalePixels) {
    struct Case {
        const char* what;
        bool setPosition;
    };
    for (const Case c : {Case{"moved by the program", true}, Case{"moved by the player", false}}) {
        SCOPED_TRACE(c.what);
        auto strip = Strip(2, MouseCursor::kLoop);
        Select(strip.get(), 20, 20);
        ExpectPointer(20, 20, 1);
        gAppActive.store(0);
        if (c.setPosition) {
            Mouse()->SetMousePos(100, 100);
        } else {
            plat::SetCursorPos(100, 100);
            Mouse()->MouseMoved(100, 100);
        }
        gAppActive.store(1);
        // The repaint that follows the reactivation.
        Mouse()->HideMouse(1);
        EXPECT_TRUE(ScreenIsPattern());
        Mouse()->ShowMouse();
        ExpectPointer(100, 100, 1);
        Mouse()->MouseMoved(200, 150);
        ExpectPointer(200, 150, 1);
        Mouse()->HideMouse(1);
        EXPECT_TRUE(ScreenIsPattern());
        Mouse()->ShowMouse();
        Mouse()->SetCursor(0);
    }
}

TEST_F(MouseManTest, AnimationModes) {
    struct Case {
        int frames, mode;
        std::vector<int> shown;  // the frame after each step
    } cases[] = {
        {4, MouseCursor::kBackAndForth, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {4, MouseCursor::kLoop, {0, 1, 2, 3, 0, 1}},
        {4, MouseCursor::kStay, {0, 0, 0}},  // comes to rest on frame 0 at once
        {1, MouseCursor::kBackAndForth, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto strip = Strip(c.frames, c.mode);
        Select(strip.get());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            Mouse()->AnimateCursor();
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " step " + std::to_string(i));
            ExpectPointer(100, 100, c.shown[i]);
        }
        Mouse()->SetCursor(0);
        EXPECT_TRUE(ScreenIsPattern());
    }
}

TEST_F(MouseManTest, TheDelayCountsSteps) {
    auto strip = Strip(3, MouseCursor::kLoop, 3);
    Select(strip.get());
    const int shown[] = {0, 0, 0, 1, 1, 1, 2};
    for (int want : shown) {
        Mouse()->AnimateCursor();
        ExpectPointer(100, 100, want);
    }
}

TEST_F(MouseManTest, TheStepFollowsThePointer) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    plat::SetCursorPos(300, 200);
    Mouse()->AnimateCursor();
    ExpectPointer(300, 200, 0);
    EXPECT_EQ(Mouse()->Position(), Point(300, 200));
    ExpectPointer(100, 100, -1);
}

TEST_F(MouseManTest, SelectingTheSamePictureAgainKeepsItsAnimation) {
    auto strip = Strip(4, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->AnimateCursor();
    Mouse()->AnimateCursor();
    ExpectPointer(100, 100, 1);
    Mouse()->SetCursor(strip.get());
    Mouse()->AnimateCursor();
    ExpectPointer(100, 100, 2);
    // A saved copy (GetCursor) of the same picture is the same picture too.
    MouseCursor saved;
    Mouse()->GetCursor(&saved);
    EXPECT_EQ(saved.kind, MouseCursor::kCurrentPicture);
    EXPECT_EQ(saved.canvas, strip->canvas);
    Mouse()->SetCursor(&saved);
    Mouse()->AnimateCursor();
    ExpectPointer(100, 100, 3);
}

TEST_F(MouseManTest, APlatformCursorIsAlwaysSelectedAgain) {
    MouseCursor arrow(plat::LoadCursor(nullptr, plat::IDC_ARROW));
    Mouse()->SetCursor(&arrow);
    EXPECT_EQ(plat::GetCursor(), arrow.handle);
    plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_CROSS));
    Mouse()->SetCursor(&arrow);
    EXPECT_EQ(plat::GetCursor(), arrow.handle);
    EXPECT_EQ(SystemShowCount(), 0);
}

TEST_F(MouseManTest, ChangingKindsShowsExactlyOnePointer) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    EXPECT_EQ(SystemShowCount(), -1);
    Mouse()->SetCursor(2);
    EXPECT_EQ(SystemShowCount(), 0);
    EXPECT_TRUE(ScreenIsPattern());
    EXPECT_EQ(plat::GetCursor(), plat::LoadCursor(nullptr, plat::IDC_SIZENS));
    Select(strip.get(), 200, 150);
    ExpectPointer(200, 150, 1);
    // While hidden a change only records the cursor.
    Mouse()->HideMouse(1);
    Mouse()->SetCursor(4);
    EXPECT_EQ(SystemShowCount(), -1);
    Mouse()->SetCursor(strip.get());
    EXPECT_TRUE(ScreenIsPattern());
    Mouse()->ShowMouse();
    ExpectPointer(200, 150, 1);
    // Unknown numbers change nothing.
    Mouse()->SetCursor(7);
    Mouse()->SetCursor(-1);
    ExpectPointer(200, 150, 1);
}

TEST_F(MouseManTest, InvalidDescriptionsChangeNothing) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    MouseCursor none;
    Mouse()->SetCursor(&none);
    Mouse()->SetCursor(static_cast<const MouseCursor*>(nullptr));
    ExpectPointer(100, 100, 1);
}

TEST_F(MouseManTest, TheSaveUnderOnlyGrows) {
    auto big = Strip(2, MouseCursor::kLoop, 1, 16, 12);
    auto small = Strip(2, MouseCursor::kLoop);
    Select(big.get());
    EXPECT_EQ(Mouse()->SaveUnderWidth(), 16);
    EXPECT_EQ(Mouse()->SaveUnderHeight(), 12);
    Select(small.get());
    EXPECT_EQ(Mouse()->SaveUnderWidth(), 16);
    ExpectPointer(100, 100, 1);
    Mouse()->HideMouse(1);
    EXPECT_TRUE(ScreenIsPattern());
}

TEST_F(MouseManTest, TheHourglassIsBuiltOnceAndKept) {
    testkit::IndexedImage image(15 * 21, 21, 1);
    image.palette = {0xFC00FC, 0x00FF00};
    drive.Put("WAIT.GIF", [&] {
        const auto bytes = testkit::WriteGif(image);
        return std::string(bytes.begin(), bytes.end());
    }());
    Mouse()->SetCursor(6);
    MouseCursor first;
    Mouse()->GetCursor(&first);
    ASSERT_EQ(first.kind, MouseCursor::kCurrentPicture);
    // Gone from the disc: the kept one is used again.
    std::remove(drive.Host("WAIT.GIF").c_str());
    Mouse()->SetCursor(0);
    Mouse()->SetCursor(6);
    MouseCursor again;
    Mouse()->GetCursor(&again);
    EXPECT_EQ(again.kind, MouseCursor::kCurrentPicture);
    EXPECT_EQ(again.canvas, first.canvas);
    // Without its picture the arrow is the platform arrow.
    Mouse()->SetCursor(5);
    Mouse()->GetCursor(&again);
    EXPECT_EQ(again.kind, MouseCursor::kCurrentWindows);
    EXPECT_EQ(again.handle, plat::LoadCursor(nullptr, plat::IDC_ARROW));
}

TEST_F(MouseManTest, TheTimerStepsOnlyWhileTheWindowIsActive) {
    ASSERT_NE(Mouse()->TimerId(), 0u);
    auto strip = Strip(4, MouseCursor::kLoop);
    Select(strip.get());
    Tick();
    ExpectPointer(100, 100, 0);
    Tick();
    ExpectPointer(100, 100, 1);
    gWindowActive.store(0);
    Tick();
    ExpectPointer(100, 100, 1);
    gWindowActive.store(1);
    Tick();
    ExpectPointer(100, 100, 2);
}

TEST_F(MouseManTest, TheTimerNeverDrawsWhileAWindowPaints) {
    auto strip = Strip(4, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->ForceShow(2);  // the paint bracket leaves the pointer shown
    Canvas* screen = winMan_->BeginPaint(nullptr);
    ASSERT_EQ(Mouse()->ShowCount(), 1);
    Tick();
    ExpectPointer(100, 100, 1);
    screen->color = 0;
    screen->Plot(600, 400);
    winMan_->EndPaint();
    Tick();
    ExpectPointer(100, 100, 0);
    // A bare surface lock keeps the timer off as well.
    ASSERT_EQ(winMan_->LockSurface(), 1);
    Tick();
    ExpectPointer(100, 100, 0);
    winMan_->UnlockSurface();
    Tick();
    ExpectPointer(100, 100, 1);
}

// A modal loop shows the screen again only when something was drawn since it was last shown:
// the pointer drawn outside a paint bracket counts, or a pointer moved over a screen nothing
// repaints would never be seen where it is.
TEST_F(MouseManTest, EveryDrawingOfThePointerCountsAsAChangeOfTheScreen) {
    auto strip = Strip(4, MouseCursor::kLoop);
    Select(strip.get());
    const auto shownNow = [this] {
        winMan_->MarkShown();
        return !winMan_->PaintedSinceShown();
    };
    struct Case {
        const char* what;
        std::function<void()> step;
        bool changed;
    };
    const Case cases[] = {
        {"a move", [this] { Mouse()->MouseMoved(200, 150); }, true},
        {"no move", [this] { Mouse()->MouseMoved(200, 150); }, false},
        {"an animation step", [this] { Mouse()->AnimateCursor(); }, true},
        {"hidden", [this] { Mouse()->HideMouse(1); }, true},
        {"a move while hidden", [this] { Mouse()->MouseMoved(300, 250); }, false},
        {"shown", [this] { Mouse()->ShowMouse(); }, true},
        {"set", [this] { Mouse()->SetMousePos(320, 240); }, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(shownNow()) << c.what;
        c.step();
        EXPECT_EQ(winMan_->PaintedSinceShown(), c.changed) << c.what;
    }
    ExpectPointer(320, 240, 0);
}

TEST_F(MouseManTest, WithoutAFineTimerTheStepStillRunsAfterEachFrame) {
    winMan_.reset();
    plat::SetMultimediaTimerMinimum(10);
    Canvas16* screen = new Canvas16(&surface_);
    winMan_ = std::make_unique<WinMan>(screen, nullptr);
    plat::SetMultimediaTimerMinimum(1);
    testkit::ScopedInstall<Canvas> install(pgScreenCanvas, screen);
    EXPECT_EQ(Mouse()->TimerId(), 0u);
    Pattern();
    auto strip = Strip(3, MouseCursor::kLoop);
    Select(strip.get());
    Tick();
    ExpectPointer(100, 100, 1);
    Mouse()->AnimateCursor();  // the step after a 3-D frame
    ExpectPointer(100, 100, 0);
    winMan_.reset();
}

TEST_F(MouseManTest, AFailedLockDrawsNothingAndKeepsTheScreenTrue) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->HideMouse(1);
    surface_.SetLockFailure(true);
    Mouse()->ShowMouse();
    EXPECT_EQ(Mouse()->IsDrawn(), 0);
    EXPECT_TRUE(ScreenIsPattern());
    surface_.SetLockFailure(false);
    Mouse()->HideMouse(1);
    Mouse()->ShowMouse();
    ExpectPointer(100, 100, 1);
    // A move that cannot draw records the place and forgets the picture it can no longer take
    // away, rather than putting old pixels down at the new place later.
    surface_.SetLockFailure(true);
    Mouse()->MouseMoved(200, 200);
    EXPECT_EQ(Mouse()->Position(), Point(200, 200));
    EXPECT_EQ(Mouse()->IsDrawn(), 0);
    surface_.SetLockFailure(false);
    Mouse()->HideMouse(1);
    ExpectPointer(200, 200, -1);
}

TEST_F(MouseManTest, SetMousePosMovesBothPointers) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    Mouse()->SetMousePos(320, 240);
    ExpectPointer(320, 240, 1);
    ExpectPointer(100, 100, -1);
    int x = 0, y = 0;
    Mouse()->GetMousePos(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    Rect r;
    Mouse()->CursorRect(&r);
    EXPECT_EQ(r, Rect(318, 237, 326, 245, 0));
}

TEST_F(MouseManTest, ButtonsFollowTheSwapSetting) {
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
    struct Case {
        int swap, button, down;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        plat::SetSystemMetric(plat::SM_SWAPBUTTON, c.swap);
        EXPECT_EQ(Mouse()->IsButtonDown(c.button, 0), c.down) << c.swap << " " << c.button;
        EXPECT_EQ(Mouse()->LeftButtonDown(), 1);
        EXPECT_EQ(Mouse()->LeftButtonUp(), 0);
    }
    plat::SetSystemMetric(plat::SM_SWAPBUTTON, 0);
    // Pressed since the last query, once.
    plat::detail::NoteAsyncKey(plat::VK_RBUTTON, true);
    plat::detail::NoteAsyncKey(plat::VK_RBUTTON, false);
    EXPECT_EQ(Mouse()->WasButtonPressed(1), 1);
    EXPECT_EQ(Mouse()->WasButtonPressed(1), 0);
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
    EXPECT_EQ(Mouse()->LeftButtonUp(), 1);
    // Clearing removes the waiting mouse messages.
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_LBUTTONDOWN, 0, 0));
    EXPECT_EQ(Mouse()->IsButtonDown(0, 1), 0);
    plat::MSG msg;
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
}

TEST_F(MouseManTest, Confinement) {
    Mouse()->SetConfinement(Rect(10, 20, 109, 119, 0));
    EXPECT_EQ(Mouse()->GetConfinement(), Rect(10, 20, 109, 119, 0));
    plat::RECT clip;
    plat::GetClipCursor(&clip);
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.right, 110);
    Mouse()->ConfineToScreen();  // not stored
    EXPECT_EQ(Mouse()->GetConfinement(), Rect(10, 20, 109, 119, 0));
    plat::GetClipCursor(&clip);
    EXPECT_EQ(clip.right, 640);
    Mouse()->ResetConfinement();
    EXPECT_EQ(Mouse()->GetConfinement(), Rect(0, 0, 639, 479, 0));
}

TEST_F(MouseManTest, MouseWindowIsTheWindowManagersHitTest) {
    Window* w = Make("w", 10, 10, 20, 20);
    EXPECT_EQ(Mouse()->MouseWindow(15, 15), w);
    EXPECT_EQ(Mouse()->MouseWindow(300, 300), winMan_->Root());
}

TEST_F(MouseManTest, SaveUnderTakesTheScreenAgain) {
    auto strip = Strip(2, MouseCursor::kLoop);
    Select(strip.get());
    // Something drew behind the pointer's back; the save-under takes it in, the pointer stays.
    Screen()->color = 0x1234;
    Screen()->Plot(99, 99);
    Mouse()->SaveUnder();
    Mouse()->HideMouse(1);
    EXPECT_EQ(Pixel(99, 99), 0x1234u);
}

TEST_F(MouseManTest, TheWindowManagerForwardsCursorCalls) {
    auto strip = Strip(2, MouseCursor::kLoop);
    plat::SetCursorPos(100, 100);
    winMan_->SetCursor(strip.get());
    ExpectPointer(100, 100, 1);
    MouseCursor saved;
    winMan_->GetCursor(&saved);
    winMan_->SetCursor(plat::LoadCursor(nullptr, plat::IDC_ARROW));
    EXPECT_TRUE(ScreenIsPattern());
    winMan_->SetCursor(&saved);
    ExpectPointer(100, 100, 1);
    // Painting a window hides the pointer around the paint and shows it afresh afterwards.
    RecordingWindow* w = Make("w", 90, 90, 30, 30);
    w->fill = 0x000000;
    w->Show();
    w->Paint();
    for (int y = 90; y < 120; ++y)
        for (int x = 90; x < 120; ++x) {
            const bool pointer = x >= 98 && x < 106 && y >= 97 && y < 105 && !(x == 98 && y == 97);
            if (pointer) continue;
            ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
        }
    EXPECT_EQ(Pixel(100, 100), FrameColor(1));
}

}  // namespace
