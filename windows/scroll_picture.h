// What the two scroll bars share: a picture owned by the bar or lent by its caller, the keyed
// copy of a picture onto the screen, and the key test of a picture's pixel.
#pragma once

#include <cstdint>
#include <memory>

class Canvas;
struct Rect;

class ScrollPicture {
public:
    Canvas* Get() const { return canvas_; }
    // A lent picture stays its caller's; an owned one that is replaced is deleted.
    void Set(Canvas* canvas, bool owned);
    void Set(std::unique_ptr<Canvas> canvas);

private:
    Canvas* canvas_ = nullptr;
    std::unique_ptr<Canvas> owned_;
};

// Copies the source rectangle of the picture to (x, y), leaving its pixels of the given red,
// green and blue out; the target's key colour and key skipping are put back afterwards.
void BlitKeyed(Canvas* target, int x, int y, Canvas* picture, const Rect& source, uint8_t red,
               uint8_t green, uint8_t blue);
// The same with the target's own key colour.
void BlitWithOwnKey(Canvas* target, int x, int y, Canvas* picture);
// Whether the picture's pixel at (x, y) differs from red 252, green 0, blue 252; a point outside
// the picture counts as that key.
bool IsSolidPixel(Canvas* picture, int x, int y);
// A filled rectangle in a 0xRRGGBB colour with the copy ink.
void FillSolid(Canvas* canvas, int left, int top, int right, int bottom, uint32_t rgb);
