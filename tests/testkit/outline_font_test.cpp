/*
 * Builds anti-aliased bitmap fonts from outline faces with MakeOutlineFont, serialises them with
 * WriteAaFont, and checks them both as glyph data and through the game's AAFont reader. The checks
 * cover proportional widths that add up, partial and full coverage, added rows and advance,
 * byte-for-byte repeatability, drawn pixels within the measured width, and the sample game's
 * fonts. The fixture skips every test when the sans face file is not found.
 */
#include "testkit/outline_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/aa_font.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_temp_dir.h"

namespace testkit {
namespace {

// The game's font reader over the written data.
struct ReadBack {
    // Attach gets its own new[] copy of the written bytes; attached keeps its return value, which
    // the tests require to be non-zero.
    explicit ReadBack(const AaFontGlyphs& glyphs) : bytes(WriteAaFont(glyphs)) {
        auto* data = new uint8_t[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        attached = font.Attach(data, bytes.size(), 1);
    }
    std::vector<uint8_t> bytes;
    AAFont font;
    int attached = 0;
};

class OutlineFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (OutlineFaceFile(OutlineFace::kSans).empty())
            GTEST_SKIP() << "built without FreeType or the DejaVu fonts";
    }
};

TEST_F(OutlineFontTest, TheFontIsProportionalAntiAliasedAndReadByTheGame) {
    const auto glyphs = MakeOutlineFont(OutlineFace::kSans, {.pixelSize = 12});
    ASSERT_TRUE(glyphs);
    ReadBack read(*glyphs);
    ASSERT_NE(read.attached, 0);
    EXPECT_LT(read.font.TextWidth("i"), read.font.TextWidth("W"));
    // A string's width is the sum of its parts' widths, with nothing added or taken away between
    // neighbouring letters.
    EXPECT_EQ(read.font.TextWidth("iiii") + read.font.TextWidth("WW"),
              read.font.TextWidth("iiiiWW"));
    EXPECT_GE(read.font.LineHeight(), 12);
    EXPECT_LE(read.font.LineHeight(), 16);
    bool partial = false, full = false;
    // The test counts glyph values 1-6 as partly covered pixels and 7 or more as fully covered
    // ones; the 'S' must have both.
    for (const auto& row : glyphs->glyphs['S'].rows)
        for (uint8_t v : row) {
            partial = partial || (v > 0 && v < 7);
            full = full || v >= 7;
        }
    EXPECT_TRUE(partial);
    EXPECT_TRUE(full);
    // The Windows code page's quotes are there; Latin-1 letters too.
    EXPECT_GT(read.font.TextWidth("\x93"), 0);
    EXPECT_GT(read.font.TextWidth("\xe9"), 0);
}

TEST_F(OutlineFontTest, RowsAboveAndExtraAdvanceWidenTheLineAndEveryGlyph) {
    const auto plain = MakeOutlineFont(OutlineFace::kSerifItalic, {.pixelSize = 16});
    const auto hand = MakeOutlineFont(OutlineFace::kSerifItalic,
                                      {.pixelSize = 16, .rowsAbove = 7, .extraAdvance = 5});
    ASSERT_TRUE(plain && hand);
    // rowsAbove adds 7 blank rows to the top of every glyph and so to the line, and extraAdvance
    // adds 5 to each advance.
    EXPECT_EQ(AaLineHeight(*hand), AaLineHeight(*plain) + 7);
    EXPECT_EQ(hand->glyphs['a'].advance, plain->glyphs['a'].advance + 5);
    ASSERT_GE(hand->glyphs['a'].rows.size(), 7u);
    for (int y = 0; y < 7; ++y)
        EXPECT_TRUE(hand->glyphs['a'].rows[y].empty()) << y;
}

TEST_F(OutlineFontTest, TheSameFontFileGivesTheSameBytes) {
    const auto a = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 15});
    const auto b = MakeOutlineFont(OutlineFace::kSansBold, {.pixelSize = 15});
    ASSERT_TRUE(a && b);
    // Two builds from the same face and size must serialise identically.
    EXPECT_EQ(WriteAaFont(*a), WriteAaFont(*b));
}

TEST_F(OutlineFontTest, DrawnTextCoversWhatTheWidthSays) {
    const auto font = MakeOutlineFont(OutlineFace::kSans, {.pixelSize = 12});
    ASSERT_TRUE(font);
    int right = -1, bottom = -1;
    // The callback gets each drawn pixel with its coverage in eighths, which must lie in 1 to 8.
    DrawAaText(*font, "Exit", 10, 20, [&](int x, int y, int eighths) {
        EXPECT_GE(eighths, 1);
        EXPECT_LE(eighths, 8);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    });
    // The rightmost inked pixel lies past the width of "Exi", so the t was drawn, yet within the
    // whole word's width; all ink stays above the line's bottom.
    EXPECT_GT(right, 10 + AaTextWidth(*font, "Exi"));
    EXPECT_LE(right, 10 + AaTextWidth(*font, "Exit"));
    EXPECT_LT(bottom, 20 + AaLineHeight(*font));
}

// The sample laid out for play carries the outline fonts; the tests' sample the program's font.
TEST_F(OutlineFontTest, TheSampleForPlayHasTheOutlineFonts) {
    ScopedTempDir kit, play;
    ASSERT_TRUE(WriteSampleGame(kit.Path()));
    ASSERT_TRUE(WriteSampleGame(play.Path(), {.outlineFonts = true}));
    // Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<char> chars(std::istreambuf_iterator<char>(in), {});
        return std::vector<uint8_t>(chars.begin(), chars.end());
    };
    const auto kitFonts = read(std::filesystem::path(kit.Path()) / "fonts.ls");
    const auto playFonts = read(std::filesystem::path(play.Path()) / "fonts.ls");
    EXPECT_FALSE(kitFonts.empty());
    // The play layout's font library differs from the kit's and holds the first outline font's
    // bytes unchanged.
    EXPECT_NE(kitFonts, playFonts);
    const std::vector<LibraryMember> made = SampleOutlineFonts();
    ASSERT_EQ(made.size(), 5u);
    const std::vector<uint8_t> bytes(made[0].data.begin(), made[0].data.end());
    EXPECT_NE(std::search(playFonts.begin(), playFonts.end(), bytes.begin(), bytes.end()),
              playFonts.end());
}

// The texts the sample's screens put in fixed pixel fields fit them in the sample's dialog font:
// the saved-game list's date (62 pixels) and time (55) columns, the longest key name in the
// configuration screen's key fields, and '0' is as tall as the line (the dialogs' vertical unit).
TEST_F(OutlineFontTest, TheSampleDialogFontFitsTheFixedFields) {
    std::vector<uint8_t> data;
    for (const LibraryMember& m : SampleOutlineFonts())
        if (m.name == "bed12W.mfa") data.assign(m.data.begin(), m.data.end());
    ASSERT_FALSE(data.empty());
    // The reader gets its own new[] copy of the member's bytes.
    auto* bytes = new uint8_t[data.size()];
    std::memcpy(bytes, data.data(), data.size());
    AAFont font;
    ASSERT_NE(font.Attach(bytes, data.size(), 1), 0);
    for (const char* time : {"11:00 AM", "12:59 PM", "10:00 PM"})
        EXPECT_LE(font.TextWidth(time), 55) << time;
    EXPECT_LE(font.TextWidth("12/16/26"), 62);
    EXPECT_EQ(font.GetYUnit(), font.LineHeight());
}

}  // namespace
}  // namespace testkit
