// Dialogs from binary templates: geometry in dialog units, the control factory, the caption
// attributes, modal runs driven by a scripted pump, Enter, F1, Tab, help requests and dragging.
#include "windows/dialog.h"
#include "windows/list_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/program_resources.h"
#include "dialog_fixture.h"
#include "platform/headless_backend.h"
#include "testkit/scoped_install.h"
#include "windows/button.h"
#include "windows/dialog_template.h"
#include "windows/entry.h"
#include "windows/frame.h"
#include "windows/static_text.h"

namespace {

using namespace dialog_test;
using testkit::DialogLayout;

// Ends itself with the id of a clicked control, and records the commands it gets.
class TestDialog : public Dialog {
public:
    using Dialog::Dialog;
    using Dialog::DrawSelRect;
    // Every command is recorded by sender id before any other check, so `commands` also holds ids
    // whose handling is cut short below.
    void OnCommand(Window* sender, int code) override {
        commands.push_back(sender->GetID());
        // With `handleHelp` set, the help control's command stops here and never reaches
        // `Dialog::OnCommand`; HelpRequestsDoNotGoRoundForEver relies on this to pass it back only
        // once.
        if (handleHelp && sender->GetID() == kIdHelp) return;
        // A click ends the run with the clicked control's id, which `DoModal` then returns;
        // DoModalReturnsTheClickedId gets 2 from Cancel this way.
        if (endOnClick && code == Button::kClicked) {
            EndDialog(sender->GetID());
            return;
        }
        // Everything else, and every command once `endOnClick` is false, goes to the base handler,
        // so the tests also exercise the dialog's own command handling.
        Dialog::OnCommand(sender, code);
    }
    // Counts each call so a test can check that one modal run initialises the dialog exactly once;
    // `onInit` lets a test act at that moment, e.g. moving the focus onto the dialog itself.
    void Init() override {
        ++inits;
        if (onInit) onInit();
    }
    std::vector<int> commands;
    bool endOnClick = true;
    bool handleHelp = false;
    int inits = 0;
    std::function<void()> onInit;
};

// Adds a standard template, a loader that expects success, and access to the headless back end on
// top of the scripted-pump fixture.
class DialogTest : public DialogFixture {
protected:
    // 100 x 50 units with a caption, an OK default button, a Cancel button and a static.
    DialogLayout Standard() {
        DialogLayout d;
        // `kWsCaption` is what gives this dialog its caption bar;
        // WithoutCaptionBitsThereIsNoCaptionBar keeps the other bits and drops it.
        d.style = 0x80000000 | kWsVisible | kWsCaption | 0x40;
        d.cx = 100;
        d.cy = 50;
        d.title = u"Title";
        // The pixel sizes the tests expect follow the fixture font's dialog units, 6 across and 8
        // down, and not this point size.
        d.pointSize = 8;
        d.face = u"Some Face";
        // Ordinal 0x80 makes buttons and 0x82 a static. OK's low style bit makes it the default
        // button, and it alone starts a tab group.
        d.items = {Item(0x80, 1, u"OK", kVisibleChild | 1 | kWsTabStop | kWsGroup, 10, 30, 28, 14),
                   Item(0x80, 2, u"Cancel", kVisibleChild | kWsTabStop, 50, 30, 28, 14),
                   Item(0x82, 3, u"Hello", kVisibleChild, 10, 5, 80, 20)};
        return d;
    }
    // Builds the dialog with no parent and loads its template without showing it; tests that need
    // it visible call `Show` themselves.
    std::unique_ptr<TestDialog> Loaded(int id) {
        auto d = std::make_unique<TestDialog>(id, &res_, nullptr);
        EXPECT_EQ(d->LoadTemplate(), 1);
        return d;
    }
    plat::HeadlessBackend& Headless() {
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend());
    }
};

// The expected values are worked from the rules in the comments: a 5-pixel border, and a caption
// as tall as the font line plus the border.
TEST_F(DialogTest, GeometryFromDialogUnits) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    // Width 100 × 6 / 4 + 2 × 5; height 50 × 8 / 8 + 10 + F + 5; centred on 640 × 480.
    EXPECT_EQ(d->Width(), 160);
    // 50 × 8 / 8 = 50 rows, plus 10 for the borders, plus the 17-row caption, gives 77.
    EXPECT_EQ(d->Height(), 50 + 10 + kF + 5);
    EXPECT_EQ(d->Left(), 320 - 80);
    // (480 − 77) / 2 rounds down to 201, so the top is 240 − 38 = 202.
    EXPECT_EQ(d->Top(), 240 - 77 / 2);
    EXPECT_EQ(d->GetCaptionHeight(), kF + 5);
    EXPECT_STREQ(d->GetText(), "Title");
    EXPECT_EQ(d->GetID(), 100);
    EXPECT_EQ(d->Type(), kTypeDialog);
    Window* ok = d->GetDlgItem(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Type(), kTypeButton);
    // x: 10 × 6 / 4 + border + dialog x; y: 30 × 8 / 8 + border + caption height + dialog y.
    EXPECT_EQ(ok->Left(), 15 + 5 + d->Left());
    EXPECT_EQ(ok->Top(), 30 + 5 + kF + 5 + d->Top());
    // Widths scale like x (28 × 6 / 4 = 42), and heights like y (14 × 8 / 8 = 14).
    EXPECT_EQ(ok->Width(), 28 * 6 / 4);
    EXPECT_EQ(ok->Height(), 14);
    // The template's default-button bit gives both the default and wants-Enter styles; tab stop
    // and group come from their window-style bits.
    EXPECT_EQ(ok->GetStyle() &
                  (kStyleDefaultButton | kStyleWantsEnter | kStyleTabStop | kStyleGroupStart),
              unsigned{kStyleDefaultButton | kStyleWantsEnter | kStyleTabStop | kStyleGroupStart});
    EXPECT_EQ(d->GetDlgItem(2)->GetStyle() & kStyleDefaultButton, 0u);
    Window* text = d->GetDlgItem(3);
    EXPECT_EQ(text->Type(), kTypeStaticText);
    EXPECT_STREQ(text->GetText(), "Hello");
    EXPECT_EQ(text->GetStyle() & (kStyleNoHitTest | kStyleLeftText),
              unsigned{kStyleNoHitTest | kStyleLeftText});
    EXPECT_EQ(text->GetRestore(), 1);
    // An id absent from the template finds nothing.
    EXPECT_EQ(d->GetDlgItem(77), nullptr);
}

// A typed lookup answers the control only when its type is exactly the one asked for.
TEST_F(DialogTest, ItemIsTheControlOfThatTypeOrNull) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    EXPECT_EQ(d->Item<Button>(1), d->GetDlgItem(1));
    EXPECT_EQ(d->Item<StaticText>(3), d->GetDlgItem(3));
    // Id 1 exists, but it is a button, so asking for an entry gets null.
    EXPECT_EQ(d->Item<Entry>(1), nullptr);
    EXPECT_EQ(d->Item<Button>(3), nullptr);
    EXPECT_EQ(d->Item<Button>(77), nullptr);
}

TEST_F(DialogTest, WithoutCaptionBitsThereIsNoCaptionBar) {
    DialogLayout layout = Standard();
    layout.style = 0x80000000 | kWsVisible;
    AddTemplate(101, layout);
    auto d = Loaded(101);
    EXPECT_EQ(d->GetCaptionHeight(), 0);
    // With no caption the height is only the 50 scaled rows and the two borders, and controls lose
    // the caption offset.
    EXPECT_EQ(d->Height(), 50 + 10);
    EXPECT_EQ(d->GetDlgItem(1)->Top(), 30 + 5 + d->Top());
}

TEST_F(DialogTest, CustomizePlacesAndSizes) {
    AddTemplate(100, Standard());
    TestDialog d(100, &res_, nullptr);
    // The fourth and fifth arguments replace the dialog units with 8 and 16. The border comes out
    // 0, and the dialog sits at 0, 0.
    d.Customize(nullptr, 0, nullptr, 8, 16, 0, 0, 0, 0);
    ASSERT_EQ(d.LoadTemplate(), 1);
    EXPECT_EQ(d.GetBorder(), 0);
    EXPECT_EQ(d.Left(), 0);
    EXPECT_EQ(d.Top(), 0);
    EXPECT_EQ(d.Width(), 100 * 8 / 4);
    // 50 × 16 / 8 = 100 plus a caption of kF with no border added. This matches the caption height
    // being the font line plus the border.
    EXPECT_EQ(d.Height(), 50 * 16 / 8 + kF);
    // Controls scale by the new unit too, and with no border they sit right at the dialog's left
    // edge: 10 × 8 / 4 = 20.
    EXPECT_EQ(d.GetDlgItem(1)->Left(), 10 * 8 / 4);

    TestDialog sized(100, &res_, nullptr);
    // A border argument of 1 gives the 5-pixel border. With -1, -1 the explicit 300 × 200 size is
    // centred: (640 − 300) / 2 = 170 and (480 − 200) / 2 = 140.
    sized.Customize(nullptr, 1, nullptr, 0, 0, -1, -1, 300, 200);
    ASSERT_EQ(sized.LoadTemplate(), 1);
    EXPECT_EQ(sized.GetBorder(), 5);
    EXPECT_EQ(sized.Left(), 170);
    EXPECT_EQ(sized.Top(), 140);
    EXPECT_EQ(sized.Width(), 300);
}

// Pixel tokens inside a control's text override its template rectangle (1, 2, 3, 4 here). They are
// removed from the text, and what remains is also left in the static `Dialog::szCaption`.
TEST_F(DialogTest, CaptionAttributesPlaceTheControl) {
    DialogLayout layout = Standard();
    layout.items = {Item(0x80, 5, u"x:486 y:60 &Load w:120 h:30", kVisibleChild, 1, 2, 3, 4)};
    AddTemplate(102, layout);
    auto d = Loaded(102);
    Window* load = d->GetDlgItem(5);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->Type(), kTypeButton);
    EXPECT_EQ(load->Left(), 486);
    EXPECT_EQ(load->Top(), 60);
    EXPECT_EQ(load->Width(), 120);
    EXPECT_EQ(load->Height(), 30);
    EXPECT_STREQ(load->GetText(), "&Load");
    EXPECT_STREQ(Dialog::szCaption, "&Load");
}

// Each template item must be turned into the control kind and styles listed in `cases`. Item 20
// names its class by string, and no control is made for it.
TEST_F(DialogTest, ControlFactoryTable) {
    DialogLayout layout = Standard();
    testkit::DialogItemLayout named = Item(0, 20, u"Named", kVisibleChild, 0, 0, 10, 10);
    named.className = u"Custom";
    layout.items = {
        Item(0x82, 10, u"", kVisibleChild | 7, 0, 0, 40, 20),        // black frame
        Item(0x82, 11, u"", kVisibleChild | 8, 0, 0, 40, 20),        // grey frame
        Item(0x82, 12, u"Right", kVisibleChild | 2, 0, 0, 40, 20),   // right-aligned
        Item(0x82, 13, u"Centre", kVisibleChild | 1, 0, 0, 40, 20),  // centred
        Item(0x80, 14, u"Group", kVisibleChild | 7, 0, 0, 40, 20),   // group box
        Item(0x80, 15, u"Owner", kVisibleChild | 11, 0, 0, 40, 20),  // owner-drawn button
        Item(0x80, 16, u"Plain", kVisibleChild | 5, 0, 0, 40, 20),   // other type: a button
        Item(0x81, 17, u"", kVisibleChild | 0x800, 0, 0, 40, 20),    // read-only edit
        Item(0x90, 18, u"Odd", kVisibleChild, 0, 0, 40, 20),         // unknown ordinal
        Item(0x82, 19, u"Hidden", kWsChild | kWsDisabled, 0, 0, 40, 20),
        named,
        Item(0x84, 21, u"", kVisibleChild | 1, 0, 0, 8, 40),  // vertical scroll bar
        Item(0x84, 22, u"", kVisibleChild, 0, 0, 40, 8),      // horizontal scroll bar
        Item(0x83, 23, u"", kVisibleChild | 0x1 | 0x2 | 0x10, 0, 0, 40, 40),  // list box
        Item(0x80, 24, u"Check", kVisibleChild | 3, 0, 0, 40, 30),            // automatic check box
        Item(0x80, 25, u"Radio", kVisibleChild | 9, 0, 0, 40, 20),  // automatic radio button
        Item(0x85, 26, u"", kVisibleChild | 0x100 | 0x10, 0, 0, 40,
             60),  // sorted owner-drawn combo
    };
    AddTemplate(103, layout);
    auto d = Loaded(103);
    struct Expect {
        int id, type;
        // Only these bits are checked to be present; the checks after the loop cover bits that
        // must be absent.
        unsigned long flags;  // must be set
    } cases[] = {
        {10, kTypeFrame, kStyleInnerBevel | kStyleNoHitTest},
        {11, kTypeFrame, kStyleNoHitTest},
        {12, kTypeStaticText, kStyleRightText | kStyleNoHitTest},
        {13, kTypeStaticText, kStyleNoHitTest},
        {14, kTypeFrame, kStyleGroupBox | kStyleNoHitTest},
        {15, kTypeButton, kStyleOwnerDraw},
        {16, kTypeButton, 0},
        {17, kTypeEntry, 0x200000},
        {18, kTypeStaticText, 0},
        {19, kTypeStaticText, kStyleHidden | kStyleDisabled | kStyleLeftText},
        {21, kTypeVScroll, 0},
        {22, kTypeHScroll, 0},
        {23, kTypeListBox, static_cast<unsigned long>(kListNotify | kListSorted) | kStyleOwnerDraw},
        {24, kTypeCheckbox, kStyleCheckOrRadio},
        {25, kTypeRadio, kStyleCheckOrRadio},
        {26, kTypeComboBox, static_cast<unsigned long>(kListSorted) | kStyleOwnerDraw},
    };
    // Each failure is tagged with the control id, so one wrong mapping is easy to spot in the
    // loop.
    for (const Expect& e : cases) {
        Window* w = d->GetDlgItem(e.id);
        ASSERT_NE(w, nullptr) << e.id;
        EXPECT_EQ(w->Type(), e.type) << e.id;
        EXPECT_EQ(w->GetStyle() & e.flags, e.flags) << e.id;
    }
    // The grey frame must lack the black frame's inner bevel, and a centred static must carry
    // neither alignment flag.
    EXPECT_EQ(d->GetDlgItem(11)->GetStyle() & kStyleInnerBevel, 0u);
    EXPECT_EQ(d->GetDlgItem(13)->GetStyle() & (kStyleLeftText | kStyleRightText), 0u);
    // An empty text on a frame leaves no text at all, while the group box keeps its label.
    EXPECT_EQ(d->GetDlgItem(10)->GetText(), nullptr);
    EXPECT_STREQ(d->GetDlgItem(14)->GetText(), "Group");
    // An unknown class ordinal falls back to a static whose text is replaced.
    EXPECT_STREQ(d->GetDlgItem(18)->GetText(), "Unsupported");
    EXPECT_EQ(d->GetDlgItem(20), nullptr);
    // The check box ignores the 30 units asked for and takes the dialog's y unit plus 3.
    EXPECT_EQ(d->GetDlgItem(24)->Height(), gnDlgYUnits + 3);  // a check box's own height
}

// The template is cut short by 10 bytes, so parsing must fail. The result stays -1, no children or
// root windows are created, and `DoModal` returns 0 without a loop.
TEST_F(DialogTest, DamagedTemplateFailsAndOpensNothing) {
    std::vector<uint8_t> bytes = testkit::WriteDialogTemplate(Standard());
    bytes.resize(bytes.size() - 10);
    module_.Add(plat::RT_DIALOG, 104, bytes);
    TestDialog d(104, &res_, nullptr);
    EXPECT_EQ(d.LoadTemplate(), 0);
    EXPECT_EQ(d.GetResult(), -1);
    EXPECT_EQ(d.FirstChild(), nullptr);
    EXPECT_EQ(winMan_->Root()->LastChild(), nullptr);
    EXPECT_EQ(d.DoModal(), 0);
}

TEST_F(DialogTest, MissingTemplateShowsTheErrorBoxAndReturnsZero) {
    // The error box's strings come through `pgRes`, so the program's own resources are installed
    // and `pgRes` points at them only while `install` lives.
    ASSERT_TRUE(InstallProgramResources());
    Resource32 program(plat::GetModuleHandle(nullptr));
    testkit::ScopedInstall<Resource32> install(pgRes, &program);
    TestDialog d(999, &res_, nullptr);
    // This step runs inside the error box's own modal loop, while the box holds the focus capture.
    Step([&] {
        Window* box = winMan_->FocusCapture();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Type(), kTypeMsgBox);
        EXPECT_STREQ(box->GetText(), "Error");
        Window* text = static_cast<Dialog*>(box)->GetDlgItem(kIdStatic);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->GetText(), "Could not find dialog resource");
        EXPECT_NE(static_cast<Dialog*>(box)->GetDlgItem(kIdOK), nullptr);
    });
    // Enter presses the box's OK and ends that loop, and then `DoModal` returns.
    Key(plat::WM_CHAR, 13);
    EXPECT_EQ(d.DoModal(), 0);
    EXPECT_EQ(d.GetResult(), -1);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    // Once the run is over the screen's font is back to the fixture font.
    EXPECT_EQ(Screen()->aaFont, font_.get());
}

TEST_F(DialogTest, DoModalReturnsTheClickedId) {
    AddTemplate(100, Standard());
    TestDialog d(100, &res_, nullptr);
    // The focus is put outside the dialog first, so the test can check that it comes back to this
    // window afterwards.
    Window* outside = Make("outside", 0, 0, 20, 20, nullptr, kStyleTabStop);
    outside->SetFocus();
    // Cancel sits at 50 units: (75 + 5 + 240, 30 + 22 + 202) and 42 × 14 pixels.
    Step([&] {
        EXPECT_TRUE(d.IsVisible());
        EXPECT_EQ(winMan_->FocusCapture(), &d);
        EXPECT_EQ(winMan_->InFocus(), d.GetDlgItem(1));  // the first tab stop
    });
    // (330, 259) lies inside Cancel, whose corner is (320, 254). Press and release run as the
    // second and third pump steps, after the check above.
    Click(320 + 10, 254 + 5);
    EXPECT_EQ(d.DoModal(), 2);
    EXPECT_EQ(d.inits, 1);
    EXPECT_FALSE(d.IsVisible());
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(winMan_->InFocus(), outside);
    EXPECT_EQ(Screen()->aaFont, font_.get());
}

// With `endOnClick` false, only the dialog's own Escape handling can end the run, and it yields 2,
// the Cancel id.
TEST_F(DialogTest, EscapeCancelsAndEnterPressesTheDefault) {
    AddTemplate(100, Standard());
    TestDialog esc(100, &res_, nullptr);
    esc.endOnClick = false;
    Key(plat::WM_CHAR, 27);
    EXPECT_EQ(esc.DoModal(), 2);

    TestDialog enter(100, &res_, nullptr);
    // Moving the focus onto the dialog in `Init` sends Enter to the dialog's handler rather than
    // to a focused button, so the default OK (id 1) is pressed.
    enter.onInit = [&] { enter.SetFocus(); };
    Key(plat::WM_CHAR, 13);
    EXPECT_EQ(enter.DoModal(), 1);
}

TEST_F(DialogTest, EnterPressesTheFirstEnabledVisibleDefaultButton) {
    DialogLayout layout = Standard();
    // A is disabled, B is hidden and D comes after C, so only C (id 6) can be pressed.
    layout.items = {Item(0x80, 4, u"A", kVisibleChild | 1 | kWsDisabled, 0, 0, 20, 10),
                    Item(0x80, 5, u"B", kWsChild | 1, 0, 0, 20, 10),
                    Item(0x80, 6, u"C", kVisibleChild | 1, 0, 0, 20, 10),
                    Item(0x80, 7, u"D", kVisibleChild | 1, 0, 0, 20, 10)};
    AddTemplate(105, layout);
    auto d = Loaded(105);
    d->Show();
    d->OnChar(13);
    EXPECT_EQ(d->commands, (std::vector<int>{6}));

    // With the only default button disabled, Enter commands nothing.
    layout.items = {Item(0x80, 4, u"A", kVisibleChild | 1 | kWsDisabled, 0, 0, 20, 10)};
    AddTemplate(106, layout);
    auto none = Loaded(106);
    none->Show();
    none->OnChar(13);
    EXPECT_TRUE(none->commands.empty());
}

// F1 does nothing unless a control with id 9 exists. When it does, command 9 is sent, and
// `handleHelp` keeps it from going further.
TEST_F(DialogTest, F1ClicksControlNineOnly) {
    DialogLayout layout = Standard();
    AddTemplate(100, layout);
    auto without = Loaded(100);
    without->OnKeyDown(plat::VK_F1);
    EXPECT_TRUE(without->commands.empty());

    layout.items.push_back(Item(0x80, 9, u"Help", kVisibleChild, 0, 0, 20, 10));
    AddTemplate(107, layout);
    auto with = Loaded(107);
    with->handleHelp = true;
    with->OnKeyDown(plat::VK_F1);
    EXPECT_EQ(with->commands, (std::vector<int>{9}));
}

TEST_F(DialogTest, HelpRequestsDoNotGoRoundForEver) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    // Without this, the help command would end the dialog before the test could look.
    d->endOnClick = false;
    d->OnHelp();  // the window's command handler hands id 9 back to OnHelp, once
    EXPECT_EQ(d->commands, (std::vector<int>{9}));
    d->handleHelp = true;
    d->commands.clear();
    d->GetDlgItem(3)->OnHelp();  // passed up from a child
    EXPECT_EQ(d->commands, (std::vector<int>{9}));
    EXPECT_EQ(d->GetDlgItem(9), nullptr);  // the temporary window is gone
}

TEST_F(DialogTest, TabFromTheDialogItself) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    d->Show();
    d->SetFocus();
    // Character 9 is Tab.
    d->OnChar(9);
    // The first child gets the focus, and the Tab moves on to the next eligible control.
    EXPECT_EQ(winMan_->InFocus(), d->GetDlgItem(2));
}

TEST_F(DialogTest, DraggingByTheCaption) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    d->Show();
    const Rect bar = d->GetCaptionBar();
    // The bar starts inside the border and ends below the caption: Top + 5 + 17 = Top + 22.
    ASSERT_EQ(bar.left, d->Left() + 5);
    ASSERT_EQ(bar.bottom, d->Top() + 5 + kF + 5);
    // The outermost row and column of the bar do not start a drag.
    d->OnLBDown(bar.left, bar.top + 3);
    d->OnLBDown(bar.left + 3, bar.bottom);
    EXPECT_EQ(d->IsDragging(), 0);
    Window* ok = d->GetDlgItem(1);
    const int okDx = ok->Left() - d->Left(), okDy = ok->Top() - d->Top();
    // A patterned screen makes the xor band visible and gives a snapshot to compare against.
    Pattern();
    const auto before = Area(Rect(0, 0, 639, 479, 0));
    d->OnLBDown(bar.left + 3, bar.top + 3);
    EXPECT_EQ(d->IsDragging(), 1);
    EXPECT_EQ(winMan_->FocusCapture(), d.get());
    // A move far off screen clamps the band's corner to 0, 0, and the move after it clamps the far
    // corner to 639, 479.
    d->OnMouseMove(bar.left + 3 - 1000, bar.top + 3 - 1000);
    EXPECT_EQ(d->GetDragBand().left, 0);
    EXPECT_EQ(d->GetDragBand().top, 0);
    d->OnMouseMove(bar.left + 3 + 1000, bar.top + 3 + 1000);
    EXPECT_EQ(d->GetDragBand().right, 639);
    EXPECT_EQ(d->GetDragBand().bottom, 479);
    // The band is drawn with xor: erased, the screen is as it was.
    d->DrawSelRect(d->GetDragBand());
    EXPECT_EQ(Area(Rect(0, 0, 639, 479, 0)), before);
    // Redraws the band, putting the screen back in its dragging state before the release.
    d->DrawSelRect(d->GetDragBand());
    // The release is 50, 20 from the press, so the dialog moves from 240, 202 by exactly that, and
    // its children keep their offsets.
    d->OnLBUp(bar.left + 3 + 50, bar.top + 3 + 20);
    EXPECT_EQ(d->IsDragging(), 0);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(d->Left(), 240 + 50);
    EXPECT_EQ(d->Top(), 202 + 20);
    EXPECT_EQ(ok->Left() - d->Left(), okDx);
    EXPECT_EQ(ok->Top() - d->Top(), okDy);
}

TEST_F(DialogTest, NonMoveableDialogDoesNotDrag) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    // After this, a press in the caption bar must not start a drag.
    d->MakeNonMoveable();
    d->Show();
    const Rect bar = d->GetCaptionBar();
    d->OnLBDown(bar.left + 3, bar.top + 3);
    EXPECT_EQ(d->IsDragging(), 0);
}

TEST_F(DialogTest, AnEndedDialogReturnsItsResultWithoutShowing) {
    AddTemplate(100, Standard());
    TestDialog d(100, &res_, nullptr);
    // Ending before the run makes `DoModal` return the stored result at once, without showing the
    // dialog.
    d.EndDialog(5);
    EXPECT_EQ(d.DoModal(), 5);
    EXPECT_FALSE(d.IsVisible());
}

// `TearDown` cancels the user exit, so later tests can still run their loops.
TEST_F(DialogTest, UserExitEndsTheLoopWithoutAResult) {
    AddTemplate(100, Standard());
    TestDialog d(100, &res_, nullptr);
    EXPECT_EQ(d.DoModal(), -1);  // the empty script asks for the user exit
}

TEST_F(DialogTest, ModelessWithoutWaitStaysOpen) {
    AddTemplate(100, Standard());
    TestDialog d(100, &res_, nullptr);
    // With 0 the call returns at once. The dialog stays visible without taking the capture, and
    // its first tab stop gets the focus.
    EXPECT_EQ(d.DoModeless(0), 0);
    EXPECT_TRUE(d.IsVisible());
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(winMan_->InFocus(), d.GetDlgItem(1));
    d.EndDialog(3);
    EXPECT_EQ(d.GetResult(), 3);
    TestDialog waiting(100, &res_, nullptr);
    Click(320 + 10, 254 + 5);
    // With 1 it waits like a modal run and returns the clicked Cancel id.
    EXPECT_EQ(waiting.DoModeless(1), 2);
    EXPECT_FALSE(waiting.IsVisible());
}

TEST_F(DialogTest, PaintDrawsTheCaption) {
    AddTemplate(100, Standard());
    auto d = Loaded(100);
    d->Show();
    // The caption text is drawn in control colour entry 3; the check compares against that colour
    // as the screen maps it.
    const Color24 white = gControlColors.entry[3];
    const uint32_t text = Screen()->SetColorRGB(white.red, white.green, white.blue);
    // "Title" is 25 wide, centred in the bar, at bar top + border / 2 + 3.
    const Rect bar = d->GetCaptionBar();
    // Five 5-pixel characters make 25, so the text starts 12 left of the bar's centre.
    const int x = bar.left + (bar.right - bar.left + 1) / 2 - 25 / 2;
    EXPECT_EQ(Pixel(x, bar.top + 2 + 3), text);
    // A new title repaints the caption bar.
    d->SetText("Other", 0);
    // "Other" is also 25 wide, so the same column shows text again only if the bar was repainted
    // with the new title.
    EXPECT_EQ(Pixel(x, bar.top + 2 + 3), text);
}

}  // namespace
