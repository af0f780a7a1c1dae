// The drop-down choice control: a one-line selection field, a square button with a down arrow,
// and an owned drop-down list box (id 6543) that opens below the field (above it near the bottom
// of the screen) and closes when a row is chosen. The parent hears 700 and then 701 each time the
// list closes with a choice.
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "windows/window.h"

class ListBox;

enum : int {
    kComboChosen = 700,
    kComboClosed = 701,
};

class ComboBox : public Window {
public:
    static constexpr int kListId = 6543;
    static constexpr int kOpenCharacter = 40;

    ComboBox(int x, int y, int width, int height, Window* parent, int id, unsigned long flags);
    ~ComboBox() override;

    void Paint() override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int, int) override {}
    void OnMouseMove(int, int) override {}
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnCommand(Window* sender, int code) override;
    void OnOwnerDraw(odstruct* request) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void Show() override;
    void ShowHidden() override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeComboBox;
    int Type() override { return kType; }

    // Forwarded to the list.
    int GetCurSel() const;
    int SetCurSel(int index);
    int AddItem(const char* text, uint32_t data);
    void RemoveItem(int index);
    int Reset();
    int FindItem(const char* text) const;
    int FindItem(int data) const;
    int64_t SetItemData(int index, uint32_t value);
    uint32_t GetItemData(int index) const;
    int GetItem(int index, char* buffer, int size);
    int GetCount() const;
    ListBox* GetListBox() const { return list_; }

    Rect ButtonRect() const { return button_; }
    Rect FieldRect() const { return field_; }

private:
    void ComputeRects();
    void DrawButton(Canvas* canvas, int up);
    void DrawSelection(Canvas* canvas);
    // DrawSelection in a paint bracket of its own.
    void RedrawSelection();
    void Open(bool drawButton);

    Rect button_;
    Rect field_;
    ListBox* list_ = nullptr;  // a child window: the window tree owns it
};
