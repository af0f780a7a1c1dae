// Writes the two font formats the game reads.
//
// Bitmap font (a font file, or the data of a bitmap-font resource): a 772-byte header (strip
// width in bytes u16, height u8, 256 glyph x positions u16, 256 glyph widths u8, one spare byte),
// then the strip: height rows of strip-width bytes, one bit per pixel, most significant bit first.
//
// Anti-aliased font data: the magic 0x0AAF0AAF, 256 eight-byte glyph records (u32 offset of the
// coded rows from byte 2052, advance u8, rows u8, kerning before s8, kerning after s8), then the
// coded rows: an empty row is one byte equal to the advance; another is skip u8, count u8 and
// count coverage bytes (0 none, 1-6 eighths, 7 and above full).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

constexpr size_t kBitmapFontHeaderSize = 772;
constexpr size_t kAaFontRowsStart = 4 + 256 * 8;  // 2052

struct BitmapGlyph {
    int width = 0;
    std::vector<std::string> rows;  // top row first; '#' is ink, anything else blank
    std::optional<int> x;           // the strip column; default: after the previous glyph
};

struct BitmapFontGlyphs {
    int height = 0;
    std::array<BitmapGlyph, 256> glyphs;
    std::optional<int> stripWidthBytes;  // default: the bytes the glyphs need
    uint8_t spare = 0;                   // the header's last byte

    // Character c drawn by 'rows'; its width is the longest row's.
    void SetGlyph(uint8_t c, std::vector<std::string> rows);
};

std::vector<uint8_t> WriteBitmapFont(const BitmapFontGlyphs& spec);

struct AaGlyph {
    uint8_t advance = 0;
    int8_t kernBefore = 0;
    int8_t kernAfter = 0;
    std::vector<std::vector<uint8_t>> rows;         // coverage per pixel from the glyph's left edge
    std::optional<uint8_t> rowsField;               // written in place of rows.size()
    std::optional<uint32_t> offsetField;            // written in place of the real offset
    std::optional<std::vector<uint8_t>> codedRows;  // written in place of the coded rows

    // A glyph from a picture: ' ' or '.' is 0, a digit its coverage value, '#' full (8).
    static AaGlyph FromArt(uint8_t advance, const std::vector<std::string>& art,
                           int8_t kernBefore = 0, int8_t kernAfter = 0);
};

struct AaFontGlyphs {
    uint32_t magic = 0x0AAF0AAF;
    std::array<AaGlyph, 256> glyphs;  // glyph 0's rows field is the line height

    // Line height: character 0 gets that many empty rows.
    void SetLineHeight(int rows);
};

// One glyph's coded rows; nullopt when a row cannot be coded (a non-empty row of a glyph whose
// advance is 0 would read as empty).
std::optional<std::vector<uint8_t>> AaCodeRows(const AaGlyph& glyph);

// The font data; empty when a glyph's rows cannot be coded or a row is wider than 255 pixels.
std::vector<uint8_t> WriteAaFont(const AaFontGlyphs& spec);

}  // namespace testkit
