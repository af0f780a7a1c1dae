/*
 * Draws text from a small bitmap font built in memory by the test kit, then compares the canvas,
 * turned into rows of '#' and '.', with expected pictures. The direct writer is checked for
 * hot-key text on 15-, 16-, 24- and 32-bit canvases, for clipping, and for drawing nothing without
 * a font or on an 8-bit canvas. The blitting paths on a 1-bit canvas and through DrawFontText are
 * checked for how the current ink, the key colour and key skipping decide which glyph pixels land,
 * and for how far the pen moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/canvas1.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/font.h"
#include "testkit/font_writer.h"

namespace {

uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    return c.ReadPixel(c.PixelAddress(x, y));
}

// The canvas as rows of '#' (not 0) and '.'.
std::vector<std::string> Picture(const Canvas& c) {
    std::vector<std::string> rows;
    for (int y = 0; y < c.height; ++y) {
        std::string row;
        for (int x = 0; x < c.width; ++x)
            row += At(c, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// F 3 wide, i 1, l 1, e 2, '&' 2; height 4, the last row empty for the underline.
std::unique_ptr<Font> SmallFont() {
    // The test kit writes the glyph spec as font-file bytes; the header is read back and the glyph
    // bits after it are copied into a new array handed to SetGlyphs.
    testkit::BitmapFontGlyphs spec;
    spec.height = 4;
    spec.SetGlyph('F', {"###", "##.", "#..", "..."});
    spec.SetGlyph('i', {"#", ".", "#", "."});
    spec.SetGlyph('l', {"#", "#", "#", "."});
    spec.SetGlyph('e', {"##", "#.", "##", ".."});
    spec.SetGlyph('&', {"##", "##", "##", "##"});
    spec.SetGlyph('z', {});
    const std::vector<uint8_t> bytes = testkit::WriteBitmapFont(spec);
    auto font = std::make_unique<Font>();
    FontHeader header = FontHeader::Read(bytes.data());
    auto* bits = new uint8_t[header.StripBytes()];
    std::copy(bytes.begin() + FontHeader::kSize, bytes.end(), bits);
    font->SetGlyphs(header, bits);
    return font;
}

// "&File" marks F as the hot key: F fills columns 0-2, i 3, l 4 and e 5-6, so the text is 7 wide,
// and the last row underlines F.
const std::vector<std::string> kFileUnderlined = {
    "#######...",
    "##..##....",
    "#..####...",
    "###.......",
};

struct DirectCase {
    const char* name;
    std::unique_ptr<Canvas> (*make)();
};

const std::vector<DirectCase> kDirectFormats = {
    {"15", [] { return std::unique_ptr<Canvas>(new Canvas15(10, 4)); }},
    {"16", [] { return std::unique_ptr<Canvas>(new Canvas16(10, 4)); }},
    {"24", [] { return std::unique_ptr<Canvas>(new Canvas24(10, 4)); }},
    {"32", [] { return std::unique_ptr<Canvas>(new Canvas32(10, 4)); }},
};

TEST(CanvasTextTest, HotKeyTextOnEveryDirectFormat) {
    auto font = SmallFont();
    for (const DirectCase& dc : kDirectFormats) {
        SCOPED_TRACE(dc.name);
        auto c = dc.make();
        c->font = font.get();
        c->SetColor(0xFFFFFF);
        c->penX = 3, c->penY = 1;
        c->DrawHotKeyTextAt(0, 0, "&File");
        EXPECT_EQ(Picture(*c), kFileUnderlined);
        EXPECT_EQ(c->penX, 3);
        EXPECT_EQ(c->penY, 1);
        // SetColor stored the converted white in color, and that stored value is what lands in the
        // pixels.
        EXPECT_EQ(At(*c, 0, 0), c->color);
        auto plain = dc.make();
        plain->font = font.get();
        plain->color = 1;
        plain->DrawHotKeyText("&File", 0);  // '&' drawn, the width still counts without it
        // The 7-pixel width leaves no room for e once '&' takes columns 0-1: F moves to 2-4, i to
        // 5 and l to 6.
        EXPECT_EQ(Picture(*plain), (std::vector<std::string>{"#######...", "####..#...",
                                                             "###..##...", "##........"}));
    }
}

TEST(CanvasTextTest, DirectWriterClipsRowsAndColumns) {
    auto font = SmallFont();
    Canvas16 c(10, 4);
    c.font = font.get();
    c.color = 0xFFFF;
    // Clip coordinates are inclusive: only columns 2-7 of rows 1 and 2 survive.
    c.clip = Rect(2, 1, 7, 2, 0);
    c.DrawHotKeyTextAt(0, 0, "&File");
    EXPECT_EQ(Picture(c),
              (std::vector<std::string>{"..........", "....##....", "...####...", ".........."}));
    Canvas16 away(10, 4);
    away.font = font.get();
    away.color = 0xFFFF;
    // Each call places the text wholly outside the canvas: below it, left of it (the 7-pixel text
    // ends before column 0) and right of it.
    away.DrawHotKeyTextAt(0, 4, "File");
    away.DrawHotKeyTextAt(-20, 0, "File");
    away.DrawHotKeyTextAt(10, 0, "File");
    EXPECT_EQ(Picture(away), std::vector<std::string>(4, ".........."));
    Canvas16 none(10, 4);
    none.DrawHotKeyTextAt(0, 0, "File");  // no font
    EXPECT_EQ(Picture(none), std::vector<std::string>(4, ".........."));
}

TEST(CanvasTextTest, EightBitCanvasWritesNoBitmapText) {
    auto font = SmallFont();
    Canvas8 c(10, 4);
    c.font = font.get();
    c.color = 9;
    c.DrawHotKeyTextAt(0, 0, "&File");
    EXPECT_EQ(Picture(c), std::vector<std::string>(4, ".........."));
}

// The blitting version: glyph pixels through the ink (key skipping leaves the background),
// the hot key underlined one pixel short of its width.
TEST(CanvasTextTest, BlittedTextOnOneBitCanvas) {
    auto font = SmallFont();
    Canvas1 c(10, 4);
    std::ranges::fill(c.PixelBytes(), 0);
    c.font = font.get();
    c.color = 1;
    // With key colour 0 and key skipping on, the glyphs' zero bits leave the background untouched.
    c.keyColor = 0;
    c.inkKey |= kInkKeySkip;
    c.SetInk(InkCopy, -1);
    c.penX = 0;
    c.DrawHotKeyText("&File", 1);
    // The pen advances by the 7-pixel width, with '&' not counted.
    EXPECT_EQ(c.penX, 7);
    EXPECT_EQ(Picture(c),
              (std::vector<std::string>{"#######...", "##..##....", "#..####...", "##........"}));
}

TEST(CanvasTextTest, FontTextBlitsWithTheCurrentInk) {
    auto font = SmallFont();
    Canvas16 c(10, 4);
    c.font = font.get();
    c.color = 0x1234;
    c.inkKey |= kInkKeySkip;
    c.SetInk(InkCopy, -1);
    c.penX = 4;
    // Drawing at a given position leaves the pen where it was and copies the canvas colour into
    // gMonoForeground.
    c.DrawFontText(1, 0, "Fi");
    EXPECT_EQ(c.penX, 4);
    EXPECT_EQ(gMonoForeground, 0x1234u);
    EXPECT_EQ(At(c, 1, 0), 0x1234u);
    EXPECT_EQ(At(c, 4, 0), 0x1234u);
    // The gap in i at (4, 1) is a zero bit, which key skipping leaves at the background's 0.
    EXPECT_EQ(At(c, 4, 1), 0u);
    Canvas16 d(10, 4);
    d.font = font.get();
    d.color = 0x1234;
    d.DrawFontText("Fi");
    // Without a position the pen advances by F's 3 pixels plus i's 1.
    EXPECT_EQ(d.penX, 4);
    EXPECT_EQ(At(d, 2, 1), 0u);  // without key skipping the 0 bits draw the key colour 0
    Canvas16 none(10, 4);
    none.DrawFontText("Fi");
    // With no font nothing is drawn and the pen does not move.
    EXPECT_EQ(none.penX, 0);
}

}  // namespace
