// The text list: word wrapping to the list's width, line ends, tabs, long words, narrow lists.
#include "windows/text_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "window_fixture.h"
#include "windows/list_box.h"

namespace {

class TextListTest : public WindowFixture {
protected:
    // Every character from 32 to 126 advances 5 pixels and the line height is 13. The list is
    // placed at (100, 50), 200 by 100, on a plain full-screen parent.
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(13);
        for (int c = 32; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"##"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        parent = new Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 9, 0);
        parent->Show();
        // 200 wide: usable 200 - 8 - 2 = 190, limit 182: 36 characters of 5 pixels fit.
        text = std::make_unique<TextList>(100, 50, 200, 100, parent);
    }
    void TearDown() override {
        text.reset();
        delete parent;
    }
    // Reads the wrapped lines back from the text list's inner list box, one item per line.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        ListBox* list = text->List();
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->ItemText(i));
        return lines;
    }

    std::unique_ptr<AAFont> font_;
    Window* parent = nullptr;
    std::unique_ptr<TextList> text;
};

// One short text becomes one item carrying the data value 7. Empty text adds no item.
TEST_F(TextListTest, ShortTextIsOneLineWithItsData) {
    text->AddText("three short words", 7);
    EXPECT_EQ(Lines(), std::vector<std::string>{"three short words"});
    EXPECT_EQ(text->List()->GetItemData(0), 7u);
    EXPECT_NE(text->List()->GetStyle() & kListNoSelection, 0u);
    text->AddText("", 1);
    EXPECT_EQ(Lines().size(), 1u);
}

// 30 'a's are 150 pixels and the blank brings the line to 155; ten 'b's would reach 205, past the
// 182 limit, so the line ends after the blank. 36 'c's are 180 pixels, and the blank at 185 passes
// the limit but is kept.
TEST_F(TextListTest, WrapsAfterTheLastBlankThatFitsAndKeepsIt) {
    // 30 + 1 + 10: the second word does not fit after the blank.
    const std::string first(30, 'a'), second(10, 'b');
    text->AddText((first + " " + second).c_str(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{first + " ", second}));
    // A blank that itself passes the limit stays, with the blanks after it.
    text->Reset();
    const std::string full(36, 'c');
    text->AddText((full + "   next").c_str(), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{full + "   ", "next"}));
}

// "\r\n" and "\n\r" each end one line, "\n\n" yields an empty line, and a final "\n" adds no
// trailing empty line.
TEST_F(TextListTest, LineEnds) {
    text->AddText("one\r\ntwo\n\rthree\n\nfour\n", 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"one", "two", "three", "", "four"}));
}

// The word has no blank to break at, so it is split by width. Each line stays within 36 characters
// and the pieces rejoin to the whole word.
TEST_F(TextListTest, ALongWordLosesNothing) {
    std::string word;
    for (int i = 0; i < 100; ++i)
        word.push_back(static_cast<char>('a' + i % 26));
    text->AddText(word.c_str(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 36u);
        joined += l;
    }
    EXPECT_EQ(joined, word);
    EXPECT_EQ(lines[0].size(), 35u);  // 37 taken, the last two given back
}

// A tab expands to five blanks. Without a font, 253 'x's plus a tab would reach 258 characters, so
// the blanks fill the line only to 255, none carry over, and 'z' starts the next line.
TEST_F(TextListTest, TabsBecomeFiveBlanksAndNeverOverrunTheLine) {
    text->AddText("\tindented", 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"     indented"});
    // Without a font nothing wraps: only the 255-character cap ends a line.
    winMan_->SetDlgFont(nullptr);
    Screen()->aaFont = nullptr;
    text->Reset();
    const std::string almost(253, 'x');
    text->AddText((almost + "\tz").c_str(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(lines[1], "z");
}

// At 5 pixels wide not even one glyph fits, yet each character, the blank included, still goes on
// a line of its own: "abc de" gives 6 items.
TEST_F(TextListTest, ANarrowListStillMakesProgress) {
    auto* narrow = new ListBox(10, 10, 5, 60, parent, 3, 0);
    TextList thin(narrow);
    thin.AddText("abc de", 0);
    std::string joined;
    for (int i = 0; i < narrow->GetCount(); ++i)
        joined += narrow->ItemText(i);
    EXPECT_EQ(joined, "abc de");
    EXPECT_EQ(narrow->GetCount(), 6);
}

// After a 600-character text, Reset empties the list and returns its storage to 500. A text list
// built on a null list box accepts calls and does nothing.
TEST_F(TextListTest, ResetGivesTheStorageBackAndANullListDoesNothing) {
    text->AddText(std::string(600, 'w').c_str(), 0);
    text->Reset();
    EXPECT_EQ(text->List()->GetCount(), 0);
    EXPECT_EQ(text->List()->GetMemSize(), 500);
    TextList none(nullptr);
    none.AddText("anything", 0);
    none.Reset();
}

}  // namespace
