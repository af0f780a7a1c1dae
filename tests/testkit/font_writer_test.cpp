/*
 * Builds bitmap and anti-aliased font files with WriteBitmapFont and WriteAaFont and reads the
 * bytes back by hand, offset by offset, so each layout is checked against a small reader here
 * rather than against the writer's own code. The bitmap form is a 16-bit strip width, a height
 * byte, a 16-bit x offset and a width byte for each of 256 characters, a spare byte, then the
 * one-bit strip that BitmapGlyphOf cuts glyphs back out of. The anti-aliased form is a 32-bit
 * magic, an 8-byte record per character and the coded rows that AaGlyphOf decodes. Overrides are
 * written unchecked, so damaged fonts can be made on purpose.
 */
#include "testkit/font_writer.h"

#include <gtest/gtest.h>

namespace testkit {
namespace {

// Reads go through at(), so an offset past the end throws and fails the test instead of reading
// beyond the vector.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

// Reads glyph c of a bitmap font back as rows of '#' and '.'.
std::vector<std::string> BitmapGlyphOf(const std::vector<uint8_t>& f, int c) {
    const int stripBytes = static_cast<int>(Le16(f, 0));
    const int height = f.at(2);
    const int x0 = static_cast<int>(Le16(f, 3 + 2 * c));
    const int width = f.at(515 + c);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = x0; x < x0 + width; ++x) {
            // Row y starts stripBytes after row y - 1, and within a byte the leftmost pixel is the
            // most significant bit, so x 9 is bit 0x40 of the row's second byte.
            const uint8_t byte = f.at(kBitmapFontHeaderSize + y * stripBytes + x / 8);
            row += (byte & (0x80 >> (x % 8))) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FontWriterTest, BitmapHeaderAndStripFollowTheLayout) {
    BitmapFontGlyphs spec;
    spec.height = 2;
    spec.spare = 0x5A;
    spec.SetGlyph('A', {"#.#", ".#."});
    spec.SetGlyph('B', {"#####", "#...#"});
    spec.SetGlyph('C', {"##", "#"});
    const auto f = WriteBitmapFont(spec);
    ASSERT_EQ(f.size(), kBitmapFontHeaderSize + 2 * 2);  // 10 pixels wide: 2 bytes a row
    EXPECT_EQ(Le16(f, 0), 2u);
    EXPECT_EQ(f[2], 2);
    // Glyphs are packed left to right in character order, each starting where the previous one's
    // width ends: A at 0, B at 0 + 3, C at 3 + 5.
    EXPECT_EQ(Le16(f, 3 + 2 * 'A'), 0u);
    EXPECT_EQ(Le16(f, 3 + 2 * 'B'), 3u);
    EXPECT_EQ(Le16(f, 3 + 2 * 'C'), 8u);
    EXPECT_EQ(Le16(f, 3 + 2 * 'D'), 10u);  // glyphs without width sit at the strip's end
    EXPECT_EQ(f[515 + 'A'], 3);
    EXPECT_EQ(f[515 + 'B'], 5);
    EXPECT_EQ(f[515 + 'C'], 2);
    EXPECT_EQ(f[515 + 'D'], 0);
    EXPECT_EQ(f[771], 0x5A);
    // Row 0: A's #.# then B's ##### then C's ##, most significant bit first.
    EXPECT_EQ(f[772], 0xBF);  // 1011 1111
    EXPECT_EQ(f[773], 0xC0);  // 11
    // Row 1 starts at 774 because the strip is two bytes wide: A's .#. and B's #...# give 0101
    // 0001, and C's single # is the top bit of 775.
    EXPECT_EQ(f[774], 0x51);  // 0101 0001
    EXPECT_EQ(f[775], 0x80);  // 1
    EXPECT_EQ(BitmapGlyphOf(f, 'B'), (std::vector<std::string>{"#####", "#...#"}));
    // C's short second row reads back padded with a blank pixel to its width of 2.
    EXPECT_EQ(BitmapGlyphOf(f, 'C'), (std::vector<std::string>{"##", "#."}));
}

TEST(FontWriterTest, BitmapCellFontOfEightPixelGlyphs) {
    BitmapFontGlyphs spec;
    spec.height = 15;
    spec.stripWidthBytes = 193;
    for (int c = 32; c < 32 + 193; ++c) {
        std::vector<std::string> rows(15, "........");
        // Each glyph gets one ink pixel whose row and column vary with c; for example, c 65 inks
        // row 5, column 1.
        rows[c % 15][c % 8] = '#';
        spec.SetGlyph(static_cast<uint8_t>(c), rows);
    }
    const auto f = WriteBitmapFont(spec);
    ASSERT_EQ(f.size(), kBitmapFontHeaderSize + 193 * 15);
    EXPECT_EQ(Le16(f, 0), 193u);
    for (int c = 32; c < 32 + 193; ++c) {
        // Cells sit on byte boundaries, 8 pixels apart, so c 65 starts at x 264, byte 33 of each
        // row.
        EXPECT_EQ(Le16(f, 3 + 2 * c), static_cast<uint32_t>((c - 32) * 8));
        const auto glyph = BitmapGlyphOf(f, c);
        EXPECT_EQ(glyph[c % 15][c % 8], '#');
        int ink = 0;
        for (const auto& row : glyph)
            ink += static_cast<int>(std::count(row.begin(), row.end(), '#'));
        // Finding exactly one inked pixel shows that no bits leak in from neighbouring cells.
        EXPECT_EQ(ink, 1);
    }
}

TEST(FontWriterTest, BitmapOverridesAreWrittenAsGiven) {
    BitmapFontGlyphs spec;
    spec.height = 1;
    spec.SetGlyph('x', {"##"});
    // Set directly rather than through SetGlyph, this entry's width 40 and offset 2 are written as
    // they are, although they run past the 24-pixel strip.
    spec.glyphs['y'] = {40, {}, 2};  // wider than the strip: a damaged font
    spec.stripWidthBytes = 3;
    const auto f = WriteBitmapFont(spec);
    ASSERT_EQ(f.size(), kBitmapFontHeaderSize + 3);
    EXPECT_EQ(Le16(f, 3 + 2 * 'y'), 2u);
    EXPECT_EQ(f[515 + 'y'], 40);
    EXPECT_EQ(f[772], 0xC0);
}

struct DecodedGlyph {
    uint8_t advance;
    int8_t kernBefore, kernAfter;
    std::vector<std::vector<uint8_t>>
        rows;  // coverage from the left edge, up to the last inked pixel
};

// Decodes glyph c's coded rows as the format describes them.
DecodedGlyph AaGlyphOf(const std::vector<uint8_t>& f, int c) {
    // Records are 8 bytes each, starting at offset 4: a 32-bit row offset, then the advance, the
    // row count, the kerning before and the kerning after.
    const size_t record = 4 + 8 * c;
    DecodedGlyph g{f.at(record + 4),
                   static_cast<int8_t>(f.at(record + 6)),
                   static_cast<int8_t>(f.at(record + 7)),
                   {}};
    size_t at = kAaFontRowsStart + Le32(f, record);
    for (int row = 0; row < f.at(record + 5); ++row) {
        std::vector<uint8_t> pixels;
        // A row whose first byte equals the advance is empty and takes one byte; any other row is
        // a skip of blank pixels, a count and that many coverage bytes.
        if (f.at(at) == g.advance) {
            ++at;
        } else {
            const int skip = f.at(at), count = f.at(at + 1);
            pixels.assign(skip, 0);
            for (int i = 0; i < count; ++i)
                pixels.push_back(f.at(at + 2 + i));
            at += 2 + count;
        }
        while (!pixels.empty() && pixels.back() == 0)
            pixels.pop_back();
        g.rows.push_back(pixels);
    }
    return g;
}

// Drops trailing zeros the way AaGlyphOf does, so the art compares equal however many blanks its
// rows end with.
std::vector<std::vector<uint8_t>> Trimmed(std::vector<std::vector<uint8_t>> rows) {
    for (auto& row : rows) {
        while (!row.empty() && row.back() == 0)
            row.pop_back();
    }
    return rows;
}

TEST(FontWriterTest, AntiAliasedRecordsAndCodedRows) {
    AaFontGlyphs spec;
    spec.SetLineHeight(5);
    spec.glyphs[' '] = AaGlyph::FromArt(4, {}, 1, -2);
    spec.glyphs['A'] = AaGlyph::FromArt(6, {"..#...", ".3.7..", "", "#1234#"}, 1, -1);
    spec.glyphs['V'] = AaGlyph::FromArt(5, {"#...#", ".9.9.", "..#.."}, -2, 0);
    const auto f = WriteAaFont(spec);
    EXPECT_EQ(Le32(f, 0), 0x0AAF0AAFu);
    // Character 0: the line height as its rows, each an empty row of one byte.
    EXPECT_EQ(f[4 + 5], 5);
    EXPECT_EQ(Le32(f, 4), 0u);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 2052, f.begin() + 2057), std::vector<uint8_t>(5, 0));
    // The blank: advance 4, kerning 1 and -2, no rows.
    EXPECT_EQ(f[4 + 8 * 32 + 4], 4);
    EXPECT_EQ(f[4 + 8 * 32 + 5], 0);
    EXPECT_EQ(f[4 + 8 * 32 + 6], 1);
    // Kerning is stored as a signed byte, so -2 reads as 0xFE.
    EXPECT_EQ(f[4 + 8 * 32 + 7], 0xFE);
    // A's rows as coded bytes: skip 2 count 1; skip 1 count 3; empty (the advance); skip 0 count 6.
    const size_t a = kAaFontRowsStart + Le32(f, 4 + 8 * 'A');
    // '#' codes as coverage 8 and digits as their own value; the empty third row is the single
    // byte 6, A's advance.
    const std::vector<uint8_t> codedA = {2, 1, 8, 1, 3, 3, 0, 7, 6, 0, 6, 8, 1, 2, 3, 4, 8};
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + a, f.begin() + a + codedA.size()), codedA);
    for (int c : {'A', 'V'}) {
        const DecodedGlyph g = AaGlyphOf(f, c);
        EXPECT_EQ(g.advance, spec.glyphs[c].advance);
        EXPECT_EQ(g.kernBefore, spec.glyphs[c].kernBefore);
        EXPECT_EQ(g.kernAfter, spec.glyphs[c].kernAfter);
        EXPECT_EQ(g.rows, Trimmed(spec.glyphs[c].rows));
    }
    // Glyphs follow one another: V's rows start where A's end.
    EXPECT_EQ(Le32(f, 4 + 8 * 'V'), Le32(f, 4 + 8 * 'A') + codedA.size());
    // The total is character 0's five bytes and A's 17, then V's rows of 5, 3 and 1 coverage
    // bytes, each with its skip and count; the blank adds nothing.
    EXPECT_EQ(f.size(), kAaFontRowsStart + 5 + codedA.size() + (2 + 5) + (2 + 3) + (2 + 1));
}

TEST(FontWriterTest, RowsThatWouldReadAsEmptyAreCodedFromOnePixelEarlier) {
    AaGlyph glyph = AaGlyph::FromArt(2, {"..#"});  // the ink lies at the advance
    const auto coded = AaCodeRows(glyph);
    ASSERT_TRUE(coded);
    // Coded with skip 2, the row would begin with the advance 2 and read back as empty, so the
    // writer starts one pixel earlier: skip 1, count 2, a blank and then the ink.
    EXPECT_EQ(*coded, (std::vector<uint8_t>{1, 2, 0, 8}));
    AaGlyph zero = AaGlyph::FromArt(0, {"#"});
    // With advance 0, even skip 0 equals the advance, so the row has no coding and the font as a
    // whole is written empty.
    EXPECT_FALSE(AaCodeRows(zero));
    AaFontGlyphs spec;
    spec.glyphs['z'] = zero;
    EXPECT_TRUE(WriteAaFont(spec).empty());
}

TEST(FontWriterTest, AntiAliasedOverridesMakeDamagedData) {
    AaFontGlyphs spec;
    spec.magic = 0x12345678;
    spec.glyphs['Q'] = AaGlyph::FromArt(3, {"#"});
    spec.glyphs['Q'].rowsField = 200;
    spec.glyphs['Q'].offsetField = 0xFFFFFF00u;
    // R's coded bytes are copied raw: a skip of 0 and a count of 250, with no coverage bytes
    // behind them.
    spec.glyphs['R'].codedRows = std::vector<uint8_t>{0, 250};  // a count past the data
    spec.glyphs['R'].rows.assign(1, {});
    const auto f = WriteAaFont(spec);
    EXPECT_EQ(Le32(f, 0), 0x12345678u);
    EXPECT_EQ(Le32(f, 4 + 8 * 'Q'), 0xFFFFFF00u);
    EXPECT_EQ(f[4 + 8 * 'Q' + 5], 200);
    const size_t r = kAaFontRowsStart + Le32(f, 4 + 8 * 'R');
    // R's rows are the last data, so the file ends two bytes after they start; Q's bogus offset
    // field did not move where the rows were placed.
    EXPECT_EQ(f.size(), r + 2);
    EXPECT_EQ(f[r + 1], 250);
}

}  // namespace
}  // namespace testkit
