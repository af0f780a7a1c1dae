/*
 * A check box built on OptionButton: a press captures the focus and draws the box pressed, and the
 * release, space or the hot key toggles the value and tells the parent the new state. Arrow keys
 * walk the focus among neighbouring check boxes and radio buttons within one group, and DrawMark
 * draws the box from checked_, pressed_ and inside_ through ShownState.
 */
#include "windows/checkbox.h"

#include "graphics/canvas.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

#ifdef WARDHALL_PLANTED
#include "core/planted_faults.h"
#endif

namespace {

bool IsOption(const Window* w) {
    return w != nullptr && (w->GetStyle() & kStyleCheckOrRadio) != 0;
}

bool StartsGroup(const Window* w) {
    return (w->GetStyle() & kStyleGroupStart) != 0;
}

}  // namespace

// The height argument is ignored: the box is always gnDlgYUnits + 3 high; the appearance picture
// is taken only when a window manager exists.
Checkbox::Checkbox(const char* text, int x, int y, int width, int, Window* parent, int id,
                   unsigned long flags)
    : OptionButton(text, x, y, width, gnDlgYUnits + 3, parent, id, flags) {
    if (pgWinMan != nullptr) appearance_ = pgWinMan->GetCheckboxAppearance();
    SetRestore();
}

void Checkbox::SetCheck(int value) {
    if (value == checked_) return;
    checked_ = value != 0 ? 1 : 0;
    Draw();
}

// Cells 0 to 7: focus adds 4, a press 2 and the shown state 1; a focused, unchecked box pressed
// with the pointer inside shows state 1, so its cell is 4 + 2 + 1 = 7.
int Checkbox::AppearanceCell() const {
    const bool focused = pgWinMan != nullptr && pgWinMan->InFocus() == this && IsEnabled();
    return (focused ? 4 : 0) + (pressed_ ? 2 : 0) + ShownState();
}

// ---- mouse and keys ----------------------------------------------------------------------------

void Checkbox::OnLBDown(int, int) {
    if (!visible_) return;
    if (!IsEnabled()) {
        if (parent_ != nullptr) parent_->OnCommand(this, kReadOnlyPress);
        return;
    }
    CaptureFocus(0);
    inside_ = 1;
    pressed_ = 1;
    Draw();
}

// With the pointer released outside, inside_ is 0, so the value stays as it was and the parent
// still hears that unchanged state.
void Checkbox::Released() {
    if (inside_) checked_ = !checked_;
    Draw();
    if (parent_ != nullptr) parent_->OnCommand(this, checked_ ? kChecked : kUnchecked);
}

void Checkbox::Toggle() {
    checked_ = !checked_;
    Draw();
    if (parent_ != nullptr) parent_->OnCommand(this, checked_ ? kChecked : kUnchecked);
}

void Checkbox::OnKeyDown(int key) {
    const bool arrow =
        key == plat::VK_LEFT || key == plat::VK_UP || key == plat::VK_RIGHT || key == plat::VK_DOWN;
    // Left and up stop at a box that starts a group, and right and down stop before a sibling that
    // starts one, so the focus stays within its group; while pressed, arrows go to the parent
    // instead.
    if (arrow && !IsHidden() && IsEnabled() && !pressed_) {
        if (key == plat::VK_LEFT || key == plat::VK_UP) {
            if (!StartsGroup(this) && IsOption(prevSibling_)) prevSibling_->SetFocus();
        } else if (IsOption(nextSibling_) && !StartsGroup(nextSibling_)) {
            nextSibling_->SetFocus();
        }
        return;
    }
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void Checkbox::OnChar(int ch) {
    if (IsHidden() || !IsEnabled()) return;
    if (!pressed_ && ch == ' ') {
        Toggle();
        return;
    }
    if (parent_ != nullptr) parent_->OnChar(ch);
}

void Checkbox::OnHotKey() {
    if (pressed_ || IsHidden() || !IsEnabled()) return;
    Toggle();
}

// ---- drawing -----------------------------------------------------------------------------------

void Checkbox::DrawMark(Canvas* screen, int d, bool focused) {
#ifdef WARDHALL_PLANTED
    if (PlantedFault("undrawn-check-boxes")) return;
#endif
    const int L = rect_.left, T = rect_.top;
    const int shown = ShownState();
    screen->SetInk(InkCopy, -1);
    screen->fillFlag = 1;
    screen->SetColor(colors_.entry[0].Rgb());
    screen->Rectangle(L, T, L + d - 1, T + d - 1);
    // Sunken when checked or pressed: the two edges swap colour entries 1 and 2, and a focused
    // enabled box draws both edges black.
    const bool raised = shown == 0 && !pressed_;
    const bool black = focused && IsEnabled();
    auto edge = [&](int entry) {
        if (black) {
            screen->color = gBlackPixel;
        } else {
            screen->SetColor(colors_.entry[entry].Rgb());
        }
    };
    edge(raised ? 1 : 2);
    MoveTo(screen, L, T + d);
    screen->LineTo(L, T);
    screen->LineTo(L + d, T);
    edge(raised ? 2 : 1);
    MoveTo(screen, L, T + d);
    screen->LineTo(L + d, T + d);
    screen->LineTo(L + d, T);
    const uint32_t light = gControlColors.entry[13].Rgb();
    const uint32_t dark = gControlColors.entry[14].Rgb();
    screen->GradientFill(L + 1, T + 1, L + d - 1, T + d - 1, shown ? dark : light,
                         shown ? light : dark, 4);
    screen->fillFlag = 1;
    if (shown == 0 && !pressed_ && !IsEnabled()) {
        screen->SetColor(colors_.entry[10].Rgb());
        screen->Rectangle(L + 3, T + 3, L + d - 3, T + d - 3);
    }
    // The mark covers the middle third: with d = 12 it runs from 4 to 8 on each axis.
    if (shown == 1) {
        screen->SetColorRGB(1, 1, 1);
        screen->Rectangle(L + d / 3, T + d / 3, L + d - d / 3, T + d - d / 3);
    }
}
