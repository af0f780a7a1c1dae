/*
 * Keeps a scroll bar's picture, either owned or lent, and wraps keyed blits, a key-colour pixel
 * test and a rectangle fill for the bars. ScrollPicture keeps a raw pointer for every use and
 * fills the unique_ptr only when it owns the picture, so Get works the same in both cases. ValueOf
 * turns a red, green and blue triple into a pixel value in a canvas's own format without changing
 * that canvas's current colour.
 */
#include "windows/scroll_picture.h"

#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"

void ScrollPicture::Set(Canvas* canvas, bool owned) {
    if (canvas == canvas_) {
        // The same picture again: one the bar owns stays owned, a lent one may be handed over.
        if (owned && owned_ == nullptr) owned_.reset(canvas);
        return;
    }
    // A different picture: reset deletes any picture owned so far, even when the new one is lent;
    // a lent one is simply dropped.
    owned_.reset(owned ? canvas : nullptr);
    canvas_ = canvas;
}

void ScrollPicture::Set(std::unique_ptr<Canvas> canvas) {
    canvas_ = canvas.get();
    owned_ = std::move(canvas);
}

namespace {

// SetColorRGB gives the pixel value for the triple in this canvas's format but also makes it the
// current colour, so the saved colour is put back.
uint32_t ValueOf(Canvas& canvas, uint8_t red, uint8_t green, uint8_t blue) {
    const uint32_t saved = canvas.color;
    const uint32_t value = canvas.SetColorRGB(red, green, blue);
    canvas.color = saved;
    return value;
}

}  // namespace

void BlitKeyed(Canvas* target, int x, int y, Canvas* picture, const Rect& source, uint8_t red,
               uint8_t green, uint8_t blue) {
    if (target == nullptr || picture == nullptr) return;
    const uint32_t savedKey = target->keyColor;
    // The key is converted with the target's pixel format, not the picture's.
    target->keyColor = ValueOf(*target, red, green, blue);
    {
        CanvasStateSaver saved(target);
        target->SetKeySkip(1);
        target->BlitPart(x, y, picture, source.left, source.top, source.right, source.bottom);
    }
    // keyColor is put back by hand once the saver's block has closed.
    target->keyColor = savedKey;
}

void BlitWithOwnKey(Canvas* target, int x, int y, Canvas* picture) {
    if (target == nullptr || picture == nullptr) return;
    CanvasStateSaver saved(target);
    target->SetKeySkip(1);
    target->Blit(x, y, picture);
}

bool IsSolidPixel(Canvas* picture, int x, int y) {
    // Points outside the picture answer false, the same as a key pixel.
    if (picture == nullptr || x < 0 || y < 0 || x >= picture->width || y >= picture->height)
        return false;
    const uint32_t key = ValueOf(*picture, 252, 0, 252);
    // Bytes per pixel are rounded up: 15 bits give 2 bytes and a mask of 0xFFFF. With 32 bits the
    // full mask is used, which avoids shifting by 32. Only the pixel's own bytes are compared.
    const int bytes = (picture->bitsPerPixel + 7) / 8;
    const uint32_t mask = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    return (picture->GetPixel(x, y) & mask) != (key & mask);
}

void FillSolid(Canvas* canvas, int left, int top, int right, int bottom, uint32_t rgb) {
    // The canvas orders reversed corners; an empty area must stay empty.
    if (canvas == nullptr || right < left || bottom < top) return;
    FillCanvasRect(canvas, Rect(left, top, right, bottom, 0), rgb);
}
