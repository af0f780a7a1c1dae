// The help text list: rows built from a topic's markup over a measured width (wrapping, links,
// headings, tabs, long words, the row cap), the list it fills, and the drawing of its rows.
#include "menus/help_text_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "../windows/window_fixture.h"
#include "windows/list_box.h"

namespace {

// Every character 5 pixels wide: 20 fit in 100.
int FiveEach(const std::string& s) {
    return static_cast<int>(s.size()) * 5;
}

std::vector<HelpRow> Rows(const std::string& text, int available = 100) {
    return BuildHelpRows(text.c_str(), available, FiveEach);
}

std::vector<std::string> Texts(const std::vector<HelpRow>& rows) {
    std::vector<std::string> texts;
    for (const HelpRow& r : rows)
        texts.push_back(r.text);
    return texts;
}

using Strings = std::vector<std::string>;

struct WrapCase {
    const char* name;
    std::string text;
    Strings rows;
};

TEST(HelpRows, WrapsMarksUpAndKeepsCharacters) {
    const WrapCase cases[] = {
        {"no line feed wraps after blanks",
         "aaaa bbbb cccc dddd eeee ffff",
         {"aaaa bbbb cccc dddd ", "eeee ffff"}},
        {"a blank past the width stays, the blanks after it go",
         std::string(20, 'a') + "   b",
         {std::string(20, 'a') + " ", "b"}},
        {"line feeds end rows and are not kept", "one\n\ntwo\n", {"one", "", "two"}},
        {"a carriage return is kept", "one\r\ntwo", {"one\r", "two"}},
        {"a tab is four blanks", "\tin", {"    in"}},
        {"a tab is a break point", "aaaaaaaaaaaaaa\tbbbbbbbb", {"aaaaaaaaaaaaaa    ", "bbbbbbbb"}},
        {"three parts stay in one row", "left|centre|right", {"left|centre|right"}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(Texts(Rows(c.text)), c.rows) << c.name;
    for (const HelpRow& r : Rows("aaaa bbbb cccc dddd eeee ffff"))
        EXPECT_EQ(r.data, -1);
}

TEST(HelpRows, ALongWordIsCutWithoutLosingACharacter) {
    std::string word;
    for (int i = 0; i < 70; ++i)
        word.push_back(static_cast<char>('a' + i % 26));
    const std::vector<HelpRow> rows = Rows(word);
    ASSERT_GT(rows.size(), 3u);
    // 21 taken, the one that did not fit and the last that did go to the next row.
    EXPECT_EQ(rows[0].text.size(), 19u);
    std::string joined;
    for (const HelpRow& r : rows) {
        EXPECT_LE(r.text.size(), 20u);
        joined += r.text;
    }
    EXPECT_EQ(joined, word);
    // A row narrower than one character still moves on.
    EXPECT_EQ(Texts(Rows("abc", 2)), (Strings{"a", "b", "c"}));
}

TEST(HelpRows, ALinkRowCarriesItsTopicAndDropsTheRestOfItsLine) {
    const std::vector<HelpRow> rows = Rows("See ^Saving^0160 and more\nnext");
    EXPECT_EQ(rows, (std::vector<HelpRow>{{"See Saving ", 160}, {"next", -1}}));
    // The digits never read past the end of the text.
    EXPECT_EQ(Rows("^Loading^24"), (std::vector<HelpRow>{{"Loading ", 24}}));
    EXPECT_EQ(Rows("^Loading^"), (std::vector<HelpRow>{{"Loading ", -1}}));
    // Without a closing caret the line stays an ordinary row.
    EXPECT_EQ(Rows("^open ended\nnext"), (std::vector<HelpRow>{{"^open ended", -1}, {"next", -1}}));
    // A link text longer than a row is bounded by the row cap.
    const std::string longLink = "^" + std::string(3000, 'L') + "^0042";
    const std::vector<HelpRow> bounded = Rows(longLink, 1 << 30);
    ASSERT_EQ(bounded.size(), 1u);
    EXPECT_EQ(bounded[0].text.size(), size_t{kHelpRowMax});
    EXPECT_EQ(bounded[0].text.back(), ' ');
    EXPECT_EQ(bounded[0].data, 42);
}

TEST(HelpRows, AHeadingGetsASeparatorRowBeforeIt) {
    const std::vector<HelpRow> rows = Rows("intro\n\\*Moving about\nbody");
    EXPECT_EQ(rows, (std::vector<HelpRow>{
                        {"intro", -1}, {"\\-", -1}, {"\\*Moving about", -1}, {"body", -1}}));
    EXPECT_EQ(Rows("\\*Top"), (std::vector<HelpRow>{{"\\-", -1}, {"\\*Top", -1}}));
}

TEST(HelpRows, ARowHoldsAtMost1023Characters) {
    // Nothing is measured as too wide: only the cap ends the row.
    const std::vector<HelpRow> rows = Rows(std::string(1100, 'x') + "\ty", 1 << 30);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text.size(), size_t{kHelpRowMax});
    EXPECT_EQ(rows[1].text, std::string(77, 'x') + "    y");
    EXPECT_TRUE(BuildHelpRows(nullptr, 100, FiveEach).empty());
}

// A parent that draws its owner-drawn list's rows as the help dialog does.
class RowDrawingParent : public Window {
public:
    RowDrawingParent() : Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 9, 0) {}
    void OnOwnerDraw(odstruct* od) override {
        last = *od;
        HelpTextList::DrawRow(*od, colors, heading);
    }
    odstruct last;
    ControlColor colors{};
    AAFont* heading = nullptr;
};

class HelpTextListTest : public WindowFixture {
protected:
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(13);
        for (int c = 32; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"##", "##", "##", "##"});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        testkit::AaFontGlyphs big;
        big.SetLineHeight(24);
        for (int c = 32; c < 127; ++c)
            big.glyphs[c] = testkit::AaGlyph::FromArt(9, {"####", "####"});
        headingFont_ = aa_test::Attach(testkit::WriteAaFont(big), 8);
        winMan_->SetDlgFont(font_.get());
        parent = new RowDrawingParent;
        parent->colors.entry[0] = Color24{10, 20, 30};
        parent->colors.entry[4] = Color24{200, 200, 200};
        parent->colors.entry[15] = Color24{0, 0, 250};
        parent->Show();
    }
    void TearDown() override { delete parent; }
    uint32_t Value(const Color24& c) {
        Screen()->SetColor(c.Rgb());
        return Screen()->color;
    }
    // The columns of a screen row in a colour, between two x.
    std::vector<int> Columns(int y, int from, int to, uint32_t value) {
        std::vector<int> xs;
        for (int x = from; x <= to; ++x)
            if (Pixel(x, y) == value) xs.push_back(x);
        return xs;
    }

    std::unique_ptr<AAFont> font_;
    std::unique_ptr<AAFont> headingFont_;
    RowDrawingParent* parent = nullptr;
};

TEST_F(HelpTextListTest, FillsItsListInTextListModeWrappedToTheUsableWidthLessFour) {
    HelpTextList help(100, 50, 200, 100, parent);
    ListBox* list = help.List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_NE(list->GetStyle() & kListNoSelection, 0u);
    const int available = list->GetUsableWidth() - 4;
    const std::string text = std::string(30, 'a') + " " + std::string(30, 'b') + "\n^More^0500";
    help.SetText(text.c_str());
    const std::vector<HelpRow> expected =
        BuildHelpRows(text.c_str(), available,
                      [this](const std::string& s) { return font_->TextWidth(s.c_str()); });
    ASSERT_EQ(list->GetCount(), static_cast<int>(expected.size()));
    ASSERT_GE(expected.size(), 3u);
    for (int i = 0; i < list->GetCount(); ++i) {
        EXPECT_EQ(list->ItemText(i), expected[static_cast<size_t>(i)].text);
        EXPECT_EQ(help.GetItemData(i), expected[static_cast<size_t>(i)].data);
    }
    EXPECT_EQ(help.GetItemData(list->GetCount() - 1), 500);
    help.Reset();
    EXPECT_EQ(list->GetCount(), 0);
    HelpTextList none(nullptr);
    none.SetText("anything");
    none.Reset();
    EXPECT_EQ(none.GetItemData(0), -1);
}

TEST_F(HelpTextListTest, ThreePartsAreDrawnLeftCentredAndRight) {
    auto* list = new ListBox(100, 50, 300, 100, parent, 2050, kListNoSelection);
    list->SetOwnerDraw();
    HelpTextList help(list);
    help.AddItem("x|y|z", -1);
    help.AddItem("link", 30);
    list->Show();
    const int rowTop = list->Top() + 1;
    const int rowH = list->ItemHeight();
    const uint32_t ink = Value(parent->colors.entry[4]);
    list->PaintItem(Screen(), 0, -1);
    const odstruct row = parent->last;
    ASSERT_EQ(row.item, 0);
    const std::vector<int> xs = Columns(rowTop + 2, list->Left(), list->Right(), ink);
    ASSERT_EQ(xs.size(), 6u);  // three glyphs two columns wide
    const int w = font_->TextWidth("y");
    EXPECT_EQ(xs[0], row.left + 2);
    EXPECT_EQ(xs[2], row.left + (row.right - row.left + 1) / 2 - w / 2);
    EXPECT_EQ(xs[4], row.right - w - 2);
    // The link row is in entry 15 on entry 0.
    const uint32_t linkInk = Value(parent->colors.entry[15]);
    EXPECT_EQ(Columns(rowTop + rowH + 2, list->Left(), list->Right(), linkInk).size(), 8u);
    EXPECT_EQ(Pixel(list->Right() - 30, rowTop + rowH + 2), Value(parent->colors.entry[0]));
    delete list;
}

TEST_F(HelpTextListTest, AHeadingIsDrawnInItsFontOverTheSeparatorRow) {
    auto* list = new ListBox(100, 50, 300, 150, parent, 2050, kListNoSelection);
    list->SetOwnerDraw();
    parent->heading = headingFont_.get();
    HelpTextList help(list);
    help.SetText("\\*Head");
    ASSERT_EQ(list->GetCount(), 2);
    list->Show();
    const int rowH = list->ItemHeight();
    const int headTop = list->Top() + 1 + rowH;
    const int headBottom = headTop + rowH - 1;
    const uint32_t ink = Value(parent->colors.entry[4]);
    const uint32_t face = Value(parent->colors.entry[0]);
    // The first glyph's rows start at bottom - 24 - 1, in the heading font's 4-column glyphs.
    const int y = headBottom - 24 - 1;
    const std::vector<int> xs = Columns(y, list->Left(), list->Right(), ink);
    ASSERT_EQ(xs.size(), 16u);
    EXPECT_EQ(xs[0], list->Left() + 1 + 2);
    // The separator row above is filled as part of the heading.
    EXPECT_EQ(Pixel(list->Right() - 30, headTop - rowH), face);
    // The canvas keeps its own font.
    EXPECT_EQ(Screen()->aaFont, font_.get());
    delete list;
}

}  // namespace
