/*
 * Tests AAFont: attaching font data written by the test kit, measuring text with kerning and '&'
 * hot-key marks, blend tables shared between live fonts, and drawing glyph coverage onto 8-, 15-,
 * 16-, 24- and 32-bit canvases under clipping, hot-key underlines, shades and damaged glyph data.
 * The helpers read pixels through the canvas's own address and format, fill a canvas with
 * Rectangle, and list the rows or columns that differ from a background, which most checks compare
 * against. The last test builds a reference loop from the same glyph spec and compares it, pixel
 * for pixel, with the direct 15/16-bit drawing path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aa_font_fixture.h"
#include "graphics/blend_tables.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"

namespace {

using aa_test::Attach;
using aa_test::BasicSpec;
using testkit::AaGlyph;
using testkit::WriteAaFont;

// Reads the raw pixel value in the canvas's own format, so expectations are written in that
// format.
uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    return c.ReadPixel(c.PixelAddress(x, y));
}

// fillFlag 1 makes Rectangle fill; the colour is put back, but fillFlag is left set.
void Fill(Canvas& c, uint32_t value) {
    const uint32_t keep = c.color;
    c.color = value;
    c.fillFlag = 1;
    c.Rectangle(0, 0, c.width - 1, c.height - 1);
    c.color = keep;
}

// Rows of the canvas that hold a pixel other than background.
std::vector<int> InkedRows(const Canvas& c, uint32_t background) {
    std::vector<int> rows;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (At(c, x, y) != background) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// Columns of row y that differ from background.
std::vector<int> InkedColumns(const Canvas& c, int y, uint32_t background) {
    std::vector<int> columns;
    for (int x = 0; x < c.width; ++x)
        if (At(c, x, y) != background) columns.push_back(x);
    return columns;
}

// Both ends included; from > to gives an empty list.
std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

TEST(AAFontTest, WidthsTakeKerningBetweenCharacters) {
    auto font = Attach(WriteAaFont(BasicSpec()));
    ASSERT_TRUE(font->IsLoaded());
    // A's advance 6, A's kerning after -1, V's kerning before -2, V's advance 5: 8 in all.
    EXPECT_EQ(font->TextWidth("AV"), 6 + (-1) + (-2) + 5);
    // The '&' mark adds no width, leading or inside the text.
    EXPECT_EQ(font->HotKeyTextWidth("&AV"), font->TextWidth("AV"));
    EXPECT_EQ(font->HotKeyTextWidth("A&V"), font->TextWidth("AV"));
    EXPECT_EQ(font->CharWidth('A', 0), 6);
    EXPECT_EQ(font->CharWidth('A', 'V'), 6 - 1 - 2);
    // A null character has no width.
    EXPECT_EQ(font->CharWidth(0, 'A'), 0);
    EXPECT_EQ(font->TextWidth(nullptr), 0);
    const uint16_t av[] = {'A', 'V', 0}, hot[] = {'&', 0x141, 'V', 0};
    EXPECT_EQ(font->TextWidth16(av), font->TextWidth("AV"));
    // 0x141 is measured by its low byte, 0x41, which is 'A'.
    EXPECT_EQ(font->HotKeyTextWidth16(hot), font->TextWidth("AV"));  // low bytes only
    EXPECT_EQ(font->CharWidth16(0x141, 0), 6);
}

TEST(AAFontTest, AttachFoldsTheBlankAndChecksTheMagic) {
    auto font = Attach(WriteAaFont(BasicSpec()), 30);
    // The spec's blank has advance 4, kerning before 1 and after -2; attaching folds these into
    // one advance, 4 + 1 - 2 = 3, and zero kerning.
    const AAFont::Glyph blank = font->GlyphOf(' ');
    EXPECT_EQ(blank.advance, 3);
    EXPECT_EQ(blank.kernBefore, 0);
    EXPECT_EQ(blank.kernAfter, 0);
    EXPECT_EQ(font->GetXUnit(), 6);
    EXPECT_EQ(font->GetYUnit(), 3);
    EXPECT_EQ(font->GetId(), 30);
    EXPECT_EQ(font->LineHeight(), 10);

    testkit::AaFontGlyphs wrong = BasicSpec();
    // A changed magic makes Attach refuse the data and leaves the font unloaded.
    wrong.magic = 0x0AAF0AAE;
    int attached = -1;
    auto bad = Attach(WriteAaFont(wrong), 1, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_FALSE(bad->IsLoaded());
    // Four bytes only: refused, widths read 0 and GetXUnit gives -1.
    auto tiny = Attach({0xAF, 0x0A, 0xAF, 0x0A}, 1, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(tiny->TextWidth("AV"), 0);  // no glyph table to read
    EXPECT_EQ(tiny->GetXUnit(), -1);
}

TEST(AAFontTest, SecondAttachReplacesTheData) {
    auto font = Attach(WriteAaFont(BasicSpec()));
    testkit::AaFontGlyphs other = BasicSpec();
    other.glyphs['A'].advance = 9;
    const std::vector<uint8_t> bytes = WriteAaFont(other);
    // No spare byte this time; the accepted block is not freed by the test, the font holding it
    // from here on.
    auto* copy = new uint8_t[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    EXPECT_EQ(font->Attach(copy, bytes.size(), 3), 1);
    EXPECT_EQ(font->CharWidth('A', 0), 9);
}

TEST(AAFontTest, BlendTablesLiveWhileAFontHoldsThem) {
    // Each AAFont adds a user while it lives; the tables exist while the count is above 0 and hold
    // c * v / 8, so [5][200] is 125.
    const int before = BlendTableUsers();
    {
        AAFont a, b;
        EXPECT_EQ(BlendTableUsers(), before + 2);
        ASSERT_NE(BlendTables(), nullptr);
        EXPECT_EQ(BlendTables()[5][200], 5 * 200 / 8);
        EXPECT_EQ(BlendTables()[0][255], 0);
    }
    EXPECT_EQ(BlendTableUsers(), before);
    if (before == 0) {
        EXPECT_EQ(BlendTables(), nullptr);
    }
}

// The true-colour blend routines: each colour byte becomes the level's byte plus the pixel's byte
// scaled by (8 - c) / 8; the 24-bit one changes bytes 0-2 and leaves byte 3, the high one
// changes bytes 1-3 and clears byte 0. Coverage outside 1-6 is no partial pixel.
TEST(AAFontTest, TrueColourBlendRoutinesScaleThePixelByWhatTheCoverageLeaves) {
    // Blend24 and Blend32High are static, so a live font keeps the tables they use.
    AAFont holder;  // keeps the blend tables
    const uint8_t background[4] = {0xD0, 0xE0, 0xF0, 0xAB};
    for (int c = 0; c <= 7; ++c) {
        SCOPED_TRACE(c);
        const bool partial = c >= 1 && c <= 6;
        uint8_t low[4], high[4];
        std::memcpy(low, background, 4);
        std::memcpy(high, background, 4);
        // 0x00102030 is laid out as bytes 30, 20, 10 in the low routine and shifted up one byte
        // for the high one; with c = 4, byte 0 becomes 0x30 + 0xD0 * 4 / 8 = 0x98.
        AAFont::Blend24(0x00102030, c, reinterpret_cast<PixelAddr>(low));
        AAFont::Blend32High(0x10203000, c, reinterpret_cast<PixelAddr>(high));
        const uint8_t levels[3] = {0x30, 0x20, 0x10};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(low[i], partial ? levels[i] + background[i] * (8 - c) / 8 : background[i])
                << i;
            EXPECT_EQ(high[i + 1],
                      partial ? levels[i] + background[i + 1] * (8 - c) / 8 : background[i + 1])
                << i;
        }
        EXPECT_EQ(low[3], 0xAB);
        EXPECT_EQ(high[0], partial ? 0 : 0xD0);
    }
}

// One pixel per coverage value, on every format: full pixels take the colour, partial ones
// colour × c / 8 + background × (8 - c) / 8 per component.
struct FormatCase {
    // make builds a fresh canvas; high sets highColorFlag; mix gives the expected pixel for a
    // partial coverage.
    const char* name;
    std::unique_ptr<Canvas> (*make)();
    uint32_t background;
    uint32_t color;
    bool high;
    uint32_t (*mix)(uint32_t color, uint32_t background, int c);
};

// Per component, given by shift and bit width: a * c / 8 + b * (8 - c) / 8, masked back to the
// width. For the 15-bit red at shift 10, colour 31 and background 22 at c = 4 give 15 + 11 = 26.
uint32_t Mix(uint32_t color, uint32_t background, int c, const std::vector<int>& shifts,
             const std::vector<int>& bits) {
    uint32_t out = 0;
    for (size_t i = 0; i < shifts.size(); ++i) {
        const uint32_t mask = (1u << bits[i]) - 1;
        const uint32_t a = (color >> shifts[i]) & mask, b = (background >> shifts[i]) & mask;
        out |= ((a * c / 8 + b * (8 - c) / 8) & mask) << shifts[i];
    }
    return out;
}

TEST(AAFontTest, CoverageBlendsOnEveryFormat) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(4);
    // Coverage in art: '.' is 0, digits 1-6 are partial, '#' is 8 and 9 counts as full; advance 10
    // for nine columns.
    spec.glyphs['x'] = AaGlyph::FromArt(10, {".123456#9"});
    auto font = Attach(WriteAaFont(spec));
    const std::vector<FormatCase> cases = {
        {"15", [] { return std::unique_ptr<Canvas>(new Canvas15(12, 4)); }, 0x5A53, 0x7C1F, false,
         [](uint32_t a, uint32_t b, int c) {
             return Mix(a, b, c, {0, 5, 10}, {5, 5, 5});
         }},
        {"16", [] { return std::unique_ptr<Canvas>(new Canvas16(12, 4)); }, 0xA5B3, 0xF81F, false,
         [](uint32_t a, uint32_t b, int c) {
             return Mix(a, b, c, {0, 5, 11}, {5, 6, 5});
         }},
        {"24", [] { return std::unique_ptr<Canvas>(new Canvas24(12, 4)); }, 0x205080, 0xF0E0D0,
         false,
         [](uint32_t a, uint32_t b, int c) {
             return Mix(a, b, c, {0, 8, 16}, {8, 8, 8});
         }},
        {"32", [] { return std::unique_ptr<Canvas>(new Canvas32(12, 4)); }, 0xAB205080, 0x00F0E0D0,
         false,
         [](uint32_t a, uint32_t b, int c) {
             // The 32-bit format keeps the background's top byte and mixes only the three low
             // ones.
             return (b & 0xFF000000u) | Mix(a, b, c, {0, 8, 16}, {8, 8, 8});
         }},
        {"32 high", [] { return std::unique_ptr<Canvas>(new Canvas32(12, 4)); }, 0x205080AB,
         0xF0E0D000, true,
         [](uint32_t a, uint32_t b, int c) {
             return Mix(a, b, c, {8, 16, 24}, {8, 8, 8});
         }},
    };
    for (const FormatCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        auto canvas = fc.make();
        canvas->highColorFlag = fc.high ? 1 : 0;
        Fill(*canvas, fc.background);
        canvas->color = fc.color;
        canvas->penX = 1;
        canvas->DrawText("x", 0);  // no font on the canvas: nothing
        EXPECT_EQ(At(*canvas, 2, 0), fc.background);
        canvas->aaFont = font.get();
        canvas->DrawText("x", 0);
        // Pen 1 plus the glyph's advance 10.
        EXPECT_EQ(canvas->penX, 11);
        EXPECT_EQ(At(*canvas, 0, 0), fc.background);
        EXPECT_EQ(At(*canvas, 1, 0), fc.background);  // coverage 0
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(At(*canvas, 1 + c, 0), fc.mix(fc.color, fc.background, c)) << c;
        EXPECT_EQ(At(*canvas, 8, 0), fc.color);  // '#' is 8
        EXPECT_EQ(At(*canvas, 9, 0), fc.color);  // 9 is full too
        EXPECT_EQ(At(*canvas, 10, 0), fc.background);
        EXPECT_EQ(InkedRows(*canvas, fc.background), std::vector<int>{0});
    }
}

TEST(AAFontTest, PenMovesByAdvancesKerningAndTheLastKerningBefore) {
    testkit::AaFontGlyphs spec = BasicSpec();
    // The terminator's kerning before is added after the last character: the pen ends at 3 + 8 + 2
    // = 13, and A's top row '..#' inks column 5.
    spec.glyphs[0].kernBefore = 2;
    auto font = Attach(WriteAaFont(spec));
    Canvas16 c(64, 16);
    c.penX = 3;
    font->DrawText(&c, "AV", 0);
    EXPECT_EQ(c.penX, 3 + font->TextWidth("AV") + 2);
    // V starts at 3 + 6 - 1 - 2: its top row inks columns 0 and 4 of the glyph.
    EXPECT_EQ(InkedColumns(c, 0, 0), (std::vector<int>{5, 6, 10}));
}

TEST(AAFontTest, RowsOutsideTheClipAreNotDrawn) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(6);
    spec.glyphs['I'] = AaGlyph::FromArt(3, {"##", "##", "##", "##", "##", "##"});
    auto font = Attach(WriteAaFont(spec));
    Canvas16 c(16, 16);
    c.color = 0xFFFF;
    // Clip rows 5-8 while the glyph covers rows 2-7: only 5-7 are drawn.
    c.clip = Rect(0, 5, 15, 8, 0);
    c.penX = 2, c.penY = 2;  // rows 2-7: the first three lie above the clip
    font->DrawText(&c, "II", 0);
    EXPECT_EQ(InkedRows(c, 0), Range(5, 7));
    Canvas16 d(16, 16);
    d.color = 0xFFFF;
    d.clip = Rect(0, 0, 15, 4, 0);
    d.penY = 2;  // rows 5-7 lie below
    font->DrawText(&d, "I", 0);
    EXPECT_EQ(InkedRows(d, 0), Range(2, 4));
    Canvas16 e(16, 16);
    // The whole line, rows 5-10, lies below the clip; nothing is drawn and the pen does not
    // advance.
    e.clip = Rect(0, 0, 15, 4, 0);
    e.penY = 5;
    e.penX = 1;
    font->DrawText(&e, "I", 0);
    EXPECT_EQ(InkedRows(e, 0), std::vector<int>{});
    EXPECT_EQ(e.penX, 1);  // nothing drawn, the pen stays
}

TEST(AAFontTest, ColumnsOutsideTheClipAreNotDrawn) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(2);
    spec.glyphs['-'] = AaGlyph::FromArt(4, {"####"});
    auto font = Attach(WriteAaFont(spec));
    Canvas16 c(32, 4);
    c.color = 0xFFFF;
    // Four advances of 4 from pen 2 cover columns 2-17, clipped to 5-12; the pen still moves the
    // full 16 to 18.
    c.clip = Rect(5, 0, 12, 3, 0);
    c.penX = 2;
    font->DrawText(&c, "----", 0);
    EXPECT_EQ(InkedColumns(c, 0, 0), Range(5, 12));
    EXPECT_EQ(c.penX, 18);
}

struct UnderlineCase {
    int penX;
    Rect clip;
    std::vector<int> underline;  // columns of the underline row
};

TEST(AAFontTest, HotKeyUnderlineDependsOnClipping) {
    auto font = Attach(WriteAaFont(BasicSpec()));
    // Pen row 2 plus line height 10 less one: row 11.
    const int lineRow = 2 + 10 - 1;  // the pen's row plus the line height less one
    // Unclipped, the underline under F spans its advance 5 plus kerning after 1, columns 10-15;
    // when the text runs past clip right 18 it spans only the advance; at pen x 0 there is none.
    const std::vector<UnderlineCase> cases = {
        {10, Rect(0, 0, 63, 19, 0), Range(10, 10 + 5 + 1 - 1)},  // adv(F) + ka(F)
        {10, Rect(0, 0, 18, 19, 0), Range(10, 10 + 5 - 1)},      // clipped: adv(F)
        {0, Rect(0, 0, 63, 19, 0), {}},                          // at x 0: none
    };
    for (const UnderlineCase& uc : cases) {
        SCOPED_TRACE(uc.penX);
        Canvas16 c(64, 20);
        c.color = 0xFFFF;
        c.clip = uc.clip;
        c.penX = uc.penX, c.penY = 2;
        font->DrawText(&c, "&File", 1);
        EXPECT_EQ(InkedColumns(c, lineRow, 0), uc.underline);
        EXPECT_EQ(c.penY, 2);
        // F's top row is drawn where the '&' stood.
        EXPECT_EQ(At(c, uc.penX, 2), 0xFFFFu);
    }
}

TEST(AAFontTest, TallLinesGetTwoUnderlineRows) {
    // A line height over 24 adds a second underline row at height - 2 above the one at height - 1.
    for (int height : {24, 25}) {
        SCOPED_TRACE(height);
        auto font = Attach(WriteAaFont(BasicSpec(height)));
        Canvas16 c(40, 40);
        c.color = 0xFFFF;
        c.penX = 4;
        font->DrawText(&c, "&l", 1);
        const std::vector<int> rows = InkedRows(c, 0);
        // Glyph 'l' is five rows tall, drawn at pen y 0.
        std::vector<int> expected = Range(0, 4);  // the glyph
        if (height > 24) expected.push_back(height - 2);
        expected.push_back(height - 1);
        EXPECT_EQ(rows, expected);
    }
}

TEST(AAFontTest, TrailingAmpersandEndsTheText) {
    auto font = Attach(WriteAaFont(BasicSpec()));
    Canvas16 a(40, 16), b(40, 16);
    a.color = b.color = 0xFFFF;
    a.penX = b.penX = 5;
    // A trailing '&' marks nothing: same rows and pen as without it, and no underline on row 9.
    font->DrawText(&a, "Fi&", 1);
    font->DrawText(&b, "Fi", 1);
    EXPECT_EQ(InkedRows(a, 0), InkedRows(b, 0));
    EXPECT_EQ(InkedColumns(a, 9, 0), std::vector<int>{});  // no underline
    EXPECT_EQ(a.penX, b.penX);
}

TEST(AAFontTest, EightBitCanvasDrawsNothingAndKeepsTheCopyInk) {
    auto font = Attach(WriteAaFont(BasicSpec()));
    Canvas8 c(32, 16);
    c.color = 5;
    // Drawing on 8 bits leaves the ink at InkCopy, though InkXor was set, and the pen unmoved.
    c.SetInk(InkXor, -1);
    font->DrawText(&c, "AV", 0);
    EXPECT_EQ(c.InkMode(), InkCopy);
    EXPECT_EQ(InkedRows(c, 0), std::vector<int>{});
    EXPECT_EQ(c.penX, 0);
}

TEST(AAFontTest, UnloadedFontDrawsNothing) {
    testkit::AaFontGlyphs wrong = BasicSpec();
    // Magic 1 is refused, so the font is unloaded and draws nothing.
    wrong.magic = 1;
    auto font = Attach(WriteAaFont(wrong));
    Canvas16 c(32, 16);
    c.color = 0xFFFF;
    font->DrawText(&c, "AV", 0);
    EXPECT_EQ(InkedRows(c, 0), std::vector<int>{});
}

TEST(AAFontTest, SixteenBitTextDrawsItsLowBytes) {
    auto font = Attach(WriteAaFont(BasicSpec()));
    Canvas16 a(64, 16), b(64, 16);
    a.color = b.color = 0xFFFF;
    a.aaFont = font.get();
    // Low bytes 0x46 and 0x6C are 'F' and 'l', so this draws "File".
    const uint16_t text[] = {0x146, 'i', 0x26C, 'e', 0};
    a.DrawText(text, 0);
    font->DrawText(&b, "File", 0);
    EXPECT_EQ(InkedRows(a, 0), InkedRows(b, 0));
    EXPECT_EQ(a.penX, b.penX);
    // 256 characters and a terminator: neither DrawText16 nor DrawTextShaded16 draws anything.
    std::vector<uint16_t> tooLong(256, 'l');
    tooLong.push_back(0);
    Canvas16 c(64, 16);
    c.color = 0xFFFF;
    font->DrawText16(&c, tooLong.data(), 0);
    font->DrawTextShaded16(&c, tooLong.data(), 0, -1);
    EXPECT_EQ(InkedRows(c, 0), std::vector<int>{});
    // At 255 characters the text is drawn; only the first few 'l' glyphs fit the 64 columns,
    // inking rows 0-4.
    tooLong[255] = 0;  // 255 characters are drawn
    font->DrawText16(&c, tooLong.data(), 0);
    EXPECT_EQ(InkedRows(c, 0), Range(0, 4));
}

TEST(AAFontTest, ShadesOtherThanMinusOneDrawPartialCoverageThroughTheInk) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(2);
    // One partial pixel of coverage 3 followed by one full pixel.
    spec.glyphs['x'] = AaGlyph::FromArt(3, {"3#"});
    auto font = Attach(WriteAaFont(spec));
    Canvas16 plain(8, 2), shaded(8, 2);
    plain.color = shaded.color = 0x0841;
    font->DrawTextShaded(&plain, "x", 0, -1);
    // With shade -1 the partial pixel is blended normally; 0x0841 holds components 1, 2 and 1,
    // each scaled by 3/8 to 0 on a zero background.
    EXPECT_EQ(At(plain, 0, 0), 0u);  // 3/8 of 1 per component rounds to 0
    shaded.SetInk(InkOr, -1);
    // Shade 0 keeps the canvas's InkOr and draws the partial pixel as a full one through it.
    font->DrawTextShaded(&shaded, "x", 0, 0);
    EXPECT_EQ(shaded.InkMode(), InkOr);  // kept
    EXPECT_EQ(At(shaded, 0, 0), 0x0841u);
    EXPECT_EQ(At(shaded, 1, 0), 0x0841u);
    // Clipped text still blends its partial coverage.
    Canvas16 clipped(8, 2);
    clipped.color = 0x0841;
    clipped.SetInk(InkOr, -1);
    // With the text clipped to column 0, the partial pixel is blended as with shade -1.
    clipped.clip = Rect(0, 0, 0, 1, 0);
    font->DrawTextShaded(&clipped, "x", 0, 0);
    EXPECT_EQ(At(clipped, 0, 0), 0u);
}

TEST(AAFontTest, ShadesOneToFiveBlendThroughTheInk) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(2);
    spec.glyphs['x'] = AaGlyph::FromArt(3, {"3#"});
    auto font = Attach(WriteAaFont(spec));
    // Shade n sets InkBlend with parameters[n - 1] as its ink parameter: 0, 32, 24, 16, 8.
    const int parameters[5] = {0, 32, 24, 16, 8};
    for (int shade = 1; shade <= 5; ++shade) {
        SCOPED_TRACE(shade);
        Canvas16 c(8, 2);
        Fill(c, 0x4208);
        c.color = 0xFFFF;
        font->DrawTextShaded(&c, "x", 0, shade);
        EXPECT_EQ(c.InkMode(), InkBlend);
        EXPECT_EQ(c.inkParameter, parameters[shade - 1]);
        // Unclipped: the partial pixel is drawn as a full one, both through the blend ink.
        EXPECT_EQ(At(c, 0, 0), At(c, 1, 0));
        EXPECT_EQ(At(c, 2, 0), 0x4208u);
    }
}

// Damaged glyph data: offsets and rows past the end, rows wider than the glyph's advance, rows
// more than the line height, strong negative kerning. Drawing stays inside the clip rectangle
// (and the sanitizer build checks that nothing is read or written outside).
TEST(AAFontTest, DamagedGlyphsStayInBounds) {
    // Damaged glyphs: 'a' with an offset far past the data, 0xFE claiming 200 rows where two
    // exist, 0xFF with coded rows the row count does not fit, 'd' 42 columns wide with advance 1
    // and kerning -100 on both sides, and 'e' with 9 rows on a 4-row line.
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(4);
    spec.glyphs['a'] = AaGlyph::FromArt(2, {"#"});
    spec.glyphs['a'].offsetField = 0xFFFFFFF0u;
    // The last two glyphs of the data: rows past its end.
    spec.glyphs[0xFE] = AaGlyph::FromArt(2, {"#", "#"});
    spec.glyphs[0xFE].rowsField = 200;
    spec.glyphs[0xFF] = AaGlyph::FromArt(2, {});
    spec.glyphs[0xFF].rowsField = 3;
    spec.glyphs[0xFF].codedRows = std::vector<uint8_t>{250, 40, 8, 8, 8, 8};
    spec.glyphs['d'] =
        AaGlyph::FromArt(1, {"##########################################"}, -100, -100);
    spec.glyphs['e'] = AaGlyph::FromArt(2, {"#", "#", "#", "#", "#", "#", "#", "#", "#"});
    std::vector<uint8_t> bytes = WriteAaFont(spec);
    ASSERT_FALSE(bytes.empty());
    int attached = 0;
    auto font = Attach(bytes, 1, &attached);
    ASSERT_EQ(attached, 1);
    // DrawableRows counts only rows that lie in the data: 0 for 'a' and 0xFF, 2 for 0xFE, all 9
    // for 'e'.
    EXPECT_EQ(font->DrawableRows('a'), 0);
    EXPECT_EQ(font->DrawableRows(0xFE), 2);
    EXPECT_EQ(font->DrawableRows(0xFF), 0);
    EXPECT_EQ(font->DrawableRows('e'), 9);
    for (const char* text : {"a\xFE\xFF"
                             "de",
                             "dddd", "eeee",
                             "dda\xFE"
                             "d\xFF"
                             "de"}) {
        SCOPED_TRACE(text);
        Canvas16 c(32, 12);
        c.color = 0xFFFF;
        c.clip = Rect(4, 2, 27, 7, 0);
        // Pens from far left of the canvas, at its edge, at the clip's left, inside it and near
        // its right.
        for (int x : {-40, 0, 4, 10, 26}) {
            c.penX = x, c.penY = 3;
            font->DrawText(&c, text, 0);
        }
        // Every pixel outside clip columns 4-27 and rows 2-7 must stay 0.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (x < 4 || x > 27 || y < 2 || y > 7) {
                    EXPECT_EQ(At(c, x, y), 0u) << x << "," << y;
                }
        // 'e' has 9 rows but the line is 4: rows 3-6 at most.
        for (int y : InkedRows(c, 0))
            EXPECT_LE(y, 6);
    }
}

// Writes a raw 16-bit value, so both canvases get the same background, including the top bit in
// 15-bit pixels.
void Put16(Canvas& c, int x, int y, uint32_t value) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(reinterpret_cast<uint8_t*>(c.PixelAddress(x, y)), &v, 2);
}

// The direct 15/16-bit path against a plain loop over the glyphs' coverage, through the
// per-pixel blend routines: every clip side, odd and even pens, glyphs of 1 to 19 columns with
// runs of every coverage value, on a background whose 15-bit pixels may hold the top bit.
TEST(AAFontTest, DirectWordPathMatchesAPlainLoop) {
    constexpr int kLine = 6;
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(kLine);
    // 0 and 8 appear more often to make runs; 200 lies past 8 and, like 7, counts as full in the
    // reference.
    const uint8_t values[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 200};
    uint32_t seed = 99;
    // A fixed-seed linear congruential generator, so every run draws the same glyphs and
    // backgrounds.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const struct {
        char c;
        int width;
        int8_t kernBefore, kernAfter;
    } shapes[] = {{'a', 1, 0, 0}, {'b', 7, -1, 1}, {'c', 19, 2, -3}, {'d', 4, 0, 0}};
    for (const auto& shape : shapes) {
        AaGlyph& g = spec.glyphs[static_cast<uint8_t>(shape.c)];
        // Advance is the width plus one, leaving a blank column after each glyph.
        g.advance = static_cast<uint8_t>(shape.width + 1);
        g.kernBefore = shape.kernBefore, g.kernAfter = shape.kernAfter;
        for (int row = 0; row < kLine; ++row) {
            std::vector<uint8_t> line(size_t(shape.width));
            if (row != 3)  // one empty row
                for (uint8_t& v : line)
                    v = values[next() % sizeof values];
            g.rows.push_back(line);
        }
    }
    auto font = Attach(WriteAaFont(spec));
    ASSERT_TRUE(font->IsLoaded());

    struct ClipCase {
        Rect clip;
        int penX, penY;
    };
    const ClipCase clips[] = {
        {Rect(0, 0, 47, 11, 0), 3, 2},  {Rect(0, 0, 47, 11, 0), 0, 0},
        {Rect(7, 0, 47, 11, 0), 2, 3},  {Rect(0, 0, 20, 11, 0), 1, 2},
        {Rect(5, 4, 25, 6, 0), 4, 2},   {Rect(0, 0, 47, 11, 0), -3, 6},
        {Rect(6, 0, 30, 11, 0), 11, 1}, {Rect(0, 3, 47, 11, 0), 5, 0},
    };
    for (int bits : {15, 16}) {
        for (const char* text : {"a", "abc", "cba dd", "bbbb", "cdcdc"}) {
            for (const ClipCase& cc : clips) {
                SCOPED_TRACE(testing::Message()
                             << bits << " '" << text << "' pen " << cc.penX << "," << cc.penY
                             << " clip " << cc.clip.left << "-" << cc.clip.right);
                auto make = [bits]() -> std::unique_ptr<Canvas> {
                    if (bits == 15) return std::make_unique<Canvas15>(48, 12);
                    return std::make_unique<Canvas16>(48, 12);
                };
                auto drawn = make(), expected = make();
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const uint32_t v = next() & 0xFFFF;
                        Put16(*drawn, x, y, v);
                        Put16(*expected, x, y, v);
                    }
                const uint32_t color = bits == 15 ? 0x5EF3 : 0xC9A6;
                drawn->color = color;
                drawn->clip = cc.clip;
                drawn->penX = cc.penX, drawn->penY = cc.penY;
                font->DrawText(drawn.get(), text, 0);

                // The plain loop: clipped text keeps to its own columns inside the clip.
                const int width = font->TextWidth(text);
                // Text counts as clipped when any part of its box, the full width by kLine rows
                // from the pen, lies outside the clip.
                const bool clipped = cc.penX < cc.clip.left || cc.penY < cc.clip.top ||
                                     cc.penX + width - 1 > cc.clip.right ||
                                     cc.penY + kLine - 1 > cc.clip.bottom;
                // Clipped text draws only in its own columns inside the clip; unclipped text lies
                // wholly inside, so the clip's edges bound nothing.
                const int left = clipped ? std::max(cc.penX, cc.clip.left) : cc.clip.left;
                const int right =
                    clipped ? std::min(cc.penX + width - 1, cc.clip.right) : cc.clip.right;
                // levels[k] is the colour scaled by k/8 per component, the level passed to the
                // blend routines for coverage k; with k = 0 it is 0.
                uint32_t levels[8] = {};
                const int shifts[3] = {0, 5, bits == 15 ? 10 : 11};
                const int widths[3] = {5, bits == 15 ? 5 : 6, 5};
                for (int k = 0; k < 8; ++k)
                    for (int i = 0; i < 3; ++i)
                        levels[k] |= (((color >> shifts[i]) & ((1u << widths[i]) - 1)) * k / 8)
                                     << shifts[i];
                // Address in the drawn canvas of the start of the last run of full pixels inside
                // the columns; after drawing, sourcePosition must equal it.
                PixelAddr lastRun = 0;
                int x = cc.penX;
                for (const char* t = text; *t; ++t) {
                    const AaGlyph& g = spec.glyphs[static_cast<uint8_t>(*t)];
                    // A blank draws no rows but still advances the pen.
                    for (int row = 0; row < int(g.rows.size()) && *t != ' '; ++row) {
                        const int y = cc.penY + row;
                        // Rows outside the clip are skipped before runs are tracked, so they do
                        // not set lastRun.
                        if (y < cc.clip.top || y > cc.clip.bottom) continue;
                        bool inRun = false;
                        for (int i = 0; i < int(g.rows[size_t(row)].size()); ++i) {
                            const int px = x + i;
                            const uint8_t v = g.rows[size_t(row)][size_t(i)];
                            const bool full = v >= 7 && px >= left && px <= right;
                            if (full && !inRun) lastRun = drawn->PixelAddress(px, y);
                            inRun = full;
                            // Pixels outside the columns or with coverage 0 are left as they were.
                            if (px < left || px > right || v == 0) continue;
                            const PixelAddr at = expected->PixelAddress(px, y);
                            if (v >= 7) {
                                Put16(*expected, px, y, color);
                            } else if (bits == 15) {
                                AAFont::Blend15(levels[v], v, at);
                            } else {
                                AAFont::Blend16(levels[v], v, at);
                            }
                        }
                    }
                    const uint8_t following = static_cast<uint8_t>(t[1]);
                    // The next character's kerning before is added; at the end t[1] is the
                    // terminator, whose glyph has none here.
                    x += g.advance + g.kernAfter + spec.glyphs[following].kernBefore;
                }
                for (int y = 0; y < 12; ++y)
                    for (int px = 0; px < 48; ++px)
                        ASSERT_EQ(At(*drawn, px, y), At(*expected, px, y)) << px << "," << y;
                if (lastRun != 0) {
                    EXPECT_EQ(drawn->sourcePosition, lastRun);
                }
                // The drawing path must leave the pen where the reference loop ends.
                EXPECT_EQ(drawn->penX, x);
            }
        }
    }
}

}  // namespace
