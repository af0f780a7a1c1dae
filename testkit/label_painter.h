// Drawing the sample's labelled pictures (testkit/puzzle_labels.h, testkit/travel_labels.h): an
// indexed picture painted in true colours, text in the outline fonts, raised faces, and the
// contrast a label needs against its ground to be read.
#pragma once

#include <cstdint>
#include <string>

#include "testkit/font_writer.h"
#include "testkit/rgb_image.h"

namespace testkit {

// An indexed picture drawn in true colours: each new colour takes the next palette entry (the
// nearest one once the palette is full).
class Painter {
public:
    explicit Painter(IndexedImage& image) : image_(image) {}

    uint8_t Index(uint32_t rgb);
    bool Inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < image_.width && y < image_.height;
    }
    uint32_t At(int x, int y) const { return image_.palette[image_.At(x, y)]; }
    void Set(int x, int y, uint32_t rgb) {
        if (Inside(x, y)) image_.Set(x, y, Index(rgb));
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t rgb);
    // 'eighths' of 'ink' over what is there.
    void Blend(int x, int y, uint32_t ink, int eighths);
    // 'text' centred on (cx, cy): its ink rows' middle at cy.
    void Text(const AaFontGlyphs& font, const std::string& text, int cx, int cy, uint32_t ink);
    // A raised face over the rectangle: lighter upper and left edges, darker lower and right.
    void RaisedFace(int x0, int y0, int x1, int y1, uint32_t face);

private:
    IndexedImage& image_;
};

// The colour at 'percent' of its brightness (above 100 lighter, clamped).
uint32_t Shade(uint32_t rgb, int percent);
// 'a' moved 'percent' of the way towards 'b'.
uint32_t Mix(uint32_t a, uint32_t b, int percent);
// A light colour, which dark ink reads on.
bool Light(uint32_t rgb);
// The relative luminance of a colour (0 black, 1 white) and the contrast of two colours, from
// 1 (the same) to 21 (black on white); a small label reads at 4.5 and more.
double Luminance(uint32_t rgb);
double Contrast(uint32_t a, uint32_t b);
inline constexpr double kReadableContrast = 4.5;
// The ground for a label in 'ink' the screen fixes: 'hue' itself when the label reads on it,
// else the hue lightened or darkened, whichever reads first, until it does (black or white when
// neither tint reaches it).
uint32_t GroundFor(uint32_t ink, uint32_t hue);

}  // namespace testkit
