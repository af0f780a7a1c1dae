/*
 * Checks the program's bitmap font two ways: the font with resource id 30008 as the installed
 * program loads it, with each glyph rendered as text, and the glyph compiler the build runs. The
 * compiler tests write a glyph table into a temporary directory, run the compiler binary on it,
 * and then either compile the resource script it writes or read its error output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "core/program_resources.h"
#include "graphics/canvas1.h"
#include "graphics/font.h"
#include "platform/resource_module.h"
#include "platform/resource_script.h"
#include "testkit/build_paths.h"
#include "testkit/scoped_temp_dir.h"
#include "windows/resource32.h"

namespace {

// The glyph of character c as text, one row a line.
std::string Glyph(const Font& font, int c) {
    std::string out;
    for (int y = 0; y < font.height; ++y) {
        for (int x = 0; x < font.header.width[c]; ++x) {
            // The strip holds every glyph side by side: xPosition is a glyph's first column in the
            // strip and width is its column count.
            const int column = font.header.xPosition[c] + x;
            // Any nonzero pixel counts as ink. Each row is the glyph's width plus a newline, so an
            // 8-wide, 15-row glyph is 15 × 9 = 135 characters, the offsets the tests below cut at.
            out += font.strip->ReadPixel(font.strip->PixelAddress(column, y)) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

class ProgramFontTest : public testing::Test {
protected:
    void SetUp() override {
        // Resources must be installed before the module handle is wrapped. A failed ASSERT here
        // stops the test before its body runs.
        ASSERT_TRUE(InstallProgramResources());
        res_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        font_ = res_->GetFont(30008);
        ASSERT_NE(font_, nullptr);
    }
    std::unique_ptr<Resource32> res_;
    Font* font_ = nullptr;
};

TEST_F(ProgramFontTest, EightPixelsAndFifteenRows) {
    EXPECT_EQ(font_->header.stripWidth, 193);
    EXPECT_EQ(font_->height, 15);
    // 1544 is 193 × 8, eight pixel columns for each unit of stripWidth.
    EXPECT_EQ(font_->strip->width, 1544);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(font_->header.width[c], 8) << c;
        EXPECT_LE(font_->header.xPosition[c] + 8, 1544) << c;
        // Every glyph starts on a multiple of 8 and ends inside the strip, so each one fills a
        // whole 8-column cell.
        EXPECT_EQ(font_->header.xPosition[c] % 8, 0) << c;
    }
    EXPECT_EQ(font_->averageWidth, 8);
    EXPECT_STREQ(font_->name, "30008");
}

TEST_F(ProgramFontTest, EveryPrintableCharacterHasItsOwnGlyph) {
    const std::string blank(15 * 9, '.');
    std::set<std::string> seen;
    auto check = [&](int c) {
        const std::string glyph = Glyph(*font_, c);
        EXPECT_NE(glyph.find('#'), std::string::npos) << "no ink in " << c;
        // Two characters with identical rows insert the same string, so a glyph shared by mistake
        // fails here.
        EXPECT_TRUE(seen.insert(glyph).second) << c << " looks like another character";
    };
    for (int c = 33; c < 127; ++c)
        check(c);
    for (int c : {0x80, 0x93, 0x94, 0xC0, 0xC7, 0xC9, 0xD1, 0xDC, 0xDF, 0xE0, 0xE7, 0xE9, 0xED,
                  0xF1, 0xF6, 0xFC, 0xFF}) {
        check(c);
    }
    EXPECT_EQ(Glyph(*font_, ' ').find('#'), std::string::npos);
    // The space is inkless and sits at column 0, the cell that characters without a glyph point to
    // as well.
    EXPECT_EQ(font_->header.xPosition[size_t{' '}], 0);
    EXPECT_EQ(font_->header.xPosition[7], 0);  // characters without a glyph share the blank
}

TEST_F(ProgramFontTest, CapitalsStandOnTheBaseLine) {
    const std::string a = Glyph(*font_, 'A');
    // Rows 0–2 (27 characters) are empty, row 11 starts at 11 × 9 = 99, and rows 12–14 from offset
    // 108 on are empty again.
    EXPECT_EQ(a.substr(0, 9 * 3), "........\n........\n........\n");
    EXPECT_EQ(a.substr(11 * 9, 9), ".#...#..\n");
    EXPECT_EQ(a.substr(12 * 9), "........\n........\n........\n");
}

// The glyph compiler, run as the build runs it.
std::string RunGlyphs(const std::string& dir, const std::string& table, int& status) {
    const std::string in = dir + "/font.glyphs";
    const std::string out = dir + "/font.rc";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the compiler reads it.
    std::ofstream(in) << table;
    const std::string command = std::string(WARDHALL_BINARY_DIR) + "/resources/wardhall_glyphs " +
                                in + " " + out + " 2>" + dir + "/errors.txt";
    status = std::system(command.c_str());
    // Status 0 returns the script; any other status returns the compiler's stderr, which the tests
    // print on failure.
    std::ifstream result(status == 0 ? out : dir + "/errors.txt");
    std::stringstream text;
    text << result.rdbuf();
    return text.str();
}

TEST(GlyphCompilerTest, CellsInCodeOrderAfterTheBlank) {
    testkit::ScopedTempDir dir;
    int status = -1;
    const std::string script = RunGlyphs(dir.Path(),
                                         "resource 7 TARNFONT\nstrip 2 2\nadvance 4\n"
                                         "glyph 0x42\n####\n\nglyph 0x41 top 1\n#..#\n"
                                         "mark bar top 0\n.##.\ncompose 0x43 0x41 bar\n",
                                         status);
    ASSERT_EQ(status, 0) << script;
    plat::ResourceModule module;
    plat::ResourceScriptError error;
    ASSERT_TRUE(plat::CompileResourceScript(script, dir.Path(), module, error)) << error.message;
    const plat::ResourceEntry* entry = module.Find("TARNFONT", 7);
    ASSERT_NE(entry, nullptr);
    // 772 header bytes, plus a strip of 2 units × 2 rows = 4 bytes.
    ASSERT_EQ(entry->data.size(), 772u + 4);
    // A code's start column is a little-endian 16-bit value at byte 3 + 2c. Its width is at byte
    // 515 + c.
    const auto x = [&](int c) { return entry->data[3 + 2 * c] | entry->data[4 + 2 * c] << 8; };
    EXPECT_EQ(x('A'), 4);
    EXPECT_EQ(x('B'), 8);
    EXPECT_EQ(x('C'), 12);
    // D has no glyph, so it points to the blank at column 0, but it still takes the advance 4 as
    // its width.
    EXPECT_EQ(x('D'), 0);
    EXPECT_EQ(entry->data[515 + 'D'], 4);
    // Columns 0-3 blank, 4-7 A, 8-11 B, 12-15 C. Row 0: B full and C's bar; row 1: the legs
    // of A and of C.
    EXPECT_EQ(entry->data[772], 0x00);
    // The high bit comes first. 0xF6 is 1111 0110: B's full row in columns 8–11 and C's bar in
    // 12–15. Each 0x09 is #..# in the low four columns: A's legs in 4–7 and C's in 12–15.
    EXPECT_EQ(entry->data[773], 0xF6);
    EXPECT_EQ(entry->data[774], 0x09);
    EXPECT_EQ(entry->data[775], 0x09);
}

TEST(GlyphCompilerTest, MistakesStopTheBuildWithTheirLine) {
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {"resource 7 T\nstrip 1 2\nadvance 4\nglyph 0x41\n#..\n", "font.glyphs:5: error"},
        {"resource 7 T\nstrip 1 2\nadvance 4\nglyph 0x41\n####\n####\n####\n", ":7: error"},
        {"resource 7 T\nstrip 1 2\nadvance 4\nglyph 0x41\n\nglyph 0x42\n", "do not fit"},
        {"resource 7 T\nstrip 1 2\nadvance 4\nglyph 0x41\nglyph 0x41\n", "given twice"},
        {"resource 7 T\nstrip 1 2\nadvance 4\ncompose 0x41 0x42\n", "no glyph or mark"},
        {"strip 1 2\nadvance 4\n", "no resource"},
        {"resource 7 T\nglyph 0x41\n", "come first"},
        {"resource 7 T\nstrip 1 2\nadvance 4\nglyph 300\n", "glyph <code"},
    };
    testkit::ScopedTempDir dir;
    for (const auto& c : cases) {
        int status = 0;
        const std::string errors = RunGlyphs(dir.Path(), c.table, status);
        // Each case must give a nonzero status, and its stderr must hold the given text, such as
        // the line number of a row that does not match the advance.
        EXPECT_NE(status, 0) << c.table;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

}  // namespace
