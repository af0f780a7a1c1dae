/*
 * Implements the single-line text field. The text lives in a buffer the window owns; length_,
 * caret_ and selectionEnd_ are byte positions in it, and scroll_ is the pixel offset of the
 * visible part. Each key or mouse event first moves these positions and then adjusts scroll_.
 * UpdateWorkCanvas then redraws the whole field off screen and Paint copies it onto the screen.
 * The blinking caret is drawn straight onto the screen afterwards, so any Paint wipes it out and
 * resets caretDrawn_.
 */
#include "windows/entry.h"

#include <algorithm>
#include <cstring>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

namespace {

bool IsLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// The top bit of the 16-bit key state is set while the key is down at the moment of the call.
bool ShiftHeld() {
    return (plat::GetAsyncKeyState(plat::VK_SHIFT) & 0x8000) != 0;
}

}  // namespace

// Null when there is no window manager or no screen; widths then measure 0 and no text is drawn.
AAFont* Entry::Font() {
    return pgWinMan != nullptr && pgWinMan->Screen() != nullptr ? pgWinMan->Screen()->aaFont
                                                                : nullptr;
}

// Static because the base-class initializer needs it before the Entry exists. The text is drawn 2
// pixels down, so a 14-pixel line gives an 18-pixel field.
int Entry::FieldHeight() {
    const AAFont* font = Font();
    return (font != nullptr ? font->LineHeight() : 0) + 4;
}

Entry::Entry(int x, int y, int w, int, Window* parent, int id, unsigned long flags)
    : Window(x, y, w, FieldHeight(), parent, id, flags) {
    // Sized to the inclusive window rectangle (right - left + 1), so the canvas covers every pixel
    // Paint copies.
    if (pgWinMan != nullptr && pgWinMan->Screen() != nullptr)
        work_ = pgWinMan->Screen()->CreateCompatible(rect_.right - rect_.left + 1,
                                                     rect_.bottom - rect_.top + 1);
    // The () zero-fills all 257 bytes, so the text starts empty and each later terminator write,
    // at most index 256, stays inside the buffer.
    char* buffer = new char[kBufferSize]();
    SetText(buffer, 1);
    UpdateWorkCanvas();
}

Entry::~Entry() {
    work_.reset();
    // Only a running blink timer is killed, so no timer stays registered for a window being
    // destroyed.
    if (timerOn_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
    timerOn_ = 0;
}

int Entry::WantFocus() {
    // A read-only or disabled field refuses focus.
    return (style_ & (static_cast<unsigned long>(kEntryReadOnly) | kStyleDisabled)) ? 0 : 1;
}

// ---- text ------------------------------------------------------------------------------------

void Entry::GetEntry(char* buffer, int size) {
    if (buffer == nullptr || size < 1) return;
    // Copies at most size - 1 bytes: text of length 10 into size 5 gives 4 characters and a
    // terminator at index 4.
    const int n = std::min(length_, size - 1);
    std::memcpy(buffer, Text(), static_cast<size_t>(n));
    buffer[n] = '\0';
}

void Entry::SetEntry(const char* text, uint8_t select) {
    // strnlen caps the copy at 255 characters; null text gives 0. maxLength_ is not applied here.
    const size_t given = text != nullptr ? strnlen(text, kMaxLength - 1) : 0;
    if (given > 0) std::memcpy(Text(), text, given);
    Text()[given] = '\0';
    length_ = static_cast<int>(given);
    if (select) {
        caret_ = 0;
        selectionEnd_ = length_;
    } else {
        // Positions past a shorter text would make the next edit move bytes past its end.
        caret_ = std::min(caret_, length_);
        selectionEnd_ = std::min(selectionEnd_, length_);
    }
    UpdateWorkCanvas();
    Paint();
}

void Entry::Clear() {
    // Does not paint; the caller must redraw.
    Text()[0] = '\0';
    length_ = caret_ = selectionEnd_ = 0;
    UpdateWorkCanvas();
}

void Entry::LimitEntry(int n) {
    // A limit of 256 or more leaves the old one. Zero or a negative value is stored, and OnChar
    // then refuses every character because length_ >= maxLength_.
    if (n < kMaxLength) maxLength_ = n;
}

int Entry::ClearSelection() {
    if (!HasSelection()) return 0;
    const int low = std::min(caret_, selectionEnd_);
    const int high = std::max(caret_, selectionEnd_);
    // The +1 also moves the terminator. With "abcdef", caret 1 and end 4, the 3 bytes "ef\0" move
    // to index 1, leaving "aef" of length 3.
    std::memmove(Text() + low, Text() + high, static_cast<size_t>(length_ - high + 1));
    length_ = static_cast<int>(std::strlen(Text()));
    caret_ = selectionEnd_ = low;
    FlushCursorRight();
    UpdateWorkCanvas();
    return 1;
}

void Entry::BackSpace(int p) {
    // Removes the character at p - 1. When p is 0 (caret at the start), or when Delete's caret + 1
    // passes the length, nothing happens.
    if (p > length_ || p <= 0) return;
    // This moves only the tail bytes, not the terminator, so the terminator is rewritten below.
    // "abc" with p 2 becomes "ac" and the caret goes to 1.
    std::memmove(Text() + p - 1, Text() + p, static_cast<size_t>(length_ - p));
    --length_;
    caret_ = selectionEnd_ = p - 1;
    Text()[length_] = '\0';
    UpdateWorkCanvas();
}

// ---- positions and scrolling -----------------------------------------------------------------

int Entry::CharXPos(int position) {
    const AAFont* font = Font();
    // Sums the widths of the characters before the position, each measured with its successor. At
    // position = length_, the last character is paired with the terminator.
    if (font == nullptr || position > length_ || position <= 0) return 0;
    const char* text = Text();
    int x = 0;
    for (int i = 0; i < position; ++i)
        x += font->CharWidth(text[i], text[i + 1]);
    return x;
}

// Walks the characters, adding up widths until the next one would reach px, then rounds to the
// nearer edge. With 6-pixel characters, px 14 stops at i 2 with s 12; 14 - 12 < 3 gives 2, while
// px 16 gives 3. A negative px gives 0.
int Entry::FindChar(int px) {
    const AAFont* font = Font();
    if (font == nullptr || length_ == 0) return 0;
    const char* text = Text();
    int s = 0;
    int i = 0;
    int c = 0;
    for (;;) {
        c = font->CharWidth(text[i], text[i + 1]);
        if (i == length_ - 1 || s + c >= px) break;
        s += c;
        ++i;
    }
    const int result = px - s < c / 2 ? i : i + 1;
    return std::min(result, length_);
}

void Entry::MakeCursorVisible() {
    // Keeps the selection end (not the caret) between scroll_ and 7 pixels short of the right
    // edge. With a width of 100, x 150 and scroll 0, it sets scroll to 150 - 100 + 7 = 57.
    const int w = rect_.right - rect_.left;
    const int x = CharXPos(selectionEnd_);
    if (x < scroll_) {
        scroll_ = x;
    } else if (x > w + scroll_ - 7) {
        scroll_ = x - w + 7;
    }
}

void Entry::FlushCursorRight() {
    // Recomputed from scratch rather than nudged: width 100 and x 150 give 150 - 101 - 8 = 41, and
    // any x below 93 gives 0.
    const int w = rect_.right - rect_.left;
    const int x = CharXPos(selectionEnd_);
    scroll_ = x < w - 7 ? 0 : x - (w + 1) - 8;
}

// ---- drawing ---------------------------------------------------------------------------------

void Entry::UpdateWorkCanvas() {
    // There is no canvas when no screen existed at construction.
    if (work_ == nullptr) return;
    Canvas* c = work_.get();
    const int w = c->width;
    const int h = c->height;
    const bool disabled = !IsEnabled();
    c->fillFlag = 1;
    c->SetColor(colors_.entry[disabled ? 10 : 0].Rgb());
    c->Rectangle(0, 0, w - 1, h - 1);
    const bool focused = pgWinMan != nullptr && pgWinMan->InFocus() == this;
    BevelRect(c, Rect(0, 0, w - 1, h - 1, 0), focused);
    // Text and highlight are clipped to the inside of the bevel, intersected with the existing
    // clip and restored afterwards. An empty clip skips both.
    const Rect oldClip = c->clip;
    c->clip = Rect(1, 1, w - 2, h - 2, 0).Intersect(oldClip);
    if (!c->clip.IsEmpty()) {
        if (HasSelection()) {
            // Starts 3 pixels in, one pixel left of where the text pen starts, so the highlight
            // frames the first glyph.
            const int x0 = CharXPos(std::min(caret_, selectionEnd_)) - scroll_ + 3;
            const int x1 = CharXPos(std::max(caret_, selectionEnd_)) - scroll_ + 3;
            c->SetColor(colors_.entry[11].Rgb());
            c->Rectangle(x0, 2, x1, h - 3);
        }
        // Scrolled text starts left of the clip and is cut by it.
        c->penX = 4 - scroll_;
        c->penY = 2;
        c->SetColor(colors_.entry[disabled ? 9 : 4].Rgb());
        if (AAFont* font = Font()) font->DrawText(c, Text(), 0);
    }
    c->clip = oldClip;
}

void Entry::Paint() {
    // A hidden field is not copied to the screen, and caretDrawn_ keeps its value then.
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr && work_ != nullptr) screen->Blit(rect_.left, rect_.top, work_.get());
    // The copy covers the caret, so it counts as erased.
    caretDrawn_ = 0;
    pgWinMan->EndPaint();
}

void Entry::Redraw() {
    UpdateWorkCanvas();
    Paint();
}

void Entry::DrawCursor() {
    // No caret is drawn while text is selected.
    if (HasSelection() || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        screen->color = gBlackPixel;
        // Two vertical lines at columns x + 3 and x + 4 inside the window, running from 2 pixels
        // below the top to 2 above the bottom.
        const int x = CharXPos(caret_) - scroll_;
        for (int dx = 4; dx >= 3; --dx) {
            screen->penX = rect_.left + x + dx;
            screen->penY = rect_.top + 2;
            screen->LineTo(rect_.left + x + dx, rect_.bottom - 2);
        }
    }
    pgWinMan->EndPaint();
    caretDrawn_ = 1;
}

void Entry::HideCursor() {
    Paint();
    caretDrawn_ = 0;
}

void Entry::OnTimer(int) {
    // The blink pauses while text is selected.
    if (HasSelection()) return;
    if (caretDrawn_) {
        HideCursor();
    } else {
        DrawCursor();
    }
}

// ---- focus -----------------------------------------------------------------------------------

void Entry::OnSetFocus() {
    // Caret at the end with the selection end at 0 selects the whole text, so a focused non-empty
    // field shows no caret until the selection collapses.
    caret_ = length_;
    selectionEnd_ = 0;
    Redraw();
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, 0, kBlinkMs);
    timerOn_ = 1;
}

void Entry::OnLooseFocus(int) {
    if (timerOn_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
    // Collapses any selection onto the caret.
    selectionEnd_ = caret_;
    Redraw();
    timerOn_ = 0;
}

// ---- mouse -----------------------------------------------------------------------------------

void Entry::Notify(int code) {
    if (parent_ != nullptr) parent_->OnCommand(this, code);
}

void Entry::OnLBDown(int x, int) {
    // The parent is told before the caret moves.
    Notify(kEntryPressed);
    selecting_ = 1;
    CaptureFocus(0);
    // The press point is turned into a text offset with the same 4 - scroll_ origin the text is
    // drawn from. Both ends are set, leaving no selection.
    caret_ = selectionEnd_ = FindChar(scroll_ + x - rect_.left - 4);
    Redraw();
    DrawCursor();
}

void Entry::OnLBUp(int, int) {
    if (!selecting_) return;
    ReleaseFocus();
    selecting_ = 0;
}

void Entry::OnMouseMove(int x, int) {
    // Only a drag that started with a press here extends the selection, until OnLBUp clears
    // selecting_.
    if (!selecting_) return;
    // Dragging past an edge scrolls 16 pixels per move and pins x to that edge. The right-hand
    // limit keeps the same 7-pixel margin as MakeCursorVisible.
    if (x < rect_.left + 4) {
        scroll_ = std::max(scroll_ - 16, 0);
        x = rect_.left + 4;
    } else if (x > rect_.right - 4) {
        const int limit = std::max(CharXPos(length_) - (rect_.right - rect_.left) + 7, 0);
        scroll_ = std::min(scroll_ + 16, limit);
        x = rect_.right - 4;
    }
    selectionEnd_ = FindChar(scroll_ + x - rect_.left - 4);
    Redraw();
    DrawCursor();
}

// ---- keys ------------------------------------------------------------------------------------

bool Entry::Accepts(int ch) const {
    // Each style bit is checked on its own, so letters-only together with digits-only lets only
    // blanks through. Blanks pass every character class unless blanks are barred.
    const bool blank = ch == ' ';
    if ((style_ & kEntryDigitsOnly) && !IsDigit(ch) && !blank) return false;
    if ((style_ & kEntryLettersOnly) && !IsLetter(ch) && !blank) return false;
    if ((style_ & kEntryLettersAndDigits) && !IsLetter(ch) && !IsDigit(ch) && !blank) return false;
    if ((style_ & kEntryNoBlanks) && blank) return false;
    return true;
}

void Entry::OnChar(int ch) {
    if (style_ & kEntryReadOnly) return;
    // Control codes such as Enter (13) or Tab (9), and codes above 255, go to the parent instead.
    if (ch < 32 || ch > 255) {
        if (parent_ != nullptr) parent_->OnChar(ch);
        return;
    }
    if (!Accepts(ch)) return;
    // The selection is deleted before the length check, so typing over a selection in a full field
    // has room.
    ClearSelection();
    if (length_ >= maxLength_) return;
    char* text = Text();
    // Moves the tail bytes up one place; the terminator is rewritten after the length grows.
    // Because length_ < maxLength_ <= 256, the terminator lands at index 256 at most.
    std::memmove(text + caret_ + 1, text + caret_, static_cast<size_t>(length_ - caret_));
    text[caret_] = static_cast<char>(ch);
    ++caret_;
    selectionEnd_ = caret_;
    ++length_;
    text[length_] = '\0';
    Notify(kEntryChanging);
    MakeCursorVisible();
    Redraw();
    Notify(kEntryChanged);
}

void Entry::OnKeyDown(int key) {
    // Backspace and Delete edit only a writable field, but every field still notifies and redraws
    // for them.
    const bool readOnly = (style_ & kEntryReadOnly) != 0;
    switch (key) {
        case plat::VK_BACK:
            // A read-only field keeps its text.
            if (!readOnly && !ClearSelection()) BackSpace(caret_);
            // Scroll is reset from scratch first, so text that got shorter scrolls back, then it
            // is adjusted to keep the caret in view.
            FlushCursorRight();
            MakeCursorVisible();
            Notify(kEntryChanging);
            Redraw();
            Notify(kEntryChanged);
            break;
        case plat::VK_DELETE:
            if (!readOnly && !ClearSelection()) BackSpace(caret_ + 1);
            MakeCursorVisible();
            Notify(kEntryChanging);
            Redraw();
            Notify(kEntryChanged);
            break;
        case plat::VK_HOME:
            // With Shift held, only the selection end moves and the caret stays as the anchor;
            // this holds for Home, End and the arrows.
            if (ShiftHeld()) {
                selectionEnd_ = 0;
            } else {
                caret_ = selectionEnd_ = 0;
            }
            scroll_ = 0;
            Notify(kEntryChanging);
            Redraw();
            Notify(kEntryChanged);
            break;
        case plat::VK_END:
            if (ShiftHeld()) {
                selectionEnd_ = length_;
            } else {
                caret_ = selectionEnd_ = length_;
            }
            MakeCursorVisible();
            Notify(kEntryChanging);
            Redraw();
            Notify(kEntryChanged);
            break;
        case plat::VK_LEFT:
            if (ShiftHeld()) {
                if (selectionEnd_ > 0) --selectionEnd_;
            } else {
                // Without Shift, an arrow collapses a selection onto its left (or, below, right)
                // edge instead of stepping.
                if (HasSelection()) {
                    caret_ = std::min(caret_, selectionEnd_);
                } else if (caret_ > 0) {
                    --caret_;
                }
                selectionEnd_ = caret_;
            }
            MakeCursorVisible();
            Redraw();
            break;
        case plat::VK_RIGHT:
            if (ShiftHeld()) {
                if (selectionEnd_ < length_) ++selectionEnd_;
            } else {
                if (HasSelection()) {
                    caret_ = std::max(caret_, selectionEnd_);
                } else if (caret_ < length_) {
                    ++caret_;
                }
                selectionEnd_ = caret_;
            }
            MakeCursorVisible();
            Redraw();
            break;
        default:
            // Unhandled keys go to the parent and return before the caret is drawn.
            if (parent_ != nullptr) parent_->OnKeyDown(key);
            return;
    }
    // The caret shows at once at its new place instead of waiting for the next blink.
    DrawCursor();
}
