// The list box: its item store, sorting and finding, selection and view, painting through the
// parent, mouse and keys, and the drop-down mode.
#include "windows/list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "platform/cursor.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/timer_table.h"
#include "windows/v_scroll.h"

namespace {

// A parent window that records every command code, owner-draw request, forwarded key and press, so
// the tests can check what the list passes up.
class Owner : public Window {
public:
    Owner() : Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 9, 0) {}
    void OnCommand(Window*, int code) override { commands.push_back(code); }
    void OnOwnerDraw(odstruct* od) override { drawn.push_back(*od); }
    void OnKeyDown(int key) override { keys.push_back(key); }
    // A press is kept as one number, e.g. (150, 58) becomes 150058; this works while y stays below
    // 1000.
    void OnLBDown(int x, int y) override { presses.push_back(x * 1000 + y); }

    std::vector<int> commands;
    std::vector<odstruct> drawn;
    std::vector<int> keys;
    std::vector<int> presses;
};

class ListBoxTest : public WindowFixture {
protected:
    // Every printable character from 32 to 126 gets the same glyph and the line height is 13; the
    // list takes its row height of 15 from this dialog font. The owner is shown before any list is
    // made as its child.
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(13);
        for (int c = 32; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"##"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        owner = new Owner();
        owner->Show();
    }
    // Shift and Control are released in the async key state so a test that stopped while one was
    // held does not leave it held for the next.
    void TearDown() override {
        plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
        plat::detail::NoteAsyncKey(plat::VK_CONTROL, false);
        delete owner;
    }
    // A shown list at (100, 50), 200 x 100 (6 rows of 15).
    ListBox* List(unsigned long flags = kListNotify, int items = 0) {
        // Control id 5 is the one owner-draw requests carry, and item i gets data i. A drop-down
        // list stays hidden until the test opens it with ShowForCombo.
        auto* list = new ListBox(100, 50, 200, 100, owner, 5, flags);
        for (int i = 0; i < items; ++i)
            list->AddItem(("item " + std::to_string(i)).c_str(), i);
        if (!(flags & kListDropDown)) list->Show();
        return list;
    }
    // Collects every item's text in order, so a test can compare a whole list at once.
    std::vector<std::string> Texts(ListBox* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetCount(); ++i)
            texts.push_back(list->ItemText(i));
        return texts;
    }
    // The fixture runs on the headless backend; the cast reaches its virtual clock.
    plat::VirtualClock& Time() { return static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time(); }
    // Advances the clock by one timer period and then dispatches whatever became due; the guard of
    // 100 ends the loop if dispatching keeps posting messages.
    void Tick() {
        Time().Advance(TimerTable::kTickMs);
        plat::MSG msg;
        for (int guard = 0; guard < 100 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE);
             ++guard)
            plat::DispatchMessage(&msg);
    }
    // The y of the middle of a visible row.
    static int RowY(int row) { return 50 + 1 + row * 15 + 7; }

    // Owns the font while the window manager only points at it through SetDlgFont.
    std::unique_ptr<AAFont> font_;
    Owner* owner = nullptr;
};

// The asked-for height of 100 is cut to whole rows: 6 rows of 15 plus a pixel above and below
// gives 92. The scroll bar is a child 2 * gnDlgXUnits wide at the right edge, reaching y 141 = 50
// + 92 - 1, and the usable width is what is left beside it, less 2.
TEST_F(ListBoxTest, RowsComeFromTheFontAndTheHeightIsFitted) {
    ListBox* list = List();
    EXPECT_EQ(list->ItemHeight(), 15);
    EXPECT_EQ(list->Rows(), 6);
    EXPECT_EQ(list->Height(), 92);
    EXPECT_EQ(list->Type(), kTypeListBox);
    VScroll* bar = list->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetID(), ListBox::kScrollBarId);
    EXPECT_EQ(bar->Parent(), list);
    const int units = gnDlgXUnits;
    EXPECT_EQ(bar->WindowRect(), Rect(100 + 200 - 2 * units, 50, 299, 141, 0));
    EXPECT_EQ(list->GetUsableWidth(), 200 - 2 * units - 2);
    EXPECT_NE(list->GetStyle() & kStyleDoubleClicks, 0u);
}

// The index starts at 32 slots and doubles to 64 on the 33rd item; the text store grows from 500
// bytes in steps of 500. Reset(1) returns 0 and shrinks both back to their first sizes.
TEST_F(ListBoxTest, TheStoreGrowsByItsIncrements) {
    ListBox* list = List();
    EXPECT_EQ(list->GetIndexSize(), 32);
    EXPECT_EQ(list->GetMemSize(), 500);
    for (int i = 0; i < 33; ++i)
        list->AddItem("x", i);
    EXPECT_EQ(list->GetIndexSize(), 64);
    const std::string longText(600, 'L');
    const int at = list->AddItem(longText.c_str(), 7);
    EXPECT_EQ(list->GetMemSize(), 1000);  // 33 x 10 + 609 bytes: one more increment
    EXPECT_EQ(list->ItemText(at), longText);
    EXPECT_EQ(list->ItemText(0), std::string("x"));
    EXPECT_EQ(list->Reset(1), 0);
    EXPECT_EQ(list->GetIndexSize(), 32);
    EXPECT_EQ(list->GetMemSize(), 500);
    EXPECT_EQ(list->GetCount(), 0);
}

// With "60" at index 5 selected, inserting "35" at 3 moves it to 6, removing index 4 moves it to
// 5, and removing the selected item clears the selection; 8 items less 2 leaves 6.
TEST_F(ListBoxTest, TheSelectionFollowsAddsAndRemoves) {
    ListBox* list = List(kListSorted);
    for (const char* t : {"10", "20", "30", "40", "50", "60", "70"})
        list->AddItem(t, 0);
    list->SetCurSel(5);
    EXPECT_EQ(list->AddItem("35", 0), 3);
    EXPECT_EQ(list->GetCurSel(), 6);
    list->RemoveItem(4);
    EXPECT_EQ(list->GetCurSel(), 5);
    list->RemoveItem(5);
    EXPECT_EQ(list->GetCurSel(), -1);
    list->RemoveItem(99);  // no such item
    EXPECT_EQ(list->GetCount(), 6);
}

// Direction 0 sorts ascending and 1 descending. The second part shows the default compare ignores
// case, while the case-sensitive one puts "a" after "B" and before "b", as upper-case letters come
// first in ASCII.
TEST_F(ListBoxTest, SortedInsertionAndDirection) {
    struct Case {
        int direction;
        std::vector<std::string> order;
    } cases[] = {{0, {"a", "b", "c"}}, {1, {"c", "b", "a"}}};
    for (const Case& c : cases) {
        ListBox* list = List(kListSorted);
        EXPECT_EQ(list->GetSortDirection(), 0);
        list->SetSortDirection(c.direction);
        EXPECT_EQ(list->GetSortDirection(), c.direction);
        for (const char* t : {"b", "a", "c"})
            list->AddItem(t, 0);
        EXPECT_EQ(Texts(list), c.order) << c.direction;
    }
    ListBox* list = List(kListSorted);
    list->AddItem("b", 1);
    list->AddItem("B", 2);  // equal without regard to case: goes before
    EXPECT_EQ(list->GetItemData(0), 2u);
    EXPECT_EQ(list->GetCaseSort(), 0);
    list->SetCaseSort(1);
    EXPECT_EQ(list->GetCaseSort(), 1);
    list->AddItem("a", 3);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"B", "a", "b"}));
}

// With index 3 and length 2 only "20" and "19" are compared, so "xx-19" comes first; an index
// below zero is held at 0.
TEST_F(ListBoxTest, SortByAKeyInsideTheText) {
    ListBox* list = List();
    list->AddItem("aa-20", 0);
    list->AddItem("xx-19", 0);
    EXPECT_EQ(list->GetSortIndex(), 0);
    list->SetSortIndex(-2);  // before the text's start: its start
    EXPECT_EQ(list->GetSortIndex(), 0);
    list->SetSortIndex(3);
    EXPECT_EQ(list->GetSortIndex(), 3);
    list->SetSortLen(2);
    list->Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"xx-19", "aa-20"}));
    // Many items come out in order; a text shorter than the sort index has an empty key.
    ListBox* many = List();
    std::vector<std::string> texts;
    // Since 37 and 101 share no factor and i stays below 101, the 57 texts are all different; they
    // are compared as strings, so "100" sorts before "11", the same as std::sort gives.
    for (int i = 0; i < 57; ++i)
        texts.push_back(std::to_string((i * 37) % 101));
    for (const std::string& t : texts)
        many->AddItem(t.c_str(), 0);
    many->Sort();
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Texts(many), sorted);
    // Sorting an empty list must simply do nothing.
    List()->Sort();  // empty
}

// GetItem copies at most size - 1 characters plus the terminator and returns the count copied, or
// 0 for an index out of range.
TEST_F(ListBoxTest, GettingAdjustingAndFinding) {
    ListBox* list = List();
    list->AddItem("Hello", 42);
    list->AddItem("HELLO", 43);
    list->AddItem("hello", 44);
    char buffer[16];
    EXPECT_EQ(list->GetItem(0, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Hel");
    EXPECT_EQ(list->GetItem(0, buffer), 5);
    EXPECT_STREQ(buffer, "Hello");
    EXPECT_EQ(list->GetItem(-1, buffer), 0);
    EXPECT_EQ(list->GetItem(9, buffer, 4), 0);
    // AdjustItem writes over the text in place and never changes its length: "Hi" over "Hello"
    // gives "Hillo" and "Greetings" is cut to five letters, giving "Greet".
    list->AdjustItem(0, "Hi");
    EXPECT_STREQ(list->ItemText(0), "Hillo");
    list->AdjustItem(0, "Greetings");
    EXPECT_STREQ(list->ItemText(0), "Greet");
    // A partial find matches a prefix without regard to case, so once item 0 reads "Greet", "he"
    // first matches "HELLO"; an empty prefix matches item 0. FindItem with text needs an exact,
    // case-sensitive match, and with a number it looks for item data.
    EXPECT_EQ(list->FindItemPartial("he"), 1);  // a literal: worked on in a copy
    EXPECT_EQ(list->FindItemPartial(""), 0);
    EXPECT_EQ(list->FindItemPartial("hellos"), -1);
    EXPECT_EQ(list->FindItem("hello"), 2);
    EXPECT_EQ(list->FindItem("Hello"), -1);
    EXPECT_EQ(list->FindItem(43), 1);
    EXPECT_EQ(list->FindItem(7), -1);
    // SetItemData returns the value it replaced, or -1 for an index out of range, which then reads
    // as data 0.
    EXPECT_EQ(list->SetItemData(2, 9), 44);
    EXPECT_EQ(list->GetItemData(2), 9u);
    EXPECT_EQ(list->SetItemData(3, 9), -1);
    EXPECT_EQ(list->GetItemData(3), 0u);
}

// With 3 items and 6 rows, Page Down from 0 stops at the last item. Each change sends one
// kListSelChanged, and a key the list does not use goes to the owner's OnKeyDown.
TEST_F(ListBoxTest, Keys) {
    ListBox* list = List(kListNotify, 3);
    list->SetCurSel(0);
    list->OnKeyDown(plat::VK_NEXT);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(owner->commands, std::vector<int>{kListSelChanged});
    list->OnKeyDown(plat::VK_HOME);
    EXPECT_EQ(list->GetCurSel(), 0);
    list->OnKeyDown(plat::VK_UP);  // already first: nothing changes, nothing sent
    EXPECT_EQ(owner->commands.size(), 2u);
    list->OnKeyDown(plat::VK_END);
    EXPECT_EQ(list->GetCurSel(), 2);
    list->OnKeyDown('A');
    EXPECT_EQ(owner->keys, std::vector<int>{'A'});

    ListBox* longList = List(kListNotify, 20);
    longList->SetCurSel(0);
    // In a 20-item list Page Down moves rows - 1 = 5 without scrolling, Down past the last visible
    // row scrolls the view and the bar by one, and End puts the top at 20 - 6 = 14.
    longList->OnKeyDown(plat::VK_NEXT);
    EXPECT_EQ(longList->GetCurSel(), 5);
    EXPECT_EQ(longList->GetTopItem(), 0);
    longList->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(longList->GetCurSel(), 6);
    EXPECT_EQ(longList->GetTopItem(), 1);
    EXPECT_EQ(longList->ScrollBar()->GetPos(), 1);
    longList->OnKeyDown(plat::VK_END);
    EXPECT_EQ(longList->GetTopItem(), 14);
}

// In multiple mode there is no current selection and SetCurSel refuses with -1. A press marks one
// item, Shift marks the range from it (rows 1 to 4, four items) and Control toggles one off; each
// press sends one change, and a double click sends nothing.
TEST_F(ListBoxTest, MultipleSelection) {
    ListBox* list = List(kListNotify | kListMultiple, 10);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->SetCurSel(3), -1);
    list->OnLBDown(150, RowY(1));
    EXPECT_EQ(list->IsItemSelected(1), 1);
    EXPECT_EQ(list->GetNumSelected(), 1);
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, true);
    list->OnLBDown(150, RowY(4));
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
    EXPECT_EQ(list->GetNumSelected(), 4);
    plat::detail::NoteAsyncKey(plat::VK_CONTROL, true);
    list->OnLBDown(150, RowY(2));
    plat::detail::NoteAsyncKey(plat::VK_CONTROL, false);
    EXPECT_EQ(list->IsItemSelected(2), 0);
    EXPECT_EQ(list->GetNumSelected(), 3);
    EXPECT_EQ(owner->commands, std::vector<int>(3, kListSelChanged));
    list->OnLBDblClick(150, RowY(2));
    EXPECT_EQ(owner->commands.size(), 3u);  // never 502
    // Removing a marked item lowers the count.
    list->RemoveItem(1);
    // Items 1, 3 and 4 were marked; removing item 1 leaves two marked. Deselect on an unmarked
    // item changes nothing, and selecting the same item twice counts once, giving 3.
    EXPECT_EQ(list->GetNumSelected(), 2);
    list->Deselect(0);
    list->Select(0);
    list->Select(0);
    EXPECT_EQ(list->GetNumSelected(), 3);
}

// Multiple selection switched on after the list was made: presses mark items, Shift marks a
// range, and there is no one current selection.
TEST_F(ListBoxTest, MultipleSelectionSwitchedOnLater) {
    ListBox* list = List(kListNotify, 10);
    // After SetMultiSel, Shift from row 1 to row 3 marks exactly items 1 to 3.
    list->SetMultiSel();
    list->OnLBDown(150, RowY(1));
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, true);
    list->OnLBDown(150, RowY(3));
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
    EXPECT_EQ(list->GetNumSelected(), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->IsItemSelected(i), i >= 1 && i <= 3 ? 1 : 0) << i;
    EXPECT_EQ(list->GetCurSel(), -1);
}

// The press selects row 2, starts a drag and captures the mouse. Moving below the rows selects the
// last visible row, 5, and starts auto-scroll; each tick scrolls one row, so two ticks give top 2
// and selection 7. Moving back to row 3 selects top + 3 = 5 and stops the timer; each of the five
// selection changes sends one command.
TEST_F(ListBoxTest, DragSelectionAutoScrollAndDoubleClick) {
    ListBox* list = List(kListNotify, 20);
    list->OnLBDown(150, RowY(2));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->IsDragging(), 1);
    EXPECT_EQ(pgWinMan->FocusCapture(), list);
    EXPECT_EQ(pgWinMan->CaptureChildExclude(), 1);
    // The cursor is set to the same point as the move that follows, so both report the mouse below
    // the rows.
    plat::SetCursorPos(150, 200);  // below the rows
    list->OnMouseMove(150, 200);
    EXPECT_EQ(list->GetCurSel(), 5);
    EXPECT_EQ(list->IsAutoScrolling(), 1);
    Tick();
    Tick();
    EXPECT_EQ(list->GetTopItem(), 2);
    EXPECT_EQ(list->GetCurSel(), 7);
    EXPECT_EQ(list->ScrollBar()->GetPos(), 2);
    list->OnMouseMove(150, RowY(3));  // back inside: the timer stops
    EXPECT_EQ(list->IsAutoScrolling(), 0);
    EXPECT_EQ(list->GetCurSel(), 5);
    list->OnLBUp(150, RowY(3));
    EXPECT_EQ(list->IsDragging(), 0);
    EXPECT_EQ(pgWinMan->FocusCapture(), nullptr);
    EXPECT_EQ(owner->commands, std::vector<int>(5, kListSelChanged));
    list->OnLBDblClick(150, RowY(3));
    EXPECT_EQ(owner->commands.back(), kListDoubleClick);
}

// Painting sends one request per visible row to the owner. Row 1 spans y 66 to 80 (its bottom at
// top + 14) and x 101, inside the border, to two pixels left of the scroll bar; its data is 1
// because List gave each item its index.
TEST_F(ListBoxTest, OwnerDrawnRowsAndTheOneRowScroll) {
    ListBox* list = List(kStyleOwnerDraw, 10);
    list->SetCurSel(1);
    owner->drawn.clear();
    list->Paint();
    ASSERT_EQ(owner->drawn.size(), 6u);
    const odstruct& second = owner->drawn[1];
    EXPECT_EQ(second.controlType, kOwnerDrawListRow);
    EXPECT_EQ(second.controlId, 5);
    EXPECT_EQ(second.item, 1);
    EXPECT_EQ(second.state, kOwnerDrawSelected);
    EXPECT_EQ(second.data, 1u);
    EXPECT_EQ(second.top, 50 + 1 + 15);
    EXPECT_EQ(second.bottom, 50 + 15 + 15);
    EXPECT_EQ(second.left, 101);
    EXPECT_EQ(second.right, list->ScrollBar()->Left() - 2);
    EXPECT_EQ(owner->drawn[0].state, 0u);
    // One row down: the rows move, only the new bottom row is drawn (and the selected row,
    // which a view change always repaints).
    owner->drawn.clear();
    list->SetTopItem(1);
    ASSERT_EQ(owner->drawn.size(), 2u);
    EXPECT_EQ(owner->drawn[0].item, 6);
    EXPECT_EQ(owner->drawn[1].item, 1);
    // Three rows: everything is drawn again.
    owner->drawn.clear();
    // A move of three rows from top 1 to 4 redraws all six rows.
    list->SetTopItem(4);
    EXPECT_EQ(owner->drawn.size(), 6u);
    // Without the copy scroll one row repaints the whole list too.
    list->SetNoCopyScroll();
    owner->drawn.clear();
    // The move from 4 to 3 is one row, yet with copy scrolling off all six rows are drawn.
    list->SetTopItem(3);
    EXPECT_EQ(owner->drawn.size(), 6u);
    // Disabled and focused states.
    list->Disable();
    // Disabled, the rows are drawn with the disabled state.
    owner->drawn.clear();
    list->Paint();
    EXPECT_EQ(owner->drawn[0].state, kOwnerDrawDisabled);
}

// A marker plotted at y 69, inside row 1, must be at y 54 after scrolling one row of 15, so the
// rows are moved by copying screen pixels. The marker color differs from the row face color, so
// repainting alone could not produce it.
TEST_F(ListBoxTest, TheOneRowScrollMovesPixels) {
    ListBox* list = List(0, 10);
    const uint32_t rowColor = Screen()->SetColor(gControlColors.entry[0].Rgb());
    // Mark row 1 on the screen; after a scroll by one it must be on row 0.
    Screen()->color = 0x1234;
    Screen()->Plot(120, 50 + 1 + 15 + 3);
    list->SetTopItem(1);
    EXPECT_EQ(Pixel(120, 50 + 1 + 3), 0x1234u);
    EXPECT_NE(rowColor, 0x1234u);
}

// The bar runs from 0 to the item count with a page of 6 rows, and its Down key scrolls the list.
// After Reset(0) the bar's minimum reads -1, yet the top item stays 0.
TEST_F(ListBoxTest, TheScrollBarMovesTheView) {
    ListBox* list = List(0, 20);
    VScroll* bar = list->ScrollBar();
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->End(), 20);
    EXPECT_EQ(bar->Page(), 6);
    bar->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(list->GetTopItem(), 1);
    list->Reset(0);
    EXPECT_EQ(bar->Min(), -1);
    EXPECT_EQ(list->GetTopItem(), 0);  // never -1
}

TEST_F(ListBoxTest, TheDropDownReleaseRule) {
    ListBox* list = List(static_cast<int>(kListDropDown) | kStyleHidden, 5);
    // Opening shows the list and captures the mouse.
    list->ShowForCombo();
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(pgWinMan->FocusCapture(), list);
    // The release of the opening press, over the combo box above the list: stays open.
    list->OnLBUp(150, 40);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_EQ(pgWinMan->FocusCapture(), list);
    // The first release, at y 40 above the list's top at 50, is ignored and capture kept, though
    // the child exclusion is now 0.
    EXPECT_EQ(pgWinMan->CaptureChildExclude(), 0);
    // A press and release inside picks and closes.
    list->OnLBDown(150, RowY(3));
    EXPECT_EQ(list->GetCurSel(), 3);
    // A press and release inside pick row 3, close the list, send kListClosed and free the
    // capture.
    list->OnLBUp(150, RowY(3));
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(owner->commands, std::vector<int>{kListClosed});
    EXPECT_EQ(pgWinMan->FocusCapture(), nullptr);
    // Opened again, Esc closes it; a press outside passes through to the window under it.
    list->ShowForCombo();
    // Escape also closes it and sends one more command, making two.
    list->OnKeyDown(plat::VK_ESCAPE);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(owner->commands.size(), 2u);
    list->ShowForCombo();
    // A press far outside closes the list and passes focus to the window under the point, the
    // owner.
    list->OnLBDown(500, 400);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(pgWinMan->InFocus(), owner);
}

// SetCurSel returns the selection before the call and ignores an index out of range.
TEST_F(ListBoxTest, SelectionAndTopClamp) {
    ListBox* list = List(0, 10);
    EXPECT_EQ(list->SetCurSel(4), -1);
    EXPECT_EQ(list->SetCurSel(10), 4);  // out of range: unchanged
    EXPECT_EQ(list->GetCurSel(), 4);
    // The top is held at count - rows, so asking for 9 gives 10 - 6 = 4.
    EXPECT_EQ(list->SetTopItem(9), 0);
    EXPECT_EQ(list->GetTopItem(), 4);  // count - rows
    list->SetCurSel(0);
    // ShowCurSel scrolls back so item 0 is visible; only items 0 to 5 then show.
    list->ShowCurSel();
    EXPECT_EQ(list->GetTopItem(), 0);
    EXPECT_EQ(list->IsItemVisible(5), 1);
    EXPECT_EQ(list->IsItemVisible(6), 0);
    // SetNoScroll hides the scroll bar.
    list->SetNoScroll();
    EXPECT_TRUE(list->ScrollBar()->IsHidden());
}

}  // namespace
