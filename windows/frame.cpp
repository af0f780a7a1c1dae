/*
 * Paints the frame control straight onto the screen. It draws a sunken rectangle unless the frame
 * is a group box, plus an optional raised inner bevel. A group box instead gets a two-coloured
 * outline with a gap where its caption is written.
 */
#include "windows/frame.h"

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "windows/win_man.h"

Frame::Frame(const char* text, int x, int y, int width, int height, Window* parent, int id,
             unsigned long flags)
    : Window(text, x, y, width, height, parent, id, flags) {}

void Frame::Paint() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen == nullptr) {
        // EndPaint still pairs with BeginPaint when no canvas came back.
        pgWinMan->EndPaint();
        return;
    }
    screen->SetInk(InkCopy, -1);
    const int L = rect_.left, T = rect_.top, R = rect_.right, B = rect_.bottom;
    const bool groupBox = (style_ & kStyleGroupBox) != 0;
    AAFont* font = screen->aaFont;
    const int F = font != nullptr ? font->LineHeight() : 0;
    // The group box's top edge runs through the caption, two thirds of a line down.
    const int top = groupBox ? T + (2 * F) / 3 : T;
    if (!groupBox) LowerRect(screen, Rect(L, T, R, B, 0));
    if (style_ & kStyleInnerBevel) RaiseRect(screen, Rect(L + 1, top + 1, R - 1, B - 1, 0));
    if (groupBox && text_ != nullptr) {
        const int w = font != nullptr ? font->HotKeyTextWidth(text_) : 0;
        screen->SetColor(colors_.entry[2].Rgb());
        // The top edge is drawn in two pieces, leaving a gap from L + 5 to L + w + 5 for the
        // caption that starts at L + 6.
        MoveTo(screen, R, top);
        screen->LineTo(L + w + 5, top);
        MoveTo(screen, L + 5, top);
        screen->LineTo(L, top);
        screen->LineTo(L, B);
        screen->SetColor(colors_.entry[1].Rgb());
        MoveTo(screen, R, top);
        screen->LineTo(R, B);
        screen->LineTo(L, B);
        if (font != nullptr) {
            // When display 1 is set, the caption is first drawn one pixel right and down in colour
            // 6, then drawn over it in colour 3.
            if (pgWinMan->GetDisplay(1) != 0) {
                screen->SetColor(colors_.entry[6].Rgb());
                screen->inkKey |= kInkKeySkip;
                MoveTo(screen, L + 7, T + 2);
                screen->DrawText(text_, 1);
            }
            screen->SetColor(colors_.entry[3].Rgb());
            screen->inkKey |= kInkKeySkip;
            MoveTo(screen, L + 6, T + 1);
            screen->DrawText(text_, 1);
        }
    }
    pgWinMan->EndPaint();
}
