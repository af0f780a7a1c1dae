/*
 * Implements the radio button: sized to its caption and drawn with the window manager's radio
 * appearance picture when there is one. A press is accepted only on an unselected, enabled,
 * visible button. A release inside calls Click, which finds the group, clears and notifies each
 * other selected member, then selects this one and notifies the parent. Arrow keys move the focus
 * within the group, and Space is a press and release. Without an appearance picture, the mark is a
 * shaded diamond with an inner diamond for the selection and an outline for the focus.
 */
#include "windows/radio.h"

#include <vector>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

namespace {

int CaptionWidth(const char* text) {
    const Canvas* screen = WinScreen();
    if (text == nullptr || screen == nullptr || screen->aaFont == nullptr) return 0;
    // The width comes from HotKeyTextWidth; it is 0 without a screen font.
    return screen->aaFont->HotKeyTextWidth(text);
}

bool IsRadio(Window* w) {
    return w != nullptr && w->Type() == kTypeRadio;
}

bool StartsGroup(const Window* w) {
    return (w->GetStyle() & kStyleGroupStart) != 0;
}

}  // namespace

Radio::Radio(const char* text, int x, int y, Window* parent, int id, unsigned long flags)
    : OptionButton(parent, id, flags) {
    const int Y = gnDlgYUnits;
    // E.g. with Y = 16 and a caption 40 wide, the button is 64 by 19: the caption plus room for
    // the mark.
    OpenWindow(text, x, y, CaptionWidth(text) + Y / 2 + Y, Y + 3, parent, id, flags);
    SetRestore();
    if (pgWinMan != nullptr) appearance_ = pgWinMan->GetRadioButtonAppearance();
}

void Radio::SetState(int state) {
    if (state == state_) return;
    state_ = state;
    Draw();
}

int Radio::AppearanceCell() const {
    // The focus counts only while the button is enabled.
    const bool focused = pgWinMan != nullptr && pgWinMan->InFocus() == this && IsEnabled();
    // A state other than 0 and 1 shows as selected rather than indexing past the eight cells.
    return (focused ? 4 : 0) + (pressed_ && inside_ ? 2 : 0) + (state_ != 0 ? 1 : 0);
}

// ---- mouse and keys ----------------------------------------------------------------------------

void Radio::OnLBDown(int, int) {
    // A selected button ignores presses, so clicking it again never repeats kSelected.
    if (state_ != 0 || !IsEnabled() || !visible_) return;
    inside_ = 1;
    pressed_ = 1;
    CaptureFocus(0);
    Draw();
}

void Radio::Released() {
    if (!inside_) {
        Draw();
        return;
    }
    Click();
}

void Radio::Click() {
    Window* first = this;
    // This walks back to the group's first radio: a button with the group-start style, or one
    // whose previous sibling is not a radio.
    while (!StartsGroup(first) && IsRadio(first->PrevSibling()))
        first = first->PrevSibling();
    // The members to clear, each with its own liveness: the parent may close any of them.
    std::vector<std::pair<Radio*, std::shared_ptr<bool>>> cleared;
    // The scan forward stops at the first sibling that is not a radio or starts the next group.
    for (Window* m = first; IsRadio(m) && (m == first || !StartsGroup(m)); m = m->NextSibling()) {
        auto* radio = static_cast<Radio*>(m);
        if (radio != this && radio->state_ != 0) cleared.emplace_back(radio, radio->alive_);
    }
    // The handlers may delete this button; the copied flag lets the loop stop without touching its
    // members afterwards.
    const std::shared_ptr<bool> alive = alive_;
    for (auto& [radio, radioAlive] : cleared) {
        if (!*radioAlive) continue;
        radio->SetState(0);
        if (parent_ != nullptr) parent_->OnCommand(radio, kCleared);
        // If a handler deleted this button, nothing more of it may be touched, so the click ends
        // here.
        if (!*alive) return;
    }
    // The state is set directly, because SetState would skip a button already at 1; one Draw
    // follows either way.
    state_ = 1;
    Draw();
    if (parent_ != nullptr) parent_->OnCommand(this, kSelected);
}

void Radio::OnKeyDown(int key) {
    switch (key) {
        case plat::VK_SPACE:
            OnHotKey();
            return;
        case plat::VK_LEFT:
        case plat::VK_UP: {
            Window* previous = prevSibling_;
            // Left and Up do not cross a group start, so the focus stays within the group.
            if (!StartsGroup(this) && IsRadio(previous) && previous->IsEnabled())
                previous->SetFocus();
            return;
        }
        case plat::VK_RIGHT:
        case plat::VK_DOWN: {
            Window* next = nextSibling_;
            if (IsRadio(next) && !StartsGroup(next) && next->IsEnabled()) next->SetFocus();
            return;
        }
        default:
            // Keys the button does not use go to the parent, which lets dialog keys still work.
            if (parent_ != nullptr) parent_->OnKeyDown(key);
            return;
    }
}

void Radio::OnChar(int ch) {
    if (parent_ != nullptr) parent_->OnChar(ch);
}

void Radio::OnHotKey() {
    // The corner is inside the rectangle, so for an unselected, enabled, visible button this runs
    // a full press and Click.
    OnLBDown(rect_.left, rect_.top);
    OnLBUp(rect_.left, rect_.top);
}

// ---- drawing -----------------------------------------------------------------------------------

// The two-line scheme: rows of a diamond of size d from its top corner (x0, y0), each line in the
// next colour of the shading when 'shaded'.
void Radio::DrawDiamond(Canvas* screen, int x0, int y0, int d, bool shaded, bool sunken) {
    // Shading runs from 60% of the face colour up by (c - 0.6c)/d per line, or down from the full
    // face when sunken. E.g. a face red of 200 and d = 10 give 120, 128 and so on.
    const int h = d / 2;
    const Color24 face = colors_.entry[0];
    double value[3] = {face.red * 0.6, face.green * 0.6, face.blue * 0.6};
    double step[3] = {0, 0, 0};
    if (shaded) {
        const double c[3] = {double(face.red), double(face.green), double(face.blue)};
        for (int k = 0; k < 3; ++k) {
            step[k] = (c[k] - 0.6 * c[k]) / d;
            if (sunken) {
                value[k] = c[k];
                step[k] = -step[k];
            }
        }
    }
    auto line = [&](int xa, int ya, int xb, int yb) {
        if (shaded)
            screen->SetColorRGB(static_cast<uint8_t>(value[0]), static_cast<uint8_t>(value[1]),
                                static_cast<uint8_t>(value[2]));
        MoveTo(screen, xa, ya);
        screen->LineTo(xb, yb);
        for (int k = 0; k < 3; ++k)
            value[k] += step[k];
    };
    // Each i draws a slanted line from (x0+i, y0+i) down-left by h; the second line fills the gap
    // between neighbours. E.g. d = 10 gives h = 5, 6 + 5 lines.
    for (int i = 0; i <= h; ++i) {
        line(x0 + i, y0 + i, x0 + i - h, y0 + i + h);
        if (i != h) line(x0 + i, y0 + i + 1, x0 + i - h + 1, y0 + i + h);
    }
}

void Radio::DrawMark(Canvas* screen, int d, bool focused) {
    screen->SetInk(InkCopy, -1);
    const int x0 = rect_.left + d / 2, y0 = rect_.top;
    DrawDiamond(screen, x0, y0, d, true, pressed_ && inside_);
    // The inner diamond is Y/2 smaller and Y/4 lower, drawn in the flat colour (1, 1, 1), and only
    // when it has size left.
    const int inner = d - gnDlgYUnits / 2;
    if (state_ != 0 && inner > 0) {
        screen->SetColorRGB(1, 1, 1);
        DrawDiamond(screen, x0, y0 + gnDlgYUnits / 4, inner, false, false);
    }
    if (focused) {
        // The focus outline joins the diamond's four corners: top, left, bottom (y0 + 2h), right.
        const int h = d / 2;
        screen->color = gBlackPixel;
        MoveTo(screen, x0, y0);
        screen->LineTo(x0 - h, y0 + h);
        screen->LineTo(x0, y0 + 2 * h);
        screen->LineTo(x0 + h, y0 + h);
        screen->LineTo(x0, y0);
    }
}
