// What radio buttons and check boxes draw alike: an appearance cell, the caption, and the
// owner-draw request.
#pragma once

#include "windows/window.h"

class Canvas;

namespace option_look {

// The screen canvas's font height; 0 without a font.
int FontHeight(const Canvas* screen);
// Copies cell 'index' of the appearance picture (square cells side by side) into the control's
// rectangle, magenta (255, 0, 255) transparent.
void DrawCell(Canvas* screen, Canvas* picture, int index, const Rect& r);
// The caption at (L + Y/4 + d, T + 2) with its shadow, in entry 15 when focused and enabled,
// 9 when disabled, else 3.
void DrawCaption(Canvas* screen, const char* text, const ControlColor& colors, const Rect& r, int d,
                 bool focused, bool enabled);
// The owner-draw request of the control to its parent.
void AskOwner(Window* control, Window* parent, int controlType, bool focused);

}  // namespace option_look
