/*
 * Writes a bitmap font and an anti-aliased font from glyph descriptions. For the bitmap font,
 * glyphs without an explicit column are placed side by side, and the strip width is taken from the
 * furthest glyph edge unless it is given. The header is written, then each '#' of the glyph art is
 * set as one bit in the strip. For the anti-aliased font, each glyph's rows are coded by CodeRow,
 * unless coded bytes are supplied, into one rows area placed after the 256 records. Each record's
 * offset is the area's size before that glyph, and optional fields replace the real values.
 */
#include "testkit/font_writer.h"

#include <algorithm>

#include "testkit/byte_writer.h"

namespace testkit {
namespace {

// Default strip columns: glyphs with a width placed one after another.
std::array<int, 256> GlyphColumns(const BitmapFontGlyphs& spec) {
    // Every character without an explicit x gets the current column, and only those characters
    // move it. If glyph 65 (width 5) and glyph 66 (width 3) are the first with a width, 65 gets
    // column 0, 66 gets column 5, and every later glyph without an x gets 8.
    std::array<int, 256> columns{};
    int next = 0;
    for (int c = 0; c < 256; ++c) {
        const BitmapGlyph& g = spec.glyphs[c];
        columns[c] = g.x.value_or(next);
        if (!g.x) next += g.width;
    }
    return columns;
}

// One row: the first nonzero coverage byte at 'skip', the last at skip + count - 1.
std::optional<std::vector<uint8_t>> CodeRow(const std::vector<uint8_t>& row, uint8_t advance) {
    const auto first = std::find_if(row.begin(), row.end(), [](uint8_t v) { return v != 0; });
    // An empty or all-zero row is coded as a single byte equal to the advance.
    if (first == row.end()) return std::vector<uint8_t>{advance};
    const auto last = std::find_if(row.rbegin(), row.rend(), [](uint8_t v) { return v != 0; });
    size_t skip = static_cast<size_t>(first - row.begin());
    // end is one past the last nonzero byte. The row 0,0,3,8,0 gives skip 2 and end 4, which codes
    // as {2, 2, 3, 8}.
    const size_t end = row.size() - static_cast<size_t>(last - row.rbegin());
    // A skip equal to the advance would read as an empty row: start one pixel earlier.
    if (skip == advance) {
        // With advance 0 and skip 0 there is no earlier start to move to, so the row cannot be
        // coded.
        if (skip == 0) return std::nullopt;
        --skip;
    }
    if (skip > 255 || end - skip > 255) return std::nullopt;
    std::vector<uint8_t> coded = {static_cast<uint8_t>(skip), static_cast<uint8_t>(end - skip)};
    coded.insert(coded.end(), row.begin() + static_cast<ptrdiff_t>(skip),
                 row.begin() + static_cast<ptrdiff_t>(end));
    return coded;
}

}  // namespace

void BitmapFontGlyphs::SetGlyph(uint8_t c, std::vector<std::string> rows) {
    size_t width = 0;
    for (const std::string& row : rows)
        width = std::max(width, row.size());
    glyphs[c].width = static_cast<int>(width);
    glyphs[c].rows = std::move(rows);
}

std::vector<uint8_t> WriteBitmapFont(const BitmapFontGlyphs& spec) {
    const std::array<int, 256> columns = GlyphColumns(spec);
    int needed = 0;
    for (int c = 0; c < 256; ++c)
        needed = std::max(needed, columns[c] + spec.glyphs[c].width);
    // Rounds the glyphs' extent up to whole bytes: 13 columns need 2 bytes.
    const int stripBytes = spec.stripWidthBytes.value_or((needed + 7) / 8);
    ByteWriter out;
    out.U16(stripBytes);
    out.U8(spec.height);
    for (int c = 0; c < 256; ++c)
        out.U16(columns[c]);
    for (int c = 0; c < 256; ++c)
        out.U8(spec.glyphs[c].width);
    out.U8(spec.spare);

    std::vector<uint8_t> strip(static_cast<size_t>(stripBytes) * spec.height, 0);
    for (int c = 0; c < 256; ++c) {
        const BitmapGlyph& g = spec.glyphs[c];
        for (int y = 0; y < spec.height && y < static_cast<int>(g.rows.size()); ++y) {
            for (int x = 0; x < g.width && x < static_cast<int>(g.rows[y].size()); ++x) {
                const int column = columns[c] + x;
                // Ink past the strip's width is dropped, and so are rows below the font height.
                if (g.rows[y][x] != '#' || column >= stripBytes * 8) continue;
                // The most significant bit comes first, so column 10 sets 0x20 in byte 1 of its
                // row.
                strip[static_cast<size_t>(y) * stripBytes + column / 8] |= 0x80 >> (column % 8);
            }
        }
    }
    out.Bytes(strip);
    return out.Take();
}

AaGlyph AaGlyph::FromArt(uint8_t advance, const std::vector<std::string>& art, int8_t kernBefore,
                         int8_t kernAfter) {
    AaGlyph glyph;
    glyph.advance = advance;
    glyph.kernBefore = kernBefore;
    glyph.kernAfter = kernAfter;
    for (const std::string& line : art) {
        std::vector<uint8_t> row;
        for (char ch : line) {
            row.push_back(ch == '#' ? 8 : (ch >= '0' && ch <= '9') ? ch - '0' : 0);
        }
        glyph.rows.push_back(std::move(row));
    }
    return glyph;
}

void AaFontGlyphs::SetLineHeight(int rows) {
    // Empty rows are each coded as the advance byte. The override is cleared so that the real
    // count is written as the line height.
    glyphs[0].rows.assign(static_cast<size_t>(rows), {});
    glyphs[0].rowsField.reset();
}

std::optional<std::vector<uint8_t>> AaCodeRows(const AaGlyph& glyph) {
    // Supplied coded bytes are returned as they are, without being checked.
    if (glyph.codedRows) return glyph.codedRows;
    std::vector<uint8_t> coded;
    for (const auto& row : glyph.rows) {
        auto one = CodeRow(row, glyph.advance);
        if (!one) return std::nullopt;
        coded.insert(coded.end(), one->begin(), one->end());
    }
    return coded;
}

std::vector<uint8_t> WriteAaFont(const AaFontGlyphs& spec) {
    ByteWriter out;
    out.U32(spec.magic);
    ByteWriter rows;
    for (const AaGlyph& glyph : spec.glyphs) {
        auto coded = AaCodeRows(glyph);
        // A glyph whose rows cannot be coded, or one with more than 255 rows, makes the whole font
        // empty.
        if (!coded || glyph.rows.size() > 255) return {};
        // The offset is taken from the rows area before this glyph's rows are added, so it is
        // relative to byte 2052.
        out.U32(glyph.offsetField.value_or(static_cast<uint32_t>(rows.Size())));
        out.U8(glyph.advance);
        out.U8(glyph.rowsField.value_or(static_cast<uint8_t>(glyph.rows.size())));
        out.U8(static_cast<uint8_t>(glyph.kernBefore));
        out.U8(static_cast<uint8_t>(glyph.kernAfter));
        rows.Bytes(*coded);
    }
    out.Bytes(rows.Data());
    return out.Take();
}

}  // namespace testkit
