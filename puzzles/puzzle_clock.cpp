/*
 * Makes the countdown clock. While it runs, a one-second timer lowers secondsLeft and tells the
 * parent through OnCommand with code 0. DrawTime paints the label and the last four characters of
 * the time text at the screen's top-left, blanking the box behind them. The font and label come
 * from the resource object at construction, and the font is freed at destruction only if that
 * object is still the current one.
 */
#include "puzzles/puzzle_clock.h"

#include <cstring>

#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_score_panel.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kClockFontId = 30008;
constexpr uint32_t kLabelColor = 0x0094FC;
constexpr uint32_t kTimeColor = 0xFF0000;
constexpr int kShownCharacters = 4;  // "m:ss": the tens of minutes are not shown

}  // namespace

std::string PuzzleTimeTail(int seconds, int n) {
    const std::string text = PuzzleTimeText(seconds);
    // Keeps the last n characters: with a time text "12:34" and n 4 it gives "2:34". An n that is
    // negative or not below the length keeps the whole text.
    return n >= 0 && static_cast<size_t>(n) < text.size() ? text.substr(text.size() - n) : text;
}

PuzzleClock::PuzzleClock(Window* owner, int id) : Window(0, 0, 0, 0, owner, id, 0) {
    fontOwner_ = pgRes;
    if (fontOwner_ != nullptr) {
        font_ = fontOwner_->GetFont(kClockFontId);
        fontOwner_->GetString(kStrTimeRemaining, label_, sizeof label_);
    }
    labelWidth_ = TextWidth(label_);
}

PuzzleClock::~PuzzleClock() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    // The font is freed only through the same resource object that lent it.
    if (font_ != nullptr && fontOwner_ == pgRes && fontOwner_ != nullptr)
        fontOwner_->FreeFont(font_);
}

int PuzzleClock::TextWidth(const char* text) const {
    return font_ != nullptr ? font_->TextWidth(text) : 0;
}

void PuzzleClock::Start() {
    // Starting or stopping twice has no further effect.
    if (running_) return;
    running_ = 1;
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, 0, 1000);
}

void PuzzleClock::Stop() {
    if (!running_) return;
    running_ = 0;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
}

void PuzzleClock::OnTimer(int /*id*/) {
    // At zero the count stops and the parent hears nothing more.
    if (!running_ || secondsLeft == 0) return;
    --secondsLeft;
    if (parent_ != nullptr) parent_->OnCommand(this, 0);
}

void PuzzleClock::DrawTimeTail(Canvas* canvas, int x, int y, int width, int n, int seconds) {
    if (canvas == nullptr) return;
    const std::string text = PuzzleTimeTail(seconds, n);
    canvas->DrawFontText(x, y, text.c_str());
    const int drawn = TextWidth(text.c_str());
    // The rest of the box is filled black, so a shorter text covers the wider one before it: width
    // 40 with 30 drawn fills x + 30 to x + 39.
    if (drawn >= width) return;
    const int fh = font_ != nullptr ? font_->height : 0;
    CanvasStateSaver saved(canvas);
    canvas->SetColor(0);
    canvas->fillFlag = 1;
    if (fh > 0) canvas->Rectangle(x + drawn, y, x + width - 1, y + fh - 1);
}

void PuzzleClock::DrawTime(int full) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    Font* const savedFont = screen->font;
    const uint32_t savedKey = screen->keyColor;
    {
        CanvasStateSaver saved(screen);
        screen->font = font_;
        screen->SetInk(InkCopy, -1);
        const int fh = font_ != nullptr ? font_->height : 0;
        // The box is as wide as "4:44" in this font.
        const int boxWidth = TextWidth("4:44");
        if (full) {
            screen->SetColor(kLabelColor);
            screen->DrawFontText(0, 0, label_);
        }
        screen->SetColor(0);  // the background colour
        screen->fillFlag = 1;
        // The box runs from label + 7 to label + 13 + box width. The text starts at label + 10 and
        // is given box width + 4, so its fill ends at the same right edge.
        if (fh > 0) screen->Rectangle(labelWidth_ + 7, 0, labelWidth_ + 13 + boxWidth, fh - 1);
        screen->SetColor(kTimeColor);
        DrawTimeTail(screen, labelWidth_ + 10, 0, boxWidth + 4, kShownCharacters, secondsLeft);
    }
    // The font and key colour are put back by hand after the saver's scope has closed.
    screen->font = savedFont;
    screen->keyColor = savedKey;
    pgWinMan->EndPaint();
}
