/*
 * Holds the drawing shared by radio buttons and check boxes as free functions that take the
 * control's picture, text, colours and rectangle as arguments. The cell and caption steps match
 * OptionButton's private ones, with the caption also checking for a window manager. AskOwner fills
 * an odstruct from the control's window rectangle, id and state and hands it to the parent's
 * OnOwnerDraw.
 */
#include "windows/option_look.h"

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "windows/win_man.h"

namespace option_look {

int FontHeight(const Canvas* screen) {
    return screen != nullptr && screen->aaFont != nullptr ? screen->aaFont->LineHeight() : 0;
}

void DrawCell(Canvas* screen, Canvas* picture, int index, const Rect& r) {
    const int c = picture->height;
    // The cell is centred when the rectangle is taller than a cell; e.g. 24 tall with 16-pixel
    // cells gives o = 4 on both axes.
    const int o = r.bottom - r.top > c ? (r.bottom - r.top - c) / 2 : 0;
    // The picture's value for magenta is the colour the blit skips.
    const uint32_t key = picture->SetColorRGB(255, 0, 255);
    screen->SetInk(InkCopy, -1);
    screen->inkKey |= kInkKeySkip;
    screen->keyColor = key;
    screen->BlitPart(r.left + o, r.top + o, picture, index * c, 0, (index + 1) * c - 1, c - 1);
    // Clearing the skip bit leaves the screen unkeyed for whatever is drawn next.
    screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
}

void DrawCaption(Canvas* screen, const char* text, const ControlColor& colors, const Rect& r, int d,
                 bool focused, bool enabled) {
    if (text == nullptr || text[0] == '\0' || screen->aaFont == nullptr) return;
    // The caption starts a quarter of the dialog Y unit plus d right of the left edge, past the
    // mark.
    const int x = r.left + gnDlgYUnits / 4 + d;
    screen->SetInk(InkCopy, -1);
    screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
    // The shadow copy, one pixel right and down, is drawn only while a window manager exists and
    // reports display setting 1.
    if (pgWinMan != nullptr && pgWinMan->GetDisplay(1) != 0) {
        screen->SetColor(colors.entry[6].Rgb());
        screen->penX = x + 1;
        screen->penY = r.top + 3;
        screen->DrawText(text, 1);
    }
    // The text colour is entry 15 when focused and enabled, 9 when disabled, else 3.
    const int entry = focused && enabled ? 15 : (!enabled ? 9 : 3);
    screen->SetColor(colors.entry[entry].Rgb());
    screen->penX = x;
    screen->penY = r.top + 2;
    screen->DrawText(text, 1);
}

void AskOwner(Window* control, Window* parent, int controlType, bool focused) {
    // Without a parent there is no one to ask, so no request is made.
    if (parent == nullptr) return;
    odstruct od;
    od.window = control;
    const Rect r = control->WindowRect();
    od.left = r.left;
    od.top = r.top;
    od.right = r.right;
    od.bottom = r.bottom;
    od.controlType = controlType;
    od.controlId = control->GetID();
    // The state bits combine, so a disabled control holding the focus sends both.
    od.state = (control->IsEnabled() ? 0 : kOwnerDrawDisabled) | (focused ? kOwnerDrawFocused : 0);
    parent->OnOwnerDraw(&od);
}

}  // namespace option_look
