// The drawing state a piece of drawing code changes, put back when it is done: a scoped saver, and
// the opaque copy and one-colour fill that many screens draw with.
#pragma once

#include <cstdint>

class Canvas;
struct Rect;

// Remembers a canvas's ink mode, key skip, fill flag and colour when constructed and puts them
// back when it goes out of scope, so drawing code may change them freely in between. Savers nest:
// each puts back what it found. The canvas must outlive the saver; a null canvas saves nothing.
// Unlike Canvas::SaveState it leaves the pen, clip, font and source as the drawing left them,
// and it needs no slot of the shared state stack.
class CanvasStateSaver {
public:
    explicit CanvasStateSaver(Canvas& canvas);
    explicit CanvasStateSaver(Canvas* canvas);
    ~CanvasStateSaver();
    CanvasStateSaver(const CanvasStateSaver&) = delete;
    CanvasStateSaver& operator=(const CanvasStateSaver&) = delete;

private:
    Canvas* canvas_;
    int ink_ = 0;
    int keySkip_ = 0;
    int32_t fillFlag_ = 0;
    uint32_t color_ = 0;
};

// Copies r of 'from' to (x, y) of 'to' as it stands, key colour included, whatever the ink and
// key skip of 'to' (both kept). Nothing when either canvas is null.
void CopyCanvasRect(Canvas* to, int32_t x, int32_t y, Canvas* from, const Rect& r);
// The same to the same place on 'to'.
void CopyCanvasRect(Canvas* to, Canvas* from, const Rect& r);
// Fills r with one colour (0xRRGGBB) in copy ink, whatever the canvas's ink, fill flag and colour
// (all kept). Nothing when the canvas is null.
void FillCanvasRect(Canvas* canvas, const Rect& r, uint32_t rgb);
