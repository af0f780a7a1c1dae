/*
 * Tests image buttons on a recording Panel window placed at (100, 100). A picture is split into
 * stacked frames, and hit testing is off until kStyleNoHitTest is cleared. Presses, drags and
 * releases use the async left-button state set by NoteAsyncKey. The tests also cover toggles that
 * send on the press, hold buttons that capture the pointer, four-point shapes and the released
 * face drawn from a background. Hidden and owner-drawn buttons are covered too. A button whose
 * picture is missing ignores every call.
 */
#include "interface/image_button.h"

#include <gtest/gtest.h>

#include <vector>

#include "picture_button_fixture.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"

namespace {

// A 20 x 20 strip of two frames: red over blue, with a magenta corner pixel in each.
testkit::RgbImage Strip() {
    // 20 x 20 red with the bottom ten rows blue, so two frames make two 20 x 10 faces. The tests
    // show red as the pressed face and blue as the released last frame.
    testkit::RgbImage image(20, 20, 0xFFFF0000u);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.Set(x, y, 0xFF0000FFu);
    // Magenta corners are the frames' transparent pixels. Test 302 checks the screen under them is
    // left alone.
    image.Set(0, 0, 0xFFFC00FCu);
    image.Set(0, 10, 0xFFFC00FCu);
    return image;
}

// The panel: records the codes its buttons send and the keys passed to it.
class Panel : public Window {
public:
    // A button placed at (30, 40) on this panel lands at screen (130, 140).
    Panel() : Window(100, 100, 200, 100, nullptr, 50, 0) {}
    void OnCommand(Window* sender, int code) override {
        codes.push_back(code);
        senders.push_back(sender);
    }
    void OnKeyDown(int key) override { keys.push_back(key); }
    void OnOwnerDraw(odstruct* od) override {
        draws.push_back(*od);
        // The owner's answer replaces the drawn state; test 448 sets it to 0 and sees the button
        // not pressed.
        od->action = ownerAction;
    }
    std::vector<int> codes;
    std::vector<Window*> senders;
    std::vector<int> keys;
    std::vector<odstruct> draws;
    // Pressed by default, so an owner-drawn press draws pressed unless a test changes it.
    int ownerAction = ImageButton::kStatePressed;
};

class ImageButtonTest : public PictureButtonFixture {
protected:
    void SetUp() override {
        drive_.Put("btn.tga", Tga(Strip()));
        drive_.Put("one.tga", Tga(testkit::RgbImage(12, 8, 0xFF00FF00u)));
    }
    // Clears the async left button so a later test does not start with it held.
    void TearDown() override { plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false); }
    // Panels enable their items when they open.
    template <typename B>
    B* Enabled(B* button) {
        // New buttons carry kStyleNoHitTest and miss every hit test until this flag is cleared.
        button->SetStyle(button->GetStyle() & ~static_cast<unsigned long>(kStyleNoHitTest));
        return button;
    }
    uint32_t Red() { return Value(0xFF0000); }
    uint32_t Blue() { return Value(0x0000FF); }

    Panel panel_;
};

TEST_F(ImageButtonTest, AStripButtonTakesItsFrameSizeAndWaitsForItsPanel) {
    // Id 7 at (30, 40) with two frames from a 20 x 20 strip. The window is one 20 x 10 frame:
    // (130, 140) to (149, 149).
    auto* b = new ImageButton(&panel_, 7, 30, 40, "btn.tga", 2, nullptr);
    EXPECT_EQ(b->Ready(), 1);
    EXPECT_EQ(b->WindowRect(), Rect(130, 140, 149, 149, 0));
    EXPECT_NE(b->GetStyle() & kStyleNoHitTest, 0u);
    EXPECT_EQ(b->OnHitTest(135, 145), 0);
    Enabled(b);
    EXPECT_EQ(b->OnHitTest(135, 145), 1);
    // x 150 is one past the right edge 149.
    EXPECT_EQ(b->OnHitTest(150, 145), 0);
}

TEST_F(ImageButtonTest, PressDragOffAndReleaseSendsNothingDragBackOnAndReleaseSends100) {
    auto* b = Enabled(new ImageButton(&panel_, 7, 30, 40, "btn.tga", 2, nullptr));
    Pattern();
    const uint32_t cornerBefore = Pixel(130, 140);
    b->OnLBDown(135, 145);
    EXPECT_EQ(b->Pressed(), ImageButton::kStatePressed);
    EXPECT_EQ(Pixel(140, 145), Red());
    EXPECT_EQ(Pixel(130, 140), cornerBefore);  // magenta is not drawn
    // Moving off a pressed plain button releases it and draws the released face.
    b->OnMouseMove(200, 200);
    EXPECT_EQ(b->Pressed(), 0);
    EXPECT_EQ(Pixel(140, 145), Blue());  // released: the last frame
    // A release off the button sends no command.
    b->OnLBUp(200, 200);
    EXPECT_TRUE(panel_.codes.empty());

    // Dragged back on with the button still down, it presses again; released on it, it sends.
    b->OnMouseMove(136, 146);
    // Moving back on without the left button down does not press.
    EXPECT_EQ(b->Pressed(), 0);
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
    // With the button noted as down, moving back on presses again. The release then sends
    // kClicked.
    b->OnMouseMove(136, 146);
    EXPECT_EQ(b->Pressed(), ImageButton::kStatePressed);
    b->OnLBUp(136, 146);
    EXPECT_EQ(panel_.codes, std::vector<int>{ImageButton::kClicked});
    EXPECT_EQ(panel_.senders, std::vector<Window*>{b});
}

TEST_F(ImageButtonTest, AToggleSendsOnThePressOnly) {
    // At (0, 0) the button covers (100, 100) to (119, 109).
    auto* b = Enabled(new ImageButton(&panel_, 8, 0, 0, "btn.tga", 2, nullptr));
    b->SetToggle(true);
    b->OnLBDown(105, 105);
    EXPECT_EQ(b->Pressed(), ImageButton::kStatePressed);
    b->OnLBUp(105, 105);
    EXPECT_EQ(b->Pressed(), ImageButton::kStatePressed);
    b->OnLBDown(105, 105);
    EXPECT_EQ(b->Pressed(), 0);
    b->OnLBUp(105, 105);
    // Each press flips the toggle and sends 100; the releases send nothing.
    EXPECT_EQ(panel_.codes, (std::vector<int>{100, 100}));
}

// A toggle changes once per press: moves with the button held, on it or dragged across it
// (an item carried over the lock), change nothing.
TEST_F(ImageButtonTest, AToggleChangesOncePerPressWhateverThePointerDoesMeanwhile) {
    struct Case {
        const char* what;
        bool pressFirst;
        int moveX, moveY;
        int pressed;
        size_t codes;
    };
    const Case cases[] = {
        {"switched off, then a one-pixel move", true, 106, 105, 0, 2},
        {"switched off, then a move off it", true, 300, 300, 0, 2},
        {"dragged across, never pressed on it", false, 106, 105, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel_.codes.clear();
        auto* b = Enabled(new ImageButton(&panel_, 8, 0, 0, "btn.tga", 2, nullptr));
        b->SetToggle(true);
        if (c.pressFirst) {
            b->OnLBDown(105, 105);
            b->OnLBUp(105, 105);
            b->OnLBDown(105, 105);
        }
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
        b->OnMouseMove(c.moveX, c.moveY);
        b->OnMouseMove(c.moveX + 1, c.moveY);
        b->OnLBUp(c.moveX + 1, c.moveY);
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
        EXPECT_EQ(b->Pressed(), c.pressed);
        EXPECT_EQ(panel_.codes.size(), c.codes);
        // A fresh button each case keeps toggle state from carrying over.
        delete b;
    }
}

TEST_F(ImageButtonTest, AHoldButtonSendsPressAndReleaseEvenOutside) {
    // Id 9 at (10, 10) covers (110, 110) to (129, 119).
    auto* b = Enabled(new HoldButton(&panel_, 9, 10, 10, "btn.tga", 2, nullptr));
    b->OnLBDown(115, 115);
    EXPECT_EQ(b->Pressed(), ImageButton::kStatePressed);
    // The press takes focus capture, so moves far outside still reach the button and it stays
    // pressed.
    EXPECT_EQ(winMan_->FocusCapture(), b);
    b->OnMouseMove(400, 400);
    EXPECT_EQ(b->Pressed(), ImageButton::kStatePressed);
    b->OnLBUp(400, 400);
    EXPECT_EQ(b->Pressed(), 0);
    EXPECT_NE(winMan_->FocusCapture(), b);
    // A hold button sends kPressedCode on the press and kReleasedCode on the release, even one off
    // the button.
    EXPECT_EQ(panel_.codes,
              (std::vector<int>{HoldButton::kPressedCode, HoldButton::kReleasedCode}));
    // Keys go on to the panel.
    b->OnKeyDown('W');
    EXPECT_EQ(panel_.keys, std::vector<int>{'W'});
}

TEST_F(ImageButtonTest, AClickInACornerOutsideTheShapeMisses) {
    // Four x, y points relative to the button. The edge from (0, 9) to (10, 0) cuts off the
    // top-left triangle. Local (1, 1) lies outside it and local (17, 7) inside.
    const int32_t shape[8] = {10, 0, 19, 0, 19, 9, 0, 9};  // the top-left corner cut off
    auto* b = Enabled(new ImageButton(&panel_, 7, 0, 0, "btn.tga", 2, shape));
    ASSERT_NE(b->Shape(), nullptr);
    EXPECT_EQ(b->OnHitTest(101, 101), 0);
    EXPECT_EQ(b->OnHitTest(117, 107), 1);
    b->OnLBDown(101, 101);
    b->OnLBUp(101, 101);  // pressed (the panel decides what reaches it) but released off the shape
    EXPECT_TRUE(panel_.codes.empty());
}

TEST_F(ImageButtonTest, ReleasedFacesBackgroundLastFrameOrNothing) {
    Pattern();
    const std::vector<uint32_t> before = Area(Rect(100, 100, 140, 140, 0));
    // A single-frame button draws nothing when released, leaving the screen, and draws its one
    // green frame when pressed.
    auto* one = new ImageButton(&panel_, 1, 0, 0, "one.tga", 1, nullptr);
    one->DrawState(ImageButton::kStateNormal);
    EXPECT_TRUE(Area(Rect(100, 100, 140, 140, 0)) == before);
    one->DrawState(ImageButton::kStatePressed);
    EXPECT_EQ(Pixel(105, 105), Value(0x00FF00));

    // With a background picture, released shows the background's part under the button.
    Canvas16 background(200, 100);
    background.fillFlag = 1;
    background.SetColor(0x808000);
    background.Rectangle(0, 0, 199, 99);
    background.SetColor(0x008080);
    background.Rectangle(30, 40, 41, 47);
    // Placed at (30, 40) with a background. The window takes one.tga's 12 x 8 size. Released, it
    // copies the background's (30, 40) to (41, 47), filled teal above, so both corners read teal.
    auto* backed = new ImageButton(&panel_, 2, &background, 30, 40, "one.tga", nullptr);
    EXPECT_EQ(backed->WindowRect(), Rect(130, 140, 141, 147, 0));
    backed->DrawState(ImageButton::kStateNormal);
    EXPECT_EQ(Pixel(130, 140), Value(0x008080));
    EXPECT_EQ(Pixel(141, 147), Value(0x008080));

    // Composed into another canvas.
    Canvas16 into(12, 8);
    // Draws the pressed frame into another canvas at (0, 0) instead of the screen.
    backed->DrawInto(ImageButton::kStatePressed, &into, 0, 0);
    EXPECT_EQ(into.GetPixel(3, 3), Value(0x00FF00));
}

// A button its panel keeps hidden (the console's chat) stays off the screen when the panel
// refreshes its children; unhidden, it draws again.
TEST_F(ImageButtonTest, AHiddenButtonDrawsNothingOnARefresh) {
    // At (0, 0) the button covers (100, 100) to (119, 109), the area compared below.
    auto* b = Enabled(new ImageButton(&panel_, 9, 0, 0, "btn.tga", 2, nullptr));
    b->MakeHidden();
    Pattern();
    const std::vector<uint32_t> before = Area(Rect(100, 100, 119, 109, 0));
    b->OnRefresh(1);
    EXPECT_TRUE(Area(Rect(100, 100, 119, 109, 0)) == before);
    b->MakeUnhidden();
    b->OnRefresh(1);
    // Unhidden, a refresh draws the released face, the strip's last blue frame.
    EXPECT_EQ(Pixel(110, 105), Blue());
}

TEST_F(ImageButtonTest, AnOwnerDrawnButtonAsksItsParent) {
    auto* b = Enabled(new ImageButton(&panel_, 7, 30, 40, "btn.tga", 2, nullptr));
    b->SetOwnerDraw();
    // The owner answers 0. The request still carries pressed, the id and the screen left edge 130.
    panel_.ownerAction = 0;
    b->DrawState(ImageButton::kStatePressed);
    ASSERT_EQ(panel_.draws.size(), 1u);
    EXPECT_EQ(panel_.draws[0].controlType, kOwnerDrawButton);
    EXPECT_EQ(panel_.draws[0].controlId, 7);
    EXPECT_EQ(panel_.draws[0].action, ImageButton::kStatePressed);
    EXPECT_EQ(panel_.draws[0].left, 130);
    EXPECT_EQ(b->Pressed(), 0);  // the owner's answer decides
}

TEST_F(ImageButtonTest, ANotReadyButtonIgnoresEverything) {
    Pattern();
    const std::vector<uint32_t> before = Area(Rect(90, 90, 200, 200, 0));
    // The picture cannot be loaded, so Ready is 0. No press, move, release, draw or refresh below
    // sends a code or touches the screen, and the same holds for the hold button.
    auto* b = new ImageButton(&panel_, 7, 30, 40, "missing.tga", 2, nullptr);
    EXPECT_EQ(b->Ready(), 0);
    b->OnLBDown(130, 140);
    plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
    b->OnMouseMove(130, 140);
    b->OnLBUp(130, 140);
    b->DrawState(ImageButton::kStatePressed);
    b->OnRefresh(1);
    auto* hold = new HoldButton(&panel_, 8, 0, 0, "missing.tga", 1, nullptr);
    hold->OnLBDown(100, 100);
    hold->OnLBUp(100, 100);
    EXPECT_TRUE(panel_.codes.empty());
    EXPECT_TRUE(Area(Rect(90, 90, 200, 200, 0)) == before);
}

}  // namespace
