// The bitmap font: a strip of one-bit glyphs of one height, each character with its own x
// position and width in the strip. Fonts are made by the resource object from TARNFONT
// resources (Resource32::GetFont) or read from font files (LoadFontFile).
#pragma once

#include <cstddef>
#include <cstdint>

class Canvas1;
class Canvas8;

// The 772-byte glyph header that starts a bitmap font, as native fields.
struct FontHeader {
    static constexpr size_t kSize = 772;

    uint16_t stripWidth = 0;  // bytes per strip row; the strip is 8 × that many pixels wide
    uint8_t height = 0;       // rows
    uint16_t xPosition[256] = {};
    uint8_t width[256] = {};
    uint8_t spare = 0;  // copied, never read

    // Reads the little-endian header from at least kSize bytes.
    static FontHeader Read(const uint8_t* bytes);
    // Bytes of the strip that follows the header.
    size_t StripBytes() const { return static_cast<size_t>(stripWidth) * height; }
};

class Font {
public:
    static constexpr size_t kNameSize = 13;

    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Takes the header and the strip bits (new[] of header.StripBytes(), owned from now on) and
    // makes the one-bit strip canvas, its 8-bit copy, the height and the average width. A glyph
    // reaching past the strip is narrowed to end at the strip's edge.
    void SetGlyphs(const FontHeader& glyphHeader, uint8_t* bits);
    // Copies at most kNameSize - 1 characters of name.
    void SetName(const char* newName);

    // Sum of the widths of the text's characters; 0 for a null text.
    int TextWidth(const char* text) const;
    // Width of character c; 0 for character 0.
    int CharWidth(char c) const;
    // As TextWidth, without the '&' characters.
    int HotKeyTextWidth(const char* text) const;

    char name[kNameSize] = {};
    int32_t id = 0;
    int16_t averageWidth = 0;
    int16_t height = 0;
    FontHeader header;
    Canvas8* stripCopy = nullptr;  // set pixels non-zero, clear pixels 0; owned
    Canvas1* strip = nullptr;      // over the strip bits; owned
    uint8_t* stripBits = nullptr;  // owned
};

// A font read straight from a bitmap font file (not through the file manager); null when the
// file cannot be opened or is shorter than its header and strip.
Font* LoadFontFile(const char* fileName);

// Not called by the game: the cache of file fonts (the game's fonts come from the resources).
// Ten process-wide slots found by their full file name (case-sensitive). A miss loads into the
// first empty slot, or into the tenth after deleting its font; a failed load leaves that slot
// empty. Interface thread only.
constexpr int kFontCacheSlots = 10;
Font* GetCachedFont(const char* fileName);
// Empties the slot holding font and deletes it; a font not in the cache is left alone.
void ReleaseCachedFont(Font* font);
void FreeCachedFonts();
