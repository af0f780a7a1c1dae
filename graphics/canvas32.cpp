/*
 * Builds 32-bit true-colour canvases: each constructor passes depth 32 and its pixel source to
 * TrueColorCanvas, then calls FinishConstruction. That call gets true only from the
 * width-and-height constructor, which receives no pixels, and false from the rest. Both
 * CreateCompatible overloads produce another Canvas32, over a caller's row table and pixels or
 * from a size alone.
 */
#include "graphics/canvas32.h"

#include <utility>

Canvas32::Canvas32(int32_t w, int32_t h) : TrueColorCanvas(w, h, 32) {
    FinishConstruction(true);
}
Canvas32::Canvas32(int32_t w, int32_t h, uint8_t* p) : TrueColorCanvas(w, h, 32, p) {
    FinishConstruction(false);
}
Canvas32::Canvas32(int32_t w, int32_t h, std::unique_ptr<uint8_t[]> p)
    : TrueColorCanvas(w, h, 32, std::move(p)) {
    FinishConstruction(false);
}
Canvas32::Canvas32(int32_t w, int32_t h, int32_t* rows, uint8_t* p)
    : TrueColorCanvas(w, h, 32, rows, p) {
    FinishConstruction(false);
}
Canvas32::Canvas32(plat::IDirectDrawSurface* s) : TrueColorCanvas(s) {
    FinishConstruction(false);
}
Canvas32::Canvas32(const Canvas32& other) : TrueColorCanvas(other) {
    FinishConstruction(false);
}

Canvas32& Canvas32::operator=(const Canvas32& other) {
    Canvas::operator=(other);
    return *this;
}

std::unique_ptr<Canvas> Canvas32::CreateCompatible(int32_t w, int32_t h, int32_t* rows,
                                                   uint8_t* p) {
    return std::make_unique<Canvas32>(w, h, rows, p);
}
std::unique_ptr<Canvas> Canvas32::CreateCompatible(int32_t w, int32_t h) {
    return std::make_unique<Canvas32>(w, h);
}
