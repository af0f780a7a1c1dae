#include "media/caption_box.h"

#include "core/not_built.h"

void CaptionBox::Start(const char* /*file*/, int /*saveBackground*/) {
    NotBuiltYet("caption box captions");
}

void CaptionBox::Stop() {
    channel_ = -1;
}

void CaptionBox::Place(int x, int y, int width, int height) {
    rect = Rect(x, y, x + width - 1, y + height - 1, 0);
}

void CaptionBox::DrawTo(int /*flags*/, Canvas* /*canvas*/) {
    NotBuiltYet("caption box drawing");
}

void CaptionBox::Paint() {
    NotBuiltYet("caption box drawing");
}

void CaptionBox::SetBorderColor(uint8_t red, uint8_t green, uint8_t blue) {
    border_.red = red;
    border_.green = green;
    border_.blue = blue;
}
