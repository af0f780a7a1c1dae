// The anti-aliased font: eight-level coverage glyphs with kerning, in one block of font data
// that starts with the magic 0x0AAF0AAF. Fonts are made by the resource object from AAFONT
// resources or library members (Resource32::GetAAFont). The font draws itself, blending the
// canvas's colour into 15-, 16-, 24- and 32-bit canvases.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "graphics/ink_key.h"
#include "graphics/span_cache.h"

class Canvas;

class AAFont {
public:
    static constexpr uint32_t kMagic = 0x0AAF0AAF;
    // Magic and 256 glyph records of 8 bytes; the coded rows follow.
    static constexpr size_t kGlyphTableSize = 4 + 256 * 8;
    // Texts of 16-bit characters are drawn through a buffer of this many bytes.
    static constexpr size_t kText16Buffer = 256;

    // One glyph record as native fields.
    struct Glyph {
        uint32_t offset = 0;  // of the coded rows, from kGlyphTableSize
        uint8_t advance = 0;
        uint8_t rows = 0;
        int8_t kernBefore = 0;
        int8_t kernAfter = 0;
    };

    // (level, coverage 1-6, pixel address): the pixel becomes level plus itself × (8 - c) / 8.
    using BlendRoutine = void (*)(uint32_t level, int coverage, PixelAddr address);

    AAFont();
    ~AAFont();
    AAFont(const AAFont&) = delete;
    AAFont& operator=(const AAFont&) = delete;

    // Takes size bytes of font data (new[]) with its id. 1 when the data is a font: the font
    // then owns it. 0 when not (too short for its glyph table, or without the magic): the
    // font keeps pointing at the data but does not own it, and draws nothing. Glyphs whose
    // coded rows run past the data keep only the rows that lie inside it.
    int Attach(uint8_t* fontData, size_t size, int fontId);

    int GetId() const { return id; }
    bool IsLoaded() const { return loaded != 0; }
    const uint8_t* Data() const { return data; }
    size_t DataSize() const { return dataSize; }
    // The advance of '0' minus 1, and the rows of '0': the dialog units.
    int GetXUnit() const { return GlyphOf('0').advance - 1; }
    int GetYUnit() const { return GlyphOf('0').rows; }
    // Rows of character 0.
    int LineHeight() const { return GlyphOf(0).rows; }
    // The record of character c; all zero when the data holds no glyph table.
    Glyph GlyphOf(uint8_t c) const;
    // Coded rows of c that lie wholly inside the data (at most its rows field).
    int DrawableRows(uint8_t c) const { return drawableRows_[c]; }

    // Widths with kerning; a null text has width 0.
    int TextWidth(const char* text) const;
    int CharWidth(char c, char next) const;
    int HotKeyTextWidth(const char* text) const;
    // Not called by the game: the three widths for text of 16-bit characters.
    int TextWidth16(const uint16_t* text) const;
    int CharWidth16(uint16_t c, uint16_t next) const;
    int HotKeyTextWidth16(const uint16_t* text) const;

    // The text at the canvas's pen in its colour, clipped, with '&' marking the underlined hot
    // key when hotKeys is set; the pen moves right. Leaves the copy ink selected.
    void DrawText(Canvas* canvas, const char* text, int hotKeys);
    // Low bytes of at most 255 characters; a longer text draws nothing.
    void DrawText16(Canvas* canvas, const uint16_t* text, int hotKeys);
    // shade -1: as DrawText. 1-5: blend ink (parameter 0, 32, 24, 16, 8) with partial coverage
    // of unclipped text drawn as full pixels; any other shade keeps the canvas's ink and
    // draws partial coverage of unclipped text as full pixels.
    void DrawTextShaded(Canvas* canvas, const char* text, int hotKeys, int shade);
    // Converts as DrawText16 and draws with shade -1.
    void DrawTextShaded16(Canvas* canvas, const uint16_t* text, int hotKeys, int shade);

    static void Blend15(uint32_t level, int coverage, PixelAddr address);
    static void Blend16(uint32_t level, int coverage, PixelAddr address);
    static void Blend24(uint32_t level, int coverage, PixelAddr address);
    static void Blend32High(uint32_t level, int coverage, PixelAddr address);

private:
    struct TextPass;

    void CheckGlyphs();
    template <typename Ch>
    int Width(const Ch* text, bool hotKeys) const;
    bool PrepareCanvas(Canvas& canvas, TextPass& pass) const;
    void DrawGlyph(const TextPass& pass, uint8_t c, int64_t x) const;
    void DrawCoverage(const TextPass& pass, PixelAddr address, const uint8_t* coverage,
                      int count) const;
    // The same with the plain fill as the ink, for one pixel format, without calls per pixel.
    template <int Format>
    void DrawGlyphDirect(TextPass& pass, uint8_t c, int64_t x) const;
    template <int Format>
    PixelAddr DrawDirect(const TextPass& pass, uint8_t* p, const uint8_t* coverage,
                         int count) const;
    void Underline(Canvas& canvas, int64_t hx, int64_t hw, int64_t py) const;

    uint8_t* data = nullptr;
    size_t dataSize = 0;
    int32_t loaded = 0;
    int32_t id = 0;
    std::array<uint8_t, 256> drawableRows_{};
    // Widest skip + count of each glyph's drawable rows: its box is that many pixels wide.
    std::array<uint16_t, 256> extent_{};
};
