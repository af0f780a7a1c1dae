// The screen text reader: a word found where a dump shows it in a given font, inside a
// rectangle and in a given ink, at 640 x 480 and 800 x 600, a hot key's underline with it. The
// dumps are painted here from the glyphs' pictures, not by the font code the reader draws with.
#include "testkit/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/font_writer.h"
#include "testkit/rgb_image.h"
#include "testkit/tga_writer.h"

namespace {

using testkit::TextArea;

// Five rows; '#' full, '4' half covered (an outline font's edge), '.' blank.
const std::vector<std::string> kO = {".##.", "#..#", "#..#", "#..#", ".##."};
const std::vector<std::string> kK = {"#..#", "#.#.", "##4.", "#.#.", "#..#"};
const std::vector<std::string> kN = {"#..#", "##.#", "#.##", "#..#", "#..#"};
constexpr int kAdvance = 5;
constexpr int kLineHeight = 6;  // a row below the glyphs for the underline

std::string FontData() {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(kLineHeight);
    for (const auto& [c, art] : {std::pair{'O', kO}, {'K', kK}, {'N', kN}})
        spec.glyphs[static_cast<uint8_t>(c)] = testkit::AaGlyph::FromArt(kAdvance, art);
    spec.glyphs[' '].advance = 3;
    const std::vector<uint8_t> bytes = testkit::WriteAaFont(spec);
    return std::string(bytes.begin(), bytes.end());
}

const std::vector<std::string>& Art(char c) {
    return c == 'O' ? kO : c == 'K' ? kK : kN;
}

constexpr uint32_t kGround = 0xFF304050;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00;

// A word painted from its glyphs' pictures at (x, y): full pixels in 'ink', half ones grey; a
// '&' underlines the next letter in the line's last row.
void Paint(testkit::RgbImage& screen, const std::string& word, int x, int y, uint32_t ink) {
    bool underline = false;
    for (const char c : word) {
        if (c == '&') {
            underline = true;
            continue;
        }
        if (c != ' ') {
            const std::vector<std::string>& art = Art(c);
            for (int row = 0; row < static_cast<int>(art.size()); ++row)
                for (int column = 0; column < static_cast<int>(art[row].size()); ++column) {
                    if (art[row][column] == '#') screen.Set(x + column, y + row, ink);
                    if (art[row][column] == '4') screen.Set(x + column, y + row, 0xFF808080);
                }
        }
        if (underline)
            for (int column = 0; column < kAdvance; ++column)
                screen.Set(x + column, y + kLineHeight - 1, ink);
        underline = false;
        x += c == ' ' ? 3 : kAdvance;
    }
}

testkit::DumpPixels Dump(const testkit::RgbImage& screen) {
    testkit::TgaOptions options;
    options.depth = 16;
    const std::vector<uint8_t> tga = testkit::WriteTga(screen, options);
    return testkit::DecodeDump(std::string(tga.begin(), tga.end()));
}

TEST(ScreenTextTest, AWordIsReadInsideItsAreaInItsInk) {
    testkit::ScreenText reader(FontData());
    ASSERT_TRUE(reader.Loaded());
    struct Case {
        const char* what;
        int width, height;
        std::string painted;
        uint32_t ink;
        std::string read;
        TextArea area;
        int readInk;
        bool hotKeys;
        bool shown;
    } const cases[] = {
        {"in its area and ink",
         640,
         480,
         "OK",
         kWhite,
         "OK",
         {90, 40, 40, 20},
         0x7FFF,
         false,
         true},
        {"in any one ink", 640, 480, "OK", kYellow, "OK", {90, 40, 40, 20}, -1, false, true},
        {"in another ink", 640, 480, "OK", kYellow, "OK", {90, 40, 40, 20}, 0x7FFF, false, false},
        {"its last column outside",
         640,
         480,
         "OK",
         kWhite,
         "OK",
         {90, 40, 18, 20},
         -1,
         false,
         false},
        {"its area below it", 640, 480, "OK", kWhite, "OK", {90, 52, 40, 20}, -1, false, false},
        {"at 800 x 600", 800, 600, "OK", kWhite, "OK", {90, 40, 40, 20}, 0x7FFF, false, true},
        {"the words in order",
         640,
         480,
         "NO OK",
         kWhite,
         "NO OK",
         {90, 40, 60, 20},
         -1,
         false,
         true},
        {"the words out of order",
         640,
         480,
         "NO OK",
         kWhite,
         "OK NO",
         {90, 40, 60, 20},
         -1,
         false,
         false},
        {"the hot key underlined",
         640,
         480,
         "&OK",
         kWhite,
         "&OK",
         {90, 40, 40, 20},
         0x7FFF,
         true,
         true},
        {"the hot key without its underline",
         640,
         480,
         "OK",
         kWhite,
         "&OK",
         {90, 40, 40, 20},
         0x7FFF,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::RgbImage screen(c.width, c.height, kGround);
        Paint(screen, c.painted, 100, 45, c.ink);
        const testkit::DumpPixels dump = Dump(screen);
        ASSERT_TRUE(dump.Valid());
        EXPECT_EQ(reader.ShowsIn(dump, c.read, c.area, c.readInk, c.hotKeys), c.shown);
    }
}

// A line in handwriting, as the notebook writes it: a letter at a time, each advance less the
// narrowing, the line rising by a share of the advance made (rounded down). Read so it is found;
// read as plain words, or without the rise, it is not.
TEST(ScreenTextTest, AHandwrittenLineIsReadLetterByLetter) {
    testkit::ScreenText reader(FontData());
    testkit::RgbImage screen(640, 480, kGround);
    constexpr int kNarrowing = 1, kRise = 18;
    const std::string line = "OKOKNO";
    for (int i = 0; i < static_cast<int>(line.size()); ++i) {
        const int advance = i * (kAdvance - kNarrowing);
        Paint(screen, std::string(1, line[i]), 100 + advance, 60 - advance * kRise / 100, kWhite);
    }
    const testkit::DumpPixels dump = Dump(screen);
    const TextArea area{90, 40, 60, 40};
    EXPECT_TRUE(reader.ShowsLineIn(dump, line, area, 0x7FFF, {kNarrowing, kRise}));
    EXPECT_FALSE(reader.ShowsLineIn(dump, line, area, 0x7FFF, {kNarrowing, 0}));
    EXPECT_FALSE(reader.ShowsLineIn(dump, line, area, 0x7FFF, {0, kRise}));
    EXPECT_FALSE(reader.ShowsIn(dump, line, area, 0x7FFF));
}

TEST(ScreenTextTest, OnlyScreenSizedSixteenBitDumpsAreRead) {
    for (const auto& [width, height, depth, valid] : {std::tuple{640, 480, 16, true},
                                                      {800, 600, 16, true},
                                                      {640, 400, 16, false},
                                                      {640, 480, 24, false}}) {
        testkit::TgaOptions options;
        options.depth = depth;
        const std::vector<uint8_t> tga =
            testkit::WriteTga(testkit::RgbImage(width, height, kGround), options);
        EXPECT_EQ(testkit::DecodeDump(std::string(tga.begin(), tga.end())).Valid(), valid)
            << width << " x " << height << " x " << depth;
    }
}

}  // namespace
