// The single-line text field: a window of type 8 whose text (at most 256 characters, in a
// 257-byte buffer the window adopts) is edited by typing, Backspace, Delete, Home, End and the
// arrows, with a selection made by Shift or the mouse. The field is drawn into a work canvas
// and copied to the screen; the caret is drawn on the screen and blinks on a 600 ms timer.
// The parent hears 601 right after an edit, 600 once it is drawn, and 602 on a press.
#pragma once

#include "windows/window.h"

class AAFont;

enum : uint32_t {
    kEntryLettersOnly = 0x20000,
    kEntryDigitsOnly = 0x40000,
    kEntryLettersAndDigits = 0x80000,
    kEntryReadOnly = 0x200000,
    kEntryNoBlanks = 0x400000,
};

enum : int {
    kEntryChanged = 600,
    kEntryChanging = 601,
    kEntryPressed = 602,
};

class Entry : public Window {
public:
    static constexpr int kBufferSize = 257;
    static constexpr int kMaxLength = 256;
    static constexpr int kBlinkMs = 600;

    // The height given is not used: the field is the screen font's height + 4 high.
    Entry(int x, int y, int w, int h, Window* parent, int id, unsigned long flags);
    ~Entry() override;

    int WantFocus() override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void OnTimer(int id) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeEntry;
    int Type() override { return kType; }
    void Paint() override;

    // The text cut to size - 1 characters and terminated; nothing for a size below 1.
    void GetEntry(char* buffer, int size);
    // At most 255 characters; select != 0 selects the whole text. Repaints.
    void SetEntry(const char* text, uint8_t select);
    // Empty text, no repaint.
    void Clear();
    // Only below 256.
    void LimitEntry(int n);
    void SetReadOnly() { style_ |= kEntryReadOnly; }
    void ClearReadOnly() { style_ &= ~kEntryReadOnly; }
    void SetReadWrite() { ClearReadOnly(); }
    void SetAlphaOnly() { style_ |= kEntryLettersOnly; }
    void SetNumOnly() { style_ |= kEntryDigitsOnly; }
    void FlushCursorLeft() { scroll_ = 0; }

    void UpdateWorkCanvas();
    // Deletes the selected characters; 0 when nothing was selected.
    int ClearSelection();
    // Deletes the character before position p.
    void BackSpace(int p);
    void DrawCursor();
    void HideCursor();
    // Pixel width of the text before the position; 0 beyond the length.
    int CharXPos(int position);
    // The position nearest to the pixel offset.
    int FindChar(int px);
    void MakeCursorVisible();
    void FlushCursorRight();

    int Caret() const { return caret_; }
    int SelectionEnd() const { return selectionEnd_; }
    int Length() const { return length_; }
    int Scroll() const { return scroll_; }
    int MaxLength() const { return maxLength_; }
    int CaretDrawn() const { return caretDrawn_; }
    int TimerOn() const { return timerOn_; }
    int Selecting() const { return selecting_; }
    const Canvas* WorkCanvas() const { return work_.get(); }

private:
    static AAFont* Font();
    static int FieldHeight();
    char* Text() { return text_; }
    bool HasSelection() const { return caret_ != selectionEnd_; }
    bool Accepts(int ch) const;
    void Notify(int code);
    void Redraw();

    std::unique_ptr<Canvas> work_;
    int maxLength_ = kMaxLength;
    int caret_ = 0;
    int selectionEnd_ = 0;
    int caretDrawn_ = 0;
    int length_ = 0;
    int scroll_ = 0;
    int timerOn_ = 0;
    int selecting_ = 0;
};
