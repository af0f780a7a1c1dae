#include "graphics/font.h"

#include "graphics/canvas1.h"
#include "graphics/canvas8.h"

namespace {

// The 52 letters whose mean width is a font's average width.
constexpr char kAverageSample[] = "AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz";

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

FontHeader FontHeader::Read(const uint8_t* bytes) {
    FontHeader h;
    h.stripWidth = U16(bytes);
    h.height = bytes[2];
    for (int c = 0; c < 256; ++c) {
        h.xPosition[c] = U16(bytes + 3 + 2 * c);
        h.width[c] = bytes[515 + c];
    }
    h.spare = bytes[771];
    return h;
}

Font::~Font() {
    delete strip;
    delete stripCopy;
    delete[] stripBits;
}

void Font::SetGlyphs(const FontHeader& glyphHeader, uint8_t* bits) {
    delete strip;
    delete stripCopy;
    delete[] stripBits;
    header = glyphHeader;
    stripBits = bits;
    height = header.height;
    const int32_t w = header.stripWidth * 8;
    const int32_t h = header.height;
    strip = new Canvas1(w, h, stripBits);
    // The blit writes the strip's 1 bits in the mono foreground, never 0, and its 0 bits in
    // the key colour 0.
    stripCopy = new Canvas8(w, h);
    stripCopy->BlitPart(0, 0, strip, 0, 0, w - 1, h - 1);
    averageWidth = static_cast<int16_t>(TextWidth(kAverageSample) / 52);
}

int Font::TextWidth(const char* text) const {
    int sum = 0;
    for (; text && *text; ++text)
        sum += header.width[static_cast<uint8_t>(*text)];
    return sum;
}

int Font::CharWidth(char c) const {
    return c ? header.width[static_cast<uint8_t>(c)] : 0;
}
