/*
 * Builds 24-bit true-colour canvases by handing depth 24 and the chosen pixel source to
 * TrueColorCanvas and then calling FinishConstruction. The width-and-height constructor, the one
 * given no pixels, passes true; all the others pass false. Both CreateCompatible overloads return
 * a new Canvas24, over the caller's row table and pixels or sized from width and height.
 */
#include "graphics/canvas24.h"

#include <utility>

Canvas24::Canvas24(int32_t w, int32_t h) : TrueColorCanvas(w, h, 24) {
    FinishConstruction(true);
}
Canvas24::Canvas24(int32_t w, int32_t h, uint8_t* p) : TrueColorCanvas(w, h, 24, p) {
    FinishConstruction(false);
}
Canvas24::Canvas24(int32_t w, int32_t h, std::unique_ptr<uint8_t[]> p)
    : TrueColorCanvas(w, h, 24, std::move(p)) {
    FinishConstruction(false);
}
Canvas24::Canvas24(int32_t w, int32_t h, int32_t* rows, uint8_t* p)
    : TrueColorCanvas(w, h, 24, rows, p) {
    FinishConstruction(false);
}
Canvas24::Canvas24(plat::IDirectDrawSurface* s) : TrueColorCanvas(s) {
    FinishConstruction(false);
}
Canvas24::Canvas24(const Canvas24& other) : TrueColorCanvas(other) {
    FinishConstruction(false);
}

Canvas24& Canvas24::operator=(const Canvas24& other) {
    Canvas::operator=(other);
    return *this;
}

std::unique_ptr<Canvas> Canvas24::CreateCompatible(int32_t w, int32_t h, int32_t* rows,
                                                   uint8_t* p) {
    return std::make_unique<Canvas24>(w, h, rows, p);
}
std::unique_ptr<Canvas> Canvas24::CreateCompatible(int32_t w, int32_t h) {
    return std::make_unique<Canvas24>(w, h);
}
