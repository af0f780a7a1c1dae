// The text field on a memory screen with a font whose characters are all 5 pixels wide.
#include "windows/entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../graphics/aa_font_fixture.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/timer_table.h"

namespace {

// Records the parent's notifications.
class Parent : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    // Records each character that reaches the parent, then lets the base window handle it.
    void OnChar(int ch) override {
        chars.push_back(ch);
        Window::OnChar(ch);
    }
    std::vector<int> chars;
    // Records the code, then calls the optional hook, so a test can read the entry's state at the
    // moment of the notification.
    void OnCommand(Window* sender, int code) override {
        codes.push_back(code);
        if (onCommand) onCommand(sender, code);
    }
    std::vector<int> codes;
    std::function<void(Window*, int)> onCommand;
};

class EntryTest : public WindowFixture {
protected:
    // Line height 10 and every character 5 pixels wide, one row of ink, so text positions are
    // multiples of 5.
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(10);
        for (int c = 32; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"##"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        parent = new Parent(&log_, "p", nullptr, 0, 0, 300, 100, nullptr, 0, 0);
        // The construction test finds this field 60 × 14, so its height follows the 10-pixel line.
        entry = new Entry(10, 20, 60, 99, parent, 5, kStyleTabStop);
        other = Make("other", 200, 0, 10, 10, parent, kStyleTabStop);
        parent->Show();
        // Clears the calls logged while the windows were being built and shown.
        Take();
    }
    void TearDown() override {
        // Releases Shift, so its state does not carry into the next test.
        plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
        delete parent;
    }
    void Type(const std::string& s) {
        // The cast keeps characters above 127 from arriving as negative codes.
        for (char c : s)
            entry->OnChar(static_cast<unsigned char>(c));
    }
    std::string Text() {
        // Larger than the 256-character default limit, so the whole text always fits.
        char buffer[300];
        entry->GetEntry(buffer, sizeof buffer);
        return buffer;
    }
    void Shift(bool down) { plat::detail::NoteAsyncKey(plat::VK_SHIFT, down); }

    std::unique_ptr<AAFont> font_;
    Parent* parent = nullptr;
    Entry* entry = nullptr;
    RecordingWindow* other = nullptr;
};

TEST_F(EntryTest, ConstructionSizesTheFieldFromTheFont) {
    EXPECT_EQ(entry->Type(), kTypeEntry);
    EXPECT_EQ(entry->Height(), 14);
    EXPECT_EQ(entry->Width(), 60);
    EXPECT_EQ(entry->MaxLength(), 256);
    EXPECT_EQ(entry->Length(), 0);
    ASSERT_NE(entry->WorkCanvas(), nullptr);
    // The work canvas matches the field's size.
    EXPECT_EQ(entry->WorkCanvas()->width, 60);
    EXPECT_EQ(entry->WorkCanvas()->height, 14);
    EXPECT_STREQ(entry->GetText(), "");
}

TEST_F(EntryTest, FocusSelectsAllAndTypingReplacesTheSelection) {
    entry->SetEntry("abc", 0);
    entry->SetFocus();
    // Gaining the focus selects everything: the caret goes to the end (3) and the selection end to
    // 0.
    EXPECT_EQ(entry->Caret(), 3);
    EXPECT_EQ(entry->SelectionEnd(), 0);
    EXPECT_EQ(entry->TimerOn(), 1);
    // Focus starts the caret's blink timer, and losing it removes the timer again.
    EXPECT_EQ(winMan_->GetTimerTable()->Count(), 1);
    Type("x");
    EXPECT_EQ(Text(), "x");
    // One typed character replaces the selection and sends 601, then 600.
    EXPECT_EQ(parent->codes, (std::vector<int>{601, 600}));
    EXPECT_EQ(entry->Caret(), 1);
    other->SetFocus();
    EXPECT_EQ(entry->TimerOn(), 0);
    EXPECT_EQ(winMan_->GetTimerTable()->Count(), 0);
}

TEST_F(EntryTest, NotificationsComeAfterTheChangeAndAfterTheDrawing) {
    entry->SetFocus();
    std::vector<std::string> seen;
    parent->onCommand = [&](Window*, int code) {
        seen.push_back(std::to_string(code) + " " + Text());
    };
    Type("ab");
    // Each character sends 601 and then 600, and both already see the new text.
    EXPECT_EQ(seen, (std::vector<std::string>{"601 a", "600 a", "601 ab", "600 ab"}));
}

TEST_F(EntryTest, Filters) {
    struct Case {
        uint32_t flags;
        const char* typed;
        const char* kept;
    } cases[] = {
        {kEntryDigitsOnly, "a1 2", "1 2"},
        {kEntryDigitsOnly | kEntryNoBlanks, "a1 2", "12"},
        {kEntryLettersOnly, "a1 B", "a B"},
        {kEntryLettersAndDigits, "a1-B!", "a1B"},
        {kEntryNoBlanks, "a b", "ab"},
        {0x100000, "aB", "aB"},  // upper case: not acted on
        {0, "a-b", "a-b"},
    };
    for (const Case& c : cases) {
        entry->SetStyle(kStyleTabStop | c.flags);
        // Clears the text between cases so each filter starts from an empty field.
        entry->Clear();
        Type(c.typed);
        EXPECT_EQ(Text(), c.kept) << std::hex << c.flags;
    }
    entry->SetStyle(kStyleTabStop);
    entry->SetReadOnly();
    Type("zz");
    // Read-only keeps the last case's text, "a-b", and gives up the focus.
    EXPECT_EQ(Text(), "a-b");
    EXPECT_EQ(entry->WantFocus(), 0);
    entry->SetReadWrite();
    EXPECT_EQ(entry->WantFocus(), 1);
    entry->SetAlphaOnly();
    entry->SetNumOnly();
    // Setting both filters leaves both bits set; the second call does not clear the first.
    EXPECT_EQ(entry->GetStyle() & 0x60000u, 0x60000u);
}

TEST_F(EntryTest, ControlCharactersGoToTheParent) {
    entry->SetFocus();
    // Enter and a code above 255 are not inserted; they are passed to the parent's `OnChar`.
    entry->OnChar(13);
    entry->OnChar(300);
    EXPECT_EQ(parent->chars, (std::vector<int>{13, 300}));
    EXPECT_EQ(Text(), "");
    entry->OnKeyDown(plat::VK_F1);
    // F1 also goes to the parent, as key 112.
    EXPECT_EQ(Take(), (std::vector<Call>{{"p", "OnKeyDown 112"}}));
}

TEST_F(EntryTest, ShiftLeftSelectsThenLeftCollapsesToTheSmallerEnd) {
    entry->SetEntry("abcde", 0);
    // 4 is the text inset and 25 is five 5-pixel characters, so the click lands at position 5.
    const int endX = entry->Left() + 4 + 25;
    entry->OnLBDown(endX, entry->Top() + 3);
    entry->OnLBUp(endX, entry->Top() + 3);
    EXPECT_EQ(entry->Caret(), 5);
    EXPECT_EQ(entry->SelectionEnd(), 5);
    Shift(true);
    for (int i = 0; i < 3; ++i)
        entry->OnKeyDown(plat::VK_LEFT);
    // Shift-Left moves only the selection end, 5 → 2, while the caret stays at 5.
    EXPECT_EQ(entry->Caret(), 5);
    EXPECT_EQ(entry->SelectionEnd(), 2);
    Shift(false);
    entry->OnKeyDown(plat::VK_LEFT);
    // Plain Left with a selection collapses it to its smaller end, 2, instead of stepping.
    EXPECT_EQ(entry->Caret(), 2);
    EXPECT_EQ(entry->SelectionEnd(), 2);
    entry->OnKeyDown(plat::VK_LEFT);
    EXPECT_EQ(entry->Caret(), 1);
    entry->OnKeyDown(plat::VK_RIGHT);
    EXPECT_EQ(entry->Caret(), 2);
    Shift(true);
    entry->OnKeyDown(plat::VK_END);
    EXPECT_EQ(entry->SelectionEnd(), 5);
    Shift(false);
    entry->OnKeyDown(plat::VK_RIGHT);
    // Right with a selection 2..5 collapses it to the larger end, 5.
    EXPECT_EQ(entry->Caret(), 5);
    entry->OnKeyDown(plat::VK_HOME);
    EXPECT_EQ(entry->Caret(), 0);
    EXPECT_EQ(entry->Scroll(), 0);
}

TEST_F(EntryTest, BackspaceAndDelete) {
    entry->SetEntry("abcd", 0);
    entry->SetFocus();  // all selected
    entry->OnKeyDown(plat::VK_HOME);
    parent->codes.clear();
    // Backspace at position 0 removes nothing but still notifies.
    entry->OnKeyDown(plat::VK_BACK);  // at position 0: nothing but the notifications
    EXPECT_EQ(Text(), "abcd");
    EXPECT_EQ(parent->codes, (std::vector<int>{601, 600}));
    entry->OnKeyDown(plat::VK_DELETE);
    EXPECT_EQ(Text(), "bcd");
    entry->OnKeyDown(plat::VK_END);
    // Delete at the end of the text removes nothing.
    entry->OnKeyDown(plat::VK_DELETE);  // past the end: nothing
    EXPECT_EQ(Text(), "bcd");
    entry->OnKeyDown(plat::VK_BACK);
    EXPECT_EQ(Text(), "bc");
    EXPECT_EQ(entry->Caret(), 2);
    entry->SetReadOnly();
    entry->OnKeyDown(plat::VK_BACK);  // a read-only field keeps its text
    EXPECT_EQ(Text(), "bc");
}

TEST_F(EntryTest, APressSends602BeforeTheCaretMovesAlsoWhenReadOnly) {
    entry->SetEntry("abcdef", 0);
    entry->SetReadOnly();
    int caretAtNotice = -1;
    parent->onCommand = [&](Window*, int code) {
        if (code == 602) caretAtNotice = entry->Caret();
    };
    // 4 + 10 is the start of 'c', two characters of 5 in.
    entry->OnLBDown(entry->Left() + 4 + 10, entry->Top() + 3);  // at the start of 'c'
    EXPECT_EQ(parent->codes, (std::vector<int>{602}));
    // 602 is sent while the caret is still at 0, before it moves to 2.
    EXPECT_EQ(caretAtNotice, 0);
    EXPECT_EQ(entry->Caret(), 2);
    EXPECT_EQ(entry->Selecting(), 1);
    // Selecting with the mouse takes the capture until the button is released.
    EXPECT_EQ(winMan_->FocusCapture(), entry);
    entry->OnLBUp(0, 0);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(entry->Selecting(), 0);
}

TEST_F(EntryTest, FindCharRoundsAtHalfAnAdvance) {
    entry->SetEntry("abc", 0);
    struct Case {
        int px, position;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 1}, {6, 1}, {7, 2}, {14, 3}, {100, 3}, {-5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(entry->FindChar(c.px), c.position) << c.px;
    EXPECT_EQ(entry->CharXPos(2), 10);
    // A position past the text gives 0, not a clamped value.
    EXPECT_EQ(entry->CharXPos(4), 0);  // past the end
    entry->Clear();
    EXPECT_EQ(entry->FindChar(10), 0);
}

TEST_F(EntryTest, DraggingPastTheRightEdgeScrollsSixteenPixelsAMoveUpToTheCap) {
    entry->SetEntry(std::string(40, 'a').c_str(), 0);  // 200 pixels of text in a 60-pixel field
    entry->OnLBDown(entry->Left() + 5, entry->Top() + 3);
    // The most the field can scroll: the text's full width, less the field's span, plus 7.
    const int cap = entry->CharXPos(40) - (entry->Right() - entry->Left()) + 7;
    int expected = 0;
    for (int i = 0; i < 20; ++i) {
        entry->OnMouseMove(entry->Right() + 10, entry->Top() + 3);
        // Each move past the right edge scrolls 16 pixels more, until the cap is reached.
        expected = std::min(expected + 16, cap);
        EXPECT_EQ(entry->Scroll(), expected) << i;
    }
    EXPECT_EQ(entry->Scroll(), cap);
    entry->OnMouseMove(entry->Left(), entry->Top() + 3);
    // A move back at the left edge scrolls back one 16-pixel step.
    EXPECT_EQ(entry->Scroll(), cap - 16);
    entry->OnLBUp(0, 0);
}

TEST_F(EntryTest, LimitsAndSizes) {
    entry->LimitEntry(256);
    EXPECT_EQ(entry->MaxLength(), 256);
    entry->LimitEntry(3);
    EXPECT_EQ(entry->MaxLength(), 3);
    Type("abcdef");
    // With the limit at 3, typing stops after "abc".
    EXPECT_EQ(Text(), "abc");
    entry->SetEntry(std::string(400, 'x').c_str(), 1);
    // `SetEntry` clips at 255 characters, whatever the limit set above, and selecting selects the
    // whole kept text.
    EXPECT_EQ(entry->Length(), 255);
    EXPECT_EQ(entry->SelectionEnd(), 255);
    char small[4] = {'?', '?', '?', '?'};
    entry->GetEntry(small, 0);  // nothing written
    EXPECT_EQ(small[0], '?');
    entry->GetEntry(small, 3);
    // A size of 3 holds two characters and the terminator.
    EXPECT_STREQ(small, "xx");
}

TEST_F(EntryTest, SetEntryWithoutSelectKeepsPositionsInsideAShorterText) {
    entry->LimitEntry(255);
    entry->SetEntry("abcdefgh", 0);
    entry->OnKeyDown(plat::VK_END);
    entry->SetEntry("ab", 0);
    // Shortening the text pulls the caret and the selection end back to its new end, 2.
    EXPECT_EQ(entry->Caret(), 2);
    EXPECT_EQ(entry->SelectionEnd(), 2);
    Type("c");
    EXPECT_EQ(Text(), "abc");
}

TEST_F(EntryTest, TheCaretBlinksOnTheVirtualClock) {
    entry->SetEntry("ab", 0);
    entry->SetFocus();
    entry->OnKeyDown(plat::VK_END);  // nothing selected: the caret is drawn
    EXPECT_EQ(entry->CaretDrawn(), 1);
    // The caret stands in the 4-pixel inset just past the second character.
    const int caretX = entry->Left() + entry->CharXPos(2) + 4;
    const int caretY = entry->Top() + 5;
    EXPECT_EQ(Pixel(caretX, caretY), gBlackPixel);
    auto& clock = static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time();
    // 600 ms: ten ticks of 54 ms.
    for (int i = 0; i < 10; ++i) {
        clock.Advance(TimerTable::kTickMs);
        winMan_->Dispatch();
    }
    // After ten ticks the caret has been hidden, and after ten more it is drawn again.
    EXPECT_EQ(entry->CaretDrawn(), 0);
    EXPECT_NE(Pixel(caretX, caretY), gBlackPixel);
    for (int i = 0; i < 10; ++i) {
        clock.Advance(TimerTable::kTickMs);
        winMan_->Dispatch();
    }
    EXPECT_EQ(entry->CaretDrawn(), 1);
}

TEST_F(EntryTest, TheFieldIsDrawnWithItsColoursAndFrame) {
    entry->SetEntry("a", 0);
    // Without the focus: sunken frame (dark top edge), face inside, the text in entry 4.
    const uint32_t dark = 0x2164, face = 0x734A, light = 0xA552;
    // The sunken frame's top edge is the dark colour while the field is unfocused.
    EXPECT_EQ(Pixel(entry->Left() + 5, entry->Top()), dark);
    EXPECT_EQ(Pixel(entry->Right() - 3, entry->Top() + 5), face);
    EXPECT_EQ(Pixel(entry->Left() + 4, entry->Top() + 2), 0u);  // the glyph's first pixel, black
    entry->SetFocus();
    // With the focus, the top edge turns light.
    EXPECT_EQ(Pixel(entry->Left() + 5, entry->Top()), light);
    // All selected: the selection colour (entry 11, yellow) behind the text.
    EXPECT_EQ(Pixel(entry->Left() + 3, entry->Top() + 5), 0xFFE0u);
}

}  // namespace
