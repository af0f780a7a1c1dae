// Static texts and frames on a memory screen, with a font whose printable characters are all
// five pixels wide (four inked, one blank column) and twelve rows high.
#include "windows/static_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "window_fixture.h"
#include "windows/frame.h"

namespace {

// Line height of the test font; wrapped lines are expected kF + 1 rows apart, so line two of a
// static at y 50 starts at 63.
constexpr int kF = 12;

// Records every input call and owner-draw request the static text passes up, so tests can compare
// their order and arguments.
class Parent : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void OnChar(int ch) override { got.push_back("char " + std::to_string(ch)); }
    void OnKeyDown(int key) override { got.push_back("key " + std::to_string(key)); }
    void OnLBDown(int x, int y) override {
        got.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnLBUp(int x, int y) override {
        got.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMouseMove(int x, int y) override {
        got.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    // Keeps a copy of each request, so a test can inspect every draw made so far, including
    // earlier ones.
    void OnOwnerDraw(odstruct* od) override { drawn.push_back(*od); }
    std::vector<std::string> got;
    std::vector<odstruct> drawn;
};

class StaticTextTest : public WindowFixture {
protected:
    // Every character from 33 to 126 advances 5 pixels and inks two rows of four columns; the
    // blank advances 5 with no ink. The font becomes the dialog font before a full-screen parent
    // is shown.
    void SetUp() override {
        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(kF);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        // The parent covers the whole 640x480 screen at the origin, so child coordinates and
        // screen coordinates are the same.
        parent = new Parent(&log_, "p", nullptr, 0, 0, 640, 480, nullptr, 0, 0);
        parent->Show();
    }
    void TearDown() override { delete parent; }

    // Every static sits at (100, 50) with control id 3 and is shown, which paints it. The tests'
    // expected x of 100 and y of 50 come from here.
    StaticText* MakeStatic(const char* text, int w, int h, unsigned long flags = 0) {
        auto* s = new StaticText(text, 100, 50, w, h, parent, 3, flags);
        s->Show();
        return s;
    }
    // Converts control-colour entry n to the screen's pixel value, so it compares directly with
    // Pixel().
    uint32_t Entry(int n) {
        const Color24 c = gControlColors.entry[n];
        return Screen()->SetColorRGB(c.red, c.green, c.blue);
    }
    // The text rows drawn in white: the top of each run of inked rows and its x extent.
    struct Row {
        int y, left, right;
        bool operator==(const Row&) const = default;
    };
    // Scans the rectangle inclusive of both edges. A row holding any entry-3 pixel, after a row
    // with none, starts a new Row. A two-row glyph line therefore gives one Row at its top, and a
    // separate underline gives another. For "aa bb " at x 100, the second 'b' starts at 120 and
    // inks 120-123, so right is 123.
    std::vector<Row> TextRows(const Rect& r) {
        const uint32_t white = Entry(3);
        std::vector<Row> rows;
        bool previous = false;
        for (int y = r.top; y <= r.bottom; ++y) {
            int left = -1, right = -1;
            for (int x = r.left; x <= r.right; ++x)
                if (Pixel(x, y) == white) {
                    if (left < 0) left = x;
                    right = x;
                }
            // Only the first row of each inked run is recorded; its left and right come from that
            // row alone.
            if (left >= 0 && !previous) rows.push_back({y, left, right});
            previous = left >= 0;
        }
        return rows;
    }
    // Paints the whole screen with colour 0 (fillFlag set for the Rectangle call), so ink from a
    // previous static cannot show up in the next scan.
    void Blank() {
        Screen()->SetColor(0);
        Screen()->fillFlag = 1;
        Screen()->Rectangle(0, 0, 639, 479);
    }
    // Wraps text to width pixels with the screen's font and returns the first line; rest, if
    // given, receives GetLine's remainder pointer, null when nothing is left.
    std::string Line(const char* text, int width, const char** rest = nullptr) {
        char line[StaticText::kLineMax + 1];
        const char* r = StaticText::GetLine(text, line, width, Screen());
        if (rest != nullptr) *rest = r;
        return line;
    }

    std::unique_ptr<AAFont> font_;
    Parent* parent = nullptr;
};

// One GetLine input with its expected first line and remainder.
struct LineCase {
    const char* text;
    int width;
    const char* line;
    const char* rest;  // null: none
};

// Every glyph is 5 wide. "aa bb " is 6 characters = 30 pixels, exactly the width, so "cc" goes to
// the next line. In "aa  bbbb" at 25, "aa  b" fits but "aa  bb" (30) does not, so the break falls
// at the last blank. "&Players" is 7 glyphs = 35 pixels.
TEST_F(StaticTextTest, GetLineTable) {
    const LineCase cases[] = {
        {"aa bb cc", 30, "aa bb ", "cc"},      // wraps after two words, the blank kept
        {"aaaa   bbbb", 20, "aaaa ", "bbbb"},  // the overflowing blank: blanks after it skipped
        {"aa  bbbb", 25, "aa  ", "bbbb"},      // the blanks before the break stay
        {"abcdefgh", 20, "abcd", "efgh"},      // a long word is split
        {"abcd", 20, "abcd", nullptr},         // exactly the width fits
        {"abcd", 3, "", nullptr},              // a first character wider than the width
        {"", 50, "", nullptr},
        {"&Players", 35, "&Players", nullptr},  // the '&' takes no width
    };
    // A null expected rest demands a null pointer; otherwise the remainder's text must match.
    for (const LineCase& c : cases) {
        const char* rest = nullptr;
        EXPECT_EQ(Line(c.text, c.width, &rest), c.line) << c.text;
        if (c.rest == nullptr) {
            EXPECT_EQ(rest, nullptr) << c.text;
        } else {
            ASSERT_NE(rest, nullptr) << c.text;
            EXPECT_STREQ(rest, c.rest) << c.text;
        }
    }
}

// The width is never reached here, so only the 255-character line cap ends each line: 300 'a's
// give 255 plus a 45-character rest.
TEST_F(StaticTextTest, AWrappedLineNeverPassesTheBuffer) {
    const std::string word(300, 'a');
    const char* rest = nullptr;
    EXPECT_EQ(Line(word.c_str(), 100000, &rest), std::string(255, 'a'));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(rest), std::string(45, 'a'));

    // 250 'a's and the blank make 251 characters; the 10-character word would pass 255, so the
    // line breaks after the blank.
    const std::string words = std::string(250, 'a') + " " + std::string(10, 'b');
    EXPECT_EQ(Line(words.c_str(), 100000, &rest), std::string(250, 'a') + " ");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "bbbbbbbbbb");

    // 255 'a's fill the cap exactly, and the three blanks after them are skipped, so the rest
    // starts at 'z'.
    const std::string blankAt255 = std::string(255, 'a') + "   z";
    EXPECT_EQ(Line(blankAt255.c_str(), 100000, &rest), std::string(255, 'a'));
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "z");
}

// The argument is the wrap width. With -1 the result matches the static's own 30-pixel width: "aa
// bb " and "cc" give 2 * 13 = 26. At 100 one line fits (13). At 3 no character fits (0). Empty and
// null text both give 0.
TEST_F(StaticTextTest, FullTextHeightCountsLines) {
    StaticText* s = MakeStatic("aa bb cc", 30, 40);
    EXPECT_EQ(s->GetFullTextHeight(-1), 2 * (kF + 1));
    EXPECT_EQ(s->GetFullTextHeight(100), kF + 1);
    EXPECT_EQ(s->GetFullTextHeight(3), 0);
    StaticText* empty = MakeStatic("", 30, 40);
    EXPECT_EQ(empty->GetFullTextHeight(-1), 0);
    StaticText* none = MakeStatic(nullptr, 30, 40);
    EXPECT_EQ(none->GetFullTextHeight(-1), 0);
}

TEST_F(StaticTextTest, WrappedLinesAreDrawnOneFontHeightPlusOneApart) {
    MakeStatic("aa bb cc", 30, 40, kStyleLeftText);
    // "aa bb " inks columns 100-123; "cc" 100-108.
    EXPECT_EQ(TextRows(Rect(90, 40, 200, 120, 0)),
              (std::vector<Row>{{50, 100, 123}, {50 + kF + 1, 100, 108}}));
}

TEST_F(StaticTextTest, DrawingStopsBelowTheBottom) {
    // 20 rows high: lines at T and T + 13; T + 26 is past the bottom.
    MakeStatic("aaaa bbbb cccc", 20, 20, kStyleLeftText);
    // The scanned area reaches y 120, so a third line at 76 would be seen if it were drawn below
    // the static's bottom row, 69.
    const auto rows = TextRows(Rect(90, 40, 200, 120, 0));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].y, 50);
    EXPECT_EQ(rows[1].y, 63);
}

// "ab" advances w = 10 and inks 100-108 when left-aligned. The static spans x 100-159, so R is
// 159. The right case gives 159 - 10 - 1 = 148. With both flags set, right alignment wins. With no
// flag the text is centred at 100 + 30 - 5 + 1 = 126.
TEST_F(StaticTextTest, Alignment) {
    struct Case {
        unsigned long flags;
        int left;
    } cases[] = {
        {kStyleLeftText, 100},
        {kStyleRightText, 100 + 59 - 10 - 1},  // R - w - 1, w = 10
        {kStyleLeftText | kStyleRightText, 100 + 59 - 10 - 1},
        {0, 100 + 60 / 2 - 10 / 2 + 1},  // centred
    };
    // Each case starts from a blank screen and deletes its static afterwards, so only that case's
    // text is scanned.
    for (const Case& c : cases) {
        Blank();
        StaticText* s = MakeStatic("ab", 60, 20, c.flags);
        const auto rows = TextRows(Rect(90, 40, 200, 80, 0));
        ASSERT_EQ(rows.size(), 1u) << c.flags;
        EXPECT_EQ(rows[0].left, c.left) << c.flags;
        s->Hide(1);
        delete s;
    }
}

// "&Players" draws seven glyphs from 100, the last inking 130-133. The '&' marks the P, underlined
// by a 5-pixel row at 50 + kF - 1 = 61. After ParseAmpersand(0), the '&' is drawn as an eighth
// glyph, so the right edge moves to 138 and the underline goes away.
TEST_F(StaticTextTest, AmpersandParsing) {
    StaticText* s = MakeStatic("&Players", 100, 20, kStyleLeftText);
    auto rows = TextRows(Rect(90, 40, 250, 80, 0));
    // Seven glyphs, and the underline under the P one font height down.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{50, 100, 133}));
    EXPECT_EQ(rows[1].y, 50 + kF - 1);
    EXPECT_EQ(rows[1].right - rows[1].left + 1, 5);
    s->Hide(1);
    Blank();
    s->ParseAmpersand(0);
    s->Show();
    rows = TextRows(Rect(90, 40, 250, 80, 0));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{50, 100, 138}));
}

// The static's area keeps the fixture's pattern, so empty text paints neither text nor background.
TEST_F(StaticTextTest, EmptyTextDrawsNothing) {
    Pattern();
    const auto before = Area(Rect(100, 50, 159, 69, 0));
    MakeStatic("", 60, 20);
    EXPECT_EQ(Area(Rect(100, 50, 159, 69, 0)), before);
}

// Showing an owner-draw static sends the parent one request with a null canvas, the control id 3,
// and the static's bounds (bottom 50 + 20 - 1 = 69). The static draws no text of its own.
TEST_F(StaticTextTest, OwnerDrawAsksTheParent) {
    StaticText* s = MakeStatic("ab", 60, 20, kStyleOwnerDraw);
    ASSERT_EQ(parent->drawn.size(), 1u);
    const odstruct od = parent->drawn[0];
    EXPECT_EQ(od.window, s);
    EXPECT_EQ(od.canvas, nullptr);
    EXPECT_EQ(od.controlType, kOwnerDrawStatic);
    EXPECT_EQ(od.controlId, 3);
    EXPECT_EQ(od.left, 100);
    EXPECT_EQ(od.bottom, 69);
    EXPECT_EQ(od.state, 0u);
    EXPECT_TRUE(TextRows(Rect(90, 40, 200, 80, 0)).empty());
    // Disabling repaints, which asks the parent again, now with the disabled state.
    s->Disable();
    ASSERT_EQ(parent->drawn.size(), 2u);
    EXPECT_EQ(parent->drawn[1].state, kOwnerDrawDisabled);
}

// Each handler passes its arguments to the parent unchanged and in call order; 'q' arrives as 113.
TEST_F(StaticTextTest, InputGoesToTheParent) {
    StaticText* s = MakeStatic("ab", 60, 20);
    s->OnChar('q');
    s->OnKeyDown(40);
    s->OnLBDown(101, 51);
    s->OnLBUp(102, 52);
    s->OnMouseMove(103, 53);
    EXPECT_EQ(parent->got, (std::vector<std::string>{"char 113", "key 40", "down 101,51",
                                                     "up 102,52", "move 103,53"}));
    EXPECT_EQ(s->Type(), kTypeStaticText);
}

// SetRestore is called before Show, so the background under the static is saved when it first
// paints.
TEST_F(StaticTextTest, ASavedBackgroundGoesBackBeforeARepaint) {
    Pattern();
    const auto before = Area(Rect(100, 50, 159, 69, 0));
    auto* s = new StaticText("ab", 100, 50, 60, 20, parent, 3, kStyleLeftText);
    // Showing draws "ab" over the saved pattern; the repaint in SetText must put the pattern back
    // before drawing nothing.
    s->SetRestore();
    s->Show();
    s->SetText("", 0);  // repaints: the saved picture comes back, no text is drawn
    EXPECT_EQ(Area(Rect(100, 50, 159, 69, 0)), before);
}

// ---- frames ------------------------------------------------------------------------------------

TEST_F(StaticTextTest, PlainFrameIsSunken) {
    // The frame spans x 100-139 and y 50-79. Top and left edges are entry 2 and bottom and right
    // edges entry 1, the reverse of the inner ring below.
    auto* f = new Frame(nullptr, 100, 50, 40, 30, parent, 4, kStyleNoHitTest);
    f->Paint();  // draws while not shown
    EXPECT_EQ(Pixel(120, 50), Entry(2));
    EXPECT_EQ(Pixel(100, 60), Entry(2));
    EXPECT_EQ(Pixel(120, 79), Entry(1));
    EXPECT_EQ(Pixel(139, 60), Entry(1));
    EXPECT_EQ(f->Type(), kTypeFrame);
}

// The outer ring matches the plain frame. The ring one pixel inside (y 51 and 78, x 101 and 138)
// has the colours swapped.
TEST_F(StaticTextTest, InnerBevelIsRaisedOnePixelInside) {
    auto* f = new Frame(nullptr, 100, 50, 40, 30, parent, 4, kStyleInnerBevel);
    f->Paint();
    EXPECT_EQ(Pixel(120, 50), Entry(2));
    EXPECT_EQ(Pixel(120, 51), Entry(1));
    EXPECT_EQ(Pixel(101, 60), Entry(1));
    EXPECT_EQ(Pixel(120, 78), Entry(2));
    EXPECT_EQ(Pixel(138, 60), Entry(2));
    EXPECT_EQ(Pixel(120, 79), Entry(1));
}

TEST_F(StaticTextTest, GroupBoxLeavesAGapForItsCaption) {
    // A background distinct from colour 0 and from every entry lets gap pixels be told apart from
    // undrawn or edge pixels.
    Screen()->SetColor(0x102030);
    Screen()->fillFlag = 1;
    Screen()->Rectangle(0, 0, 639, 479);
    const uint32_t background = Pixel(0, 0);
    auto* f = new Frame("Saved Games", 100, 50, 120, 60, parent, 4, kStyleGroupBox);
    f->Paint();
    const int w = 11 * 5;  // "Saved Games"
    // The top edge sits two thirds of a line height down: 50 + 24 / 3 = 58. The caption is 11
    // glyphs of 5 pixels, so w = 55 and the gap runs from 106 to 154.
    const int top = 50 + (2 * kF) / 3;
    EXPECT_EQ(Pixel(100, top), Entry(2));
    EXPECT_EQ(Pixel(105, top), Entry(2));
    EXPECT_EQ(Pixel(219, top), Entry(1));  // the right edge is drawn over the top's end
    EXPECT_EQ(Pixel(100 + w + 5, top), Entry(2));
    // The gap: no edge between L + 5 and L + w + 5 (the caption's rows are above it).
    EXPECT_NE(Pixel(106, top), Entry(2));
    EXPECT_NE(Pixel(100 + w + 4, top), Entry(2));
    EXPECT_EQ(Pixel(100 + w + 4, top), background);
    // Nothing above the group box's top edge but the caption.
    EXPECT_EQ(Pixel(100, 50), background);
    EXPECT_EQ(Pixel(219, 50), background);
    // The caption at (L + 6, T + 1), its shadow one pixel right and down.
    EXPECT_EQ(Pixel(106, 51), Entry(3));
    // The caption's first glyph inks 106-109 at row 51; its shadow, shifted right and down,
    // reaches 110 at row 52, a column the white glyph does not cover.
    EXPECT_EQ(Pixel(110, 52), Entry(6));
    EXPECT_EQ(Pixel(100, 109), Entry(1));
    EXPECT_EQ(Pixel(100, 80), Entry(2));
}

}  // namespace
