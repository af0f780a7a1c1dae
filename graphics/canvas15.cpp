/*
 * Builds 15-bit true-colour canvases by passing depth 15 and the pixel source to TrueColorCanvas,
 * then calling FinishConstruction. It passes true only from the width-and-height constructor,
 * which is given no pixels, and false from every other constructor. Both CreateCompatible
 * overloads build another Canvas15, either over a caller's row table and pixels or from width and
 * height alone.
 */
#include "graphics/canvas15.h"

#include <utility>

Canvas15::Canvas15(int32_t w, int32_t h) : TrueColorCanvas(w, h, 15) {
    FinishConstruction(true);
}
Canvas15::Canvas15(int32_t w, int32_t h, uint8_t* p) : TrueColorCanvas(w, h, 15, p) {
    FinishConstruction(false);
}
Canvas15::Canvas15(int32_t w, int32_t h, std::unique_ptr<uint8_t[]> p)
    : TrueColorCanvas(w, h, 15, std::move(p)) {
    FinishConstruction(false);
}
Canvas15::Canvas15(int32_t w, int32_t h, int32_t* rows, uint8_t* p)
    : TrueColorCanvas(w, h, 15, rows, p) {
    FinishConstruction(false);
}
Canvas15::Canvas15(plat::IDirectDrawSurface* s) : TrueColorCanvas(s) {
    FinishConstruction(false);
}
Canvas15::Canvas15(const Canvas15& other) : TrueColorCanvas(other) {
    FinishConstruction(false);
}

Canvas15& Canvas15::operator=(const Canvas15& other) {
    Canvas::operator=(other);
    return *this;
}

std::unique_ptr<Canvas> Canvas15::CreateCompatible(int32_t w, int32_t h, int32_t* rows,
                                                   uint8_t* p) {
    return std::make_unique<Canvas15>(w, h, rows, p);
}
std::unique_ptr<Canvas> Canvas15::CreateCompatible(int32_t w, int32_t h) {
    return std::make_unique<Canvas15>(w, h);
}
