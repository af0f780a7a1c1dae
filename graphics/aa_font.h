// The anti-aliased font: eight-level coverage glyphs with kerning, in one block of font data
// that starts with the magic 0x0AAF0AAF. Fonts are made by the resource object from AAFONT
// resources or library members (Resource32::GetAAFont).
#pragma once

#include <cstddef>
#include <cstdint>

class AAFont {
public:
    static constexpr uint32_t kMagic = 0x0AAF0AAF;
    // Magic and 256 glyph records of 8 bytes; the coded rows follow.
    static constexpr size_t kGlyphTableSize = 4 + 256 * 8;

    AAFont() = default;
    ~AAFont();
    AAFont(const AAFont&) = delete;
    AAFont& operator=(const AAFont&) = delete;

    // Takes size bytes of font data (new[]) with its id. 1 when the data is a font: the font
    // then owns it. 0 when not (too short for its glyph table, or without the magic): the
    // font keeps pointing at the data but does not own it, and draws nothing.
    int Attach(uint8_t* fontData, size_t size, int fontId);

    int GetId() const { return id; }
    bool IsLoaded() const { return loaded != 0; }
    const uint8_t* Data() const { return data; }
    size_t DataSize() const { return dataSize; }

private:
    uint8_t* data = nullptr;
    size_t dataSize = 0;
    int32_t loaded = 0;
    int32_t id = 0;
};
