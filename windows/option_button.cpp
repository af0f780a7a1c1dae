/*
 * Tracks a press on a check box or radio button. While pressed, pointer moves update inside_ and
 * redraw only when the pointer crosses the edge. Release, hiding and disabling all end the press,
 * and only a release while visible and enabled reaches the control's Released. Draw either sends
 * an owner-draw request or paints inside a BeginPaint/EndPaint bracket: the saved background
 * first, then an appearance cell or the control's own mark, then the caption.
 */
#include "windows/option_button.h"

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "windows/win_man.h"

void OptionButton::OnMouseMove(int x, int y) {
    if (!pressed_) return;
    // The edges count as inside; rect_'s right and bottom are compared inclusively.
    const int in = rect_.left <= x && x <= rect_.right && rect_.top <= y && y <= rect_.bottom;
    // Redrawing only on a change keeps moves within the same side from repainting.
    if (in == inside_) return;
    inside_ = in;
    Draw();
}

void OptionButton::EndPress() {
    if (!pressed_) return;
    pressed_ = 0;
    inside_ = 0;
    ReleaseFocus();
}

void OptionButton::OnLBUp(int x, int y) {
    if (!pressed_) return;
    // Hidden or disabled during the press: the press ends without a release.
    if (!visible_ || !IsEnabled()) {
        EndPress();
        return;
    }
    // This sets inside_ from the release point, so Released judges where the pointer was let go.
    OnMouseMove(x, y);
    // pressed_ is cleared before Released, so a redraw there shows the control unpressed while
    // inside_ still says where the release happened.
    pressed_ = 0;
    ReleaseFocus();
    Released();
}

void OptionButton::OnDisable() {
    // The press ends before the base class handles the disable, so no pressed state outlives it.
    EndPress();
    Window::OnDisable();
}

void OptionButton::Hide(int restore) {
    EndPress();
    Window::Hide(restore);
}

// ---- drawing -----------------------------------------------------------------------------------

void OptionButton::Draw() {
    if (!visible_ || pgWinMan == nullptr) return;
    const bool focused = pgWinMan->InFocus() == this;
    if (style_ & kStyleOwnerDraw) {
        odstruct od = OwnerDrawRequest(OwnerDrawType(), rect_, OwnerDrawState(focused));
        AskOwner(od);
        return;
    }
    Canvas* screen = pgWinMan->BeginPaint(this);
    // EndPaint is still called when no screen was given, closing the bracket BeginPaint opened.
    if (screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    // The saved background goes back first, so nothing of the previous look shows under the new
    // drawing.
    if (saveUnder_ != nullptr && drawn_) screen->Blit(saveUnderX_, saveUnderY_, saveUnder_.get());
    // d is the font's line height less one; without a font it is -1 and no mark is drawn, though a
    // nonempty appearance picture still is.
    const int d = (screen->aaFont != nullptr ? screen->aaFont->LineHeight() : 0) - 1;
    if (appearance_ != nullptr && appearance_->height > 0) {
        DrawCell(screen, AppearanceCell());
    } else if (d > 0) {
        DrawMark(screen, d, focused);
    }
    DrawCaption(screen, d, focused);
    pgWinMan->EndPaint();
}

void OptionButton::DrawCell(Canvas* screen, int index) {
    const Rect& r = rect_;
    const int c = appearance_->height;
    // E.g. a rectangle 20 tall with 16-pixel cells gives o = 2; the same offset is applied to x
    // and y.
    const int o = r.bottom - r.top > c ? (r.bottom - r.top - c) / 2 : 0;
    // The picture's own value for magenta becomes the screen's key colour, so those pixels are
    // skipped.
    const uint32_t key = appearance_->SetColorRGB(255, 0, 255);
    screen->SetInk(InkCopy, -1);
    screen->inkKey |= kInkKeySkip;
    screen->keyColor = key;
    // Cell index takes source columns index*c to (index+1)*c-1; e.g. cell 5 of 16-pixel cells is
    // 80 to 95.
    screen->BlitPart(r.left + o, r.top + o, appearance_, index * c, 0, (index + 1) * c - 1, c - 1);
    // The skip flag is dropped, so later drawing on the screen is not keyed.
    screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
}

void OptionButton::DrawCaption(Canvas* screen, int d, bool focused) {
    if (text_ == nullptr || text_[0] == '\0' || screen->aaFont == nullptr) return;
    const int x = rect_.left + gnDlgYUnits / 4 + d;
    screen->SetInk(InkCopy, -1);
    screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
    // When display setting 1 is on, a shadow copy goes one pixel right and down, in entry 6, under
    // the caption.
    if (pgWinMan->GetDisplay(1) != 0) {
        screen->SetColor(colors_.entry[6].Rgb());
        screen->penX = x + 1;
        screen->penY = rect_.top + 3;
        screen->DrawText(text_, 1);
    }
    const bool enabled = IsEnabled();
    const int entry = focused && enabled ? 15 : (!enabled ? 9 : 3);
    screen->SetColor(colors_.entry[entry].Rgb());
    screen->penX = x;
    screen->penY = rect_.top + 2;
    screen->DrawText(text_, 1);
}
