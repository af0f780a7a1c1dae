// A keypad screen played with the pointer and the keyboard alike: it keeps the focus capture,
// passes mouse events on to the key under the pointer (which becomes the current key), walks the
// keys with Tab, moving the pointer along, and presses the current key with Space.
#pragma once

#include <functional>

#include "puzzles/puzzle_dlg.h"

class PointerKeypad : public PuzzleDlg {
public:
    explicit PointerKeypad(int row);
    ~PointerKeypad() override;

    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    // The key last under the pointer or last given the focus; the dialog itself at first.
    Window* PointerWindow() const { return pointerWindow_; }

protected:
    // Takes the focus capture (children excluded) and the focus.
    void Capture();
    void ReleaseCapture();
    // Tab: the focus moves on from the current key, which it then becomes; the pointer goes to
    // its centre.
    void TabToNextKey();
    // Space: the current key is pressed when the pointer lies on it.
    void PressKeyUnderPointer();
    // A wrong entry: the message is shown, then cleared and shown again six times, 170 ms
    // apart.
    void FlashMessage(int control, const std::function<void()>& show);

private:
    // A mouse event for the child under the point, with the capture released meanwhile.
    template <typename Event>
    void Forward(int x, int y, Event event);

    Window* pointerWindow_ = nullptr;
};
