/*
 * Draws a static text control by wrapping its text with GetLine and painting each line, and passes
 * all input to the parent. GetLine measures the growing line in the canvas's anti-aliased font
 * after every character, and once the line is too wide it breaks after the last blank.
 * GetFullTextHeight and Paint both loop on GetLine, giving each line the font height plus one
 * pixel. Without a font every line measures 0, so only the kLineMax cap breaks lines.
 */
#include "windows/static_text.h"

#include <cstdlib>
#include <cstring>

#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "windows/win_man.h"

namespace {

int FontHeight(const Canvas* canvas) {
    return canvas != nullptr && canvas->aaFont != nullptr ? canvas->aaFont->LineHeight() : 0;
}

int MeasureLine(const Canvas* canvas, const char* line) {
    if (canvas == nullptr || canvas->aaFont == nullptr) return 0;
    return canvas->aaFont->HotKeyTextWidth(line);
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ')
        ++p;
    return p;
}

}  // namespace

StaticText::StaticText(const char* text, int x, int y, int width, int height, Window* parent,
                       int id, unsigned long flags)
    : Window(text, x, y, width, height, parent, id, flags) {}

const char* StaticText::GetLine(const char* text, char* line, int width, const Canvas* canvas) {
    line[0] = '\0';
    if (text == nullptr) return nullptr;
    int lastBlank = -1;
    for (int i = 0;; ++i) {
        // The end of the text was reached with the whole remainder fitting and already in line, so
        // null tells the caller there is nothing more.
        if (text[i] == '\0') return nullptr;
        // The line buffer is full: break as for a line that got too wide with this character,
        // which is not added.
        if (i == kLineMax) {
            // The character just past the full buffer is a blank: this line is complete, and the
            // next one starts at the next word.
            if (text[i] == ' ') return SkipBlanks(text + i);
            if (lastBlank >= 0) {
                line[lastBlank + 1] = '\0';
                return text + lastBlank + 1;
            }
            return text + i;
        }
        if (text[i] == ' ') lastBlank = i;
        line[i] = text[i];
        line[i + 1] = '\0';
        if (MeasureLine(canvas, line) <= width) continue;
        // The line breaks after the last blank. For "ab cd" with room for "ab c", line becomes "ab
        // " and the rest starts at "cd".
        if (lastBlank >= 0) {
            line[lastBlank + 1] = '\0';
            // A line never begins with a blank left over from the break.
            if (i == lastBlank) return SkipBlanks(text + i + 1);
            return text + lastBlank + 1;
        }
        // No blank so far: the line is cut before the character that overflowed. If even the first
        // character does not fit, the line is left empty and null is returned, so the callers'
        // loops stop instead of spinning.
        line[i] = '\0';
        return i > 0 ? text + i : nullptr;
    }
}

int StaticText::GetFullTextHeight(int width) {
    if (text_ == nullptr || pgWinMan == nullptr) return 0;
    const Canvas* screen = pgWinMan->Screen();
    if (width < 0) width = Width();
    const int step = FontHeight(screen) + 1;
    char line[kLineMax + 1];
    int height = 0;
    for (const char* rest = text_; rest != nullptr;) {
        rest = GetLine(rest, line, width, screen);
        // An empty line ends the count, so a width too narrow for one character gives 0.
        if (line[0] == '\0') break;
        height += step;
    }
    return height;
}

void StaticText::Paint() {
    if (!visible_ || (style_ & kStyleHidden)) return;
    if (style_ & kStyleOwnerDraw) {
        odstruct od = OwnerDrawRequest(kOwnerDrawStatic, rect_, OwnerDrawState(false));
        AskOwner(od);
        return;
    }
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    // The saved background is copied back over a control that was already drawn, before the new
    // lines go on top.
    if (saveUnder_ != nullptr && drawn_) screen->Blit(saveUnderX_, saveUnderY_, saveUnder_.get());
    if (text_ != nullptr && screen->aaFont != nullptr) {
        const int width = Width();
        const int step = FontHeight(screen) + 1;
        char line[kLineMax + 1];
        int y = rect_.top;
        for (const char* rest = text_;;) {
            rest = GetLine(rest, line, width, screen);
            if (line[0] == '\0') break;
            const int w = screen->aaFont->HotKeyTextWidth(line);
            // Centred by default, with each half taken separately: width 100 and w 41 give left +
            // 50 - 20 + 1 = left + 31. Right alignment is checked first, so it wins over left.
            int x = rect_.left + width / 2 - w / 2 + 1;
            if (style_ & kStyleRightText) {
                x = rect_.right - w - 1;
            } else if (style_ & kStyleLeftText) {
                x = rect_.left;
            }
            screen->SetColor(colors_.entry[3].Rgb());
            screen->inkKey |= kInkKeySkip;
            screen->penX = x;
            screen->penY = y;
            screen->DrawText(line, parseAmpersand_);
            y += step;
            // A line that would start below rect_.bottom is not drawn, so overflow is cut at whole
            // lines.
            if (rest == nullptr || y > rect_.bottom) break;
        }
    }
    pgWinMan->EndPaint();
}

// The control handles no input itself; each handler passes the event unchanged to the parent, if
// there is one.
void StaticText::OnKeyDown(int key) {
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void StaticText::OnChar(int ch) {
    if (parent_ != nullptr) parent_->OnChar(ch);
}

void StaticText::OnLBDown(int x, int y) {
    if (parent_ != nullptr) parent_->OnLBDown(x, y);
}

void StaticText::OnLBUp(int x, int y) {
    if (parent_ != nullptr) parent_->OnLBUp(x, y);
}

void StaticText::OnMouseMove(int x, int y) {
    if (parent_ != nullptr) parent_->OnMouseMove(x, y);
}
