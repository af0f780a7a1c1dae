// The caption attribute language: a table of item texts and what they give.
#include "windows/caption_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parsed holds what one ParseCaption call gives: the returned pointer, the caption buffer that
// pointer may lead into, and the attributes the text filled in.
struct Parsed {
    const char* result = nullptr;
    // The caption is copied into this buffer; CaptionStopsAt255CharactersButLaterKeysCount shows a
    // longer caption is cut to 255 characters.
    char caption[kCaptionBufferSize] = {};
    CaptionAttributes a;
};

// x, y, w and h are preset to 1, 2, 3 and 4 so that a test can tell a position the text set from
// one it left alone; every other field keeps CaptionAttributes' own defaults.
Parsed Parse(const char* text) {
    Parsed p;
    p.a.x = 1;
    p.a.y = 2;
    p.a.w = 3;
    p.a.h = 4;
    p.result = ParseCaption(text, p.a, p.caption);
    return p;
}

// A null result becomes "<null>" so that EXPECT_EQ can compare it as a string and print it on
// failure.
std::string Caption(const Parsed& p) {
    return p.result == nullptr ? "<null>" : std::string(p.result);
}

// Copies the frame order up to and including the first negative entry, the end mark, or all
// kOrderSize entries if none is negative; "a:01" gives {0, 1, -1}.
std::vector<int> Order(const CaptionAttributes& a) {
    std::vector<int> v;
    for (int k = 0; k < CaptionAttributes::kOrderSize; ++k) {
        v.push_back(a.order[k]);
        if (a.order[k] < 0) break;
    }
    return v;
}

TEST(ParseCaption, PictureButtonItemSetsEveryAttribute) {
    const Parsed p =
        Parse("x:291 y:217 w:24 h:23  &1   f:puzzle.ls s:keya01.gif n:2 a:01 d:200 o:5 i:-3 J:7");
    EXPECT_EQ(Caption(p), "&1");
    // The caption is returned from the caller's buffer, not from the item text.
    EXPECT_EQ(p.result, p.caption);
    EXPECT_EQ(p.a.x, 291);
    EXPECT_EQ(p.a.y, 217);
    EXPECT_EQ(p.a.w, 24);
    EXPECT_EQ(p.a.h, 23);
    EXPECT_STREQ(p.a.library, "puzzle.ls");
    EXPECT_STREQ(p.a.sprite, "keya01.gif");
    EXPECT_EQ(p.a.frames, 2);
    EXPECT_EQ(Order(p.a), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(p.a.delay, 200);
    EXPECT_EQ(p.a.o, 5);
    EXPECT_EQ(p.a.i, -3);
    EXPECT_EQ(p.a.j, 7);
}

TEST(ParseCaption, OutputsWithoutTheirKeyKeepTheirPresets) {
    const Parsed p = Parse("Load");
    EXPECT_EQ(Caption(p), "Load");
    EXPECT_EQ(p.a.x, 1);
    EXPECT_EQ(p.a.h, 4);
    EXPECT_STREQ(p.a.library, "");
    EXPECT_STREQ(p.a.sprite, "");
    EXPECT_EQ(p.a.frames, 0);
    EXPECT_EQ(p.a.order[0], CaptionAttributes::kOrderNone);
    EXPECT_EQ(p.a.delay, 150);
    // o, i and j are checked here only through their sum.
    EXPECT_EQ(p.a.o + p.a.i + p.a.j, 0);
}

struct CaptionCase {
    const char* text;
    const char* caption;  // "<null>" for a null result
    int x;
};

// Each CaptionCase runs through GivesTheCaptionAndX, and the item text is printed with any
// failure.
class CaptionTable : public testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTable, GivesTheCaptionAndX) {
    const Parsed p = Parse(GetParam().text);
    EXPECT_EQ(Caption(p), GetParam().caption) << GetParam().text;
    EXPECT_EQ(p.a.x, GetParam().x) << GetParam().text;
}

// "x:12abc" sets x to 12 and leaves no caption, while "x:abc" sets x to 0; a text with only keys
// in it gives a null result.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionTable,
    testing::Values(
        // Blanks before a key word are not copied; blanks before a caption word are.
        CaptionCase{"Scroll slot     x:30   y:230 w:25   h:18", "Scroll slot", 30},
        CaptionCase{"  Slow x:225 y:300", "  Slow", 225}, CaptionCase{"X:10 Up", "Up", 10},
        // A key without a value, or a letter that is no key, is caption text.
        CaptionCase{"Go x:", "Go x:", 1}, CaptionCase{"q:5 Go", "q:5 Go", 1},
        // The value is read past the blank, and the next word is still caption text.
        CaptionCase{"x: 12", "12", 12}, CaptionCase{"^a: b^ end", "a: b end", 1},
        CaptionCase{"go ^x:5^", "gox:5", 1}, CaptionCase{"^open", "open", 1},
        CaptionCase{"a^b", "a^b", 1}, CaptionCase{"x:5 y:6 w:7", "<null>", 5},
        CaptionCase{"Ok  ", "Ok  ", 1}, CaptionCase{"  ", "  ", 1},
        CaptionCase{"x:-40 y", "y", -40}, CaptionCase{"x:12abc", "<null>", 12},
        CaptionCase{"x:abc", "<null>", 0},
        // Beyond 16 bits the position saturates rather than wrapping.
        CaptionCase{"x:70000", "<null>", 32767},
        CaptionCase{"x:-99999999999999999999", "<null>", -32768}));

// A null text gives a null result; an empty text gives back the same pointer, not the caption
// buffer.
TEST(ParseCaption, NullAndEmptyTexts) {
    CaptionAttributes a;
    char caption[kCaptionBufferSize];
    EXPECT_EQ(ParseCaption(nullptr, a, caption), nullptr);
    const char* empty = "";
    EXPECT_EQ(ParseCaption(empty, a, caption), empty);
}

// "a:0x1" stops at the 'x' and gives {0, -1}. Of 23 digits only 19 are kept, and the end mark goes
// in slot 19: slot 18 holds the nineteenth digit, 1.
TEST(ParseCaption, FrameOrderStopsAtANonDigitAndAfterNineteen) {
    EXPECT_EQ(Order(Parse("a:0x1").a), (std::vector<int>{0, -1}));
    EXPECT_EQ(Order(Parse("a:x").a), (std::vector<int>{-1}));
    const Parsed p = Parse("a:98765432109876543210123");
    ASSERT_EQ(Order(p.a).size(), 20u);
    EXPECT_EQ(p.a.order[18], 1);
    EXPECT_EQ(p.a.order[19], CaptionAttributes::kOrderEnd);
}

// The sprite name is cut to 12 characters and the library name to 269, and the caption after an
// overlong value is still read.
TEST(ParseCaption, LongNamesAreCut) {
    EXPECT_STREQ(Parse("s:abcdefghijklmnop.gif").a.sprite, "abcdefghijkl");
    const std::string library(400, 'L');
    const Parsed p = Parse(("f:" + library + " ok").c_str());
    EXPECT_EQ(std::string(p.a.library), std::string(269, 'L'));
    EXPECT_EQ(Caption(p), "ok");
}

// The caption stops filling at 255 characters, so " tail" is dropped, but the parse goes on and
// still reads x:77.
TEST(ParseCaption, CaptionStopsAt255CharactersButLaterKeysCount) {
    const std::string longWord(300, 'c');
    const Parsed p = Parse((longWord + " tail x:77").c_str());
    EXPECT_EQ(Caption(p), std::string(255, 'c'));
    EXPECT_EQ(p.a.x, 77);
}

}  // namespace
