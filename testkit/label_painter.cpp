/*
 * Paints into an indexed picture using true colours. Painter turns each RGB value into a palette
 * index, and every drawing call goes through Set, so all of them share one growing palette. Text
 * centres a string by its advance width and by the middle of its ink rows, then blends the
 * anti-aliased coverage in eighths over what is already there. The free functions shade, mix and
 * measure colours with the sRGB relative-luminance and contrast-ratio formulas, so GroundFor can
 * pick a ground that the ink reads on.
 */
#include "testkit/label_painter.h"

#include <algorithm>
#include <cmath>

#include "testkit/outline_font.h"

namespace testkit {

namespace {

// The middle of the text's ink rows, from the line's top.
int InkMiddle(const AaFontGlyphs& font, const std::string& text) {
    // first starts far below any real row so the minimum takes the first inked row, and last stays
    // -1 when nothing is inked; drawing at (0, 0) makes the rows relative to the line's top.
    int first = 1 << 20, last = -1;
    DrawAaText(font, text, 0, 0, [&](int, int y, int) {
        first = std::min(first, y);
        last = std::max(last, y);
    });
    // With no ink, as for empty or blank text, the fallback is half the line height; ink rows 3 to
    // 11 give 7.
    return last < 0 ? AaLineHeight(font) / 2 : (first + last) / 2;
}

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// Masking to 24 bits keeps any alpha or high bits from creating separate entries; an exact match
// is reused before a new entry is added.
uint8_t Painter::Index(uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    for (size_t i = 0; i < image_.palette.size(); ++i)
        if (image_.palette[i] == rgb) return static_cast<uint8_t>(i);
    if (image_.palette.size() < 256) {
        image_.palette.push_back(rgb);
        return static_cast<uint8_t>(image_.palette.size() - 1);
    }
    // Once the palette is full, the nearest colour by squared RGB distance is chosen, and the
    // strict comparison keeps the earliest of equally near entries.
    size_t best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < image_.palette.size(); ++i) {
        const uint32_t p = image_.palette[i];
        const int dr = int(p >> 16 & 255) - int(rgb >> 16 & 255);
        const int dg = int(p >> 8 & 255) - int(rgb >> 8 & 255);
        const int db = int(p & 255) - int(rgb & 255);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<uint8_t>(best);
}

// Both bounds are inclusive, so x1 < x0 draws nothing; Set drops any pixels outside the picture.
void Painter::Fill(int x0, int y0, int x1, int y1, uint32_t rgb) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            Set(x, y, rgb);
}

// 8 eighths gives the ink and 0 leaves the pixel; integer division rounds down, so ink 255 over 0
// at 3 eighths gives 95.
void Painter::Blend(int x, int y, uint32_t ink, int eighths) {
    if (!Inside(x, y)) return;
    const uint32_t under = At(x, y);
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int a = int(ink >> shift & 255), b = int(under >> shift & 255);
        out |= static_cast<uint32_t>((a * eighths + b * (8 - eighths)) / 8) << shift;
    }
    Set(x, y, out);
}

void Painter::Text(const AaFontGlyphs& font, const std::string& text, int cx, int cy,
                   uint32_t ink) {
    const int x = cx - AaTextWidth(font, text) / 2;
    const int top = cy - InkMiddle(font, text);
    DrawAaText(font, text, x, top,
               [&](int px, int py, int eighths) { Blend(px, py, ink, eighths); });
}

void Painter::RaisedFace(int x0, int y0, int x1, int y1, uint32_t face) {
    Fill(x0, y0, x1, y1, face);
    // The right and bottom edges are drawn last, so the corners at (x1, y0) and (x0, y1) end up
    // dark.
    const uint32_t light = Shade(face, 140), dark = Shade(face, 45);
    Fill(x0, y0, x1, y0, light);
    Fill(x0, y0, x0, y1, light);
    Fill(x0, y1, x1, y1, dark);
    Fill(x1, y0, x1, y1, dark);
}

uint32_t Shade(uint32_t rgb, int percent) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // Above 100 the channel is clamped, so 200 at 140 gives 255.
        const int v = std::clamp(int(rgb >> shift & 255) * percent / 100, 0, 255);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

uint32_t Mix(uint32_t a, uint32_t b, int percent) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int from = int(a >> shift & 255), to = int(b >> shift & 255);
        // The step truncates toward zero: 100 towards 0 at 5 percent gives 95.
        out |= static_cast<uint32_t>(from + (to - from) * percent / 100) << shift;
    }
    return out;
}

bool Light(uint32_t rgb) {
    // The weights 3, 6 and 1 sum to 10, so 1280 is a weighted mean brightness of 128.
    return (rgb >> 16 & 255) * 3 + (rgb >> 8 & 255) * 6 + (rgb & 255) > 1280;
}

double Luminance(uint32_t rgb) {
    return 0.2126 * Linear(int(rgb >> 16 & 255)) + 0.7152 * Linear(int(rgb >> 8 & 255)) +
           0.0722 * Linear(int(rgb & 255));
}

double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t GroundFor(uint32_t ink, uint32_t hue) {
    // A little above the least that reads, so that a pressed (darker) face still does.
    constexpr double kAim = kReadableContrast + 0.5;
    if (Contrast(ink, hue) >= kAim) return hue;
    // Each 5% step tries both the lightened and the darkened tint, and when either reaches the
    // aim, the one with more contrast is returned.
    for (int percent = 5; percent <= 95; percent += 5) {
        const uint32_t light = Mix(hue, 0xFFFFFF, percent), dark = Mix(hue, 0x000000, percent);
        const double lightContrast = Contrast(ink, light), darkContrast = Contrast(ink, dark);
        if (lightContrast >= kAim || darkContrast >= kAim)
            return lightContrast >= darkContrast ? light : dark;
    }
    return Contrast(ink, 0xFFFFFF) >= Contrast(ink, 0x000000) ? 0xFFFFFFu : 0x000000u;
}

}  // namespace testkit
