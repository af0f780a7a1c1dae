#include "graphics/aa_font.h"

namespace {

// Offsets inside a glyph record of the font data.
constexpr size_t GlyphRecord(int c) {
    return 4 + 8 * static_cast<size_t>(c);
}
constexpr size_t kAdvance = 4;
constexpr size_t kKernBefore = 6;
constexpr size_t kKernAfter = 7;

}  // namespace

AAFont::~AAFont() {
    if (loaded) delete[] data;
}

int AAFont::Attach(uint8_t* fontData, size_t size, int fontId) {
    data = fontData;
    dataSize = size;
    const bool valid =
        data && size >= kGlyphTableSize &&
        (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) == kMagic;
    if (!valid) {
        loaded = 0;
        return 0;
    }
    id = fontId;
    // A blank is only ever advanced over, so its kerning is folded into its advance.
    uint8_t* blank = data + GlyphRecord(' ');
    blank[kAdvance] =
        static_cast<uint8_t>(blank[kAdvance] + static_cast<int8_t>(blank[kKernBefore]) +
                             static_cast<int8_t>(blank[kKernAfter]));
    blank[kKernBefore] = 0;
    blank[kKernAfter] = 0;
    loaded = 1;
    return 1;
}
