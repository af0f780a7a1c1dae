// The radio button (type 16): a shaded diamond (or a cell of the window manager's appearance
// picture) and its caption. A click selects it and clears the other members of its group, the
// run of sibling radio buttons that a group start (0x20) or a window of another type ends; the
// parent hears 301 from each member cleared, then 300 from the one selected. Arrow keys move the
// focus within the group.
#pragma once

#include <memory>

#include "windows/window.h"

class Canvas;

class Radio : public Window {
public:
    enum : int { kSelected = 300, kCleared = 301 };

    // Sized from the caption: caption width + Y/2 + Y by Y + 3 (Y the dialog's y unit).
    Radio(const char* text, int x, int y, Window* parent, int id, unsigned long flags);
    ~Radio() override;

    // Stores and redraws when the value changes; never notifies.
    void SetState(int state);
    int GetState() const { return state_; }
    void SetValue(char value) { SetState(static_cast<unsigned char>(value)); }
    char GetValue() const { return static_cast<char>(state_); }
    void SetReadOnly() { Disable(); }
    int IsPressed() const { return pressed_; }
    int IsInside() const { return inside_; }
    // The appearance cell the next drawing uses.
    int AppearanceCell() const;

    void Draw();
    void Paint() override { Draw(); }
    void OnSetFocus() override { Draw(); }
    void OnLooseFocus(int) override { Draw(); }
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnHotKey() override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnDisable() override;
    void Hide(int restore) override;
    int Type() override { return kTypeRadio; }

private:
    void Click();
    // Ends a press without a click: unpressed, the focus capture given back.
    void EndPress();
    void DrawDiamond(Canvas* screen, int x0, int y0, int d, bool shaded, bool sunken);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int state_ = 0;
    int pressed_ = 0;
    int inside_ = 0;
    Canvas* appearance_ = nullptr;  // not owned
};
