/*
 * Builds and draws the pop-up label window. The constructor measures the text with the screen
 * canvas's anti-aliased font and adds a margin. It places the box with PlaceTip, sizes the window
 * to it and shows it. Paint fills the box with the dialog texture, or with a flat colour when
 * there is none, then bevels it and draws the text over a dark shadow.
 */
#include "windows/tip_window.h"

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "windows/win_man.h"

namespace {

// The window manager's screen comes first, then the installed screen canvas; both can be null, and
// the constructor then measures with zero sizes.
Canvas* TipScreen() {
    if (pgWinMan != nullptr && pgWinMan->Screen() != nullptr) return pgWinMan->Screen();
    return pgScreenCanvas;
}

constexpr int kTipMargin = 8;

}  // namespace

Point PlaceTip(int x0, int y0, int x1, int y1, int w, int h, int screenW, int screenH) {
    Point at(x1, y1);
    // A tip that would run off the right edge goes left of the subject. With subject (590,
    // 50)-(610, 70) and w = 60 on a 640-wide screen, 610 + 60 > 640, so x = 590 - 60 = 530. A tip
    // wider than x0 goes to column 0.
    if (x1 + w > screenW) at.x = w > x0 ? 0 : x0 - w;
    // A subject too near the top for the tip above it keeps the tip on the screen.
    if (y1 + h > screenH) at.y = h > y0 ? 0 : y0 - h;
    return at;
}

TipWindow::TipWindow(Window* parent, int x0, int y0, int x1, int y1, const char* text)
    : Window(text, 0, 0, 1, 1, parent, 0, kStyleNoHitTest) {
    const Canvas* screen = TipScreen();
    const AAFont* font = screen != nullptr ? screen->aaFont : nullptr;
    // Without a font or text the box is only the 8-pixel margin in each direction.
    const int w = (font != nullptr && text != nullptr ? font->TextWidth(text) : 0) + kTipMargin;
    const int h = (font != nullptr ? font->LineHeight() : 0) + kTipMargin;
    const int screenW = screen != nullptr ? screen->width : 0;
    const int screenH = screen != nullptr ? screen->height : 0;
    const Point at = PlaceTip(x0, y0, x1, y1, w, h, screenW, screenH);
    Move(at.x, at.y);
    // Size takes the far corner inclusively: at x 530 with w 60 the right edge is 589, one column
    // left of the subject.
    Size(at.x + w - 1, at.y + h - 1, 1);
    SetRestore();
    Show();
}

TipWindow::~TipWindow() {
    Hide(1);
}

void TipWindow::OnRefresh(int repaint) {
    // Only a repaint request redraws; 0 leaves the screen as it is.
    if (repaint) Paint();
}

void TipWindow::Paint() {
    // Nothing is drawn and no bracket is opened, so no EndPaint is owed.
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen == nullptr) {
        // BeginPaint has already hidden the pointer before the canvas came back null, so EndPaint
        // is still needed to show it again.
        pgWinMan->EndPaint();
        return;
    }
    const Rect r = rect_;
    Canvas* texture = pgWinMan->GetDlgTexture();
    screen->SetInk(InkCopy, -1);
    // A zero-sized texture would never advance the loops, so it takes the plain fill instead.
    if (texture != nullptr && texture->width > 0 && texture->height > 0) {
        // Tile after tile from the top-left; the clip cuts the last row and column.
        for (int y = r.top; y <= r.bottom; y += texture->height)
            for (int x = r.left; x <= r.right; x += texture->width)
                screen->BlitPart(x, y, texture, 0, 0, texture->width - 1, texture->height - 1);
    } else {
        screen->fillFlag = 1;
        screen->SetColor(colors_.entry[0].Rgb());
        screen->Rectangle(r.left, r.top, r.right, r.bottom);
    }
    RaiseRect(screen, r);
    if (text_ != nullptr) {
        screen->SetInk(InkCopy, -1);
        // Black is drawn one pixel down and right of the white text, which gives it a shadow; both
        // offsets stay inside the 8-pixel margin.
        screen->SetColor(0x000000);
        MoveTo(screen, r.left + 5, r.top + 5);
        screen->DrawText(text_, 0);
        screen->SetColor(0xFFFFFF);
        MoveTo(screen, r.left + 4, r.top + 4);
        screen->DrawText(text_, 0);
    }
    pgWinMan->EndPaint();
}
