/*
 * Turns an outline face into the kit's anti-aliased font. Each character 1-255 is mapped to
 * Unicode, rendered by FreeType at the asked pixel size, and copied as coverage eighths onto a
 * shared line height. The font is kept only if WriteAaFont yields bytes. AaTextWidth and
 * DrawAaText walk text with the same pen rule: each glyph's advance, plus its kernAfter and the
 * next glyph's kernBefore.
 */
#include "testkit/outline_font.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#ifdef WARDHALL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace testkit {

namespace {

// Unicode of the Windows code page's 0x80-0x9F (0 where the page has no character).
constexpr uint16_t kCodePage80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(int c) {
    // A 0 from the table marks a code-page gap, which MakeOutlineFont skips.
    return c >= 0x80 && c < 0xA0 ? kCodePage80[c - 0x80] : static_cast<uint32_t>(c);
}

}  // namespace

std::string OutlineFaceFile(OutlineFace face) {
#if defined(WARDHALL_HAVE_FREETYPE) && defined(WARDHALL_FONT_DIR)
    const char* name = face == OutlineFace::kSans          ? "DejaVuSans.ttf"
                       : face == OutlineFace::kSansBold    ? "DejaVuSans-Bold.ttf"
                       : face == OutlineFace::kSerifItalic ? "DejaVuSerifCondensed-Italic.ttf"
                                                           : "DejaVuSansCondensed-Bold.ttf";
    const std::filesystem::path path = std::filesystem::path(WARDHALL_FONT_DIR) / name;
    std::error_code error;
    // The error_code overload stops a missing directory from throwing; it then just yields an
    // empty name.
    if (std::filesystem::is_regular_file(path, error)) return path.string();
#else
    (void)face;
#endif
    return {};
}

std::optional<AaFontGlyphs> MakeOutlineFont(OutlineFace face, const OutlineFontOptions& options) {
#ifdef WARDHALL_HAVE_FREETYPE
    const std::string file = OutlineFaceFile(face);
    if (file.empty()) return std::nullopt;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    FT_Face ft = nullptr;
    std::optional<AaFontGlyphs> result;
    if (FT_New_Face(library, file.c_str(), 0, &ft) == 0 &&
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(options.pixelSize)) == 0) {
        // Metrics are 26.6 fixed point, and adding 63 before the shift rounds up: an ascender of
        // 705 gives 12, while 704 gives 11. The descender is negative, hence the minus.
        const int ascent = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
        const int descent = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
        const int height = options.rowsAbove + ascent + descent + options.rowsBelow;
        AaFontGlyphs font;
        font.SetLineHeight(height);
        // A height outside 1-255 skips every glyph and leaves the result empty, so nullopt comes
        // back.
        bool ok = height > 0 && height <= 255;
        for (int c = 1; c < 256 && ok; ++c) {
            const uint32_t code = CodePoint(c);
            // Code-page gaps and control codes are skipped, as are characters the face lacks or
            // cannot render; all of these keep their default glyph.
            if (code == 0 || code < 0x20 || (code >= 0x7F && code < 0xA0)) continue;
            const FT_UInt index = FT_Get_Char_Index(ft, code);
            if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_TARGET_LIGHT) != 0 ||
                FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_GlyphSlot slot = ft->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            AaGlyph glyph;
            const int advance =
                static_cast<int>((slot->advance.x + 32) >> 6) + options.extraAdvance;
            glyph.advance = static_cast<uint8_t>(std::clamp(advance, 1, 255));
            // A glyph reaching left of the pen starts at it: the format's rows begin there.
            const int left = std::max(0, static_cast<int>(slot->bitmap_left));
            // The baseline sits at row rowsAbove + ascent, and bitmap_top counts rows above it, so
            // ascent 11 with bitmap_top 9 starts the bitmap at row 2.
            const int top = options.rowsAbove + ascent - slot->bitmap_top;
            glyph.rows.assign(static_cast<size_t>(height), {});
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                const int row = top + static_cast<int>(y);
                // Bitmap rows outside the line are dropped; line rows the bitmap never reaches
                // stay empty.
                if (row < 0 || row >= height) continue;
                std::vector<uint8_t>& out = glyph.rows[static_cast<size_t>(row)];
                out.assign(static_cast<size_t>(left) + bitmap.width, 0);
                const unsigned char* in = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                for (unsigned x = 0; x < bitmap.width; ++x)
                    out[static_cast<size_t>(left) + x] =
                        static_cast<uint8_t>((in[x] * 8 + 127) / 255);
            }
            // Every glyph keeps the whole line's rows: the dialogs take their vertical unit from
            // the rows of '0'.
            font.glyphs[static_cast<size_t>(c)] = std::move(glyph);
        }
        if (ok && !WriteAaFont(font).empty()) result = std::move(font);
    }
    // ft stays null when FT_New_Face fails; the library itself is released on every path.
    if (ft != nullptr) FT_Done_Face(ft);
    FT_Done_FreeType(library);
    return result;
#else
    (void)face;
    (void)options;
    return std::nullopt;
#endif
}

int AaLineHeight(const AaFontGlyphs& font) {
    return static_cast<int>(font.glyphs[0].rows.size());
}

int AaTextWidth(const AaFontGlyphs& font, const std::string& text) {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const AaGlyph& g = font.glyphs[static_cast<unsigned char>(text[i])];
        width += g.advance;
        if (i + 1 < text.size())
            width += g.kernAfter + font.glyphs[static_cast<unsigned char>(text[i + 1])].kernBefore;
    }
    return width;
}

void DrawAaText(const AaFontGlyphs& font, const std::string& text, int x, int top,
                const std::function<void(int x, int y, int eighths)>& plot) {
    for (size_t i = 0; i < text.size(); ++i) {
        const AaGlyph& g = font.glyphs[static_cast<unsigned char>(text[i])];
        for (size_t row = 0; row < g.rows.size(); ++row)
            for (size_t col = 0; col < g.rows[row].size(); ++col) {
                // Coverage above 8 is capped, 0 is not plotted, and 7 is plotted as full.
                const int v = std::min<int>(g.rows[row][col], 8);
                if (v > 0)
                    plot(x + static_cast<int>(col), top + static_cast<int>(row), v >= 7 ? 8 : v);
            }
        x += g.advance;
        if (i + 1 < text.size())
            x += g.kernAfter + font.glyphs[static_cast<unsigned char>(text[i + 1])].kernBefore;
    }
}

}  // namespace testkit
