// The small pop-up label that names a verb icon, an inventory item or a travel destination while
// the pointer rests on it. It never catches the pointer, keeps the screen under it and gives it
// back when it is deleted.
#pragma once

#include "windows/window.h"

class TipWindow : public Window {
public:
    // (x0, y0)-(x1, y1) is the thing the tip names; the tip opens below and right of it, or
    // left of it and above it where the screen ends.
    TipWindow(Window* parent, int x0, int y0, int x1, int y1, const char* text);
    ~TipWindow() override;

    void OnRefresh(int repaint) override;
    void Paint() override;
};

// Where a tip of w x h for the subject (x0, y0)-(x1, y1) goes on a screen of screenW x screenH.
Point PlaceTip(int x0, int y0, int x1, int y1, int w, int h, int screenW, int screenH);
