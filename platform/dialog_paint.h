// How the dialog manager draws a dialog: the controls as they stand, painted in template order
// into the dialog's bitmap, with the dialog's procedure asked for colours and owner drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/win_types.h"

namespace plat {

struct PaintControl {
    HWND hwnd = nullptr;
    int id = 0;
    std::string className;
    std::string text;
    DWORD style = 0;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    RECT rect;  // in the dialog's pixels
    std::vector<std::string> items;
    std::vector<uintptr_t> itemData;
    int selection = -1;
    int topIndex = 0;
    HBITMAP image = nullptr;
};

// Draws the dialog (its client area is the whole bitmap).
void PaintDialog(HWND dialog, HBITMAP surface, const std::vector<PaintControl>& controls);

// The items a list box of that height shows at once (at least one).
int VisibleListItems(const RECT& rect);

}  // namespace plat
