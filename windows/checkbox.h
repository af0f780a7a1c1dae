// The check box (type 32): a bevelled box with a square mark (or a cell of the window manager's
// appearance picture) and its caption. A completed press toggles it when released inside and
// tells the parent 200 (now checked) or 201 (now unchecked), also for the unchanged state after
// a release outside; a disabled box answers a press with 202. Space and the hot key toggle it;
// arrow keys move the focus to a neighbouring check box or radio button.
#pragma once

#include "windows/option_button.h"

class Canvas;

class Checkbox : public OptionButton {
public:
    enum : int { kChecked = 200, kUnchecked = 201, kReadOnlyPress = 202 };

    // The height is Y + 3 (Y the dialog's y unit); the height argument is not used.
    Checkbox(const char* text, int x, int y, int width, int height, Window* parent, int id,
             unsigned long flags);

    // Stores 1 for any non-zero value and redraws when the value changes; never notifies.
    void SetCheck(int value);
    int GetCheck() const { return checked_; }
    void SetValue(char value) { SetCheck(static_cast<unsigned char>(value)); }
    char GetValue() const { return static_cast<char>(checked_); }
    void SetAppearance(Canvas* picture) { appearance_ = picture; }
    int AppearanceCell() const override;

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnHotKey() override;
    void OnLBDown(int x, int y) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeCheckbox;
    int Type() override { return kType; }

private:
    void Toggle();
    void Released() override;
    int OwnerDrawType() const override { return kOwnerDrawCheckbox; }
    // A bevelled box, a gradient face and a square mark when checked.
    void DrawMark(Canvas* screen, int d, bool focused) override;
    // The state the box shows: the checked value, inverted while pressed with the pointer in.
    int ShownState() const { return pressed_ && inside_ ? !checked_ : checked_; }

    int checked_ = 0;
};
