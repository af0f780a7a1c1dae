/*
 * Builds 16-bit true-colour canvases the same way as the other depths: depth 16 goes to
 * TrueColorCanvas, and FinishConstruction gets true only from the width-and-height constructor.
 * SetPaletteRGB fills palette entries from a colour map, converting each one by paletteFormat.
 */
#include "graphics/canvas16.h"

#include <utility>

Canvas16::Canvas16(int32_t w, int32_t h) : TrueColorCanvas(w, h, 16) {
    FinishConstruction(true);
}
Canvas16::Canvas16(int32_t w, int32_t h, uint8_t* p) : TrueColorCanvas(w, h, 16, p) {
    FinishConstruction(false);
}
Canvas16::Canvas16(int32_t w, int32_t h, std::unique_ptr<uint8_t[]> p)
    : TrueColorCanvas(w, h, 16, std::move(p)) {
    FinishConstruction(false);
}
Canvas16::Canvas16(int32_t w, int32_t h, int32_t* rows, uint8_t* p)
    : TrueColorCanvas(w, h, 16, rows, p) {
    FinishConstruction(false);
}
Canvas16::Canvas16(plat::IDirectDrawSurface* s) : TrueColorCanvas(s) {
    FinishConstruction(false);
}
Canvas16::Canvas16(const Canvas16& other) : TrueColorCanvas(other) {
    FinishConstruction(false);
}

Canvas16& Canvas16::operator=(const Canvas16& other) {
    Canvas::operator=(other);
    return *this;
}

std::unique_ptr<Canvas> Canvas16::CreateCompatible(int32_t w, int32_t h, int32_t* rows,
                                                   uint8_t* p) {
    return std::make_unique<Canvas16>(w, h, rows, p);
}
std::unique_ptr<Canvas> Canvas16::CreateCompatible(int32_t w, int32_t h) {
    return std::make_unique<Canvas16>(w, h);
}

void Canvas16::SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count) {
    // The bound is written as first > 65536 - count so that first + count is never formed out of
    // range. For example, first 65000 with count 600 is refused, since it would reach entry 65600.
    if (triples == nullptr || first < 0 || count <= 0 || first > 65536 - count) return;
    AllocatePalette(static_cast<uint32_t>(first + count));
    for (int32_t k = first; k < first + count; ++k) {
        const uint8_t* t = triples + 3 * (k - first);
        // Triples are blue, green, red, so t[2] lands in bits 16-23. For example, blue 10, green
        // 20, red 30 gives 0x1E140A.
        const uint32_t rgb = (uint32_t{t[2]} << 16) | (uint32_t{t[1]} << 8) | t[0];
        if (paletteFormat == 15) {
            palette[k] = RgbTo555(rgb);
        } else if (paletteFormat == 16) {
            palette[k] = RgbTo565(rgb);
        } else {
            // Any other format stores the same 0xRRGGBB value unconverted, with blue in the low
            // byte.
            palette[k] = uint32_t{t[0]} | (uint32_t{t[1]} << 8) | (uint32_t{t[2]} << 16);
        }
    }
}
