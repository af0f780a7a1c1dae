// Radio buttons and check boxes under a recording parent: group order, keys, presses released
// inside and out, read-only boxes, the drawn marks and the appearance cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/checkbox.h"
#include "windows/radio.h"

namespace {

// The line height given to the test font; DrawnMarks sizes the marks from it as d = kF - 1, which
// is 11.
constexpr int kF = 12;

// One command notification a control sent to the parent: the sender's id and the code. The
// defaulted equality lets whole vectors of notes be compared in EXPECT_EQ.
struct Note {
    int id;
    int code;
    bool operator==(const Note&) const = default;
};

// Prints a note as "id:code" so that failed vector comparisons show readable values.
std::ostream& operator<<(std::ostream& out, const Note& n) {
    return out << n.id << ":" << n.code;
}

// The parent stands at the top of every control here and records what reaches it: commands,
// characters, keys not handled by the control, and owner-draw requests.
class Parent : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void OnCommand(Window* sender, int code) override { notes.push_back({sender->GetID(), code}); }
    void OnChar(int ch) override { chars.push_back(ch); }
    void OnKeyDown(int key) override { keys.push_back(key); }
    // Copies the request struct, so the record keeps the fields as they were when it was sent.
    void OnOwnerDraw(odstruct* od) override { drawn.push_back(*od); }
    std::vector<Note> notes;
    std::vector<int> chars;
    std::vector<int> keys;
    std::vector<odstruct> drawn;
};

class OptionTest : public WindowFixture {
protected:
    // Every printable character from 33 to 126 gets a glyph of advance 5, two rows high. The '0'
    // glyph has advance 7 and eight rows. This font becomes the dialog font before any control is
    // made, so control sizes depend on it. The parent covers the whole 640 × 480 screen.
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(kF);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs['0'] = testkit::AaGlyph::FromArt(
            7, {"####", "####", "####", "####", "####", "####", "####", "####"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        parent = new Parent(&log_, "p", nullptr, 0, 0, 640, 480, nullptr, 0, 0);
        parent->Show();
    }
    void TearDown() override { delete parent; }

    // Each radio sits at x 100. The default flags give a tab stop but no group start, so radios
    // made in a row share one group unless a flag starts a new one.
    Radio* MakeRadio(int id, int y, unsigned long flags = kStyleCheckOrRadio | kStyleTabStop,
                     const char* text = "&Radio") {
        auto* r = new Radio(text, 100, y, parent, id, flags);
        r->Show();
        return r;
    }
    // Each check box sits at x 300. The 80 × 40 size is passed, but CheckboxToggleAndNotifications
    // shows that the height is not used.
    Checkbox* MakeBox(int id, int y, unsigned long flags = kStyleCheckOrRadio | kStyleTabStop) {
        auto* b = new Checkbox("&Check", 300, y, 80, 40, parent, id, flags);
        b->Show();
        return b;
    }
    // Down, move and up all happen at one point, so the control sees the pointer inside when it is
    // released.
    void ClickAt(Window* w, int x, int y) {
        w->OnLBDown(x, y);
        w->OnMouseMove(x, y);
        w->OnLBUp(x, y);
    }
    // The point 2 pixels in from the control's top-left corner lies inside even the smallest
    // control here.
    void Click(Window* w) { ClickAt(w, w->Left() + 2, w->Top() + 2); }
    // Swapping empties the parent's list, so each call returns only the notes sent since the
    // previous call.
    std::vector<Note> Notes() {
        std::vector<Note> n;
        n.swap(parent->notes);
        return n;
    }

    // An appearance picture of eight 16-pixel cells, cell c in red 30 x c.
    std::unique_ptr<Canvas> CellPicture() {
        // The picture is 128 × 16. Cell c is filled with red c × 30, so cell 0 has red 0, cell 1
        // has red 30 and cell 5 has red 150.
        std::unique_ptr<Canvas> picture(parent->CreateCanvas(16 * 8, 16));
        for (int cell = 0; cell < 8; ++cell) {
            picture->fillFlag = 1;
            picture->SetColorRGB(static_cast<uint8_t>(cell * 30), 10, 10);
            picture->Rectangle(cell * 16, 0, cell * 16 + 15, 15);
        }
        return picture;
    }

    std::unique_ptr<AAFont> font_;
    Parent* parent = nullptr;
};

// The '&' is not drawn, so five characters of 5 make 25. Adding 4 and Y = 8 gives a width of 37,
// and the height is 8 + 3 = 11.
TEST_F(OptionTest, RadioSizeFollowsItsCaption) {
    Radio* r = MakeRadio(1, 10);
    // "&Radio": five characters of 5; Y = 8.
    EXPECT_EQ(r->Width(), 25 + 4 + 8);
    EXPECT_EQ(r->Height(), 8 + 3);
    EXPECT_EQ(r->GetRestore(), 1);
    EXPECT_EQ(r->Type(), kTypeRadio);
}

// a starts a group that b and c join; next starts a second group.
TEST_F(OptionTest, ClickingInAGroupClearsTheSelectedMemberFirst) {
    Radio* a = MakeRadio(1, 10, kStyleCheckOrRadio | kStyleGroupStart);
    Radio* b = MakeRadio(2, 30);
    Radio* c = MakeRadio(3, 50);
    Radio* next = MakeRadio(4, 70, kStyleCheckOrRadio | kStyleGroupStart);
    a->SetState(1);
    next->SetState(1);
    EXPECT_TRUE(Notes().empty());  // SetState never notifies
    Click(b);
    // The member being cleared reports 301 before the clicked one reports 300.
    EXPECT_EQ(Notes(), (std::vector<Note>{{1, 301}, {2, 300}}));
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(b->GetState(), 1);
    EXPECT_EQ(c->GetState(), 0);
    EXPECT_EQ(next->GetState(), 1);  // another group
    // The click has finished, so the capture taken at button-down is released.
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    // Clicking the selected one, or Space on it, sends nothing.
    Click(b);
    b->OnKeyDown(plat::VK_SPACE);
    EXPECT_TRUE(Notes().empty());
    // Space and the hot key click.
    c->OnKeyDown(plat::VK_SPACE);
    EXPECT_EQ(Notes(), (std::vector<Note>{{2, 301}, {3, 300}}));
    a->OnHotKey();
    EXPECT_EQ(Notes(), (std::vector<Note>{{3, 301}, {1, 300}}));
}

// A window of another type between a and b splits them into separate groups. Clicking b therefore
// leaves a selected, and only b's 300 is sent.
TEST_F(OptionTest, AnotherTypeOfWindowEndsTheGroup) {
    Radio* a = MakeRadio(1, 10);
    Make("other", 0, 0, 5, 5, parent);
    Radio* b = MakeRadio(2, 30);
    a->SetState(1);
    Click(b);
    EXPECT_EQ(Notes(), (std::vector<Note>{{2, 300}}));
    EXPECT_EQ(a->GetState(), 1);
}

TEST_F(OptionTest, RadioReleasedOutsideChangesNothing) {
    Radio* a = MakeRadio(1, 10);
    // The point (101, 11) is just inside the radio, whose corner is at (100, 10). The press takes
    // the pointer capture.
    a->OnLBDown(101, 11);
    EXPECT_EQ(a->IsPressed(), 1);
    EXPECT_EQ(winMan_->FocusCapture(), a);
    a->OnMouseMove(400, 400);
    EXPECT_EQ(a->IsInside(), 0);
    a->OnLBUp(400, 400);
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(a->IsPressed(), 0);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
}

// Arrow keys only move the focus. They stop at a group start, at a disabled neighbour and at the
// first child, and they never select anything.
TEST_F(OptionTest, RadioArrowKeysMoveTheFocusWithinTheGroup) {
    Radio* a = MakeRadio(1, 10, kStyleCheckOrRadio | kStyleGroupStart);
    Radio* b = MakeRadio(2, 30);
    Radio* c = MakeRadio(3, 50);
    Radio* d = MakeRadio(4, 70, kStyleCheckOrRadio | kStyleGroupStart);
    b->SetFocus();
    b->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(winMan_->InFocus(), c);
    // Right from c stays put, because d, the next sibling, starts its own group.
    c->OnKeyDown(plat::VK_RIGHT);  // the next one starts a group
    EXPECT_EQ(winMan_->InFocus(), c);
    c->OnKeyDown(plat::VK_UP);
    EXPECT_EQ(winMan_->InFocus(), b);
    b->OnKeyDown(plat::VK_LEFT);
    EXPECT_EQ(winMan_->InFocus(), a);
    a->OnKeyDown(plat::VK_LEFT);  // a group start
    EXPECT_EQ(winMan_->InFocus(), a);
    d->SetFocus();
    d->OnKeyDown(plat::VK_LEFT);
    EXPECT_EQ(winMan_->InFocus(), d);
    // Once c is disabled, Down from b has nowhere to go.
    c->Disable();
    b->SetFocus();
    b->OnKeyDown(plat::VK_DOWN);  // disabled
    EXPECT_EQ(winMan_->InFocus(), b);
    EXPECT_EQ(a->GetState() + b->GetState() + c->GetState(), 0);
    EXPECT_TRUE(parent->keys.empty());  // the arrows never reach the parent
    // Keys other than the arrows are passed up to the parent.
    b->OnKeyDown(plat::VK_F5);
    EXPECT_EQ(parent->keys, (std::vector<int>{plat::VK_F5}));
}

TEST_F(OptionTest, LeftOnTheFirstChildDoesNothing) {
    Radio* a = MakeRadio(1, 10);
    a->SetFocus();
    a->OnKeyDown(plat::VK_LEFT);
    EXPECT_EQ(winMan_->InFocus(), a);
}

// A check box reports 200 when it becomes checked and 201 when it becomes unchecked.
TEST_F(OptionTest, CheckboxToggleAndNotifications) {
    Checkbox* box = MakeBox(5, 10);
    EXPECT_EQ(box->Height(), 8 + 3);  // the height argument is not used
    Click(box);
    EXPECT_EQ(box->GetCheck(), 1);
    Click(box);
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(Notes(), (std::vector<Note>{{5, 200}, {5, 201}}));
    // Released outside: the code of the unchanged state.
    box->OnLBDown(301, 11);
    box->OnMouseMove(500, 400);
    box->OnLBUp(500, 400);
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(Notes(), (std::vector<Note>{{5, 201}}));
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    box->SetFocus();
    // The Space character and the hot key both toggle the box, just as a click does.
    box->OnChar(' ');
    EXPECT_EQ(box->GetCheck(), 1);
    box->OnHotKey();
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(Notes(), (std::vector<Note>{{5, 200}, {5, 201}}));
}

// The click on a read-only box reports 202 and leaves both the check and the pressed flag at 0.
TEST_F(OptionTest, ReadOnlyCheckboxAnswersAPressWith202) {
    Checkbox* box = MakeBox(5, 10);
    box->SetReadOnly();
    Click(box);
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(Notes(), (std::vector<Note>{{5, 202}}));
    EXPECT_EQ(box->IsPressed(), 0);
}

TEST_F(OptionTest, SetCheckStoresOneAndNeverNotifies) {
    Checkbox* box = MakeBox(5, 10);
    // Any nonzero value is stored as 1, and storing it a second time sends nothing either.
    box->SetCheck(5);
    EXPECT_EQ(box->GetCheck(), 1);
    box->SetCheck(5);
    EXPECT_EQ(box->GetCheck(), 1);
    box->SetValue(0);
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_TRUE(Notes().empty());
}

// These characters have codes 37 to 40, the same values as the Left, Up, Right and Down virtual
// keys. As WM_CHAR input they are passed to the parent and do not move the focus.
TEST_F(OptionTest, ArrowCodedCharactersGoToTheParent) {
    Checkbox* a = MakeBox(5, 10);
    MakeBox(6, 30);
    a->SetFocus();
    for (int ch : {'%', '&', '\'', '('})
        a->OnChar(ch);
    EXPECT_EQ(parent->chars, (std::vector<int>{'%', '&', '\'', '('}));
    EXPECT_EQ(winMan_->InFocus(), a);
}

// Unlike radios, a check box moves the focus even onto a disabled option neighbour. A group start
// still stops Up.
TEST_F(OptionTest, CheckboxArrowsMoveToAnyOptionNeighbour) {
    Checkbox* a = MakeBox(5, 10);
    Radio* r = MakeRadio(6, 30);
    r->Disable();
    a->SetFocus();
    a->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(winMan_->InFocus(), r);  // enabled or not
    Checkbox* b = MakeBox(7, 50, kStyleCheckOrRadio | kStyleGroupStart);
    b->SetFocus();
    b->OnKeyDown(plat::VK_UP);  // a group start
    EXPECT_EQ(winMan_->InFocus(), b);
    EXPECT_TRUE(parent->keys.empty());
}

TEST_F(OptionTest, DisabledOrHiddenWhilePressedGivesUpTheCapture) {
    Checkbox* box = MakeBox(5, 10);
    box->OnLBDown(301, 11);
    ASSERT_EQ(winMan_->FocusCapture(), box);
    // Disabling the box drops the capture, so the later release neither toggles nor notifies.
    box->Disable();
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    box->OnLBUp(301, 11);
    EXPECT_EQ(box->IsPressed(), 0);
    EXPECT_EQ(box->GetCheck(), 0);

    Radio* r = MakeRadio(1, 10);
    r->OnLBDown(101, 11);
    ASSERT_EQ(winMan_->FocusCapture(), r);
    // Hiding the radio drops both the capture and the pressed flag.
    r->MakeHidden();
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(r->IsPressed(), 0);
    r->OnLBUp(101, 11);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(OptionTest, AppearanceCells) {
    std::unique_ptr<Canvas> picture(parent->CreateCanvas(16 * 8, 16));
    // The radio takes the manager's appearance picture when it is made, so clearing the picture
    // afterwards leaves r still using it.
    winMan_->SetRadioButtonAppearance(picture.get());
    Radio* r = MakeRadio(1, 10);
    winMan_->SetRadioButtonAppearance(nullptr);
    r->SetState(1);
    r->SetFocus();
    // The cell is 4 for focused, plus 1 for selected, which gives 5.
    EXPECT_EQ(r->AppearanceCell(), 5);
    r->SetState(7);  // not 0 or 1: still a selected cell
    EXPECT_EQ(r->AppearanceCell(), 5);
    r->OnLBDown(101, 11);  // a selected radio takes no press
    EXPECT_EQ(r->AppearanceCell(), 5);

    Checkbox* box = MakeBox(5, 10);
    box->OnLBDown(301, 11);
    // Pressed with the pointer inside: pressed, showing the state it would toggle to, focused.
    EXPECT_EQ(box->AppearanceCell(), 4 + 2 + 1);
    box->OnMouseMove(500, 400);
    // With the pointer outside, the box shows its current unchecked state, so the cell is 6.
    EXPECT_EQ(box->AppearanceCell(), 4 + 2 + 0);
    box->OnLBUp(500, 400);
}

TEST_F(OptionTest, AppearanceCellIsCopiedWithMagentaTransparent) {
    std::unique_ptr<Canvas> picture = CellPicture();
    picture->SetColorRGB(255, 0, 255);
    // Puts a magenta pixel at (3, 3) inside cell 5.
    picture->Plot(5 * 16 + 3, 3);
    winMan_->SetRadioButtonAppearance(picture.get());
    Screen()->SetColor(0x123456);
    Screen()->fillFlag = 1;
    Screen()->Rectangle(0, 0, 639, 479);
    const uint32_t background = Pixel(0, 0);
    Radio* r = MakeRadio(1, 10);
    winMan_->SetRadioButtonAppearance(nullptr);
    r->SetState(1);
    r->SetFocus();
    // The radio's corner (100, 10) shows cell 5's red 150. Its point (3, 3), at (103, 13), lets
    // the screen background through.
    EXPECT_EQ(Pixel(100, 10), Screen()->SetColorRGB(150, 10, 10));
    EXPECT_EQ(Pixel(103, 13), background);
}

// A check box given its appearance picture after it was made draws its cells from it: cell
// focused x 4 + pressed x 2 + checked, each a square as high as the picture.
TEST_F(OptionTest, AnAppearanceSetLaterIsDrawnAtTheNextPaint) {
    std::unique_ptr<Canvas> picture = CellPicture();
    Checkbox* box = MakeBox(5, 100);
    box->SetAppearance(picture.get());
    box->Paint();
    // The unfocused, unpressed, unchecked box draws cell 0, which has red 0.
    EXPECT_EQ(Pixel(300, 100), Screen()->SetColorRGB(0, 10, 10));
    box->SetCheck(1);
    // SetCheck redraws the box on its own: cell 1, with red 30, appears without another Paint
    // call.
    EXPECT_EQ(Pixel(300, 100), Screen()->SetColorRGB(30, 10, 10));
    // The picture is freed when the test returns, so the box is first made to drop its reference
    // to it.
    box->SetAppearance(nullptr);  // before the box goes, as the picture does
}

// A radio button's value is its state: the byte taken unsigned, read back as a byte; setting it
// never notifies.
TEST_F(OptionTest, RadioValueIsItsStateAsAByte) {
    Radio* r = MakeRadio(1, 10);
    r->SetValue(1);
    EXPECT_EQ(r->GetState(), 1);
    EXPECT_EQ(r->GetValue(), 1);
    // The value 200 becomes a negative char, yet the state reads back as 200 because the byte is
    // taken unsigned.
    r->SetValue(static_cast<char>(200));
    EXPECT_EQ(r->GetState(), 200);
    EXPECT_EQ(static_cast<unsigned char>(r->GetValue()), 200);
    r->SetValue(0);
    EXPECT_EQ(r->GetState(), 0);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(OptionTest, DrawnMarks) {
    Radio* r = MakeRadio(1, 10);
    Checkbox* box = MakeBox(5, 100);
    // SetColorRGB returns the pixel value, which is compared with what Pixel reads from the
    // screen.
    const uint32_t mark = Screen()->SetColorRGB(1, 1, 1);
    const int d = kF - 1;
    // The check mark square appears only when checked.
    EXPECT_NE(Pixel(300 + d / 2, 100 + d / 2), mark);
    box->SetCheck(1);
    // The check box's top-left corner is (300, 100). With d = 11, the point (305, 105) is the
    // square's middle, and it shows the mark only once the box is checked.
    EXPECT_EQ(Pixel(300 + d / 2, 100 + d / 2), mark);
    // The inner diamond of a selected radio button.
    const int x0 = 100 + d / 2;
    EXPECT_NE(Pixel(x0, 10 + 2 + d / 2 - 2), mark);
    r->SetState(1);
    // A point near the top of the diamond, (105, 14), takes the mark colour once the radio is
    // selected.
    EXPECT_EQ(Pixel(x0, 10 + 2 + 2), mark);
    // The focus outline of a radio button is black at its corners.
    r->SetFocus();
    // With the focus set, the point (100, 15) on the outline is black.
    EXPECT_EQ(Pixel(x0 - d / 2, 10 + d / 2), gBlackPixel);
}

TEST_F(OptionTest, OwnerDrawAsksTheParent) {
    Radio* r = MakeRadio(1, 10, kStyleCheckOrRadio | kStyleOwnerDraw);
    Checkbox* box = MakeBox(5, 100, kStyleCheckOrRadio | kStyleOwnerDraw);
    // Showing each owner-drawn control asks the parent to draw it once: the radio first, then the
    // check box.
    ASSERT_EQ(parent->drawn.size(), 2u);
    EXPECT_EQ(parent->drawn[0].controlType, kOwnerDrawRadio);
    EXPECT_EQ(parent->drawn[0].window, r);
    EXPECT_EQ(parent->drawn[1].controlType, kOwnerDrawCheckbox);
    EXPECT_EQ(parent->drawn[1].controlId, 5);
    box->SetFocus();
    // Giving the box the focus sends one more request, this time with the focused state.
    EXPECT_EQ(parent->drawn.back().state, kOwnerDrawFocused);
}

}  // namespace
