// The frame control (type 1024): a sunken rectangle; with style 0x10000 a raised bevel one pixel
// inside it; with 0x20000 a group box whose top edge runs through the middle of its caption,
// with a gap for the caption. Passive: it is never hit by the mouse (0x80 is added by dialogs).
#pragma once

#include "windows/window.h"

class Frame : public Window {
public:
    Frame(const char* text, int x, int y, int width, int height, Window* parent, int id,
          unsigned long flags);

    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeFrame;
    int Type() override { return kType; }
    // Draws also while the frame is not shown.
    void Paint() override;
};
