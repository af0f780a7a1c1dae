// The radio button (type 16): a shaded diamond (or a cell of the window manager's appearance
// picture) and its caption. A click selects it and clears the other members of its group, the
// run of sibling radio buttons that a group start (0x20) or a window of another type ends; the
// parent hears 301 from each member cleared, then 300 from the one selected. Arrow keys move the
// focus within the group.
#pragma once

#include "windows/option_button.h"

class Canvas;

class Radio : public OptionButton {
public:
    enum : int { kSelected = 300, kCleared = 301 };

    // Sized from the caption: caption width + Y/2 + Y by Y + 3 (Y the dialog's y unit).
    Radio(const char* text, int x, int y, Window* parent, int id, unsigned long flags);

    // Stores and redraws when the value changes; never notifies.
    void SetState(int state);
    int GetState() const { return state_; }
    void SetValue(char value) { SetState(static_cast<unsigned char>(value)); }
    char GetValue() const { return static_cast<char>(state_); }
    int AppearanceCell() const override;

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnHotKey() override;
    void OnLBDown(int x, int y) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeRadio;
    int Type() override { return kType; }

private:
    void Click();
    void Released() override;
    int OwnerDrawType() const override { return kOwnerDrawRadio; }
    // A shaded diamond, an inner one when selected, a black outline when focused.
    void DrawMark(Canvas* screen, int d, bool focused) override;
    void DrawDiamond(Canvas* screen, int x0, int y0, int d, bool shaded, bool sunken);

    int state_ = 0;
};
