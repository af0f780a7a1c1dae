/*
 * A drop-down choice control that owns a hidden, disabled ListBox child holding the rows; the item
 * calls are passed straight to it. The control itself is one row high: a field showing the
 * selected row's text (or its own text when nothing is selected) and a button with an arrow. A
 * press on that row, or kOpenCharacter, enables and shows the list; when the list reports that it
 * closed, the combo tells its parent, disables the list again and takes the focus back.
 */
#include "windows/combo_box.h"

#include <algorithm>
#include <string>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "windows/list_box.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

namespace {

int FontHeight() {
    const Canvas* screen = WinScreen();
    return screen != nullptr && screen->aaFont != nullptr ? screen->aaFont->LineHeight() : 0;
}

// The root's height decides whether the list fits below the field; with no window manager or no
// root, 480 is assumed.
int RootHeight() {
    if (pgWinMan == nullptr || pgWinMan->Root() == nullptr) return 480;
    return pgWinMan->Root()->Height();
}

}  // namespace

// The row is g = font line height + 4 high and the list at least three rows. With a 12-pixel font
// g is 16; a height of 100 gives a list of 84; at y 420 the field ends at 435, and 435 + 84 passes
// 480, so the list goes above, its top at 420 - 84 - 1 = 335.
ComboBox::ComboBox(int x, int y, int width, int height, Window* parent, int id,
                   unsigned long flags) {
    OpenWindow(x, y, width, height, parent, id, flags);
    const int g = FontHeight() + 4;
    rect_.right = x + width - 1;
    rect_.bottom = y + g - 1;
    ComputeRects();
    const int listHeight = std::max(height - g, 3 * g);
    const bool above = rect_.bottom + listHeight > RootHeight();
    const int listTop = above ? rect_.top - listHeight - 1 : rect_.bottom + 1;
    const unsigned long listFlags = static_cast<unsigned long>(kListDropDown) | kStyleHidden |
                                    kListNotify | (flags & kStyleOwnerDraw) | (flags & kListSorted);
    list_ = new ListBox(x, listTop, width, listHeight, this, kListId, listFlags);
    // Kept disabled while closed; Open enables it and the close notice disables it again.
    list_->Disable();
    // The list box cut itself to whole rows: above the field it keeps one free row between.
    if (above) list_->Move(x, rect_.top - list_->Height() - 1);
    list_->SetRestore();
    // Entry 11 is the focused field's background in DrawSelection.
    colors_.entry[11] = colors_.entry[2];
    colors_.entry[12].red = colors_.entry[12].green = colors_.entry[12].blue = 240;
}

ComboBox::~ComboBox() = default;

// The field leaves g + 2 pixels on the right for the button. With a rectangle from (0, 0) to (99,
// 15) and a 12-pixel font, the field is (0, 0, 81, 14) and the button (84, 0, 99, 14).
void ComboBox::ComputeRects() {
    const int f = FontHeight();
    const int g = f + 4;
    field_ = Rect(rect_.left, rect_.top, rect_.right - g - 2, rect_.top + f + 2, 0);
    button_ = Rect(rect_.right - g + 1, rect_.top, rect_.right, rect_.bottom - 1, 0);
}

// ---- forwarded ---------------------------------------------------------------------------------

int ComboBox::GetCurSel() const {
    return list_->GetCurSel();
}

int ComboBox::SetCurSel(int index) {
    const int previous = list_->SetCurSel(index);
    Paint();
    return previous;
}

int ComboBox::AddItem(const char* text, uint32_t data) {
    return list_->AddItem(text, data);
}

void ComboBox::RemoveItem(int index) {
    list_->RemoveItem(index);
    Paint();
}

// Always answers 0, whatever the list's Reset gives.
int ComboBox::Reset() {
    list_->Reset(1);
    Paint();
    return 0;
}

int ComboBox::FindItem(const char* text) const {
    return list_->FindItem(text);
}

int ComboBox::FindItem(int data) const {
    return list_->FindItem(data);
}

int64_t ComboBox::SetItemData(int index, uint32_t value) {
    return list_->SetItemData(index, value);
}

uint32_t ComboBox::GetItemData(int index) const {
    return list_->GetItemData(index);
}

int ComboBox::GetItem(int index, char* buffer, int size) {
    return list_->GetItem(index, buffer, size);
}

int ComboBox::GetCount() const {
    return list_->GetCount();
}

// ---- painting ----------------------------------------------------------------------------------

void ComboBox::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    ComputeRects();
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas != nullptr) {
        DrawButton(canvas, 1);
        DrawSelection(canvas);
    }
    pgWinMan->EndPaint();
}

void ComboBox::DrawButton(Canvas* canvas, int up) {
    if (canvas == nullptr) return;
    BevelRect(canvas, button_, up);
    FillSolid(canvas, button_.left + 1, button_.top + 1, button_.right - 1, button_.bottom - 1,
              colors_.entry[0].Rgb());
    const uint32_t ink = IsEnabled() ? 0x000000 : colors_.entry[9].Rgb();
    // The arrow is centred on column x - 1 and moves one pixel right and down when pressed: a
    // three-column stem over four rows, rows of 7, 5, 3 and 1 pixels narrowing to a point, and a
    // 7-pixel bar one row below the point.
    const int x = (button_.right - button_.left + 1) / 2 + button_.left + 1 + (up ? 0 : 1);
    const int y = (button_.bottom - button_.top + 1) / 2 + button_.top + 4 + (up ? 0 : 1);
    FillSolid(canvas, x - 4, y, x + 2, y, ink);
    FillSolid(canvas, x - 1, y - 1, x - 1, y - 1, ink);
    FillSolid(canvas, x - 2, y - 2, x, y - 2, ink);
    FillSolid(canvas, x - 3, y - 3, x + 1, y - 3, ink);
    FillSolid(canvas, x - 4, y - 4, x + 2, y - 4, ink);
    FillSolid(canvas, x - 2, y - 8, x, y - 5, ink);
}

void ComboBox::DrawSelection(Canvas* canvas) {
    if (canvas == nullptr || !visible_) return;
    const bool focused = pgWinMan != nullptr && pgWinMan->InFocus() == this;
    BevelRect(canvas, field_, focused);
    // Entry 0 when enabled, 10 when disabled, and 11 whenever focused, even if disabled.
    int background = IsEnabled() ? 0 : 10;
    if (focused) background = 11;
    FillSolid(canvas, field_.left + 1, field_.top + 1, field_.right - 1, field_.bottom - 1,
              colors_.entry[background].Rgb());
    const int selection = list_->GetCurSel();
    const char* own = GetText();
    if (selection < 0 && (own == nullptr || own[0] == '\0')) return;
    const Rect saved = canvas->clip;
    if (IsOwnerDraw()) {
        const Rect inner(field_.left + 1, field_.top + 1, field_.right - 1, field_.bottom - 1, 0);
        canvas->clip = canvas->clip.Intersect(inner);
        odstruct od = OwnerDrawRequest(kOwnerDrawComboField, inner,
                                       kOwnerDrawField | OwnerDrawState(focused));
        od.canvas = canvas;
        od.item = selection;
        od.data = list_->GetItemData(selection);
        AskOwner(od);
        canvas->clip = saved;
        return;
    }
    char buffer[256];
    std::string text;
    if (selection < 0) {
        text = own;
    } else {
        list_->GetItem(selection, buffer, sizeof buffer);
        text = buffer;
    }
    // Only the text before the first tab is shown: "Sword\t12" shows "Sword"; without a tab the
    // whole text stays.
    text = text.substr(0, text.find('\t'));
    const int ink = !IsEnabled() ? 9 : focused ? 7 : 4;
    canvas->clip = canvas->clip.Intersect(
        Rect(field_.left + 2, field_.top + 2, field_.right - 2, field_.bottom - 2, 0));
    canvas->SetColor(colors_.entry[ink].Rgb());
    canvas->penX = field_.left + 2;
    canvas->penY = field_.top + 2;
    canvas->DrawText(text.c_str(), 0);
    canvas->clip = saved;
}

void ComboBox::RedrawSelection() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    DrawSelection(canvas);
    pgWinMan->EndPaint();
}

// ---- input -------------------------------------------------------------------------------------

void ComboBox::Open(bool drawButton) {
    // The button is drawn pressed before the list shows and raised again once ShowForCombo
    // returns; from the open character neither look is drawn.
    if (drawButton && visible_ && pgWinMan != nullptr) {
        DrawButton(pgWinMan->BeginPaint(this), 0);
        pgWinMan->EndPaint();
    }
    list_->Enable();
    list_->ShowForCombo();
    if (drawButton && visible_ && pgWinMan != nullptr) {
        DrawButton(pgWinMan->BeginPaint(this), 1);
        pgWinMan->EndPaint();
    }
}

void ComboBox::OnLBDown(int, int y) {
    // Anywhere on the field's row counts: only the rows are looked at.
    if (!IsEnabled() || y < button_.top || y > button_.bottom) return;
    Open(true);
}

void ComboBox::OnKeyDown(int key) {
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void ComboBox::OnChar(int ch) {
    // Character 13 is swallowed, neither opening the list nor reaching the parent.
    if (ch == 13) return;
    if (ch == kOpenCharacter) {
        Open(false);
        return;
    }
    if (parent_ != nullptr) parent_->OnChar(ch);
}

void ComboBox::OnCommand(Window* sender, int code) {
    if (sender != list_) {
        Window::OnCommand(sender, code);
        return;
    }
    // A changed selection only redraws the field; a close sends 700 and then 701 to the parent
    // before the list is disabled and the focus comes back here.
    if (code == kListSelChanged) {
        RedrawSelection();
    } else if (code == kListClosed) {
        if (parent_ != nullptr) {
            parent_->OnCommand(this, kComboChosen);
            parent_->OnCommand(this, kComboClosed);
        }
        list_->Disable();
        SetFocus();
    }
}

void ComboBox::OnOwnerDraw(odstruct* request) {
    if (request == nullptr || parent_ == nullptr) return;
    // Stamped as the combo's own request, so the parent sees this control's id and type, not the
    // list's.
    request->window = this;
    request->controlType = kOwnerDrawComboField;
    request->controlId = id_;
    parent_->OnOwnerDraw(request);
}

void ComboBox::OnSetFocus() {
    RedrawSelection();
}

void ComboBox::OnLooseFocus(int) {
    RedrawSelection();
}

void ComboBox::Show() {
    // The list keeps to itself: it shows only when opened.
    const unsigned long listStyle = list_->GetStyle();
    list_->SetStyle(listStyle | kStyleHidden);
    Window::Show();
    list_->SetStyle(listStyle);
}

// The list's hidden flag is cleared only after Show, so the list is not drawn now but is free to
// show when opened.
void ComboBox::ShowHidden() {
    style_ &= ~kStyleHidden;
    Show();
    list_->SetStyle(list_->GetStyle() & ~kStyleHidden);
}
