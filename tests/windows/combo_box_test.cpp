// The combo box: geometry from the font, where its list opens, the 700/701 pair, keys and
// characters, owner drawing, and showing without the list.
#include "windows/combo_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/list_box.h"

namespace {

// Owner records every command, owner-draw structure, character and key that reaches it, so a test
// can see what the combo box passes on to its parent.
class Owner : public Window {
public:
    // A 640 x 480 parent with id 9 and no parent of its own.
    Owner() : Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 9, 0) {}
    void OnCommand(Window*, int code) override { commands.push_back(code); }
    void OnOwnerDraw(odstruct* od) override { drawn.push_back(*od); }
    void OnChar(int ch) override { chars.push_back(ch); }
    void OnKeyDown(int key) override { keys.push_back(key); }

    std::vector<int> commands;
    std::vector<odstruct> drawn;
    std::vector<int> chars;
    std::vector<int> keys;
};

class ComboBoxTest : public WindowFixture {
protected:
    // The font has line height 13 and every printable glyph 5 pixels wide. As the dialog font it
    // sets the combo box's height, 17 in GeometryAndTheListBelow. The owner is shown before any
    // combo box is made under it.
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
    // Only the owner is deleted here; the combo boxes made by Combo are not deleted by the
    // fixture.
    void TearDown() override { delete owner; }
    // Makes a 200 x 100 combo box at (100, y) with id 8 under the owner, adds three items and
    // shows it. The 100 asked for as height does not stay: the box comes out 17 high.
    ComboBox* Combo(int y = 100, unsigned long flags = 0) {
        auto* combo = new ComboBox(100, y, 200, 100, owner, 8, flags);
        for (const char* t : {"one", "two", "three"})
            combo->AddItem(t, 0);
        combo->Show();
        return combo;
    }

    std::unique_ptr<AAFont> font_;
    Owner* owner = nullptr;
};

TEST_F(ComboBoxTest, GeometryAndTheListBelow) {
    ComboBox* combo = Combo();
    EXPECT_EQ(combo->Height(), 17);
    EXPECT_EQ(combo->Type(), kTypeComboBox);
    // The field ends two pixels short of the 17-wide button at the right edge (299 - 17 - 2 =
    // 280), and both cover rows 100 to 115.
    EXPECT_EQ(combo->FieldRect(), Rect(100, 100, 299 - 17 - 2, 115, 0));
    EXPECT_EQ(combo->ButtonRect(), Rect(299 - 17 + 1, 100, 299, 115, 0));
    ListBox* list = combo->GetListBox();
    EXPECT_EQ(list->GetID(), ComboBox::kListId);
    EXPECT_EQ(list->Height(), 77);  // 83 cut to 5 rows of 15
    EXPECT_EQ(list->Top(), 117);    // the row right under the combo box
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(list->GetRestore(), 1);
    const unsigned long wanted = kListDropDown | kListNotify;
    EXPECT_EQ(list->GetStyle() & wanted, wanted);
}

// At y 440 the list has no room below on a 480-high owner, so it opens upward and ends at 438.
TEST_F(ComboBoxTest, NearTheBottomTheListOpensAbove) {
    // A list style and a window style: flags of two different sets.
    const unsigned long sortedOwnerDraw = static_cast<unsigned long>(kListSorted) | kStyleOwnerDraw;
    ComboBox* combo = Combo(440, sortedOwnerDraw);
    ListBox* list = combo->GetListBox();
    EXPECT_EQ(list->Bottom(), 440 - 2);  // one free row between
    EXPECT_EQ(list->GetStyle() & sortedOwnerDraw, sortedOwnerDraw);
}

TEST_F(ComboBoxTest, PressingTheFieldRowOpensAndEnterClosesWithSevenHundredPair) {
    ComboBox* combo = Combo();
    ListBox* list = combo->GetListBox();
    combo->OnLBDown(110, 120);  // below the rows: nothing
    EXPECT_FALSE(list->IsVisible());
    combo->OnLBDown(110, 105);  // on the field, not the button: the row counts
    EXPECT_TRUE(list->IsVisible());
    EXPECT_TRUE(list->IsEnabled());
    EXPECT_EQ(pgWinMan->FocusCapture(), list);
    list->OnKeyDown(plat::VK_RETURN);
    // Enter sends kComboChosen and then kComboClosed, in that order, closes and disables the list,
    // and gives the focus back to the combo box.
    EXPECT_EQ(owner->commands, (std::vector<int>{kComboChosen, kComboClosed}));
    EXPECT_FALSE(list->IsVisible());
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_EQ(pgWinMan->InFocus(), combo);
    // Shown again, the combo box leaves its list closed.
    combo->Show();
    EXPECT_FALSE(list->IsVisible());
}

// Each way of closing is tried three times on a fresh combo box, so a close that left the list
// unable to open again would fail on the second opening.
TEST_F(ComboBoxTest, TheListShowsAgainAfterEveryWayOfClosingIt) {
    const struct {
        const char* how;
        std::function<void(ListBox*)> close;
    } closings[] = {
        {"Enter", [](ListBox* list) { list->OnKeyDown(plat::VK_RETURN); }},
        {"Escape", [](ListBox* list) { list->OnKeyDown(plat::VK_ESCAPE); }},
        {"release on a row", [](ListBox* list) { list->OnLBUp(150, list->Top() + 5); }},
        {"press outside", [](ListBox* list) { list->OnLBDown(5, 5); }},
    };
    for (const auto& c : closings) {
        ComboBox* combo = Combo();
        ListBox* list = combo->GetListBox();
        for (int opening = 1; opening <= 3; ++opening) {
            combo->OnLBDown(110, 105);
            EXPECT_TRUE(list->IsVisible()) << c.how << ", opening " << opening;
            EXPECT_EQ(pgWinMan->FocusCapture(), list) << c.how;
            c.close(list);
            EXPECT_FALSE(list->IsVisible()) << c.how << ", opening " << opening;
        }
        delete combo;
    }
}

TEST_F(ComboBoxTest, CharactersAndKeys) {
    ComboBox* combo = Combo();
    ListBox* list = combo->GetListBox();
    // Character 13 neither opens the list nor reaches the owner. Other characters and every key
    // are passed to the owner, and only kOpenCharacter opens the list.
    combo->OnChar(13);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(owner->chars.empty());
    combo->OnChar('x');
    EXPECT_EQ(owner->chars, std::vector<int>{'x'});
    combo->OnKeyDown(plat::VK_DOWN);
    EXPECT_EQ(owner->keys, std::vector<int>{plat::VK_DOWN});
    combo->OnChar(ComboBox::kOpenCharacter);
    EXPECT_TRUE(list->IsVisible());
}

TEST_F(ComboBoxTest, ADisabledComboBoxDoesNothing) {
    ComboBox* combo = Combo();
    combo->Disable();
    // x 290 lies in the button, from 283 to 299, yet a disabled box still opens nothing.
    combo->OnLBDown(310 - 20, 105);
    EXPECT_FALSE(combo->GetListBox()->IsVisible());
}

TEST_F(ComboBoxTest, ForwardedItemOperations) {
    ComboBox* combo = Combo();
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->FindItem("two"), 1);
    // The returned value is -1 even though the selection does become 2.
    EXPECT_EQ(combo->SetCurSel(2), -1);
    EXPECT_EQ(combo->GetCurSel(), 2);
    char buffer[8];
    // GetItem returns the length copied, 5 for "three", which fits the 8-byte buffer.
    EXPECT_EQ(combo->GetItem(2, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "three");
    EXPECT_EQ(combo->SetItemData(0, 77), 0);
    EXPECT_EQ(combo->GetItemData(0), 77u);
    EXPECT_EQ(combo->FindItem(77), 0);
    // Removing item 0 moves the selection from 2 down to 1, so it stays on the same text.
    combo->RemoveItem(0);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->Reset(), 0);
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), -1);
}

// The owner gets a field structure only once there is a selection. It carries the combo box as
// window, id 8, item 1 and state kOwnerDrawField, and its rectangle is one pixel inside the field
// (left 101, bottom 114).
TEST_F(ComboBoxTest, OwnerDrawnFieldAndRows) {
    ComboBox* combo = Combo(100, kStyleOwnerDraw);
    owner->drawn.clear();
    combo->Paint();
    EXPECT_TRUE(owner->drawn.empty());  // no selection, no text: only the background
    combo->SetCurSel(1);
    ASSERT_FALSE(owner->drawn.empty());
    const odstruct field = owner->drawn.back();
    EXPECT_EQ(field.controlType, kOwnerDrawComboField);
    EXPECT_EQ(field.window, combo);
    EXPECT_EQ(field.controlId, 8);
    EXPECT_EQ(field.item, 1);
    EXPECT_EQ(field.state, kOwnerDrawField);
    EXPECT_EQ(field.left, 101);
    EXPECT_EQ(field.bottom, 114);
    // The list's rows come through relabelled.
    owner->drawn.clear();
    // Opening the list draws its rows through the owner too, relabelled as the combo box's field
    // type with states below kOwnerDrawField.
    combo->OnLBDown(110, 105);
    ASSERT_FALSE(owner->drawn.empty());
    for (const odstruct& od : owner->drawn) {
        EXPECT_EQ(od.controlType, kOwnerDrawComboField);
        EXPECT_EQ(od.window, combo);
        EXPECT_LT(od.state, kOwnerDrawField);
    }
}

}  // namespace
