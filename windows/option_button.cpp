#include "windows/option_button.h"

void OptionButton::OnMouseMove(int x, int y) {
    if (!pressed_) return;
    const int in = rect_.left <= x && x <= rect_.right && rect_.top <= y && y <= rect_.bottom;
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
    OnMouseMove(x, y);
    pressed_ = 0;
    ReleaseFocus();
    Released();
}

void OptionButton::OnDisable() {
    EndPress();
    Window::OnDisable();
}

void OptionButton::Hide(int restore) {
    EndPress();
    Window::Hide(restore);
}
