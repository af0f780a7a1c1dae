// What the check box and the radio button share: the press that follows the pointer in and out
// of the control, ends when the control is hidden or disabled, and is judged on release.
#pragma once

#include <memory>

#include "windows/window.h"

class Canvas;

class OptionButton : public Window {
public:
    ~OptionButton() override { *alive_ = false; }

    void SetReadOnly() { Disable(); }
    int IsPressed() const { return pressed_; }
    int IsInside() const { return inside_; }

    virtual void Draw() = 0;
    void Paint() override { Draw(); }
    void OnSetFocus() override { Draw(); }
    void OnLooseFocus(int) override { Draw(); }
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnDisable() override;
    void Hide(int restore) override;

protected:
    using Window::Window;

    // Ends a press without a release: unpressed, the focus capture given back.
    void EndPress();
    // A completed press, released with the pointer inside (inside_ set) or outside.
    virtual void Released() = 0;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int pressed_ = 0;
    int inside_ = 0;
    Canvas* appearance_ = nullptr;  // not owned
};
