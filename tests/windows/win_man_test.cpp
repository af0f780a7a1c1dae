// The window manager's core: construction, the look globals, the paint bracket, hit testing.
#include "windows/win_man.h"

#include <gtest/gtest.h>

#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "platform/cursor.h"
#include "window_fixture.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"

namespace {

using WinManTest = WindowFixture;

TEST_F(WinManTest, ConstructionSetsTheGlobalsAndDefaults) {
    // The constructor publishes the manager in pgWinMan, and its destructor clears it again.
    EXPECT_EQ(pgWinMan, winMan_.get());
    EXPECT_EQ(winMan_->GetDisplayBits(), 1u);
    EXPECT_EQ(winMan_->GetDisplay(2), 0u);
    EXPECT_EQ(winMan_->IsQuitting(), 0);
    EXPECT_EQ(winMan_->UserExitKey(), 0);
    EXPECT_EQ(winMan_->InFocus(), nullptr);
    EXPECT_EQ(winMan_->GetDlgTexture(), nullptr);
    EXPECT_EQ(winMan_->GetCaptionFont(), nullptr);
    // The saved pointer starts at the screen centre, 640 / 2 by 480 / 2, and the saved confinement
    // is the whole screen.
    EXPECT_EQ(winMan_->SavedMouseX(), 320);
    EXPECT_EQ(winMan_->SavedMouseY(), 240);
    EXPECT_EQ(winMan_->SavedConfinement(), Rect(0, 0, 639, 479, 0));
    MouseCursor current;
    winMan_->GetCursor(&current);  // the platform wait cursor
    EXPECT_EQ(current.kind, MouseCursor::kCurrentWindows);
    EXPECT_EQ(current.handle, plat::LoadCursor(nullptr, plat::IDC_WAIT));
    // No cursor has been loaded, so this id gives null.
    EXPECT_EQ(winMan_->LoadMouseCursor(5), nullptr);
    // The fixture's own later reset then finds nothing to destroy.
    winMan_.reset();
    EXPECT_EQ(pgWinMan, nullptr);
}

TEST_F(WinManTest, DefaultControlColors) {
    struct Case {
        int entry;
        uint8_t r, g, b;
    } cases[] = {{0, 117, 107, 85}, {1, 163, 170, 151},  {2, 36, 44, 37},    {3, 255, 255, 255},
                 {4, 0, 0, 0},      {5, 172, 172, 172},  {6, 0, 0, 0},       {7, 255, 255, 0},
                 {8, 117, 107, 85}, {9, 56, 56, 56},     {10, 117, 107, 85}, {11, 255, 255, 0},
                 {12, 1, 1, 1},     {13, 146, 133, 106}, {14, 87, 80, 63},   {15, 255, 255, 0}};
    for (const Case& c : cases) {
        const Color24& e = gControlColors.entry[c.entry];
        EXPECT_EQ(e.red, c.r) << c.entry;
        EXPECT_EQ(e.green, c.g) << c.entry;
        EXPECT_EQ(e.blue, c.b) << c.entry;
    }
    // Rgb() packs the entry as 0xRRGGBB: 117, 107 and 85 are 0x75, 0x6B and 0x55.
    EXPECT_EQ(gControlColors.entry[0].Rgb(), 0x756B55u);
}

TEST_F(WinManTest, PixelGlobalsIn565) {
    EXPECT_EQ(gBlackPixel, 0u);
    EXPECT_EQ(gWhitePixel, 0xFFFFu);
    // In 5-6-5, red is the top five bits and yellow is red plus all six green bits.
    EXPECT_EQ(gRedPixel, 0xF800u);
    EXPECT_EQ(gBluePixel, 0x001Fu);
    EXPECT_EQ(gYellowPixel, 0xFFE0u);
    EXPECT_EQ(Screen()->color, 0xFFFFu);  // white last
}

class WinMan555Test : public WindowFixture {
protected:
    // Passing 15 makes the fixture build a 5-5-5 screen.
    WinMan555Test() : WindowFixture(15) {}
};

TEST_F(WinMan555Test, PixelGlobalsIn555) {
    EXPECT_EQ(gBlackPixel, 0u);
    EXPECT_EQ(gWhitePixel, 0x7FFFu);
    // In 5-5-5, red sits at bits 10-14 and the top bit stays clear.
    EXPECT_EQ(gRedPixel, 0x7C00u);
    EXPECT_EQ(gBluePixel, 0x001Fu);
    EXPECT_EQ(gYellowPixel, 0x7FE0u);
}

TEST_F(WinManTest, BeginPaintClipsToTheWholeScreenOrTheWindowInsideTheRoot) {
    // A null window paints over the whole screen.
    Canvas* s = winMan_->BeginPaint(nullptr);
    EXPECT_EQ(s, Screen());
    EXPECT_EQ(s->clip, Rect(0, 0, 639, 479, 0));
    winMan_->EndPaint();

    Window* partly = Make("p", 600, -20, 100, 50);
    // The window spans 600-699 by -20 to 29, and only the part inside the 640 by 480 root is left
    // to draw on.
    s = winMan_->BeginPaint(partly);
    EXPECT_EQ(s->clip, Rect(600, 0, 639, 29, 0));
    winMan_->EndPaint();

    // Wholly outside the root, even where it touches (-1, -1): nothing is drawn.
    Window* outside = Make("o", -20, -20, 20, 20);
    // The clip is empty, with left past right, so nothing passes it, not even (0, 0).
    s = winMan_->BeginPaint(outside);
    EXPECT_GT(s->clip.left, s->clip.right);
    s->color = 0xFFFF;
    s->Plot(-1, -1);
    s->Plot(0, 0);
    s->penX = -20;
    s->penY = -1;
    s->LineTo(-1, -1);
    s->fillFlag = 1;
    s->Rectangle(-20, -20, -1, -1);
    winMan_->EndPaint();
    EXPECT_EQ(Pixel(0, 0), 0u);
    // EndPaint puts the full-screen clip back.
    EXPECT_EQ(Screen()->clip, Rect(0, 0, 639, 479, 0));
}

TEST_F(WinManTest, PaintBracketsNestAndBalance) {
    MouseMan* mouse = winMan_->GetMouseMan();
    const int shown = mouse->ShowCount();
    // This state is set before the bracket to show that it is reset inside and restored after.
    Screen()->SetInk(InkXor, -1);
    Screen()->color = 0x1234;
    Window* w = Make("w", 10, 10, 20, 20);
    Window* inner = Make("i", 12, 12, 5, 5, w);
    // Opening a bracket locks the surface, hides the pointer one more time and starts drawing in
    // copy mode.
    Canvas* s = winMan_->BeginPaint(w);
    EXPECT_TRUE(surface_.IsLocked());
    EXPECT_EQ(mouse->ShowCount(), shown - 1);
    EXPECT_EQ(s->InkMode(), InkCopy);
    s->color = 0x5555;
    // A nested bracket clips to the inner window's 12-16 square and saves a second state.
    winMan_->BeginPaint(inner);
    EXPECT_EQ(s->clip, Rect(12, 12, 16, 16, 0));
    EXPECT_EQ(Canvas::SavedStateCount(), 2);
    EXPECT_EQ(mouse->ShowCount(), shown - 2);
    // StartPaint without a window does not hide the pointer again.
    winMan_->StartPaint(nullptr);
    EXPECT_EQ(mouse->ShowCount(), shown - 2);  // the pointer stays
    winMan_->StopPaint();
    // Closing the inner bracket restores the outer clip of 10-29 but keeps the colour set inside
    // the outer bracket.
    winMan_->EndPaint();
    EXPECT_EQ(s->clip, Rect(10, 10, 29, 29, 0));
    EXPECT_EQ(s->color, 0x5555u);
    EXPECT_TRUE(surface_.IsLocked());
    // Only the outermost EndPaint unlocks; every lock has then been matched, and the ink, colour
    // and pointer count are back as before.
    winMan_->EndPaint();
    EXPECT_FALSE(surface_.IsLocked());
    EXPECT_EQ(surface_.LockCount(), surface_.UnlockCount());
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
    EXPECT_EQ(mouse->ShowCount(), shown);
    EXPECT_EQ(Screen()->InkMode(), InkXor);
    EXPECT_EQ(Screen()->color, 0x1234u);

    EXPECT_EQ(winMan_->LockSurface(), 1);
    EXPECT_TRUE(surface_.IsLocked());
    winMan_->UnlockSurface();
    EXPECT_FALSE(surface_.IsLocked());
}

TEST_F(WinManTest, TheColourKeyIsReadInsideThePaintBracket) {
    // No screen canvas is registered here.
    ASSERT_EQ(pgScreenCanvas, nullptr);
    Screen()->color = 0x4321;
    // Leaves the screen colour, the lock and the saved states as they were.
    ComputeColorKey();
    // The key equals gRedPixel | gBluePixel on this 5-6-5 screen.
    EXPECT_EQ(gColorKey, 0xF81Fu);
    EXPECT_EQ(Screen()->color, 0x4321u);
    EXPECT_FALSE(surface_.IsLocked());
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
    // The global is reset for later tests.
    gColorKey = 0;
}

TEST_F(WinManTest, HitTestFindsTheTopmostChildFirst) {
    Window* a = Make("a", 0, 0, 100, 100);
    Window* b = Make("b", 50, 50, 100, 100);
    Window* inA = Make("inA", 60, 60, 10, 10, a);
    // b was made after a and lies above it; (70, 70) is also just outside inA, which covers 60-69.
    EXPECT_EQ(winMan_->InWindow(70, 70), b);  // b is on top of a's child
    EXPECT_EQ(winMan_->InWindow(10, 10), a);
    EXPECT_EQ(winMan_->InWindow(600, 400), winMan_->Root());
    // A null starting window finds nothing.
    EXPECT_EQ(winMan_->InWindow(nullptr, 10, 10), nullptr);
    // The hidden style, unlike a window never having been shown, takes b out of the search and
    // exposes inA beneath it.
    b->SetStyle(kStyleHidden);
    EXPECT_EQ(winMan_->InWindow(65, 65), inA);
    // A child is found outside its parent's rectangle.
    Window* stray = Make("s", 300, 300, 10, 10, a);
    EXPECT_EQ(winMan_->InWindow(305, 305), stray);
    EXPECT_FALSE(stray->IsVisible());  // opened, never shown, still hit
}

TEST_F(WinManTest, StaticsAreNeverTheTargetButDisabledWindowsAre) {
    Window* parent = Make("p", 0, 0, 100, 100);
    Make("label", 10, 10, 20, 20, parent, kStyleNoHitTest);
    Window* off = Make("off", 40, 40, 20, 20, parent, kStyleDisabled);
    // The no-hit-test label passes the point through to its parent, while the disabled window is
    // still returned.
    EXPECT_EQ(winMan_->MouseWindow(15, 15), parent);
    EXPECT_EQ(winMan_->MouseWindow(45, 45), off);
}

TEST_F(WinManTest, CaptureConfinesTheMouseAndChildExcludeTakesIt) {
    Window* dialog = Make("d", 100, 100, 100, 100);
    Window* button = Make("b", 110, 110, 20, 20, dialog);
    Window* other = Make("o", 0, 0, 50, 50);
    dialog->CaptureFocus(0);
    EXPECT_EQ(winMan_->MouseWindow(10, 10), dialog);  // outside: the capture window
    EXPECT_EQ(winMan_->MouseWindow(115, 115), button);
    // With child exclusion on, the capture window takes points over its own children too, and it
    // overrides the starting window given to InWindow.
    winMan_->SetCaptureChildExclude(1);
    EXPECT_EQ(winMan_->MouseWindow(115, 115), dialog);
    EXPECT_EQ(winMan_->InWindow(other, 10, 10), dialog);
    dialog->ReleaseFocus();
    // After release the point finds other again.
    EXPECT_EQ(winMan_->MouseWindow(10, 10), other);
}

TEST_F(WinManTest, FocusStoresAndKeyboardOverride) {
    Window* w = Make("w", 0, 0, 10, 10);
    Window* v = Make("v", 0, 0, 10, 10);
    winMan_->SetFocus(w);
    EXPECT_TRUE(Take().empty());  // a plain store
    // With no override set, the keyboard focus is the plain focus.
    EXPECT_EQ(winMan_->KeyboardFocus(), w);
    winMan_->SetKeyboardFocus(v);
    EXPECT_EQ(winMan_->KeyboardFocus(), v);
    winMan_->ClearKeyboardFocus();
    EXPECT_EQ(winMan_->KeyboardFocus(), w);
    // SetNetFocus returns the previous holder, and there is none here.
    EXPECT_EQ(winMan_->SetNetFocus(w), nullptr);
    // Releasing for a window that does not hold the net focus changes nothing; when the holder
    // releases it, it is handed to v.
    winMan_->ReleaseNetFocus(v, nullptr);
    EXPECT_EQ(winMan_->NetFocus(), w);
    winMan_->ReleaseNetFocus(w, v);
    EXPECT_EQ(winMan_->NetFocus(), v);
    // Deleting the holder clears the net focus but leaves the keyboard focus on w.
    delete v;
    EXPECT_EQ(winMan_->NetFocus(), nullptr);
    EXPECT_EQ(winMan_->KeyboardFocus(), w);
}

}  // namespace
