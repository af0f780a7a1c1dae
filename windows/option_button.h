// What the check box and the radio button share: the press that follows the pointer in and out
// of the control, ends when the control is hidden or disabled, and is judged on release; and the
// drawing: the owner-draw request, or a cell of the appearance picture (else the control's own
// mark) beside the caption.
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
    // The appearance cell the next drawing uses.
    virtual int AppearanceCell() const = 0;

    void Draw();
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
    // The kOwnerDraw* code of the control's request.
    virtual int OwnerDrawType() const = 0;
    // The control's own mark, d pixels (the font height less one), drawn without an appearance
    // picture.
    virtual void DrawMark(Canvas* screen, int d, bool focused) = 0;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int pressed_ = 0;
    int inside_ = 0;
    Canvas* appearance_ = nullptr;  // not owned

private:
    // Copies cell 'index' of the appearance picture (square cells side by side) into the
    // control's rectangle, magenta (255, 0, 255) transparent.
    void DrawCell(Canvas* screen, int index);
    // The caption at (L + Y/4 + d, T + 2) with its shadow, in entry 15 when focused and enabled,
    // 9 when disabled, else 3.
    void DrawCaption(Canvas* screen, int d, bool focused);
};
