// The list control: a bevelled box of text rows with its own vertical scroll bar (id 4321), a
// growable store of items (a text, a 32-bit data value and a mark each), single, no or multiple
// selection, drag selection with auto-scroll, keys, sorted insertion and an explicit sort, owner
// drawing of rows through the parent, and a drop-down mode for the combo box. The parent hears
// 500 (selection changed), 501 (drop-down list closed) and 502 (double click).
#pragma once

#include <cstdint>
#include <vector>

#include "windows/window.h"

class VScroll;

enum : uint32_t {
    kListNotify = 0x1,
    kListSorted = 0x4,
    kListNoSelection = 0x4000,
    kListMultiple = 0x40000000,
    kListDropDown = 0x80000000,
};

enum : int {
    kListSelChanged = 500,
    kListClosed = 501,
    kListDoubleClick = 502,
};

class ListBox : public Window {
public:
    static constexpr int kScrollBarId = 4321;
    static constexpr int kAutoScrollTimer = 0;
    static constexpr int kAutoScrollMs = 100;

    // Rows of the screen font's height + 2; the height is cut to whole rows (+ 2 for the bevel).
    ListBox(int x, int y, int width, int height, Window* parent, int id, unsigned long flags);
    ~ListBox() override;

    void Paint() override;
    void OnMouseMove(int x, int y) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnLBDblClick(int x, int y) override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnCommand(Window* sender, int code) override;
    void OnTimer(int id) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeListBox;
    int Type() override { return kType; }

    // ---- items ----
    // The new item's index (its sorted place with the sorted flag, else the end).
    int AddItem(const char* text, uint32_t data);
    void RemoveItem(int index);
    // Overwrites the item's text in place; its length never changes.
    void AdjustItem(int index, const char* text);
    // free != 0 also gives the store's memory back. Returns 0.
    int Reset(int free);
    void Sort();
    int GetCount() const { return count_; }
    // The text into the caller's buffer, which must hold it; its length (0 without an item).
    int GetItem(int index, char* buffer);
    // The text cut to size - 1 characters and terminated; the length copied.
    int GetItem(int index, char* buffer, int size);
    // The text itself, null without an item; valid until the store changes.
    const char* ItemText(int index) const;
    uint32_t GetItemData(int index) const;
    // The old value, -1 without an item.
    int64_t SetItemData(int index, uint32_t value);
    // The first item with exactly this text, or -1.
    int FindItem(const char* text) const;
    // The first item with this data value, or -1.
    int FindItem(int value) const;
    // The first item that begins with the text, case folded; an empty text finds item 0.
    int FindItemPartial(const char* text) const;

    // ---- selection and view ----
    int GetCurSel() const { return (style_ & kListMultiple) ? -1 : sel_; }
    int SetCurSel(int index);
    int GetTopItem() const { return top_; }
    int SetTopItem(int index);
    void ShowCurSel();
    int IsItemSelected(int index) const;
    void Select(int index);
    void Deselect(int index);
    int GetNumSelected() const { return marked_; }
    int IsItemVisible(int index) const;
    void SetScroll();
    int GetUsableWidth() const;
    void SetNoScroll();
    void SetNoSel() { style_ |= kListNoSelection; }
    void SetMultiSel() { style_ |= kListMultiple; }
    void SetNoCopyScroll() { noCopyScroll_ = 1; }
    void SetItemHeight(int height) { rowHeight_ = height > 0 ? height : 1; }
    int ItemHeight() const { return rowHeight_; }
    int Rows() const { return rows_; }
    // Opens a drop-down list.
    void ShowForCombo();
    VScroll* ScrollBar() const { return bar_; }

    // ---- store and sort settings ----
    void SetIndexInc(int n) { indexInc_ = n > 0 ? n : 1; }
    int GetIndexSize() const { return indexCapacity_; }
    void SetMemInc(int n) { memInc_ = n > 0 ? n : 1; }
    int GetMemSize() const { return static_cast<int>(block_.size()); }
    void SetSortIndex(int i) { sortIndex_ = i > 0 ? i : 0; }
    int GetSortIndex() const { return sortIndex_; }
    void SetSortLen(int n) { sortLen_ = n; }
    void SetCaseSort(int on) { caseSort_ = on; }
    int GetCaseSort() const { return caseSort_; }
    void SetSortDirection(int d) { direction_ = d; }
    int GetSortDirection() const { return direction_; }
    int IsDragging() const { return dragging_; }
    int IsAutoScrolling() const { return timerRunning_; }

    // Draws one row (index) with the rows placed for the top item 'top' (-1: the current one).
    void PaintItem(Canvas* canvas, int index, int top);
    // Repaints what a change of selection and top item needs (-1: unchanged).
    void UpdatePaint(int oldSelection, int oldTop);

private:
    uint32_t Offset(int index) const { return index_[static_cast<size_t>(index)]; }
    bool Exists(int index) const { return index >= 0 && index < count_; }
    uint32_t Flags(int index) const;
    void SetFlags(int index, uint32_t flags);
    // The comparison of two texts by the sort key, with the direction applied.
    int Compare(const char* a, const char* b) const;
    void AllocateStore();
    int RowsRight() const;  // the right edge the rows end at
    Rect Inside() const;
    void Notify(int code);
    void NotifySelection();
    void KillAutoScroll();
    void FillEmpty(Canvas* canvas, int fromRow);

    int count_ = 0;
    int sel_ = -1;
    int top_ = 0;
    int rows_ = 0;
    int rowHeight_ = 1;
    std::vector<uint32_t> index_;
    int indexCapacity_ = 0;
    int indexInc_ = 32;
    std::vector<uint8_t> block_;
    size_t used_ = 0;
    int memInc_ = 500;
    int marked_ = 0;
    int sortIndex_ = 0;
    int sortLen_ = 99999;
    int caseSort_ = 0;
    int direction_ = 0;
    int noCopyScroll_ = 0;
    int noScroll_ = 0;
    int dragging_ = 0;
    int timerRunning_ = 0;
    int released_ = 0;
    VScroll* bar_ = nullptr;  // a child window: the window tree owns it
};
