/*
 * Canvas over one bit per pixel. Pixel addresses count bits: the pixel buffer's byte address times
 * eight, plus the row offset, plus x, so the row offsets are in bits. Every constructor passes
 * depth 1 to Canvas and then runs Finish, which selects the one-bit span cache and then reapplies
 * the current ink mode. Colours collapse to 0 or 1, and palette entries read back as black.
 */
#include "graphics/canvas1.h"

Canvas1::Canvas1(int32_t w, int32_t h) : Canvas(w, h, 1) {
    Finish();
}
Canvas1::Canvas1(int32_t w, int32_t h, uint8_t* p) : Canvas(w, h, 1, p) {
    Finish();
}
Canvas1::Canvas1(int32_t w, int32_t h, int32_t* rows, uint8_t* p) : Canvas(w, h, 1, rows, p) {
    Finish();
}
Canvas1::Canvas1(plat::IDirectDrawSurface* s) : Canvas(s) {
    Finish();
}
Canvas1::Canvas1(const Canvas1& other) : Canvas(other) {
    Finish();
}

Canvas1& Canvas1::operator=(const Canvas1& other) {
    Canvas::operator=(other);
    return *this;
}

void Canvas1::Finish() {
    spanCache = SpanCacheFor(1);
    SetInk(InkMode(), -1);
}

PixelAddr Canvas1::PixelAddress(int32_t x, int32_t y) const {
    return reinterpret_cast<PixelAddr>(PixelBytes().data()) * 8 +
           static_cast<PixelAddr>(RowOffset(y)) + static_cast<PixelAddr>(static_cast<intptr_t>(x));
}

uint32_t Canvas1::ReadPixel(PixelAddr a) const {
    // The leftmost pixel is the top bit of its byte. For example, address 8 × B + 2 shifts byte B
    // right by 5 and so reads the bit 0x20.
    return (*reinterpret_cast<const uint8_t*>(a >> 3) >> (7 - (a & 7))) & 1;
}

std::unique_ptr<Canvas> Canvas1::CreateCompatible(int32_t w, int32_t h) {
    return std::make_unique<Canvas1>(w, h);
}

void Canvas1::SetColorIndex(int32_t i) {
    // Only the low byte counts: 3 gives 1, and 256 gives 0.
    color = (i & 0xFF) != 0 ? 1 : 0;
}

uint32_t Canvas1::SetColorRGB(uint8_t r, uint8_t g, uint8_t b) {
    // Every channel must pass its own threshold. (100, 200, 30) gives 1, but (255, 255, 0) gives 0
    // because blue is not above 26.
    color = (r > 77 && g > 153 && b > 26) ? 1 : 0;
    return color;
}

uint32_t Canvas1::SetColor(uint32_t rgb) {
    return SetColorRGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                       static_cast<uint8_t>(rgb));
}

void Canvas1::GetPaletteEntry(int32_t, uint8_t out[3]) const {
    out[0] = out[1] = out[2] = 0;
}

int Canvas1::IsLightColor(uint8_t r, uint8_t g, uint8_t b) {
    // Grey 128 sums to 12800 and is light; grey 127 sums to 12700 and is not.
    return 30 * r + 59 * g + 11 * b > 12750 ? 1 : 0;
}
