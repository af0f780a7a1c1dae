// Push buttons on a memory screen: the notification sequences of presses, drags, releases,
// double clicks, the auto-repeat on the virtual clock's timer ticks, keys, the looks, the help
// balloon, and a parent that deletes its button inside a notification.
#include "windows/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "graphics/canvas16.h"
#include "platform/cursor.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/mouse_man.h"
#include "windows/timer_table.h"

namespace {

// Line height of the test font; the balloon height in the help tests, F + F/2 = 18, comes from it.
constexpr int kF = 12;

// Records every command code, key, character, owner-draw request, Enter handoff and mouse move the
// button passes up, so tests can check what was forwarded; onCommand lets a test act inside a
// notification, such as deleting the sender.
class Parent : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void OnCommand(Window* sender, int code) override {
        codes.push_back(code);
        if (onCommand) onCommand(sender, code);
    }
    void OnKeyDown(int key) override { keys.push_back(key); }
    void OnChar(int ch) override {
        chars.push_back(ch);
        // Handing the character on to Window::OnChar is what finds the "&Load" hot key, which
        // KeysAndHotKey depends on.
        Window::OnChar(ch);
    }
    void OnOwnerDraw(odstruct* od) override {
        // The struct is copied before changeAction is applied, so drawn keeps the request exactly
        // as the button sent it; a non-negative changeAction is then written back into the
        // button's own struct.
        drawn.push_back(*od);
        if (changeAction >= 0) od->action = changeAction;
    }
    void SetEnterKeyToDefault() override { ++enterToDefault; }
    void ClearEnterKeyDefault() override { ++enterCleared; }
    void OnMouseMove(int, int) override { ++moves; }

    std::vector<int> codes;
    std::vector<int> keys;
    std::vector<int> chars;
    std::vector<odstruct> drawn;
    // Negative means the owner-draw action is left as the button set it.
    int changeAction = -1;
    int enterToDefault = 0;
    int enterCleared = 0;
    int moves = 0;
    std::function<void(Window*, int)> onCommand;
};

class ButtonTest : public WindowFixture {
protected:
    // Every printable glyph is 5 wide and the space is blank; the asserts check that this font
    // gives dialog units of 6 by 8, which the expected coordinates in the shadow and help tests
    // rely on.
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(kF);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        spec.glyphs['0'] = testkit::AaGlyph::FromArt(
            7, {"####", "####", "####", "####", "####", "####", "####", "####"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        ASSERT_EQ(gnDlgXUnits, 6);
        ASSERT_EQ(gnDlgYUnits, 8);
        // The parent spans 640 x 480 from the origin, so 639 is the right edge a help balloon is
        // shifted back inside.
        parent = new Parent(&log_, "p", nullptr, 0, 0, 640, 480, nullptr, 0, 0);
        parent->Show();
        // Each test starts with this button at (100, 100)-(159, 123), sending press and release
        // notifications and taking tab stops.
        button = MakeButton(kStyleNotifyPress | kStyleTabStop);
    }
    void TearDown() override {
        // Clears the held left button so a test that ends mid-press does not carry that state into
        // the next one.
        Hold(false);
        delete parent;
    }
    // A button at (100, 100), 60 x 24, with the caption "&Load".
    Button* MakeButton(unsigned long flags, int x = 100, int y = 100) {
        auto* b = new Button("&Load", x, y, 60, 24, parent, 5, flags);
        b->Show();
        return b;
    }
    // Packs a point as the message lParam, y in the high 16 bits and x in the low; for example
    // (110, 110) gives 0x006E006E.
    static long Lp(int x, int y) { return static_cast<long>((y << 16) | (x & 0xFFFF)); }
    // Down, Up and DoubleClick set the async left-button state before dispatching, so that state
    // already matches the message when the button handles it.
    void Down(int x, int y) {
        Hold(true);
        winMan_->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, Lp(x, y));
    }
    void Up(int x, int y) {
        Hold(false);
        winMan_->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(x, y));
    }
    void DoubleClick(int x, int y) {
        Hold(true);
        winMan_->DispatchMessageA(plat::WM_LBUTTONDBLCLK, 1, Lp(x, y));
    }
    // Moves the real cursor as well as sending the message, because repeat ticks go by the cursor
    // position, not by move messages.
    void MoveTo(int x, int y) {
        plat::SetCursorPos(x, y);
        winMan_->DispatchMessageA(plat::WM_MOUSEMOVE, 0, Lp(x, y));
    }
    void Hold(bool down) { plat::detail::NoteAsyncKey(plat::VK_LBUTTON, down); }
    // n ticks of the 54 ms platform timer; the codes sent meanwhile.
    std::vector<int> Ticks(int n) {
        // Cleared first, so the result holds only codes sent during these ticks.
        parent->codes.clear();
        for (int i = 0; i < n; ++i)
            winMan_->GetTimerTable()->Tick();
        return Codes();
    }
    std::vector<int> Codes() {
        std::vector<int> c;
        // Swapping empties the record, so each call returns only the codes sent since the previous
        // call.
        c.swap(parent->codes);
        return c;
    }
    // Turns a colour into the screen's pixel value so it can be compared with Pixel.
    uint32_t Rgb(const Color24& c) { return Screen()->SetColorRGB(c.red, c.green, c.blue); }
    uint32_t Rgb(int r, int g, int b) {
        return Screen()->SetColorRGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                     static_cast<uint8_t>(b));
    }
    // The colours found in the button's caption area.
    bool CaptionHas(uint32_t pixel) {
        // Scans the whole 60 x 24 button, so a colour is found anywhere on the face, not only in
        // the glyphs.
        for (int y = 100; y < 124; ++y)
            for (int x = 100; x < 160; ++x)
                if (Pixel(x, y) == pixel) return true;
        return false;
    }
    // Active timer entries; a repeating button that is released or deleted must leave none.
    int TimerSlots() { return winMan_->GetTimerTable()->Count(); }

    std::unique_ptr<AAFont> font_;
    Parent* parent = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, PressAndReleaseInside) {
    Down(110, 110);
    EXPECT_EQ(button->GetDepressed(), 1);
    EXPECT_EQ(button->GetFocusCaptured(), 1);
    EXPECT_EQ(winMan_->FocusCapture(), button);
    Up(110, 110);
    // The notify style sends press (101) on the press and release (102) on the release, with the
    // click (100) after it.
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102, 100}));
    EXPECT_EQ(button->GetDepressed(), 0);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
}

TEST_F(ButtonTest, DragOutAndReleaseSendsNoClick) {
    Down(110, 110);
    // Leaving while held undraws the press and drops the capture, so only 102 follows and no click
    // comes.
    MoveTo(300, 300);
    EXPECT_EQ(button->GetDepressed(), 0);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    Up(300, 300);
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102}));
}

TEST_F(ButtonTest, DragOutAndBackInClicksOnRelease) {
    Down(110, 110);
    MoveTo(300, 300);
    MoveTo(120, 110);
    EXPECT_EQ(button->GetDepressed(), 1);
    Up(120, 110);
    // Each return inside sends another press and each exit another release; only the final release
    // inside adds the click.
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102, 101, 102, 100}));
}

TEST_F(ButtonTest, WithoutTheNotifyFlagOnlyTheClickIsSent) {
    // A button with no style flags, away from the fixture's one.
    Button* quiet = MakeButton(0, 300, 100);
    Down(310, 110);
    Up(310, 110);
    EXPECT_EQ(Codes(), (std::vector<int>{100}));
    EXPECT_NE(quiet, nullptr);
}

TEST_F(ButtonTest, DoubleClickSequence) {
    button->SetDblClick();
    Down(110, 110);
    Up(110, 110);
    DoubleClick(110, 110);
    EXPECT_EQ(button->GetDepressed(), 0);  // no redraw
    Up(110, 110);
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102, 100, 103}));
}

TEST_F(ButtonTest, AutoRepeatWaitsOutItsDelayThenClicksWhileThePointerIsOver) {
    button->SetRepeat(1, 2);
    plat::SetCursorPos(110, 110);
    Down(110, 110);
    // Discards the press notification so the ticks below are judged alone.
    Codes();
    // 250 ms is four 54 ms ticks: three periods (delay 2 + 1) pass without a click.
    EXPECT_TRUE(Ticks(12).empty());
    // Then the 100 ms timer, one tick each, clicks every tick.
    EXPECT_EQ(Ticks(3), (std::vector<int>{100, 100, 100}));
    plat::SetCursorPos(300, 300);  // the pointer leaves without a move message
    EXPECT_TRUE(Ticks(2).empty());
    plat::SetCursorPos(110, 110);
    EXPECT_EQ(Ticks(1), (std::vector<int>{100}));
    Up(110, 110);
    // The release frees the repeat timer's slot, then sends 102 and the last click.
    EXPECT_EQ(TimerSlots(), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{102, 100}));
}

TEST_F(ButtonTest, MovingAwayWhileHeldStopsTheRepeat) {
    button->SetRepeat(1, 0);
    Down(110, 110);
    // Pressing a repeating button starts exactly one timer.
    EXPECT_EQ(TimerSlots(), 1);
    MoveTo(300, 300);
    // With the default tracking, moving off while held also stops the repeat timer.
    EXPECT_EQ(TimerSlots(), 0);
    EXPECT_TRUE(Ticks(20).empty());
}

TEST_F(ButtonTest, WithTrackOffTheRepeatRunsOnAndClicksOnlyOverTheButton) {
    button->SetRepeat(1, 0);
    // Turns tracking off, so moving away keeps the button drawn pressed and its timer running.
    button->MouseMoveDraw(0);
    Down(110, 110);
    Codes();
    MoveTo(300, 300);
    EXPECT_EQ(button->GetDepressed(), 1);
    EXPECT_EQ(TimerSlots(), 1);
    EXPECT_TRUE(Ticks(8).empty());  // the 250 ms phase, then ticks away from the button
    plat::SetCursorPos(110, 110);
    EXPECT_EQ(Ticks(2), (std::vector<int>{100, 100}));
}

TEST_F(ButtonTest, PressesInTheShadowBandAreIgnored) {
    // A 40 x 16 face adopted at its own size; with the shadow set the press area shrinks by the
    // band.
    std::unique_ptr<Canvas> face(button->CreateCanvas(40, 16));
    button->AdoptFaces(std::move(face), nullptr, Button::kFaceOwnSize);
    button->SetShadow(1);
    // The hit area ends gnDlgYUnits (8) in from the right (159) and the bottom (123).
    Down(152, 110);
    EXPECT_EQ(button->GetDepressed(), 0);
    Up(152, 110);
    Down(110, 116);
    EXPECT_EQ(button->GetDepressed(), 0);
    Up(110, 116);
    EXPECT_TRUE(Codes().empty());
    // 151 = 159 - 8 and 115 = 123 - 8 are the last column and row inside; 152 and 116 lay in the
    // band.
    Down(151, 115);
    EXPECT_EQ(button->GetDepressed(), 1);
    Up(151, 115);
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102, 100}));
}

TEST_F(ButtonTest, DisabledButtonIgnoresPressesAndShowsEntryNine) {
    button->Disable();
    // The disabled face shows entry 9 and no entry 15.
    EXPECT_TRUE(CaptionHas(Rgb(gControlColors.entry[9])));
    EXPECT_FALSE(CaptionHas(Rgb(gControlColors.entry[15])));
    Down(110, 110);
    MoveTo(115, 110);
    Up(110, 110);
    EXPECT_TRUE(Codes().empty());
    // No capture was ever taken, so there is none to release.
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
}

// A read-only button ignores presses, double clicks and releases: nothing is sent, nothing held.
TEST_F(ButtonTest, ReadOnlyButtonIgnoresPressesAndClicks) {
    button->SetReadOnly();
    Down(110, 110);
    EXPECT_EQ(button->GetDepressed(), 0);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    Up(110, 110);
    DoubleClick(110, 110);
    Up(110, 110);
    EXPECT_TRUE(Codes().empty());
}

// The dotted focus rectangle two pixels inside the button: every second pixel of each edge in
// black, from one past the corner.
TEST_F(ButtonTest, FocusRectangleIsDottedTwoPixelsInside) {
    // A separate all-white canvas, so any pixel that is not white was set by the focus rectangle.
    Canvas16 canvas(200, 200);
    canvas.SetColorRGB(255, 255, 255);
    canvas.fillFlag = 1;
    canvas.Rectangle(0, 0, 199, 199);
    const uint32_t white = canvas.GetPixel(0, 0);
    button->DrawFocusRect(&canvas);
    // The button covers (100, 100)-(159, 123): the rectangle is (102, 102)-(157, 121).
    for (int x = 100; x <= 159; ++x)
        for (int y = 100; y <= 123; ++y) {
            // Dots sit on odd coordinates, x from 103 to 155 and y from 103 to 119; the corners
            // stay white.
            const bool topOrBottom = (y == 102 || y == 121) && x >= 103 && x < 157 && x % 2 == 1;
            const bool side = (x == 102 || x == 157) && y >= 103 && y < 121 && y % 2 == 1;
            EXPECT_EQ(canvas.GetPixel(x, y), topOrBottom || side ? gBlackPixel : white)
                << x << "," << y;
        }
}

TEST_F(ButtonTest, CaptionColours) {
    // Unfocused the face uses entry 3; once focused, entry 15 replaces it.
    EXPECT_TRUE(CaptionHas(Rgb(gControlColors.entry[3])));
    button->SetFocus();
    EXPECT_TRUE(CaptionHas(Rgb(gControlColors.entry[15])));
    EXPECT_FALSE(CaptionHas(Rgb(gControlColors.entry[3])));
}

TEST_F(ButtonTest, DefaultOrFocusedButtonHasADoubleOutline) {
    // Rgb(1, 1, 1) is the outline at the button's outer edge; normally the bevel begins one pixel
    // in.
    const uint32_t outline = Rgb(1, 1, 1);
    EXPECT_EQ(Pixel(100, 110), outline);
    EXPECT_EQ(Pixel(101, 110), Rgb(gControlColors.entry[1]));  // the bevel
    // As default the outline doubles to two pixels and the bevel moves one more pixel in; clearing
    // the default undoes this and focus brings it back.
    button->SetDefault(1);
    EXPECT_EQ(Pixel(100, 110), outline);
    EXPECT_EQ(Pixel(101, 110), outline);
    EXPECT_EQ(Pixel(102, 110), Rgb(gControlColors.entry[1]));  // the bevel, one pixel in
    button->SetDefault(0);
    EXPECT_EQ(Pixel(101, 110), Rgb(gControlColors.entry[1]));
    button->SetFocus();
    EXPECT_EQ(Pixel(101, 110), outline);
}

TEST_F(ButtonTest, SelfSaveKeepsTheFirstReleasedDrawing) {
    Button* b = MakeButton(0, 300, 100);
    // Hidden first, so the first drawing on Show already has the default's double outline and that
    // is the one saved.
    b->Hide(0);
    b->SetSelfSave();
    b->SetDefault(1);
    b->Show();
    const uint32_t outline = Rgb(1, 1, 1);
    EXPECT_EQ(Pixel(301, 110), outline);
    b->SetDefault(0);
    EXPECT_EQ(Pixel(301, 110), outline);  // the saved drawing, not a new one
    // A pressed drawing bypasses the saved one, so the outline pixel changes.
    b->Draw(Button::kDrawPressed);
    EXPECT_NE(Pixel(301, 110), outline);  // a pressed drawing is drawn anew
}

TEST_F(ButtonTest, HelpBalloonRightOfTheButtonAndBack) {
    // Fills the screen with a pattern and keeps the area right of the button, to check the balloon
    // puts it back when it goes.
    Pattern();
    const auto before = Area(Rect(160, 95, 260, 130, 0));
    button->Show();
    button->SetHelpText("Loads");
    // Entering a button that has help text shows the balloon and sets the focus capture; leaving
    // clears both.
    MoveTo(110, 110);
    EXPECT_EQ(button->HelpShown(), 1);
    EXPECT_EQ(button->GetFocusCaptured(), 1);
    // Width: "Loads" (25) + two blanks (10); height F + F/2 = 18.
    EXPECT_EQ(button->HelpX(), 159 + gnDlgXUnits);
    EXPECT_EQ(button->HelpY(), 100 + 24 / 2 - 18 / 2);
    EXPECT_EQ(Pixel(165, 103), Rgb(gControlColors.entry[1]));
    MoveTo(400, 400);
    EXPECT_EQ(button->HelpShown(), 0);
    EXPECT_EQ(button->GetFocusCaptured(), 0);
    EXPECT_EQ(Area(Rect(160, 95, 260, 130, 0)), before);
}

TEST_F(ButtonTest, HelpBalloonAboveIsShiftedLeftToFit) {
    Button* b = MakeButton(0, 600, 100);
    b->SetHelpText("A long help text");  // 16 characters: 80 + 10 wide
    b->SetHelpPos(1);
    b->ShowHelpText();
    // Placed from 600 the 90-wide balloon would run past 639, so its right end is put on the edge,
    // starting at 549.
    EXPECT_EQ(b->HelpX() + 90, 639);
    // 100 - 4 - 18 = 78: the balloon sits above the button with half a vertical dialog unit
    // between them.
    EXPECT_EQ(b->HelpY(), 100 - gnDlgYUnits / 2 - 18);
    b->HideHelpText();
}

TEST_F(ButtonTest, KeysAndHotKey) {
    // Space and Return each click; other keys go to the parent instead.
    button->OnKeyDown(plat::VK_SPACE);
    button->OnKeyDown(plat::VK_RETURN);
    button->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(Codes(), (std::vector<int>{100, 100}));
    EXPECT_EQ(parent->keys, (std::vector<int>{plat::VK_DOWN}));
    // The parent's own character handling finds the hot key of "&Load".
    button->OnChar('L');
    EXPECT_EQ(parent->chars, (std::vector<int>{'L'}));
    // The hot key moves focus to the button and clicks it.
    EXPECT_EQ(winMan_->InFocus(), button);
    EXPECT_EQ(Codes(), (std::vector<int>{100}));
}

TEST_F(ButtonTest, OwnerDrawAsksTheParentAndTakesTheActionBack) {
    // An owner-draw button asks its parent to draw as it appears, with the redraw action and the
    // button's id 5.
    Button* b = MakeButton(kStyleOwnerDraw, 300, 100);
    ASSERT_FALSE(parent->drawn.empty());
    const odstruct od = parent->drawn.back();
    EXPECT_EQ(od.window, b);
    EXPECT_EQ(od.controlType, kOwnerDrawButton);
    EXPECT_EQ(od.controlId, 5);
    EXPECT_EQ(od.action, Button::kDrawRedraw);
    // The parent rewrites the action to released; the button takes that back, so a pressed draw
    // leaves it undepressed.
    parent->changeAction = Button::kDrawReleased;
    b->Draw(Button::kDrawPressed);
    EXPECT_EQ(b->GetDepressed(), 0);
}

TEST_F(ButtonTest, LosingTheFocusHandsEnterToTheDefault) {
    button->SetFocus();
    // Focus leaving the button for a plain tab stop makes the parent hand Enter to the default
    // once.
    Window* other = Make("other", 300, 300, 20, 20, parent, kStyleTabStop);
    other->SetFocus();
    EXPECT_EQ(parent->enterToDefault, 1);
    auto* wantsEnter = Make("entry", 300, 340, 20, 20, parent, kStyleWantsEnter);
    // Refocusing the button clears the Enter default; moving on to a window that wants Enter does
    // not hand it back.
    button->SetFocus();
    EXPECT_GE(parent->enterCleared, 1);
    wantsEnter->SetFocus();
    EXPECT_EQ(parent->enterToDefault, 1);
}

TEST_F(ButtonTest, SetMouseAndAutoChoose) {
    // Moves the pointer to the button's centre, (100 + 30, 100 + 12), then clicks without leaving
    // it pressed.
    button->AutoChoose();
    int x = 0, y = 0;
    winMan_->GetMouseMan()->GetMousePos(&x, &y);
    EXPECT_EQ(x, 100 + (59 + 1) / 2);
    EXPECT_EQ(y, 100 + (23 + 1) / 2);
    EXPECT_EQ(Codes(), (std::vector<int>{100}));
    EXPECT_EQ(button->GetDepressed(), 0);
}

TEST_F(ButtonTest, DisabledWhileHeldGivesUpTheCapture) {
    Down(110, 110);
    // Disabling mid-press drops the capture and the press, so the release sends neither 102 nor a
    // click.
    button->Disable();
    Up(110, 110);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(button->GetDepressed(), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{101}));
}

// ---- a parent that deletes the button inside a notification ----------------------------------

TEST_F(ButtonTest, DeletedOnItsClick) {
    // A running repeat timer, so the deletion must also free its slot.
    button->SetRepeat(1, 0);
    parent->onCommand = [&](Window* sender, int code) {
        if (code == 100) delete sender;
    };
    Down(110, 110);
    Up(110, 110);
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102, 100}));
    // The deleted button no longer appears among the parent's children.
    EXPECT_EQ(parent->FirstChild(), nullptr);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(TimerSlots(), 0);
}

TEST_F(ButtonTest, DeletedOnEveryOtherNotification) {
    // Each pass puts a second button over the fixture's one and deletes it on one notification:
    // 101 on the press, 102 on moving away, 103 on the double click.
    for (int victim : {101, 102, 103}) {
        Button* b = MakeButton(kStyleNotifyPress | kStyleDoubleClicks, 300, 200);
        b->SetRepeat(1, 0);
        parent->onCommand = [&](Window* sender, int code) {
            if (code == victim) delete sender;
        };
        if (victim == 103) {
            // The double-click style lets this message send 103.
            DoubleClick(310, 210);
        } else {
            Down(310, 210);
            if (victim == 102) MoveTo(500, 400);
        }
        // The release always lands outside at (500, 400), after the button is gone.
        Up(500, 400);
        EXPECT_EQ(TimerSlots(), 0) << victim;
        EXPECT_EQ(winMan_->FocusCapture(), nullptr) << victim;
        // The fixture button is again the last child, so the deleted one was unlinked.
        EXPECT_EQ(parent->LastChild(), button) << victim;
        parent->onCommand = nullptr;
    }
    // Deleted by a repeat tick's click.
    Button* b = MakeButton(0, 300, 200);
    b->SetRepeat(1, 0);
    parent->onCommand = [&](Window* sender, int code) {
        if (code == 100) delete sender;
    };
    // The cursor is put over the button so that repeat ticks click.
    plat::SetCursorPos(310, 210);
    Down(310, 210);
    // With delay 0 the first period ends after four ticks, so six ticks reach a click, which
    // deletes the button.
    Ticks(6);
    EXPECT_EQ(parent->LastChild(), button);
    EXPECT_EQ(TimerSlots(), 0);
}

}  // namespace
