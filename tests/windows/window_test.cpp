// Windows on a memory screen: the tree, showing and hiding with the save-under picture, moving
// and sizing, the focus walk, hot keys, captures, bevels and pictures.
#include "windows/window.h"

#include <gtest/gtest.h>
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"

#include <cstring>
#include <memory>

#include "../graphics/picture_fixture.h"
#include "platform/input_state.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "testkit/tga_writer.h"
#include "window_fixture.h"
#include "windows/msg_box.h"
#include "windows/string_runs.h"
#include "windows/timer_table.h"

namespace {

using WindowTest = WindowFixture;

// Builds the expected call list from a braced list so that EXPECT_EQ can compare it, entry by
// entry and in order, with what Take() returned.
std::vector<Call> Calls(std::initializer_list<Call> calls) {
    return calls;
}

// The root covers the whole 640 by 480 screen with inclusive corners, so 639 and 479 are its last
// column and row, and it has no parent and the id -1.
TEST_F(WindowTest, TheRootCoversTheScreenAndIsVisible) {
    Window* root = winMan_->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(root->WindowRect(), Rect(0, 0, 639, 479, 0));
    EXPECT_EQ(root->GetID(), -1);
    EXPECT_TRUE(root->IsVisible());
    EXPECT_EQ(root->Type(), kTypeWindow);
}

// Width and height count both corner columns or rows and ignore their order: Rect(50, 60, 10, 20)
// gives 50-10+1 = 41 across and 60-20+1 = 41 down, and a one-point rectangle is 1 by 1.
TEST_F(WindowTest, WidthAndHeightStayPositiveWithReversedCorners) {
    // Make takes left, top, width and height, so this window spans columns 10..39 and rows 20..59.
    RecordingWindow* w = Make("w", 10, 20, 30, 40);
    EXPECT_EQ(w->Width(), 30);
    EXPECT_EQ(w->Height(), 40);
    struct Case {
        Rect r;
        int width, height;
    } cases[] = {{Rect(50, 60, 10, 20, 0), 41, 41},
                 {Rect(5, 5, 5, 5, 0), 1, 1},
                 {Rect(0, 9, 3, 0, 0), 4, 10}};
    for (const Case& c : cases) {
        w->SetRect(c.r);
        EXPECT_EQ(w->Width(), c.width);
        EXPECT_EQ(w->Height(), c.height);
    }
}

// There are three constructors. With a width and height, the window is centred on the root. With
// neither, it covers the root. With only a parent, id and style, it is not opened.
TEST_F(WindowTest, PlacementOfTheConstructors) {
    Window* root = winMan_->Root();
    std::unique_ptr<Window> centred(new Window("t", 100, 50, nullptr, 3, 0));
    // A 100 by 50 window is centred with left (639-99)/2 = 270 and top (479-49)/2 = 215, so its
    // right edge is 369 and its bottom 264.
    EXPECT_EQ(centred->WindowRect(), Rect(270, 215, 369, 264, 0));
    EXPECT_STREQ(centred->GetText(), "t");
    EXPECT_EQ(centred->Parent(), root);
    std::unique_ptr<Window> whole(new Window("w", nullptr, 4, 0x400));
    EXPECT_EQ(whole->WindowRect(), Rect(0, 0, 639, 479, 0));
    EXPECT_EQ(whole->GetStyle(), 0x400u);
    std::unique_ptr<Window> odd(new Window(101, 51, nullptr, 5, 0));  // truncating centre
    // A 101 by 51 window gets left (639-100)/2 = 269.5, cut to 269, and top (479-50)/2 = 214.5,
    // cut to 214.
    EXPECT_EQ(odd->Left(), 269);
    EXPECT_EQ(odd->Top(), 214);
    // Not opened: parent set, not in the list, no rectangle, not hit.
    std::unique_ptr<Window> unopened(new Window(root, 7, 0x8));
    EXPECT_EQ(unopened->Parent(), root);
    EXPECT_EQ(unopened->GetID(), 7);
    EXPECT_EQ(unopened->WindowRect(), Rect());
    // The unopened window is not added to the root's child list, so the last opened window, odd,
    // is still the last child.
    EXPECT_EQ(root->LastChild(), odd.get());
    EXPECT_FALSE(unopened->IsEnabled());
}

// Each parent keeps its children in a doubly linked list in opening order. Deleting a window
// unlinks it from its siblings, and deleting a parent deletes its children too.
TEST_F(WindowTest, ChildrenAreKeptInOpeningOrderAndDeletedWithTheirParent) {
    Window* parent = Make("p", 0, 0, 100, 100);
    Window* a = Make("a", 0, 0, 10, 10, parent);
    Window* b = Make("b", 0, 0, 10, 10, parent);
    Window* c = Make("c", 0, 0, 10, 10, parent);
    EXPECT_EQ(parent->FirstChild(), a);
    EXPECT_EQ(parent->LastChild(), c);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(c->PrevSibling(), b);
    EXPECT_EQ(a->PrevSibling(), nullptr);
    EXPECT_TRUE(c->IsDescendedFrom(parent));
    // IsDescendedFrom counts a window as descended from itself.
    EXPECT_TRUE(c->IsDescendedFrom(c));
    EXPECT_FALSE(parent->IsDescendedFrom(c));
    delete b;  // a closed window leaves the list
    EXPECT_EQ(a->NextSibling(), c);
    EXPECT_EQ(c->PrevSibling(), a);
    delete parent;  // and its children go with it
    // Windows made with a null parent hang under the root, so once p is gone the root's list is
    // empty.
    EXPECT_EQ(winMan_->Root()->FirstChild(), nullptr);
}

// Show paints a window, then each child in opening order. It skips a hidden child together with
// its whole subtree, and the record holds one Paint for each window drawn.
TEST_F(WindowTest, ShowPaintsParentThenChildrenAndHiddenWindowsShowNothing) {
    Window* p = Make("p", 0, 0, 100, 100);
    Make("a", 0, 0, 10, 10, p);
    RecordingWindow* hidden = Make("h", 0, 0, 10, 10, p, kStyleHidden);
    // g has no hidden flag of its own, but it can only be seen through h, so it stays undrawn.
    Make("g", 0, 0, 5, 5, hidden);
    p->Show();
    EXPECT_EQ(Take(), Calls({{"p", "Paint"}, {"a", "Paint"}}));
    EXPECT_TRUE(p->IsVisible());
    EXPECT_TRUE(p->IsDrawn());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(hidden->FirstChild()->IsVisible());
}

// Showing a hidden window draws nothing. ShowHidden clears the hidden flag on the window and its
// direct children only and then draws them, so the grandchild stays hidden and undrawn.
TEST_F(WindowTest, ShowHiddenClearsTheFlagOnDirectChildrenOnly) {
    Window* p = Make("p", 0, 0, 100, 100, nullptr, kStyleHidden);
    Window* child = Make("c", 0, 0, 10, 10, p, kStyleHidden);
    Window* grandchild = Make("g", 0, 0, 5, 5, child, kStyleHidden);
    p->Show();
    // p itself carries the hidden flag, so Show records no Paint at all.
    EXPECT_TRUE(Take().empty());
    p->ShowHidden();
    EXPECT_FALSE(p->IsHidden());
    EXPECT_FALSE(child->IsHidden());
    EXPECT_TRUE(grandchild->IsHidden());
    EXPECT_TRUE(child->IsVisible());
    EXPECT_FALSE(grandchild->IsVisible());

    // MakeHidden sets the flag on p and its child and takes p out of view. MakeUnhidden clears the
    // flag on p and its direct child but draws nothing, so p stays invisible until it is shown
    // again.
    p->MakeHidden();
    EXPECT_FALSE(p->IsVisible());
    EXPECT_TRUE(p->IsHidden());
    EXPECT_TRUE(child->IsHidden());
    p->MakeUnhidden();
    EXPECT_FALSE(p->IsHidden());
    EXPECT_FALSE(child->IsHidden());
    EXPECT_TRUE(grandchild->IsHidden());
    EXPECT_FALSE(p->IsVisible());  // without drawing
}

// When the restore flag is set before Show, the window keeps a copy of the pixels it covers.
// Hide(1) writes that copy back exactly and frees it, while Hide(0) frees it without writing
// anything.
TEST_F(WindowTest, SaveUnderPutsTheExactPixelsBackOrIsDropped) {
    Pattern();
    const Rect r(100, 50, 179, 99, 0);
    // before is read from the patterned screen so that the area Hide restores can be compared
    // pixel by pixel.
    const std::vector<uint32_t> before = Area(r);
    RecordingWindow* w = Make("w", 100, 50, 80, 50);
    w->fill = 0xFF0000;
    w->SetRestore();
    w->Show();
    ASSERT_NE(w->SaveUnder(), nullptr);
    // The 24-bit red fill 0xFF0000 reads back in its 16-bit 5-6-5 form, 0xF800.
    EXPECT_EQ(Pixel(100, 50), 0xF800u);
    w->SetRestore();  // no effect while shown
    w->Hide(1);
    EXPECT_EQ(Area(r), before);
    EXPECT_EQ(w->SaveUnder(), nullptr);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_FALSE(w->IsDrawn());

    w->Show();
    w->Hide(0);  // dropped without drawing
    EXPECT_EQ(w->SaveUnder(), nullptr);
    // The red stays on screen because nothing was written back.
    EXPECT_EQ(Pixel(100, 50), 0xF800u);
}

// Without SetRestore no copy is kept, so Hide(1) leaves the green fill on screen, which reads
// 0x07E0 in 5-6-5.
TEST_F(WindowTest, HideWithoutRestoreFlagLeavesThePixels) {
    RecordingWindow* w = Make("w", 0, 0, 10, 10);
    w->fill = 0x00FF00;
    w->Show();
    w->Hide(1);
    EXPECT_EQ(Pixel(5, 5), 0x07E0u);
}

// The window starts at -10,-5, so only columns 0..19 and rows 0..9 are on screen. Those pixels
// must come back at their own place, not shifted by the part that lies off screen.
TEST_F(WindowTest, SaveUnderOfAWindowPastTheScreenEdgeGoesBackInPlace) {
    Pattern();
    const Rect onScreen(0, 0, 19, 9, 0);
    const std::vector<uint32_t> before = Area(onScreen);
    RecordingWindow* w = Make("w", -10, -5, 30, 15);
    w->fill = 0xFFFFFF;
    w->SetRestore();
    w->Show();
    EXPECT_EQ(Pixel(0, 0), 0xFFFFu);
    w->Hide(1);
    EXPECT_EQ(Area(onScreen), before);
}

// While gAppActive is 0, Hide changes nothing and the window stays visible.
TEST_F(WindowTest, HideDoesNothingWhileTheApplicationIsInactive) {
    RecordingWindow* w = Make("w", 0, 0, 10, 10);
    w->Show();
    gAppActive.store(0);
    w->Hide(1);
    EXPECT_TRUE(w->IsVisible());
    // The flag is set back so that later tests see an active application.
    gAppActive.store(1);
}

// Move hides the window, putting back the pixels under it, and shifts it and every descendant by
// the same offset. It then shows the window again, which takes a new save-under and paints the
// tree in order.
TEST_F(WindowTest, MoveHidesMovesDescendantsAndShowsAgain) {
    Pattern();
    const std::vector<uint32_t> before = Area(Rect(10, 10, 49, 49, 0));
    RecordingWindow* w = Make("w", 10, 10, 40, 40);
    RecordingWindow* child = Make("c", 20, 25, 5, 5, w);
    RecordingWindow* grandchild = Make("g", 21, 26, 2, 2, child);
    w->fill = 0x0000FF;
    w->SetRestore();
    w->Show();
    Take();
    w->Move(200, 100);
    EXPECT_EQ(Area(Rect(10, 10, 49, 49, 0)), before);
    EXPECT_EQ(w->WindowRect(), Rect(200, 100, 239, 139, 0));
    // The child keeps its offset from the parent's corner: 20-10 = 10 and 25-10 = 15 put it at
    // 210,115.
    EXPECT_EQ(child->WindowRect(), Rect(210, 115, 214, 119, 0));
    EXPECT_EQ(grandchild->WindowRect(), Rect(211, 116, 212, 117, 0));
    EXPECT_EQ(Pixel(200, 100), 0x001Fu);
    EXPECT_NE(w->SaveUnder(), nullptr);
    EXPECT_EQ(Take(), Calls({{"w", "Paint"}, {"c", "Paint"}, {"g", "Paint"}}));
    w->Move(200, 100);  // unchanged: nothing
    EXPECT_TRUE(Take().empty());
}

// Size gives a new horizontal edge and a new bottom; the flag picks the edge, 0 for the left and 1
// for the right. Children get ParentSized with the growth in width and height: the left moving
// 100→90 adds 10, the bottom moving 149→160 adds 11.
TEST_F(WindowTest, SizeTellsTheChildrenHowTheEdgesMoved) {
    Window* w = Make("w", 100, 100, 50, 50);
    Make("c", 110, 110, 5, 5, w);
    w->Size(90, 160, 0);  // the left edge moves out by 10, the bottom down by 11
    EXPECT_EQ(w->WindowRect(), Rect(90, 100, 149, 160, 0));
    EXPECT_EQ(Take(), Calls({{"c", "ParentSized 10 11"}}));
    w->Size(139, 160, 1);
    EXPECT_EQ(w->Right(), 139);
    EXPECT_EQ(Take(), Calls({{"c", "ParentSized -10 0"}}));
    // Asking for the same size again tells no child anything.
    w->Size(139, 160, 1);
    EXPECT_TRUE(Take().empty());
}

// Center uses the same arithmetic as the sizing constructor: (639-99)/2 = 270 and (479-59)/2 =
// 210.
TEST_F(WindowTest, CenterUsesTheRoot) {
    Window* w = Make("w", 0, 0, 100, 60);
    w->Center();
    EXPECT_EQ(w->Left(), (639 - 99) / 2);
    EXPECT_EQ(w->Top(), (479 - 59) / 2);
}

// With 0, SetText copies the string, so later changes to the caller's buffer do not show. With 1,
// it keeps the given pointer, and the test never frees owned. Passing the window's own text back,
// in either mode, leaves that text intact, and nullptr clears it.
TEST_F(WindowTest, SetTextCopiesAdoptsAndTakesItsOwnText) {
    Window* w = Make("w", 0, 0, 10, 10);
    char local[] = "Hello";
    w->SetText(local, 0);
    local[0] = 'J';
    EXPECT_STREQ(w->GetText(), "Hello");
    w->SetText(w->GetText(), 0);  // its own text
    EXPECT_STREQ(w->GetText(), "Hello");
    char* owned = new char[4];
    std::strcpy(owned, "abc");
    w->SetText(owned, 1);
    EXPECT_EQ(w->GetText(), owned);
    w->SetText(owned, 1);  // its own adopted text again stays
    EXPECT_STREQ(w->GetText(), "abc");
    w->SetText(nullptr, 0);
    EXPECT_EQ(w->GetText(), nullptr);
}

// ---- focus ---------------------------------------------------------------------------------

class FocusTest : public WindowFixture {
protected:
    // Dialog d holds the tab stops a, b and c in that order. It is shown, a takes the focus, and
    // Take() empties the record so each test starts with no calls.
    void SetUp() override {
        dialog = Make("d", 0, 0, 200, 200);
        a = Make("a", 0, 0, 10, 10, dialog, kStyleTabStop);
        b = Make("b", 0, 0, 10, 10, dialog, kStyleTabStop);
        c = Make("c", 0, 0, 10, 10, dialog, kStyleTabStop);
        dialog->Show();
        a->SetFocus();
        Take();
    }
    RecordingWindow* dialog = nullptr;
    RecordingWindow* a = nullptr;
    RecordingWindow* b = nullptr;
    RecordingWindow* c = nullptr;
};

// NextFocus moves to the next eligible sibling and PrevFocus to the previous one, both wrapping at
// the ends. The window losing the focus gets OnLooseFocus with 1 before the new one gets
// OnSetFocus.
TEST_F(FocusTest, TabAndShiftTabWalkTheSiblings) {
    a->NextFocus();
    EXPECT_EQ(winMan_->InFocus(), b);
    EXPECT_EQ(Take(), Calls({{"a", "OnLooseFocus 1"}, {"b", "OnSetFocus"}}));
    b->NextFocus();
    c->NextFocus();  // wraps round
    EXPECT_EQ(winMan_->InFocus(), a);
    a->PrevFocus();
    EXPECT_EQ(winMan_->InFocus(), c);
}

// The walk passes over a disabled sibling, a hidden sibling, and a sibling whose wantFocus is 0.
TEST_F(FocusTest, WalkSkipsIneligibleSiblings) {
    b->Disable();
    a->NextFocus();
    EXPECT_EQ(winMan_->InFocus(), c);
    b->Enable();
    b->MakeHidden();
    c->PrevFocus();
    EXPECT_EQ(winMan_->InFocus(), a);
    b->MakeUnhidden();
    b->Show();
    // With wantFocus cleared, b is passed over even though it is shown and enabled.
    b->wantFocus = 0;
    a->NextFocus();
    EXPECT_EQ(winMan_->InFocus(), c);
}

// Tab never strands the focus on a window that cannot take it: with no eligible sibling (once
// Tab gave the focus to the next sibling whatever it was, the root for an only child) it stays.
TEST_F(FocusTest, AllIneligibleTabAndShiftTabStay) {
    // With b disabled and c no longer a tab stop, a is the only eligible window, so neither
    // direction finds another one.
    b->Disable();
    c->SetStyle(0);  // no tab stop
    a->PrevFocus();
    EXPECT_EQ(winMan_->InFocus(), a);
    a->NextFocus();
    EXPECT_EQ(winMan_->InFocus(), a);
}

// lone is not a tab stop and sits inside control c, so its walk moves among c's siblings in the
// dialog: NextFocus lands on a, after c with wrapping, and PrevFocus on b. A tab stop alone under
// the root keeps the focus.
TEST_F(FocusTest, AnOnlyChildKeepsTheFocusAndAControlsChildWalksItsDialog) {
    Window* lone = Make("lone", 0, 0, 10, 10, c, 0);  // inside a control
    lone->Show();
    lone->SetFocus();
    lone->NextFocus();
    EXPECT_EQ(winMan_->InFocus(), a);
    lone->SetFocus();
    lone->PrevFocus();
    EXPECT_EQ(winMan_->InFocus(), b);
    Window* only = Make("only", 0, 0, 10, 10, nullptr, kStyleTabStop);
    only->Show();
    only->SetFocus();
    only->NextFocus();
    EXPECT_EQ(winMan_->InFocus(), only);
    delete only;
}

// The window losing the focus gets 0 only when a button takes it. a→b, where b is a button, gives
// a 0, while b→c and c→a give 1, even after c becomes an entry.
TEST_F(FocusTest, LooseFocusGetsZeroExactlyWhenAButtonTakesIt) {
    b->type = kTypeButton;
    b->SetFocus();
    c->SetFocus();
    c->type = kTypeEntry;
    a->SetFocus();
    EXPECT_EQ(Take(), Calls({{"a", "OnLooseFocus 0"},
                             {"b", "OnSetFocus"},
                             {"b", "OnLooseFocus 1"},
                             {"c", "OnSetFocus"},
                             {"c", "OnLooseFocus 1"},
                             {"a", "OnSetFocus"}}));
    EXPECT_EQ(a->SetFocus(), 1);  // already: nothing told
    EXPECT_TRUE(Take().empty());
}

// CaptureFocus pushes a window onto a stack and focuses it. While a capture is in place, SetFocus
// refuses windows outside it, returning 0, and accepts the capture's descendants. ReleaseFocus
// pops only when the top window calls it, which brings back the capture beneath.
TEST_F(FocusTest, TheCaptureStack) {
    Window* outer = Make("o", 0, 0, 10, 10);
    Window* inner = Make("i", 0, 0, 10, 10, outer);
    outer->CaptureFocus(0);
    EXPECT_EQ(winMan_->FocusCapture(), outer);
    EXPECT_EQ(winMan_->InFocus(), outer);
    EXPECT_EQ(a->SetFocus(), 0);  // outside the capture
    EXPECT_EQ(winMan_->InFocus(), outer);
    EXPECT_EQ(inner->SetFocus(), 1);
    Window* modal = Make("m", 0, 0, 10, 10);
    // CaptureFocus(1) sets CaptureChildExclude to 1 for as long as this capture is on top.
    // Releasing it brings back outer's setting of 0.
    modal->CaptureFocus(1);
    EXPECT_EQ(winMan_->CaptureChildExclude(), 1);
    modal->CaptureFocus(0);  // already the capture: nothing changes
    EXPECT_EQ(winMan_->CaptureChildExclude(), 1);
    inner->ReleaseFocus();  // not the capture: nothing
    EXPECT_EQ(winMan_->FocusCapture(), modal);
    modal->ReleaseFocus();
    EXPECT_EQ(winMan_->FocusCapture(), outer);
    EXPECT_EQ(winMan_->CaptureChildExclude(), 0);
    outer->ReleaseFocus();
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(a->SetFocus(), 1);
}

// Net focus uses its own stack in the same way: only the window on top can release it, and
// releasing brings back the window beneath.
TEST_F(FocusTest, NetFocusIsStackedToo) {
    a->CaptureNet();
    b->CaptureNet();
    EXPECT_EQ(winMan_->NetFocus(), b);
    a->ReleaseNet();  // not the net focus
    EXPECT_EQ(winMan_->NetFocus(), b);
    b->ReleaseNet();
    EXPECT_EQ(winMan_->NetFocus(), a);
    a->ReleaseNet();
    EXPECT_EQ(winMan_->NetFocus(), nullptr);
}

TEST_F(FocusTest, ClosingTheFocusWindowHandsTheFocusOn) {
    // When the focused window is deleted, the focus moves on to its next eligible sibling, here b.
    delete a;
    EXPECT_EQ(winMan_->InFocus(), b);
    b->Disable();
    c->Disable();
    // b is ineligible, c (the focus next) is closed: the first sibling after it takes it.
    c->SetFocus();
    delete c;
    EXPECT_EQ(winMan_->InFocus(), b);
    delete b;  // the last child: its parent
    EXPECT_EQ(winMan_->InFocus(), winMan_->Root());
}

// Deleting a window removes it from the capture stack and the net-focus stack and drops its
// timers. With b and c both gone, both stacks and the timer table are empty and the focus is back
// on a.
TEST_F(FocusTest, AClosedWindowGivesUpCaptureNetFocusAndTimers) {
    b->CaptureFocus(0);
    c->CaptureNet();
    ASSERT_EQ(winMan_->SetTimer(c, 1, 100), 1);
    c->CaptureFocus(0);  // c's previous capture is b
    delete b;
    delete c;
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(winMan_->NetFocus(), nullptr);
    EXPECT_EQ(winMan_->GetTimerTable()->Count(), 0);
    EXPECT_EQ(winMan_->InFocus(), a);
}

// ResetFocus leaves no window in focus, and the OnLooseFocus with 1 goes to the parent, d, rather
// than to a.
TEST_F(FocusTest, ResetFocusTellsTheParent) {
    a->ResetFocus();
    EXPECT_EQ(winMan_->InFocus(), nullptr);
    EXPECT_EQ(Take(), Calls({{"d", "OnLooseFocus 1"}}));
}

// ---- keys ------------------------------------------------------------------------------------

class HotKeyTest : public FocusTest {
protected:
    // Adds three windows after a, b and c: a label with the hot key N, an entry, and ok with the
    // hot key K. The & marks the hot-key letter, and d is shown again so the new windows are
    // drawn.
    void SetUp() override {
        FocusTest::SetUp();
        label = Make("label", 0, 0, 10, 10, dialog, 0, "&Name");
        entry = Make("entry", 0, 0, 10, 10, dialog, kStyleTabStop, "x");
        ok = Make("ok", 0, 0, 10, 10, dialog, kStyleTabStop, "O&K");
        dialog->Show();
        Take();
    }
    RecordingWindow* label = nullptr;
    RecordingWindow* entry = nullptr;
    RecordingWindow* ok = nullptr;
};

// OnChar on the parent matches the letter against its children's marked letters, focuses the
// match, and then calls the match's OnHotKey.
TEST_F(HotKeyTest, AHotKeyFocusesItsWindowAndCallsOnHotKey) {
    dialog->OnChar('K');
    EXPECT_EQ(winMan_->InFocus(), ok);
    EXPECT_EQ(Take(), Calls({{"a", "OnLooseFocus 1"}, {"ok", "OnSetFocus"}, {"ok", "OnHotKey"}}));
}

// The match ignores case, so 'n' finds &N. The label, which has no tab stop, passes the focus to
// the next tab stop after it, entry, and no OnHotKey is sent.
TEST_F(HotKeyTest, ALabelsHotKeyFocusesTheNextTabStopWithoutOnHotKey) {
    dialog->OnChar('n');
    EXPECT_EQ(winMan_->InFocus(), entry);
    EXPECT_EQ(Take(), Calls({{"a", "OnLooseFocus 1"}, {"entry", "OnSetFocus"}}));
}

// Three letters are swallowed: one matching a disabled window, one with no match, and a digit. The
// focus stays on a and the record stays empty.
TEST_F(HotKeyTest, DisabledWindowsAndUnknownLettersAreConsumed) {
    ok->Disable();
    Take();
    dialog->OnChar('k');
    dialog->OnChar('z');
    dialog->OnChar('5');
    EXPECT_EQ(winMan_->InFocus(), a);
    EXPECT_TRUE(Take().empty());  // nothing reaches the parent either
}

// Other characters go to the parent's OnKeyDown with their code, so '?' arrives as 63 and Enter as
// 13. Space records nothing, and Escape, 27, calls the window's own OnCancel.
TEST_F(HotKeyTest, OtherCharactersGoToTheParentAsKeys) {
    entry->OnChar('?');
    entry->OnChar(13);
    entry->OnChar(' ');
    entry->OnChar(27);
    EXPECT_EQ(Take(), Calls({{"d", "OnKeyDown 63"}, {"d", "OnKeyDown 13"}, {"entry", "OnCancel"}}));
}

// Tab, 9, moves forward, or backward while the async key state shows Shift down. NoteAsyncKey sets
// that state directly.
TEST_F(HotKeyTest, TabWithAndWithoutShift) {
    a->OnChar(9);
    EXPECT_EQ(winMan_->InFocus(), b);
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, true);
    b->OnChar(9);
    EXPECT_EQ(winMan_->InFocus(), a);
    // Shift is released so that later tests do not see it held.
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
}

// OnCommand maps the sender's id: 1 calls OnOK, 2 OnCancel and 9 OnHelp. Any other id, here 6,
// records nothing.
TEST_F(HotKeyTest, CommandIdsBecomeOkCancelAndHelp) {
    Window one(dialog, 1, 0), two(dialog, 2, 0), nine(dialog, 9, 0), other(dialog, 6, 0);
    dialog->OnCommand(&one, 100);
    dialog->OnCommand(&two, 100);
    dialog->OnCommand(&nine, 100);
    dialog->OnCommand(&other, 100);
    EXPECT_EQ(Take(), Calls({{"d", "OnOK"}, {"d", "OnCancel"}, {"d", "OnHelp"}}));
    entry->Window::OnHelp();  // passes up
    EXPECT_EQ(Take(), Calls({{"d", "OnHelp"}}));
}

// Disable and Enable set and clear kStyleDisabled on the window's children as well.
TEST_F(HotKeyTest, EnableAndDisableReachTheChildren) {
    dialog->Disable();
    EXPECT_FALSE(ok->IsEnabled());
    EXPECT_EQ(ok->GetStyle() & kStyleDisabled, kStyleDisabled);
    dialog->Enable();
    EXPECT_TRUE(ok->IsEnabled());
    EXPECT_TRUE(label->IsEnabled());
}

// ---- drawing ---------------------------------------------------------------------------------

TEST_F(WindowTest, BevelsDrawTheirEdgesAndCorners) {
    // A window reads the shared gControlColors until it is given colours of its own. LowerRect
    // draws the top and left edges dark and the bottom and right light, with the bottom-left and
    // top-right corners in the face colour. RaiseRect swaps dark and light.
    RecordingWindow* w = Make("w", 0, 0, 10, 10);
    ControlColor colors = w->GetControlColors();
    EXPECT_EQ(colors, gControlColors);
    // All drawing sits between BeginPaint and EndPaint.
    Canvas* s = winMan_->BeginPaint(nullptr);
    const Rect r(10, 10, 20, 15, 0);
    w->LowerRect(s, r);
    const uint32_t face = 0x734A, light = 0xA552, dark = 0x2164;  // entries 0, 1, 2 in 5-6-5
    EXPECT_EQ(Pixel(15, 10), dark);
    EXPECT_EQ(Pixel(10, 12), dark);
    EXPECT_EQ(Pixel(10, 10), dark);
    EXPECT_EQ(Pixel(10, 15), face);
    EXPECT_EQ(Pixel(20, 10), face);
    EXPECT_EQ(Pixel(15, 15), light);
    EXPECT_EQ(Pixel(20, 12), light);
    EXPECT_EQ(Pixel(20, 15), light);
    w->RaiseRect(s, r);
    EXPECT_EQ(Pixel(15, 10), light);
    EXPECT_EQ(Pixel(15, 15), dark);
    winMan_->EndPaint();
}

// FocusRect flips some outline pixels with XOR 0xFFFF, such as 7,5, and leaves others, such as
// 8,5. Drawing it a second time therefore restores the area, and the caller's ink mode survives.
TEST_F(WindowTest, FocusRectTwiceLeavesThePixels) {
    Pattern();
    RecordingWindow* w = Make("w", 0, 0, 10, 10);
    const Rect r(5, 5, 30, 20, 0);
    const std::vector<uint32_t> before = Area(r);
    Canvas* s = winMan_->BeginPaint(nullptr);
    s->SetInk(InkBlend, 77);
    w->FocusRect(s, r);
    EXPECT_EQ(s->InkMode(), InkBlend);
    // before is read row by row from 5,5, so index 2 is the pixel at 7,5 and index 3 the one at
    // 8,5.
    EXPECT_EQ(Pixel(7, 5), before[2] ^ 0xFFFF);
    EXPECT_EQ(Pixel(8, 5), before[3]);
    w->FocusRect(s, r);
    winMan_->EndPaint();
    EXPECT_EQ(Area(r), before);
}

// Each table entry gets its own colour, so the side it shades can be seen: entry 0 gives the top,
// 1 the left, and 2 or 3 the bottom and right. Each side is blended at level 255, and a width of 2
// draws two lines per side.
TEST_F(WindowTest, ShadeRectUsesTheSharedTable) {
    RecordingWindow* w = Make("w", 0, 0, 10, 10);
    SHADE_STR table[4];
    for (int i = 0; i < 4; ++i) {
        table[i].level = 255;
        table[i].raised[0] = static_cast<uint8_t>(i == 0 ? 255 : 0);
        table[i].raised[1] = static_cast<uint8_t>(i == 1 ? 255 : 0);
        table[i].raised[2] = static_cast<uint8_t>(i >= 2 ? 255 : 0);
    }
    w->SetShadeRectColors(table);
    Canvas* s = winMan_->BeginPaint(nullptr);
    w->ShadeRect(s, Rect(0, 0, 20, 20, 0), 2, 1);
    EXPECT_EQ(s->InkMode(), InkBlend);  // stays selected
    winMan_->EndPaint();
    // Each side blended at level 255 over black, as a lone blended pixel comes out.
    auto blended = [](uint8_t r, uint8_t g, uint8_t b) {
        // The expected colour comes from blending one pixel on a 1 by 1 canvas, so the check does
        // not depend on the blend formula.
        Canvas16 one(1, 1);
        one.SetInk(InkBlend, 255);
        one.SetColorRGB(r, g, b);
        one.Plot(0, 0);
        return one.GetPixel(0, 0);
    };
    EXPECT_EQ(Pixel(10, 0), blended(255, 0, 0));  // top
    EXPECT_EQ(Pixel(10, 1), blended(255, 0, 0));  // its second line
    EXPECT_EQ(Pixel(0, 10), blended(0, 255, 0));  // left
    EXPECT_EQ(Pixel(1, 10), blended(0, 255, 0));
    EXPECT_EQ(Pixel(10, 20), blended(0, 0, 255));  // bottom
    EXPECT_EQ(Pixel(20, 10), blended(0, 0, 255));  // right
    EXPECT_NE(blended(255, 0, 0), 0u);
    EXPECT_EQ(Pixel(10, 2), 0u);  // width 2 only
    // ResetGlobalShadeColors puts the shared table back to its default values.
    ResetGlobalShadeColors();
    EXPECT_EQ(GetGlobalShadeColors()[2].level, 128);
    EXPECT_EQ(GetGlobalShadeColors()[1].sunken[0], 30);
}

// ClearWindow paints the window's area, 10..14 by 10..14, black without any Show, and the pattern
// just past the corner stays.
TEST_F(WindowTest, ClearWindowFillsItsRectangleBlack) {
    Pattern();
    Window* w = Make("w", 10, 10, 5, 5);
    w->ClearWindow();
    EXPECT_EQ(Pixel(10, 10), 0u);
    EXPECT_EQ(Pixel(14, 14), 0u);
    EXPECT_NE(Pixel(15, 15), 0u);
}

// RepaintArea paints the window and the children that overlap the area, clipped to the area. out,
// at 80,80, misses 0..30 and gets no Paint, and neither does the grandchild g. Afterwards the
// screen clip and the canvas state stack are back as before.
TEST_F(WindowTest, RepaintAreaPaintsTheWindowAndOverlappingChildrenInsideTheArea) {
    RecordingWindow* w = Make("w", 0, 0, 100, 100);
    RecordingWindow* inside = Make("in", 10, 10, 10, 10, w);
    RecordingWindow* outside = Make("out", 80, 80, 10, 10, w);
    Make("g", 12, 12, 2, 2, inside);
    w->Show();
    Take();
    // The new fill shows only where the repaint is allowed to draw.
    w->fill = 0xFF0000;
    const Rect r(0, 0, 30, 30, 0);
    w->RepaintArea(&r);
    EXPECT_EQ(Take(), Calls({{"w", "Paint"}, {"in", "Paint"}}));
    EXPECT_EQ(Pixel(30, 30), 0xF800u);
    EXPECT_EQ(Pixel(31, 31), 0u);
    EXPECT_EQ(Screen()->extent, Rect(0, 0, 639, 479, 0));
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
    (void)outside;
}

// SetFaceColorBytes writes red, green and blue into entry 3 of the window's colour table and
// leaves the other entries equal to the shared ones.
TEST_F(WindowTest, SetFaceColorBytesChangesEntryThree) {
    Window* w = Make("w", 0, 0, 10, 10);
    SetFaceColorBytes(w, 1, 2, 3);
    const ControlColor c = w->GetControlColors();
    EXPECT_EQ(c.entry[3].red, 1);
    EXPECT_EQ(c.entry[3].green, 2);
    EXPECT_EQ(c.entry[3].blue, 3);
    EXPECT_EQ(c.entry[0], gControlColors.entry[0]);
}

// ---- pictures --------------------------------------------------------------------------------

class LoadCanvasTest : public PictureFixture {
protected:
    // Puts a 64 by 48 16-bit canvas on a headless backend for loading pictures. winMan_ is reset
    // in the destructor so that it is gone before scoped_ is destroyed.
    LoadCanvasTest() : scoped_(std::make_unique<plat::HeadlessBackend>()) {
        winMan_ = std::make_unique<WinMan>(new Canvas16(64, 48), nullptr);
    }
    ~LoadCanvasTest() override { winMan_.reset(); }
    plat::ScopedBackend scoped_;
    std::unique_ptr<WinMan> winMan_;
};

// Top row red, bottom row blue, stored bottom row first.
std::vector<uint8_t> RedOverBlue() {
    // Row 1 is the bottom row, and both of its pixels are set to blue.
    testkit::RgbImage image(2, 2, 0xFFFF0000u);
    image.Set(0, 1, 0xFF0000FFu);
    image.Set(1, 1, 0xFF0000FFu);
    testkit::TgaOptions options;
    return testkit::WriteTga(image, options);
}

// Pictures come out top row first by the file's own row order, whatever the name's last letter
// (a name-based flip showed every picture not named *.?GA upside down).
TEST_F(LoadCanvasTest, PicturesComeOutUprightWhateverTheirName) {
    // The same bytes are stored under two names, one of them not ending in GA, and both must load
    // the same way.
    PutFile("PIC.TGA", RedOverBlue());
    PutFile("PIC.TGX", RedOverBlue());
    // w is never opened; it only serves to load and create canvases.
    Window w(nullptr, 0, 0);
    for (const char* name : {"pic.tga", "pic.tgx"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Canvas> canvas = w.LoadCanvas(nullptr, name);
        ASSERT_NE(canvas, nullptr);
        // A loaded picture comes out as a 16-bit canvas with red, 0xF800, on top and blue, 0x001F,
        // below it.
        EXPECT_EQ(canvas->bitsPerPixel, 16);
        EXPECT_EQ(canvas->GetPixel(0, 0), 0xF800u);
        EXPECT_EQ(canvas->GetPixel(0, 1), 0x001Fu);
    }
    // A file that does not exist gives nullptr.
    EXPECT_EQ(w.LoadCanvas(nullptr, "missing.tga"), nullptr);
    std::unique_ptr<Canvas> made = w.CreateCanvas(3, 4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 3);
    // DestroyCanvas takes the canvas by move and also accepts nullptr.
    w.DestroyCanvas(std::move(made));
    w.DestroyCanvas(nullptr);
}

}  // namespace

namespace {

// Makes OpenWindow callable, so a window built unopened with id 3 can be opened later, and again,
// with id 4 and the text "t".
class ReopeningWindow : public Window {
public:
    ReopeningWindow(Window* parent) : Window(parent, 3, 0) {}
    void Open(int x, int y, Window* parent) { OpenWindow("t", x, y, 10, 10, parent, 4, 0); }
};

// Opening a constructed window appends it to its parent's list. Reopening it under another parent
// moves it to the end of the new list, so the root keeps a then b, and deleting a takes late with
// it.
TEST_F(WindowTest, AWindowOpenedLaterOrAgainKeepsTheListsWhole) {
    Window* root = winMan_->Root();
    Window* a = Make("a", 0, 0, 10, 10);
    auto* late = new ReopeningWindow(root);
    // Constructing is not opening: late is not yet in the root's list.
    EXPECT_EQ(root->LastChild(), a);
    late->Open(5, 6, nullptr);
    EXPECT_EQ(root->LastChild(), late);
    EXPECT_EQ(late->GetID(), 4);
    EXPECT_STREQ(late->GetText(), "t");
    Window* b = Make("b", 0, 0, 10, 10);
    late->Open(7, 8, a);  // re-opened under another parent
    EXPECT_EQ(a->FirstChild(), late);
    // late has left the root's list, so b's previous sibling is a.
    EXPECT_EQ(root->LastChild(), b);
    EXPECT_EQ(b->PrevSibling(), a);
    EXPECT_EQ(late->Left(), 7);
    delete a;
    EXPECT_EQ(root->FirstChild(), b);
}

// OnRefresh(1) sets gAppActive back to 1 and takes a fresh save-under for a restoring window. It
// tells every window in tree order and paints only the shown ones. OnRefresh(0) skips the window's
// own repaint but passes 1 on to its children.
TEST_F(WindowTest, RefreshGrabsAFreshSaveUnderAndRepaintsEveryone) {
    Pattern();
    RecordingWindow* parent = Make("p", 0, 0, 100, 100);
    parent->SetRestore();
    RecordingWindow* child = Make("c", 10, 10, 10, 10, parent);
    parent->Show();
    // h is opened but never shown.
    RecordingWindow* hidden = Make("h", 300, 300, 10, 10);
    Take();
    // gAppActive is cleared first to show that the refresh turns it back on.
    gAppActive.store(0);
    winMan_->Root()->OnRefresh(1);
    EXPECT_EQ(gAppActive.load(), 1);
    EXPECT_NE(parent->SaveUnder(), nullptr);
    // Every window is told, the unshown one too; only the shown ones paint.
    EXPECT_EQ(Take(), Calls({{"p", "OnRefresh 1"},
                             {"p", "Paint"},
                             {"c", "OnRefresh 1"},
                             {"c", "Paint"},
                             {"h", "OnRefresh 1"}}));
    EXPECT_FALSE(hidden->IsVisible());
    parent->OnRefresh(0);  // no repaint of itself, but of its children
    EXPECT_EQ(Take(), Calls({{"p", "OnRefresh 0"}, {"c", "OnRefresh 1"}, {"c", "Paint"}}));
    (void)child;
}

// A window's scaled copy: the source rectangle fills the destination rectangle and nothing
// outside it. Each source column is drawn twice; the rows step by an error term that moves on to
// the next source row only once it passes the destination's height, so the four rows read source
// rows 0, 0, 0, 1. A source given bottom-up reads them from its bottom row: 1, 1, 1, 0.
TEST_F(WindowTest, StretchBlitScalesTheSourceRectangleIntoTheDestination) {
    // The source is 2 by 2 and the destination 8 by 8, and each source pixel gets its own colour.
    RecordingWindow* w = Make("w", 0, 0, 10, 10);
    std::unique_ptr<Canvas> source = w->CreateCanvas(2, 2);
    std::unique_ptr<Canvas> destination = w->CreateCanvas(8, 8);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    uint32_t colours[2][2];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // SetColorRGB returns the colour as the canvas stores it, which is the value GetPixel
            // gives back.
            colours[y][x] = source->SetColorRGB(static_cast<uint8_t>(40 + 100 * x),
                                                static_cast<uint8_t>(40 + 100 * y), 200);
            source->Plot(x, y);
        }
    for (const bool upsideDown : {false, true}) {
        SCOPED_TRACE(upsideDown);
        destination->Clear();
        // Rect(0, 1, 1, 0) names the source rows from the bottom up.
        w->StretchBlit(destination.get(), Rect(2, 2, 5, 5, 0), source.get(),
                       upsideDown ? Rect(0, 1, 1, 0, 0) : Rect(0, 0, 1, 1, 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
                // Destination column x reads source column (x-2)/2, so columns 2 and 3 read 0 and
                // columns 4 and 5 read 1. Row 5 alone takes step 1.
                const int step = y == 5 ? 1 : 0;
                const int sy = upsideDown ? 1 - step : step;
                // Outside 2..5 every pixel must keep the cleared value 0.
                EXPECT_EQ(destination->GetPixel(x, y), inside ? colours[sy][(x - 2) / 2] : 0u)
                    << x << "," << y;
            }
    }
}

// OnLoseAppFocus on the root clears gAppActive and reaches each window in tree order, parent
// before child.
TEST_F(WindowTest, LosingTheApplicationFocusReachesEveryWindow) {
    RecordingWindow* parent = Make("p", 0, 0, 100, 100);
    Make("c", 10, 10, 10, 10, parent);
    winMan_->Root()->OnLoseAppFocus();
    EXPECT_EQ(gAppActive.load(), 0);
    EXPECT_EQ(Take(), Calls({{"p", "OnLoseAppFocus"}, {"c", "OnLoseAppFocus"}}));
    // The flag is set to 1 first, so the next check shows that OnAcquireAppFocus itself clears it.
    gAppActive.store(1);
    winMan_->Root()->OnAcquireAppFocus();
    EXPECT_EQ(gAppActive.load(), 0);  // until the refresh that follows
    // The flag is set back for later tests.
    gAppActive.store(1);
}

}  // namespace
