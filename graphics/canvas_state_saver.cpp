/*
 * Saves a canvas's ink mode, key skip, fill flag and colour, and puts them back; the copy and fill
 * helpers build on this. The constructor copies the four values off the canvas and the destructor
 * writes them back in reverse order. Each helper opens a saver before forcing copy ink, so the
 * caller's settings return when the helper's scope ends.
 */
#include "graphics/canvas_state_saver.h"

#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "graphics/rect.h"

CanvasStateSaver::CanvasStateSaver(Canvas& canvas) : CanvasStateSaver(&canvas) {}

CanvasStateSaver::CanvasStateSaver(Canvas* canvas) : canvas_(canvas) {
    if (canvas_ == nullptr) return;
    ink_ = canvas_->InkMode();
    // Only the skip bit of the ink key is kept, as 0 or 1, the form SetKeySkip takes back.
    keySkip_ = (canvas_->inkKey & kInkKeySkip) != 0 ? 1 : 0;
    fillFlag_ = canvas_->fillFlag;
    color_ = canvas_->color;
}

CanvasStateSaver::~CanvasStateSaver() {
    if (canvas_ == nullptr) return;
    canvas_->color = color_;
    canvas_->fillFlag = fillFlag_;
    canvas_->SetKeySkip(keySkip_);
    canvas_->SetInk(ink_, -1);
}

void CopyCanvasRect(Canvas* to, int32_t x, int32_t y, Canvas* from, const Rect& r) {
    if (to == nullptr || from == nullptr) return;
    CanvasStateSaver saved(*to);
    to->SetInk(InkCopy, -1);
    to->SetKeySkip(0);
    (void)to->BlitPart(x, y, from, r.left, r.top, r.right, r.bottom);
}

void CopyCanvasRect(Canvas* to, Canvas* from, const Rect& r) {
    CopyCanvasRect(to, r.left, r.top, from, r);
}

void FillCanvasRect(Canvas* canvas, const Rect& r, uint32_t rgb) {
    if (canvas == nullptr) return;
    CanvasStateSaver saved(*canvas);
    canvas->SetInk(InkCopy, -1);
    canvas->fillFlag = 1;
    canvas->SetColor(rgb);
    canvas->Rectangle(r.left, r.top, r.right, r.bottom);
}
