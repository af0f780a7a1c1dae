/*
 * Keeps a scrollable list of text items, each with a 32-bit data word and a flag word. Records lie
 * back to back in one byte block that grows until Reset frees it, and index_ holds their offsets
 * in display order, so insertion, removal and sorting move offsets while the texts stay put.
 * Selection is sel_ for a single-choice list, or the kMarked flag counted in marked_ for a
 * multiple one. The view shows rows_ rows from top_: item and top changes call SetScroll to keep
 * the bar in step, and most redraws go through UpdatePaint, which repaints only rows that changed.
 * With the drop-down style the list is a combo's popup: ShowForCombo opens it, and a click
 * outside, a release, Escape or Return closes it.
 */
#include "windows/list_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "platform/cursor.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/scroll_picture.h"
#include "windows/v_scroll.h"
#include "windows/win_man.h"

namespace {

// An item record in the text block: data (4 bytes), flags (4 bytes), the text and its zero.
constexpr size_t kRecordHeader = 8;
constexpr uint32_t kMarked = 0x1;

const AAFont* ScreenFont() {
    return pgWinMan != nullptr && pgWinMan->Screen() != nullptr ? pgWinMan->Screen()->aaFont
                                                                : nullptr;
}

// The high bit of the async key state reports the key as down at the moment of the call.
bool KeyDown(int vk) {
    return (plat::GetAsyncKeyState(vk) & 0x8000) != 0;
}

// memcpy reads the word without assuming alignment, since a record's offset depends on the lengths
// of the texts stored before it.
uint32_t ReadWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void WriteWord(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

ListBox::ListBox(int x, int y, int width, int height, Window* parent, int id, unsigned long flags) {
    OpenWindow(x, y, width, height, parent, id, flags);
    const AAFont* font = ScreenFont();
    // Example: a font line height of 14 gives 16-pixel rows, and a 100-pixel window gives (100 -
    // 2) / 16 = 6 rows; the window is then cut to 6 * 16 + 2 = 98 so that no partial row shows.
    // Without a font, rows are 2 pixels high.
    rowHeight_ = std::max(1, (font != nullptr ? font->LineHeight() : 0) + 2);
    rows_ = std::max(0, (height - 2) / rowHeight_);
    const int fitted = rows_ * rowHeight_ + 2;
    Size(x + width - 1, y + fitted - 1, 1);
    AllocateStore();
    // The bar sits inside the window's right edge, two dialog units wide and as tall as the fitted
    // height, and it gets the list's hidden style bit.
    bar_ = new VScroll(x + width - 2 * gnDlgXUnits, y, 2 * gnDlgXUnits, fitted, this, kScrollBarId,
                       flags & kStyleHidden);
    SetDblClick();
    // Entry 11 is the selected-row background and entry 12 the selected text of an unfocused list,
    // as PaintItem uses them.
    colors_.entry[11] = colors_.entry[2];
    colors_.entry[12].red = colors_.entry[12].green = colors_.entry[12].blue = 240;
    SetScroll();
}

ListBox::~ListBox() {
    // Stops the auto-scroll timer so the manager keeps no timer for a destroyed list.
    KillAutoScroll();
}

void ListBox::AllocateStore() {
    // Gives a fresh, zeroed index and block; used_ restarts at zero, so the records stored before
    // are dropped. count_ is left for the caller to reset.
    index_.assign(static_cast<size_t>(indexInc_), 0);
    indexCapacity_ = indexInc_;
    block_.assign(static_cast<size_t>(memInc_), 0);
    used_ = 0;
}

void ListBox::Notify(int code) {
    if (parent_ != nullptr) parent_->OnCommand(this, code);
}

void ListBox::NotifySelection() {
    if (style_ & kListNotify) Notify(kListSelChanged);
}

void ListBox::KillAutoScroll() {
    // timerRunning_ holds what SetTimer returned, so zero means there is no timer to kill.
    if (timerRunning_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, kAutoScrollTimer);
    timerRunning_ = 0;
}

// ---- the item store ----------------------------------------------------------------------------

const char* ListBox::ItemText(int index) const {
    if (!Exists(index)) return nullptr;
    return reinterpret_cast<const char*>(block_.data() + Offset(index) + kRecordHeader);
}

uint32_t ListBox::Flags(int index) const {
    return Exists(index) ? ReadWord(block_.data() + Offset(index) + 4) : 0;
}

void ListBox::SetFlags(int index, uint32_t flags) {
    if (Exists(index)) WriteWord(block_.data() + Offset(index) + 4, flags);
}

int ListBox::Compare(const char* a, const char* b) const {
    const size_t la = std::strlen(a), lb = std::strlen(b);
    // Keys start sortIndex_ characters in and run for at most sortLen_ characters; a text no
    // longer than sortIndex_ compares as empty. Example with sortIndex_ 2 and sortLen_ 3: "abXYZ"
    // against "cdXYA" compares "XYZ" with "XYA" and gives 1, which is negated when direction_ is
    // set.
    const char* ka = la > static_cast<size_t>(sortIndex_) ? a + sortIndex_ : "";
    const char* kb = lb > static_cast<size_t>(sortIndex_) ? b + sortIndex_ : "";
    int result = 0;
    for (int i = 0; i < sortLen_; ++i) {
        int ca = static_cast<unsigned char>(ka[i]);
        int cb = static_cast<unsigned char>(kb[i]);
        if (caseSort_ == 0) {
            if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
            if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        }
        if (ca != cb) {
            result = ca < cb ? -1 : 1;
            break;
        }
        // Both texts ended at the same place, so they are equal.
        if (ca == 0) break;
    }
    return direction_ != 0 ? -result : result;
}

int ListBox::AddItem(const char* text, uint32_t data) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    const size_t need = length + kRecordHeader + 1;
    size_t capacity = block_.size();
    // Grows the block in memInc_ steps until the record fits; "abc" needs 3 + 8 + 1 = 12 bytes.
    while (capacity - used_ < need)
        capacity += static_cast<size_t>(memInc_);
    if (capacity != block_.size()) block_.resize(capacity, 0);
    if (count_ == indexCapacity_) {
        indexCapacity_ += indexInc_;
        index_.resize(static_cast<size_t>(indexCapacity_), 0);
    }
    const auto offset = static_cast<uint32_t>(used_);
    WriteWord(block_.data() + offset, data);
    WriteWord(block_.data() + offset + 4, 0);
    std::memcpy(block_.data() + offset + kRecordHeader, text, length + 1);
    // Taken after the resize, since growing the vector can move its storage.
    const char* stored = reinterpret_cast<const char*>(block_.data() + offset + kRecordHeader);

    // Binary search narrows lo. One last comparison then puts the new text after lo when it is
    // greater and before lo otherwise, so an equal text goes ahead of the equal item found.
    // Example: with "b" and "d" stored, adding "c" makes mid 0 give lo 1, and "c" < "d" places the
    // new item at 1.
    int position = count_;
    if ((style_ & kListSorted) && count_ > 0) {
        int lo = 0, hi = count_ - 1;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int c = Compare(stored, ItemText(mid));
            if (c < 0) {
                hi = mid - 1;
            } else if (c > 0) {
                lo = mid + 1;
            } else {
                lo = mid;
                break;
            }
        }
        lo = std::clamp(lo, 0, count_ - 1);
        position = Compare(stored, ItemText(lo)) > 0 ? lo + 1 : lo;
    }
    // Shifts the offsets from position up by one; index_ has room for count_ + 1 entries because
    // it was grown above when full.
    std::copy_backward(index_.begin() + position, index_.begin() + count_,
                       index_.begin() + count_ + 1);
    index_[static_cast<size_t>(position)] = offset;
    used_ += need;
    ++count_;
    // Keeps sel_ on the same item after the insertion moved that item down.
    if (sel_ >= position) ++sel_;
    SetScroll();
    return position;
}

void ListBox::RemoveItem(int index) {
    if (!Exists(index)) return;
    // The marked count follows the items, so GetNumSelected stays true.
    if (Flags(index) & kMarked) --marked_;
    // Only the offset is dropped; the record's bytes stay in the block and used_ does not shrink.
    std::copy(index_.begin() + index + 1, index_.begin() + count_, index_.begin() + index);
    if (sel_ > index) {
        --sel_;
    } else if (sel_ == index) {
        sel_ = -1;
    }
    --count_;
    SetScroll();
}

void ListBox::AdjustItem(int index, const char* text) {
    if (!Exists(index) || text == nullptr) return;
    char* item = reinterpret_cast<char*>(block_.data() + Offset(index) + kRecordHeader);
    // Writes over the text in place with at most its present length, so the record never grows:
    // "hello" given "HI" becomes "HIllo".
    const size_t n = std::min(std::strlen(text), std::strlen(item));
    std::memcpy(item, text, n);
}

int ListBox::Reset(int free) {
    // Blanks the rows on screen before the counts are cleared.
    if (visible_ && pgWinMan != nullptr) {
        Canvas* canvas = pgWinMan->BeginPaint(this);
        if (canvas != nullptr) {
            const Rect in = Inside();
            FillSolid(canvas, in.left, in.top, in.right, in.bottom, colors_.entry[0].Rgb());
        }
        pgWinMan->EndPaint();
    }
    count_ = 0;
    marked_ = 0;
    top_ = 0;
    sel_ = -1;
    // Without free, the block and its used bytes are kept, and new records go after them.
    if (free) AllocateStore();
    SetScroll();
    return 0;
}

void ListBox::Sort() {
    if (count_ < 2) return;
    // The gap starts at half the count and halves rounding up, so 10 items give gaps 5, 3, 2, 1.
    // At gap 1, passes repeat until one makes no exchange, which leaves the list ordered. Only
    // offsets move, so flags travel with their items while sel_ stays a position.
    int gap = (count_ + 1) / 2;
    for (;;) {
        bool exchanged = false;
        for (int i = 0; i + gap < count_; ++i) {
            if (Compare(ItemText(i), ItemText(i + gap)) > 0) {
                std::swap(index_[static_cast<size_t>(i)], index_[static_cast<size_t>(i + gap)]);
                exchanged = true;
            }
        }
        if (gap == 1) {
            if (!exchanged) return;
        } else {
            gap = (gap + 1) / 2;
        }
    }
}

int ListBox::GetItem(int index, char* buffer) {
    const char* text = ItemText(index);
    if (text == nullptr || buffer == nullptr) return 0;
    const size_t length = std::strlen(text);
    // The caller's buffer must hold the whole text and its zero; the return value is the length
    // without the zero.
    std::memcpy(buffer, text, length + 1);
    return static_cast<int>(length);
}

int ListBox::GetItem(int index, char* buffer, int size) {
    const char* text = ItemText(index);
    if (text == nullptr || buffer == nullptr || size < 1) return 0;
    // Truncates to size - 1 characters: "hello" with size 4 gives "hel" and returns 3.
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

uint32_t ListBox::GetItemData(int index) const {
    return Exists(index) ? ReadWord(block_.data() + Offset(index)) : 0;
}

// Returns the old value widened to 64 bits so that -1 for a missing item differs from every 32-bit
// data value.
int64_t ListBox::SetItemData(int index, uint32_t value) {
    if (!Exists(index)) return -1;
    const uint32_t old = GetItemData(index);
    WriteWord(block_.data() + Offset(index), value);
    return old;
}

int ListBox::FindItem(const char* text) const {
    if (text == nullptr) return -1;
    for (int i = 0; i < count_; ++i)
        if (std::strcmp(ItemText(i), text) == 0) return i;
    return -1;
}

int ListBox::FindItem(int value) const {
    for (int i = 0; i < count_; ++i)
        if (GetItemData(i) == static_cast<uint32_t>(value)) return i;
    return -1;
}

int ListBox::FindItemPartial(const char* text) const {
    if (text == nullptr) return -1;
    // Upper-cased in a copy: the caller's text may be read-only.
    std::string wanted(text);
    for (char& c : wanted)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Returns the first item whose text starts with the wanted text, ignoring case: "ap" finds
    // "Apple". An empty text matches item 0.
    for (int i = 0; i < count_; ++i) {
        const char* item = ItemText(i);
        size_t k = 0;
        for (; k < wanted.size(); ++k) {
            int c = static_cast<unsigned char>(item[k]);
            if (c == 0) break;
            if (c > 0x60) c -= 32;
            if (c != static_cast<unsigned char>(wanted[k])) break;
        }
        if (k == wanted.size()) return i;
    }
    return -1;
}

// ---- selection and view ------------------------------------------------------------------------

int ListBox::SetCurSel(int index) {
    // A multiple-selection list has no single selection, so the call refuses with -1.
    if (style_ & kListMultiple) return -1;
    const int previous = sel_;
    // -1 clears the selection; any index outside -1 to count_ - 1 leaves the selection as it is
    // and returns it.
    if (index < -1 || index >= count_) return previous;
    sel_ = index;
    if (sel_ != previous && (IsItemVisible(previous) || IsItemVisible(sel_)))
        UpdatePaint(previous, -1);
    return previous;
}

int ListBox::SetTopItem(int index) {
    const int previous = top_;
    // Clamped to 0 through count_ - rows_: 10 items in 6 rows allow tops 0 to 4, and a list
    // shorter than its rows stays at 0.
    top_ = std::max(0, std::min(index, count_ - rows_));
    if (top_ != previous) UpdatePaint(-1, previous);
    SetScroll();
    return previous;
}

void ListBox::ShowCurSel() {
    if (sel_ < 0) return;
    const int oldTop = top_;
    // Scrolls no more than needed: with top 0, 6 rows and selection 8, the top becomes 3 and item
    // 8 is the last row.
    if (sel_ < top_) {
        top_ = sel_;
    } else if (sel_ > top_ + rows_ - 1) {
        top_ = sel_ - rows_ + 1;
    }
    UpdatePaint(sel_, oldTop);
    SetScroll();
}

int ListBox::IsItemSelected(int index) const {
    return (Flags(index) & kMarked) ? 1 : 0;
}

void ListBox::Select(int index) {
    // marked_ changes only when the flag really changes, so it stays equal to the number of marked
    // items.
    if (!Exists(index) || (Flags(index) & kMarked)) return;
    SetFlags(index, Flags(index) | kMarked);
    ++marked_;
    UpdatePaint(index, -1);
}

void ListBox::Deselect(int index) {
    if (!Exists(index) || !(Flags(index) & kMarked)) return;
    SetFlags(index, Flags(index) & ~kMarked);
    --marked_;
    UpdatePaint(index, -1);
}

int ListBox::IsItemVisible(int index) const {
    return visible_ && index >= top_ && index <= top_ + rows_ - 1 ? 1 : 0;
}

void ListBox::SetScroll() {
    if (bar_ == nullptr) return;
    bar_->SetRange(0, count_ - 1, rows_);
    bar_->SetPos(top_);
}

int ListBox::GetUsableWidth() const {
    // The window width less the bar and one pixel of frame on each side.
    return Width() - 2 * gnDlgXUnits - 2;
}

void ListBox::SetNoScroll() {
    if (bar_ != nullptr) bar_->MakeHidden();
    // noScroll_ lets the rows run to the window's right edge (see RowsRight) and stops Paint from
    // drawing the bar.
    noScroll_ = 1;
}

void ListBox::ShowForCombo() {
    if (!(style_ & kListDropDown)) return;
    // Brings the selection into view before showing, as ShowCurSel would, but without painting.
    if (sel_ >= 0 && sel_ < top_) {
        top_ = sel_;
        SetScroll();
    } else if (sel_ > top_ + rows_ - 1) {
        top_ = sel_ + 1 - rows_;
        SetScroll();
    }
    // The first opening finds the list hidden by style; a closing only hides it.
    if (IsHidden()) {
        ShowHidden();
    } else if (!visible_) {
        Show();
    }
    CaptureFocus(0);
    // The next release outside the list is then taken as the release of the opening press; see
    // OnLBUp.
    released_ = 0;
}

// ---- painting ----------------------------------------------------------------------------------

int ListBox::RowsRight() const {
    // The right edge of the row area: the window's own edge when there is no bar, else the pixel
    // left of the bar.
    return noScroll_ || bar_ == nullptr ? rect_.right : bar_->Left() - 1;
}

Rect ListBox::Inside() const {
    return Rect(rect_.left + 1, rect_.top + 1, RowsRight() - 1, rect_.bottom - 1, 0);
}

void ListBox::FillEmpty(Canvas* canvas, int fromRow) {
    const Rect in = Inside();
    // Example: with 3 rows drawn and 16-pixel rows, blanking starts 48 pixels below the inside
    // top.
    const int top = in.top + fromRow * rowHeight_;
    if (top <= in.bottom)
        FillSolid(canvas, in.left, top, in.right, in.bottom, colors_.entry[0].Rgb());
}

void ListBox::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    if (!noScroll_ && bar_ != nullptr) bar_->Paint();
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    const Rect frame(rect_.left, rect_.top, RowsRight(), rect_.bottom, 0);
    BevelRect(canvas, frame, pgWinMan->InFocus() == this);
    // Clipping to the inside keeps the row fills off the bevelled frame.
    canvas->clip = canvas->clip.Intersect(Inside());
    int drawn = 0;
    for (int i = top_; i < count_ && drawn < rows_; ++i, ++drawn)
        PaintItem(canvas, i, -1);
    FillEmpty(canvas, drawn);
    pgWinMan->EndPaint();
}

void ListBox::PaintItem(Canvas* canvas, int index, int top) {
    if (canvas == nullptr) return;
    // A top of -1 places rows by the present top_. UpdatePaint passes the old top to redraw a row
    // where it stood before scrolling, and rows outside that window are skipped.
    const int t = top >= 0 ? top : top_;
    if (!Exists(index) || index < t || index > t + rows_ - 1) return;
    const Rect in = Inside();
    const int rowTop = rect_.top + 1 + rowHeight_ * (index - t);
    const Rect row(in.left, rowTop, in.right, rowTop + rowHeight_ - 1, 0);
    const bool marked = (style_ & kListMultiple) ? (Flags(index) & kMarked) != 0 : index == sel_;
    const bool selected = marked && !(style_ & kListNoSelection);
    const bool focused = pgWinMan != nullptr && pgWinMan->InFocus() == this;
    if (IsOwnerDraw()) {
        odstruct od = OwnerDrawRequest(
            kOwnerDrawListRow, row,
            OwnerDrawState(selected && focused) | (selected ? kOwnerDrawSelected : 0u));
        od.canvas = canvas;
        od.item = index;
        od.data = GetItemData(index);
        AskOwner(od);
        return;
    }
    // Colour entries: a disabled row is 10 with ink 9, a selected row 11 with ink 7 when focused
    // or 12 when not, and any other row 0 with ink 4.
    const int background = !IsEnabled() ? 10 : selected ? 11 : 0;
    FillSolid(canvas, row.left, row.top, row.right, row.bottom, colors_.entry[background].Rgb());
    const int ink = !IsEnabled() ? 9 : selected ? (focused ? 7 : 12) : 4;
    // Only the text before the first tab is shown.
    std::string shown(ItemText(index));
    shown = shown.substr(0, shown.find('\t'));
    canvas->SetColor(colors_.entry[ink].Rgb());
    canvas->penX = row.left + 1;
    canvas->penY = row.top + 1;
    canvas->DrawText(shown.c_str(), 0);
}

void ListBox::UpdatePaint(int oldSelection, int oldTop) {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    canvas->clip = canvas->clip.Intersect(Inside());
    const int placedTop = oldTop >= 0 ? oldTop : top_;
    // The previously selected row is redrawn where it stood before any scroll, so the copy below
    // moves it already without its highlight.
    if (oldSelection >= 0 && oldSelection != sel_) PaintItem(canvas, oldSelection, placedTop);
    if (oldTop >= 0 && oldTop != top_) {
        const int moved = top_ - oldTop;
        // A move of more than one row, or copying turned off, redraws everything; the paint pair
        // is ended first because Paint opens its own.
        if ((moved != 1 && moved != -1) || noCopyScroll_ || rows_ < 1) {
            pgWinMan->EndPaint();
            Paint();
            return;
        }
        // One row: the other rows move by a row height; only the row that came in is drawn.
        const Rect in = Inside();
        const int w = in.right - in.left + 1;
        const int h = (rows_ - 1) * rowHeight_;
        if (moved == 1) {
            // Example of moving down one row: rows 2 to rows_ are copied up by a row height, then
            // the new last row is drawn, or, when there is no item there, the rest is blanked from
            // row count_ - top_.
            if (h > 0) canvas->CopyArea(in.left, in.top + rowHeight_, in.left, in.top, w, h);
            const int last = top_ + rows_ - 1;
            PaintItem(canvas, last, -1);
            if (!Exists(last)) FillEmpty(canvas, std::max(0, count_ - top_));
        } else {
            if (h > 0) canvas->CopyArea(in.left, in.top, in.left, in.top + rowHeight_, w, h);
            PaintItem(canvas, top_, -1);
        }
    }
    if (sel_ != oldSelection && IsItemVisible(sel_)) PaintItem(canvas, sel_, -1);
    // A marked row of a multiple-selection list is repainted as it is now.
    if ((style_ & kListMultiple) && oldSelection >= 0 && oldSelection == sel_)
        PaintItem(canvas, oldSelection, -1);
    pgWinMan->EndPaint();
}

// ---- mouse -------------------------------------------------------------------------------------

void ListBox::OnLBDown(int x, int y) {
    const bool inside = x >= rect_.left && x <= rect_.right && y >= rect_.top && y <= rect_.bottom;
    // A press outside an open drop-down closes it and passes the press on: the parent only gets
    // focus, while any other window gets both focus and the press itself.
    if ((style_ & kListDropDown) && !inside) {
        ReleaseFocus();
        Hide(1);
        Window* under = pgWinMan != nullptr ? pgWinMan->InWindow(x, y) : nullptr;
        if (under == parent_ && parent_ != nullptr) {
            parent_->SetFocus();
        } else if (under != nullptr) {
            under->SetFocus();
            under->OnLBDown(x, y);
        }
        return;
    }
    if (!IsEnabled()) return;
    if (style_ & kListMultiple) {
        if (rows_ < 1) return;
        // Example: a top of 100, 16-pixel rows and y 140 give row (140 - 101) / 16 = 2.
        const int row = std::clamp((y - rect_.top - 1) / rowHeight_, 0, rows_ - 1);
        const int index = top_ + row;
        if (!Exists(index)) return;
        if (KeyDown(plat::VK_SHIFT)) {
            // Shift marks every item from the first marked one to the clicked one, both ends
            // included, and keeps the other marks; with nothing marked it does nothing.
            int first = -1;
            for (int i = 0; i < count_ && first < 0; ++i)
                if (Flags(i) & kMarked) first = i;
            if (first < 0 || first == index) return;
            for (int i = std::min(first, index); i <= std::max(first, index); ++i) {
                if (!(Flags(i) & kMarked)) {
                    SetFlags(i, Flags(i) | kMarked);
                    ++marked_;
                }
            }
        } else if (KeyDown(plat::VK_CONTROL)) {
            const bool was = (Flags(index) & kMarked) != 0;
            SetFlags(index, was ? Flags(index) & ~kMarked : Flags(index) | kMarked);
            marked_ += was ? -1 : 1;
        } else {
            for (int i = 0; i < count_; ++i)
                SetFlags(i, Flags(i) & ~kMarked);
            SetFlags(index, Flags(index) | kMarked);
            marked_ = 1;
        }
        Paint();
        NotifySelection();
        return;
    }
    // A single-choice list captures the mouse and selects by dragging; the move call selects the
    // pressed row at once.
    CaptureFocus(1);
    dragging_ = 1;
    OnMouseMove(x, y);
}

void ListBox::OnMouseMove(int x, int y) {
    if (!dragging_ || rows_ < 1) return;
    if (x < rect_.left || x > rect_.right) return;
    const int row = (y - rect_.top - 1) / rowHeight_;
    // Division truncates toward zero, so a point just above the top still gives row 0, and the y
    // check tells the two apart. Example: 5 pixels above the top gives (-6) / 16 = 0.
    const bool outside = (y < rect_.top && row <= 0) || row >= rows_;
    if (outside) {
        if (!timerRunning_ && pgWinMan != nullptr)
            timerRunning_ = pgWinMan->SetTimer(kAutoScrollMs, kAutoScrollTimer, this);
    } else {
        KillAutoScroll();
    }
    const int clamped = std::clamp(row, 0, rows_ - 1);
    // Capped at the last item; on an empty list this gives -1.
    const int wanted = std::min(top_ + clamped, count_ - 1);
    if (wanted == sel_) return;
    const int old = sel_;
    sel_ = wanted;
    UpdatePaint(old, -1);
    NotifySelection();
}

void ListBox::OnTimer(int id) {
    if (id != kAutoScrollTimer) {
        Window::OnTimer(id);
        return;
    }
    if (!dragging_) {
        KillAutoScroll();
        return;
    }
    plat::POINT at;
    plat::GetCursorPos(&at);
    if (at.x < rect_.left || at.x > rect_.right || rows_ < 1) return;
    const int row = (at.y - rect_.top - 1) / rowHeight_;
    int direction = 0;
    if (at.y < rect_.top && row <= 0) direction = -1;
    if (row >= rows_) direction = 1;
    if (direction == 0) return;
    const int oldTop = top_, oldSel = sel_;
    // Each tick moves the top and the selection one row toward the pointer, staying within the
    // list.
    top_ = std::max(0, std::min(top_ + direction, count_ - rows_));
    sel_ = std::clamp(sel_ + direction, 0, std::max(0, count_ - 1));
    if (count_ == 0) sel_ = -1;
    if (top_ == oldTop && sel_ == oldSel) return;
    UpdatePaint(oldSel, oldTop);
    SetScroll();
    NotifySelection();
}

void ListBox::OnLBUp(int x, int y) {
    KillAutoScroll();
    const bool inside = x >= rect_.left && x <= rect_.right && y >= rect_.top && y <= rect_.bottom;
    if ((style_ & kListDropDown) && !inside && !released_) {
        // The release of the press that opened the list: it stays open.
        released_ = 1;
        if (pgWinMan != nullptr && pgWinMan->FocusCapture() == this) {
            pgWinMan->SetCaptureChildExclude(0);
        } else {
            CaptureFocus(0);
        }
        return;
    }
    if (dragging_) {
        ReleaseFocus();
        dragging_ = 0;
    }
    // Any other release of a drop-down ends the choice: the list hides and tells the parent.
    if (style_ & kListDropDown) {
        ReleaseFocus();
        Hide(1);
        Notify(kListClosed);
    }
}

void ListBox::OnLBDblClick(int, int) {
    if (GetCurSel() != -1) Notify(kListDoubleClick);
}

// ---- keys, commands, focus ---------------------------------------------------------------------

void ListBox::OnKeyDown(int key) {
    if ((style_ & kListDropDown) && (key == plat::VK_ESCAPE || key == plat::VK_RETURN)) {
        ReleaseFocus();
        dragging_ = 0;
        Hide(1);
        Notify(kListClosed);
        if (parent_ != nullptr) parent_->SetFocus();
        return;
    }
    const int oldSel = sel_, oldTop = top_;
    int wanted = sel_;
    switch (key) {
        case plat::VK_PRIOR:
            // Page keys move rows_ - 1 so that one row stays in view: with 6 rows, Page Down from
            // 2 gives 7.
            wanted = sel_ - rows_ + 1;
            break;
        case plat::VK_NEXT:
            wanted = sel_ + rows_ - 1;
            break;
        case plat::VK_END:
            wanted = count_ - 1;
            break;
        case plat::VK_HOME:
            wanted = 0;
            break;
        case plat::VK_UP:
            wanted = sel_ - 1;
            // A list without selection scrolls its top directly with the arrow keys.
            if (style_ & kListNoSelection) top_ = top_ - 1;
            break;
        case plat::VK_DOWN:
            wanted = sel_ + 1;
            if (style_ & kListNoSelection) top_ = top_ + 1;
            break;
        default:
            // Other keys go to the parent; Escape also drops a mouse capture this list holds.
            if (parent_ != nullptr) parent_->OnKeyDown(key);
            if (key == plat::VK_ESCAPE && pgWinMan != nullptr && pgWinMan->FocusCapture() == this)
                ReleaseFocus();
            return;
    }
    // Clamps the selection, then brings it into view, then keeps the top within 0 to count_ -
    // rows_.
    sel_ = count_ > 0 ? std::clamp(wanted, 0, count_ - 1) : -1;
    if (sel_ >= 0 && sel_ < top_) top_ = sel_;
    if (sel_ >= 0 && sel_ > top_ + rows_ - 1) top_ = sel_ - rows_ + 1;
    top_ = std::max(0, std::min(top_, count_ - rows_));
    if (sel_ == oldSel && top_ == oldTop) return;
    UpdatePaint(oldSel, oldTop);
    SetScroll();
    if (!(style_ & kListNoSelection)) NotifySelection();
}

void ListBox::OnChar(int ch) {
    if (parent_ != nullptr) parent_->OnChar(ch);
}

void ListBox::OnCommand(Window* sender, int code) {
    if (sender == bar_ && bar_ != nullptr && code == kScrollChanged) {
        // An empty list's bar runs from -1; the top item never does.
        const int wanted = std::max(0, bar_->GetPos());
        // No SetScroll here: the bar already shows this position.
        if (wanted == top_) return;
        const int old = top_;
        top_ = wanted;
        UpdatePaint(-1, old);
        return;
    }
    Window::OnCommand(sender, code);
}

void ListBox::OnSetFocus() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas != nullptr) {
        // Gaining focus raises the frame and repaints the selected row, whose text takes ink 7
        // when focused and 12 otherwise (see PaintItem).
        RaiseRect(canvas, Rect(rect_.left, rect_.top, RowsRight(), rect_.bottom, 0));
        canvas->clip = canvas->clip.Intersect(Inside());
        PaintItem(canvas, sel_, -1);
    }
    pgWinMan->EndPaint();
}

void ListBox::OnLooseFocus(int) {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas != nullptr) {
        // Losing focus lowers the frame and redraws the selected row in its unfocused ink.
        LowerRect(canvas, Rect(rect_.left, rect_.top, RowsRight(), rect_.bottom, 0));
        canvas->clip = canvas->clip.Intersect(Inside());
        PaintItem(canvas, GetCurSel(), -1);
    }
    pgWinMan->EndPaint();
}
