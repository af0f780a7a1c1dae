/*
 * Checks WordWrap, which copies from text as much as fits both a pixel width and a buffer
 * capacity, reports that piece's width and returns where the next line starts. EvenFont builds a
 * bitmap font whose widths make each expected width easy to count by hand. Wrap surrounds every
 * call with a guard byte and turns the returned pointer into a string. The table test walks
 * blanks, newlines, the flag values 1 and 2 and too-narrow widths; the later tests cover null
 * input, the buffer limit, loops that must end, and kerning in an anti-aliased font.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "aa_font_fixture.h"
#include "graphics/font.h"
#include "graphics/word_wrap.h"
#include "testkit/font_writer.h"

namespace {

// Letters 2 pixels wide, the blank 1, 'z' 0.
std::unique_ptr<Font> EvenFont() {
    // Only widths matter here: 'z' is left at width 0, which the buffer test uses to fill a line
    // without reaching any pixel limit.
    testkit::BitmapFontGlyphs spec;
    spec.height = 1;
    for (int c = 'a'; c <= 'y'; ++c)
        spec.glyphs[c].width = 2;
    spec.glyphs[' '].width = 1;
    const std::vector<uint8_t> bytes = testkit::WriteBitmapFont(spec);
    auto font = std::make_unique<Font>();
    const FontHeader header = FontHeader::Read(bytes.data());
    // The strip is zero-filled at the size the header asks for, so no glyph has any set pixels.
    auto* bits = new uint8_t[header.StripBytes()]();
    font->SetGlyphs(header, bits);
    return font;
}

struct WrapResult {
    std::string line;
    int width = -1;
    std::string rest;
};

WrapResult Wrap(const char* text, int maxWidth, int flags, const void* font, int aa = 0,
                size_t capacity = 64) {
    // WordWrap is told about one byte less than this vector holds; that last byte is preset to '!'
    // and must still read '!' after the call.
    std::vector<char> line(capacity + 1, '!');
    WrapResult r;
    const char* next = WordWrap(text, maxWidth, flags, line.data(), capacity, &r.width, font, aa);
    EXPECT_EQ(line[capacity], '!');  // nothing past the capacity
    r.line = line.data();
    // A null return becomes the text (null), so it can sit in the same string comparisons as real
    // rests.
    r.rest = next ? next : "(null)";
    return r;
}

struct WrapCase {
    const char* text;
    int maxWidth;
    int flags;
    const char* line;
    int width;
    const char* rest;
};

TEST(WordWrapTest, BreaksByBitmapWidths) {
    auto font = EvenFont();
    // Widths with EvenFont: one two is 2*3+1+2*3 = 13, and one two three is 13+1+10 = 24. As the
    // rows expect, flag 2 reads a newline as a blank, and flag 1 drops the rest of a word cut for
    // width up to the next newline. For abcdefgh at width 6, abc takes all 6 pixels, and with no
    // blank the word is cut there.
    const std::vector<WrapCase> cases = {
        {"one two three", 13, 0, "one two", 13, "three"},
        {"one two three", 14, 0, "one two", 13, "three"},
        {"one two three", 40, 0, "one two three", 24, ""},
        {"one\ntwo", 40, 0, "one", 6, "two"},
        {"one\ntwo", 40, 2, "one two", 13, ""},
        {"one\ntwo", 6, 2, "one", 6, "two"},
        {"one\r\ntwo", 40, 0, "one", 6, "\ntwo"},
        {"one\r\ntwo", 40, 2, "one two", 13, ""},
        {"abcdefgh\nnext", 6, 0, "abc", 6, "defgh\nnext"},
        {"abcdefgh\nnext", 6, 1, "abc", 6, "next"},
        {"abcdefgh", 6, 1, "abc", 6, ""},
        {" abcdefgh", 6, 0, " ab", 5, "cdefgh"},  // a blank at width 0 is no break
        {"", 10, 0, "", 0, ""},
        // Not even one character fits: it is taken anyway, so loops end.
        {"abc", 1, 0, "a", 2, "bc"},
        {"abc def", 1, 1, "", 0, ""},
    };
    // Both traces print with any failure, which tells rows with the same text apart.
    for (const WrapCase& wc : cases) {
        SCOPED_TRACE(wc.text);
        SCOPED_TRACE(wc.flags);
        const WrapResult r = Wrap(wc.text, wc.maxWidth, wc.flags, font.get());
        EXPECT_EQ(r.line, wc.line);
        EXPECT_EQ(r.width, wc.width);
        EXPECT_EQ(r.rest, wc.rest);
    }
}

TEST(WordWrapTest, NullTextAndNoLine) {
    auto font = EvenFont();
    char line[8] = "xxx";
    int width = 5;
    EXPECT_EQ(WordWrap(nullptr, 10, 0, line, sizeof line, &width, font.get(), 0), nullptr);
    EXPECT_STREQ(line, "");
    const char* text = "one two";
    EXPECT_EQ(WordWrap(text, 10, 0, nullptr, 0, &width, font.get(), 0), text + 7);
}

TEST(WordWrapTest, NeverWritesPastTheBuffer) {
    auto font = EvenFont();
    // Zero-width characters all "fit": the buffer decides.
    const WrapResult r = Wrap("zzzzzzzzzz", 10, 0, font.get(), 0, 4);
    EXPECT_EQ(r.line, "zzz");
    EXPECT_EQ(r.rest, "zzzzzzz");
    // A full buffer breaks at the last blank like a line that is too wide.
    const WrapResult b = Wrap("ab cdefgh", 100, 0, font.get(), 0, 6);
    EXPECT_EQ(b.line, "ab");
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.rest, "cdefgh");
    // A caller looping until the end gets there, even with room for nothing.
    for (size_t capacity : {size_t{1}, size_t{2}, size_t{5}}) {
        const char* t = "zzzz zz zzzzzzz";
        int lines = 0;
        char line[8];
        int width = 0;
        // Width 0 lets nothing fit, so each call has to move t forward on its own; the 100-line
        // cap turns a stuck loop into a failed check instead of a hang.
        while (*t && lines < 100) {
            t = WordWrap(t, 0, 0, line, capacity, &width, font.get(), 0);
            ++lines;
        }
        EXPECT_EQ(*t, 0) << capacity;
        EXPECT_LT(lines, 100);
    }
}

TEST(WordWrapTest, AntiAliasedWidthsKeepTheirKerning) {
    auto font = aa_test::Attach(testkit::WriteAaFont(aa_test::BasicSpec()));
    // av already includes the kerning inside AV; two pixels more leave no room for the blank plus
    // a second AV.
    const int av = font->TextWidth("AV");
    const WrapResult r = Wrap("AV AV", av + 2, 0, font.get(), 1);
    EXPECT_EQ(r.line, "AV");
    EXPECT_EQ(r.width, av);
    EXPECT_EQ(r.rest, "AV");
    const WrapResult whole = Wrap("AV AV", 100, 0, font.get(), 1);
    EXPECT_EQ(whole.width, font->TextWidth("AV AV"));
    // Taking back a character takes back its kerning too.
    const int kerned = av + font->GlyphOf('V').kernAfter + font->GlyphOf('A').kernBefore;
    const WrapResult cut = Wrap("AVAV", kerned, 0, font.get(), 1);
    EXPECT_EQ(cut.line, "AV");
    EXPECT_EQ(cut.width, kerned);
    EXPECT_EQ(cut.rest, "AV");
}

}  // namespace
