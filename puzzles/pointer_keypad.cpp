/*
 * Gives keypads that work with both pointer and keyboard. While the dialog is open it holds the
 * focus capture. Each mouse event releases the capture, finds the child under the point, hands the
 * event to it, records it as the current key, and takes the capture back. Tab and Space act
 * through that current key. FlashMessage blinks a control through blocking waits.
 */
#include "puzzles/pointer_keypad.h"

#include "game/game_host.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

// One flag for every keypad: a forwarded move may pump messages and reach a keypad again.
bool gForwardingMove = false;

constexpr int kFlashes = 6;
constexpr int kFlashMs = 170;

}  // namespace

// The current key starts as the dialog itself.
PointerKeypad::PointerKeypad(int row) : PuzzleDlg(row), pointerWindow_(this) {}

PointerKeypad::~PointerKeypad() {
    ReleaseCapture();
}

void PointerKeypad::Capture() {
    if (pgWinMan == nullptr) return;
    pgWinMan->SetFocusCapture(this, 1);
    SetFocus();
}

void PointerKeypad::ReleaseCapture() {
    if (pgWinMan != nullptr) pgWinMan->ReleaseFocusCapture(this);
}

template <typename Event>
void PointerKeypad::Forward(int x, int y, Event event) {
    if (pgWinMan == nullptr) return;
    ReleaseCapture();
    Window* under = pgWinMan->InWindow(this, x, y);
    // Only a direct child receives the event and becomes the current key; a point outside every
    // child leaves the current key as it was.
    if (under != nullptr && under != this && under->Parent() == this) {
        event(under);
        pointerWindow_ = under;
    }
    Capture();
}

void PointerKeypad::OnLBDown(int x, int y) {
    Forward(x, y, [x, y](Window* w) { w->OnLBDown(x, y); });
}

void PointerKeypad::OnLBUp(int x, int y) {
    Forward(x, y, [x, y](Window* w) { w->OnLBUp(x, y); });
}

void PointerKeypad::OnMouseMove(int x, int y) {
    // A move arriving while another is being forwarded is dropped.
    if (gForwardingMove) return;
    gForwardingMove = true;
    Forward(x, y, [x, y](Window* w) { w->OnMouseMove(x, y); });
    gForwardingMove = false;
}

void PointerKeypad::TabToNextKey() {
    if (pointerWindow_ != nullptr) pointerWindow_->SetFocus();
    Dialog::OnChar('\t');
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    // With nothing in focus, the dialog itself becomes the current key.
    pointerWindow_ = focus != nullptr ? focus : this;
    MouseMan* mouse = Mouse();
    if (focus != nullptr && focus->Parent() == this && mouse != nullptr)
        mouse->SetMousePos(focus->Left() + (focus->Width() + 1) / 2,
                           focus->Top() + (focus->Height() + 1) / 2);
}

void PointerKeypad::PressKeyUnderPointer() {
    MouseMan* mouse = Mouse();
    int x = -1, y = -1;
    if (mouse != nullptr) mouse->GetMousePos(&x, &y);
    // Nothing is pressed while the current key is the dialog itself.
    if (pointerWindow_ == nullptr || pointerWindow_ == this) return;
    const Rect r = pointerWindow_->WindowRect();
    // The rectangle's edges count as inside.
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
        OnCommand(pointerWindow_, Button::kClicked);
}

void PointerKeypad::FlashMessage(int control, const std::function<void()>& show) {
    show();
    Host().WaitWithMessages(kFlashMs, 0);
    // Six clear-and-show cycles follow the first showing, thirteen waits of 170 ms in all, about
    // 2.2 seconds.
    for (int i = 0; i < kFlashes; ++i) {
        ClearControl(control);
        Host().WaitWithMessages(kFlashMs, 0);
        show();
        Host().WaitWithMessages(kFlashMs, 0);
    }
}
