/*
 * Builds bitmap fonts with the test kit, on disk or in memory, and checks LoadFontFile,
 * Font::SetGlyphs and the font cache. The checks cover glyph and text widths with '&' counted or
 * skipped, the 1-bit strip canvas and its copy, the narrowing of glyphs that run past the strip,
 * the average width, null results for missing or truncated files, and the cache's name-keyed slots
 * with replacement and release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/canvas1.h"
#include "graphics/canvas8.h"
#include "graphics/font.h"
#include "testkit/font_writer.h"
#include "testkit/scoped_temp_dir.h"

namespace {

using testkit::BitmapFontGlyphs;
using testkit::WriteBitmapFont;

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// 'F' 3 wide, 'i' 1, '&' 2, height 3.
BitmapFontGlyphs SmallSpec() {
    BitmapFontGlyphs spec;
    spec.height = 3;
    spec.SetGlyph('F', {"###", "##.", "#.."});
    spec.SetGlyph('i', {"#", ".", "#"});
    spec.SetGlyph('&', {"##", "##", "##"});
    return spec;
}

TEST(FontTest, LoadsAFontFile) {
    testkit::ScopedTempDir dir;
    const std::string path = dir.File("small.fnt");
    ASSERT_TRUE(testkit::WriteTextFile(path, Bytes(WriteBitmapFont(SmallSpec()))));
    Font* font = LoadFontFile(path.c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, 3);
    // The strip width is counted in bytes, so 1 byte holds 8 columns and the strip canvas is 8
    // pixels wide.
    EXPECT_EQ(font->header.stripWidth, 1);  // 6 columns
    EXPECT_EQ(font->CharWidth('F'), 3);
    EXPECT_EQ(font->CharWidth(0), 0);
    EXPECT_EQ(font->TextWidth("Fi"), 4);
    EXPECT_EQ(font->HotKeyTextWidth("&Fi"), font->TextWidth("Fi"));
    // Plain TextWidth counts the '&' glyph's 2 columns: 2 + 3 + 1 = 6.
    EXPECT_EQ(font->TextWidth("&Fi"), 6);
    // Integer division, so the expected average width is 0.
    EXPECT_EQ(font->averageWidth, 4 / 52);
    ASSERT_NE(font->strip, nullptr);
    ASSERT_NE(font->stripCopy, nullptr);
    EXPECT_EQ(font->strip->width, 8);
    EXPECT_EQ(font->stripCopy->height, 3);
    // '&' at columns 0-1, F at 2-4, i at 5; set pixels are non-zero in the copy.
    const std::vector<std::string> expected = {"######..", "####....", "###..#.."};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool set = expected[y][x] == '#';
            EXPECT_EQ(font->strip->ReadPixel(font->strip->PixelAddress(x, y)), set ? 1u : 0u);
            EXPECT_EQ(font->stripCopy->ReadPixel(font->stripCopy->PixelAddress(x, y)) != 0, set);
        }
    }
    // The name field keeps at most 12 characters.
    EXPECT_EQ(std::string(font->name).size(), 12u);
    EXPECT_EQ(std::string(font->name), path.substr(0, 12));
    delete font;
}

TEST(FontTest, MissingOrShortFilesGiveNull) {
    testkit::ScopedTempDir dir;
    EXPECT_EQ(LoadFontFile(dir.File("none.fnt").c_str()), nullptr);
    EXPECT_EQ(LoadFontFile(nullptr), nullptr);
    const std::string whole = Bytes(WriteBitmapFont(SmallSpec()));
    // An empty file, a 771-byte file and one a byte short of the whole must each give null.
    for (size_t size : {size_t{0}, size_t{771}, whole.size() - 1}) {
        const std::string path = dir.File("short.fnt");
        ASSERT_TRUE(testkit::WriteTextFile(path, whole.substr(0, size)));
        EXPECT_EQ(LoadFontFile(path.c_str()), nullptr) << size;
    }
}

TEST(FontTest, GlyphsPastTheStripAreNarrowed) {
    BitmapFontGlyphs spec = SmallSpec();
    // In a 16-column strip, W starting at column 4 can keep only 16 − 4 = 12 columns, and X
    // starting at 300 lies wholly past the strip and gets width 0.
    spec.glyphs['W'].width = 20;
    spec.glyphs['W'].x = 4;
    spec.glyphs['X'].width = 5;
    spec.glyphs['X'].x = 300;
    spec.stripWidthBytes = 2;  // 16 columns
    const std::vector<uint8_t> bytes = WriteBitmapFont(spec);
    Font font;
    // 2 bytes per strip row × 3 rows.
    auto* bits = new uint8_t[2 * 3];
    std::copy(bytes.begin() + FontHeader::kSize, bytes.end(), bits);
    font.SetGlyphs(FontHeader::Read(bytes.data()), bits);
    EXPECT_EQ(font.CharWidth('W'), 12);
    EXPECT_EQ(font.CharWidth('X'), 0);
    EXPECT_EQ(font.CharWidth('F'), 3);
}

// The program's own 8 × 15 font: 193 characters of 8 pixels in a 193-byte strip.
TEST(FontTest, EvenWidthFontAveragesItsWidth) {
    BitmapFontGlyphs spec;
    spec.height = 15;
    for (int c = 32; c < 32 + 193; ++c)
        spec.glyphs[c].width = 8;
    const std::vector<uint8_t> bytes = WriteBitmapFont(spec);
    Font font;
    // 193 bytes per row × 15 rows, zero-filled; 193 bytes give a strip 193 × 8 = 1544 pixels wide.
    auto* bits = new uint8_t[193 * 15]();
    font.SetGlyphs(FontHeader::Read(bytes.data()), bits);
    EXPECT_EQ(font.header.stripWidth, 193);
    EXPECT_EQ(font.strip->width, 1544);
    EXPECT_EQ(font.averageWidth, 8);
}

TEST(FontTest, EmptyHeaderMakesAnEmptyFont) {
    Font font;
    // An all-zero header gives no glyphs, so any text measures 0 and the average width is 0.
    font.SetGlyphs(FontHeader{}, new uint8_t[1]);
    EXPECT_EQ(font.TextWidth("abc"), 0);
    EXPECT_EQ(font.averageWidth, 0);
}

TEST(FontTest, CacheKeepsTenFontsByName) {
    testkit::ScopedTempDir dir;
    const std::string bytes = Bytes(WriteBitmapFont(SmallSpec()));
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) {
        // Each name is longer than the 12 characters the font keeps in its name field, yet lookups
        // must still match.
        names.push_back(dir.File("a-rather-long-font-name-" + std::to_string(i) + ".fnt"));
        ASSERT_TRUE(testkit::WriteTextFile(names.back(), bytes));
    }
    std::vector<Font*> fonts;
    for (int i = 0; i < 10; ++i)
        fonts.push_back(GetCachedFont(names[i].c_str()));
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(fonts[i], nullptr);
        EXPECT_EQ(GetCachedFont(names[i].c_str()), fonts[i]);  // long names still match
    }
    // All slots full: the tenth is replaced.
    Font* eleventh = GetCachedFont(names[10].c_str());
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(GetCachedFont(names[0].c_str()), fonts[0]);
    EXPECT_EQ(GetCachedFont(names[10].c_str()), eleventh);
    // Releasing a cached font empties its slot, while a font the cache never handed out is
    // ignored.
    ReleaseCachedFont(fonts[3]);
    Font outsider;
    ReleaseCachedFont(&outsider);  // not in the cache: left alone
    EXPECT_EQ(GetCachedFont(dir.File("missing.fnt").c_str()), nullptr);  // takes slot 3
    // Slot 3 was taken by the missing file's null entry, so this loads names[3] again as a new
    // font.
    Font* again = GetCachedFont(names[3].c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->height, 3);
    FreeCachedFonts();
    // The second call must cope with a cache the first call already emptied.
    FreeCachedFonts();
}

}  // namespace
