/*
 * Runs a computer terminal dialog whose row in kTerminalTable gives an optional password string
 * and the first string of its text. Load wraps the text into lines and splits them into pages.
 * Where a password exists, Init captures focus and blinks a cursor until the typed characters
 * match, ignoring case, or the skip sequence completes. Enter then clears the entry bit, releases
 * the capture and calls ContentShown, which draws the page, arms the message clip, plays the
 * cash-machine pictures or closes, depending on the terminal. The page and the button labels are
 * drawn on the background canvas and then copied to the screen; the prompt, typed text and cursor
 * go straight to the screen.
 */
#include "puzzles/comp_terminal_dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/data_files.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "graphics/word_wrap.h"
#include "media/anim_clip.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "puzzles/puzzle_shared.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/string_runs.h"
#include "windows/win_man.h"

namespace {

constexpr int kRow = 9;
constexpr uint32_t kTextRgb = 0xD0D0D0;   // (208, 208, 208)
constexpr uint32_t kLabelRgb = 0x00C000;  // (0, 192, 0)
constexpr int kLineX = 100;
constexpr int kLineY = 85;
constexpr int kLinePitch = 20;
// Timer ids given to the window manager; the cursor timer blinks the underline and the clip timer
// steps the message clip.
constexpr int kCursorTimer = 0;
constexpr int kClipTimer = 1;
constexpr int kCursorMs = 500;
constexpr int kClipMs = 52;
constexpr int kInvalidMs = 2000;
constexpr int kClipHoldMs = 2000;
// Counted down once per narration timer tick before terminal 1 replays its clip.
constexpr int kClipRepeat = 10;
constexpr int kClipDirectory = 66;
constexpr int kClipFile = 99;
constexpr int kClipX = 124;
constexpr int kAtmX = 240;
constexpr int kAtmY = 186;
constexpr int kAtmMs = 1000;
constexpr int kCompX = 99;
constexpr int kCompY = 87;
constexpr int kNarrationDirectory = 96;
constexpr int kNarrationFile = 11;
constexpr int kCursorLength = 8;

}  // namespace

// Row n is {password string id, text string id} for terminal n. Rows 2, 3 and 6 have no password
// and show their text at once. Rows 4 and 5 have a password but no text.
const TerminalRow kTerminalTable[kTerminalRows] = {
    {620, 7200}, {621, 7300}, {-1, 7400}, {-1, 7500}, {622, -1}, {623, -1}, {-1, 7600},
};

// A count of 15 gives one page of 15. A count of 16 gives (16 + 13) / 14 - 1 = 1, so two pages of
// 14. A count of 14 gives 0, and 0 lines give -1, which is clamped to 0.
TerminalPaging TerminalPages(int lineCount) {
    if (lineCount == 15) return {15, 0};
    return {14, std::max(0, (lineCount + 13) / 14 - 1)};
}

void TerminalLines::Wrap(const char* text, int width, const void* font, int antiAliased) {
    count = 0;
    std::memset(buffer, 0, sizeof buffer);
    std::string plain;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        // The two characters backslash and r become one carriage return, and ++p skips the r.
        if (p[0] == '\\' && p[1] == 'r') {
            plain.push_back('\r');
            ++p;
        } else {
            plain.push_back(*p);
        }
    }
    size_t used = 0;
    const char* p = plain.c_str();
    while (*p != '\0' && count < kTerminalMaxLines) {
        char line[kTerminalTextBytes];
        int lineWidth = 0;
        // WordWrap fills 'line' and returns where the rest of the text starts.
        const char* next = WordWrap(p, width, 0, line, sizeof line, &lineWidth, font, antiAliased);
        const size_t length = std::strlen(line);
        // A line cut without a blank adds bytes to the text: stop when it no longer fits.
        if (used + length + 1 > sizeof buffer) {
            DebugPrint(2, "TerminalLines: the text is cut after %d lines\n", count);
            break;
        }
        std::memcpy(buffer + used, line, length + 1);
        lines[count++] = buffer + used;
        used += length + 1;
        // No progress, or no rest, ends the loop, so text that cannot be split does not loop
        // forever.
        if (next == nullptr || next == p) break;
        p = next;
    }
}

bool TerminalPassword::Accepts(int ch) {
    // The range check comes first because isalnum is only defined for unsigned char values; it
    // also limits input to ASCII.
    return ch >= 0 && ch < 128 && std::isalnum(ch) != 0;
}

// Once length reaches 18 it stays there, so the 19th and every later character lands in typed[18];
// typed[19] keeps the terminator.
bool TerminalPassword::Type(int ch) {
    if (!Accepts(ch)) return false;
    typed[length] = static_cast<char>(ch);
    if (length < kTerminalTypedMax) ++length;
    return true;
}

bool TerminalPassword::Backspace() {
    // When full, only position 18 is cleared and length stays 18. The next backspace then clears
    // position 17.
    if (Full()) {
        typed[kTerminalTypedMax] = '\0';
        return true;
    }
    if (length == 0) return false;
    typed[--length] = '\0';
    return true;
}

bool TerminalPassword::Matches() const {
    return plat::EqualsNoCase(typed, password);
}

void TerminalPassword::Clear() {
    std::memset(typed, 0, sizeof typed);
    length = 0;
}

// ---- construction ----

CompTerminalDlg::CompTerminalDlg(int terminal, int picture) : PuzzleDlg(kRow) {
    terminal_ = terminal;
    picture_ = picture;
}

bool CompTerminalDlg::Load() {
    if (!PuzzleDlg::Load()) return false;
    if (background_ != nullptr) background_->font = font_;
    // A terminal number outside the table gets neither text nor password, so Init shows nothing
    // and still records the outcome as solved.
    const TerminalRow* row =
        terminal_ >= 0 && terminal_ < kTerminalRows ? &kTerminalTable[terminal_] : nullptr;
    textId_ = row != nullptr ? row->text : -1;
    if (textId_ != -1) LoadText();
    if (row != nullptr && row->password != -1 && pgRes != nullptr) {
        // Read one short of the field so that the password is always terminated.
        pgRes->GetString(row->password, password_.password, kTerminalPasswordSize);
        password_.password[kTerminalPasswordSize - 1] = '\0';
        // Bit 0 set turns on password entry; bit 1 is set later, once the prompt is drawn.
        passwordFlags_ = 1;
    }
    password_.Clear();
    typedWidth_ = 0;
    cursorShown_ = 0;
    skipUsed_ = 0;
    clipCountdown_ = -1;
    if (font_ != nullptr) {
        const char* prompt = pgRes != nullptr ? pgRes->GetString(kStrPassword) : nullptr;
        // The input starts right after the prompt text. inputY_, one font height lower, is where
        // the cursor underline and the erase strip end.
        inputX_ = promptX_ + TextWidth(prompt);
        inputY_ = promptY_ + font_->height;
    }
    return true;
}

CompTerminalDlg::~CompTerminalDlg() {
    if (pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, -1);
        // A successful Enter already released the capture, so the release here is only needed
        // while entry is still active.
        if (Entering()) pgWinMan->ReleaseFocusCapture(this);
    }
    clip_.reset();
}

void CompTerminalDlg::AfterModal() {
    if (skipUsed_) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSkipped);
}

int CompTerminalDlg::TextWidth(const char* text) const {
    return font_ != nullptr && text != nullptr ? font_->TextWidth(text) : 0;
}

void CompTerminalDlg::LoadText() {
    if (pgRes != nullptr) {
        pgRes->GetString(kStrNext, nextLabel_, sizeof nextLabel_);
        pgRes->GetString(kStrPrev, prevLabel_, sizeof prevLabel_);
    }
    char text[kTerminalTextBytes] = {};
    int length = 0;
    (void)JoinStrings(textId_, -1, text, sizeof text, &length);
    // The text is wrapped at kTerminalWrapWidth pixels without anti-aliasing, and the paging is
    // taken from the resulting line count.
    lines_.Wrap(text, kTerminalWrapWidth, font_, 0);
    const TerminalPaging paging = TerminalPages(lines_.count);
    linesPerPage_ = paging.linesPerPage;
    lastPage_ = paging.lastPage;
}

void CompTerminalDlg::Init() {
    PuzzleDlg::Init();
    Window* prev = GetDlgItem(kTerminalPrevId);
    Window* next = GetDlgItem(kTerminalNextId);
    for (Window* w : {prev, next})
        if (w != nullptr) w->SetOwnerDraw();
    if (textId_ != -1) {
        // Prev keeps its left edge and grows to the label width plus 8 pixels; Next keeps its
        // right edge and grows leftward by the same amount.
        if (prev != nullptr)
            prev->Size(prev->Left() + TextWidth(prevLabel_) + 8 - 1, prev->Bottom(), 1);
        if (next != nullptr)
            next->Size(next->Right() - TextWidth(nextLabel_) - 8 + 1, next->Bottom(), 0);
    }
    // Both buttons start disabled; DrawLabel enables each one only when there is a page in its
    // direction.
    for (Window* w : {prev, next})
        if (w != nullptr) w->Disable();
    // Terminals with a password wait for it: the cursor starts blinking and focus is captured. All
    // others show their content now and count as solved.
    if (Entering()) {
        if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kCursorTimer, kCursorMs);
        Capture();
        return;
    }
    switch (terminal_) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 6:
            DrawPage(false);
            break;
        case 4:
            ShowAtmSequence();
            break;
        default:
            break;
    }
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
}

void CompTerminalDlg::Capture() {
    if (pgWinMan == nullptr) return;
    pgWinMan->SetFocusCapture(this, 1);
    SetFocus();
}

// ---- drawing ----

void CompTerminalDlg::ClearTextArea(bool onScreen) {
    // On screen the rectangle is offset by the dialog's position; on the background canvas dialog
    // coordinates are used directly.
    if (onScreen) {
        if (pgWinMan == nullptr) return;
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        FillCanvasRect(screen,
                       Rect(Left() + kTerminalAreaLeft, Top() + kTerminalAreaTop,
                            Left() + kTerminalAreaRight, Top() + kTerminalAreaBottom, 0),
                       0);
        pgWinMan->EndPaint();
        return;
    }
    if (background_ != nullptr)
        FillCanvasRect(
            background_.get(),
            Rect(kTerminalAreaLeft, kTerminalAreaTop, kTerminalAreaRight, kTerminalAreaBottom, 0),
            0);
}

void CompTerminalDlg::DrawLabel(int id, const char* label, bool shown) {
    Window* button = GetDlgItem(id);
    if (button == nullptr) return;
    if (!shown || background_ == nullptr || font_ == nullptr) {
        button->Disable();
        return;
    }
    Canvas* bg = background_.get();
    const int x = button->Left() - Left();
    const int y = button->Top() - Top();
    bg->SetInk(InkCopy, -1);
    bg->SetColor(kLabelRgb);
    // The label is drawn in the dialog's font and the canvas font is then restored, so other users
    // of the background keep theirs.
    Font* const saved = bg->font;
    bg->font = font_;
    bg->DrawFontText(x + 4, y + 3, label);
    bg->font = saved;
    {
        // The frame is drawn unfilled, inside the saver's scope, around the button's full size.
        CanvasStateSaver frame(bg);
        bg->fillFlag = 0;
        bg->Rectangle(x, y, x + button->Width() - 1, y + button->Height() - 1);
    }
    button->Enable();
}

void CompTerminalDlg::DrawPage(bool toScreen) {
    if (lines_.count == 0 || background_ == nullptr) return;
    ClearTextArea(false);
    Canvas* bg = background_.get();
    Font* const saved = bg->font;
    bg->font = font_;
    bg->SetInk(InkCopy, -1);
    bg->SetColor(kTextRgb);
    const int first = page_ * linesPerPage_;
    for (int i = 0; i < linesPerPage_ && first + i < lines_.count; ++i)
        if (font_ != nullptr)
            bg->DrawFontText(kLineX, kLineY + kLinePitch * i, lines_.lines[first + i]);
    bg->font = saved;
    DrawLabel(kTerminalPrevId, prevLabel_, page_ > 0);
    DrawLabel(kTerminalNextId, nextLabel_, page_ < lastPage_);
    // When toScreen is set, only the text area of the background is copied, so the rest of the
    // screen is untouched.
    if (!toScreen || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    (void)screen->BlitPart(Left() + kTerminalAreaLeft, Top() + kTerminalAreaTop, bg,
                           kTerminalAreaLeft, kTerminalAreaTop, kTerminalAreaRight,
                           kTerminalAreaBottom);
    pgWinMan->EndPaint();
}

void CompTerminalDlg::Paint() {
    PuzzleDlg::Paint();
    if (Entering()) DrawPrompt();
}

void CompTerminalDlg::DrawPrompt() {
    if (pgWinMan == nullptr || font_ == nullptr) return;
    const char* prompt = pgRes != nullptr ? pgRes->GetString(kStrPassword) : nullptr;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    Font* const saved = screen->font;
    screen->font = font_;
    PuzzleKeyOn(screen);
    screen->SetColor(kTextRgb);
    if (prompt != nullptr) screen->DrawFontText(Left() + promptX_, Top() + promptY_, prompt);
    screen->DrawFontText(Left() + inputX_ + 5, Top() + promptY_, password_.typed);
    screen->font = saved;
    pgWinMan->EndPaint();
    // Bit 1 marks the prompt as drawn; the cursor timer blinks only after this.
    passwordFlags_ |= 2;
}

void CompTerminalDlg::ShowCursor(bool on) {
    if (pgWinMan == nullptr) return;
    // The cursor sits after the typed text. When the field is full it moves back under the last
    // character, which the next key will replace.
    int x = inputX_ + typedWidth_ + 5;
    if (password_.Full() && font_ != nullptr)
        x -= font_->CharWidth(password_.typed[kTerminalTypedMax]);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    FillCanvasRect(
        screen,
        Rect(Left() + x, Top() + inputY_, Left() + x + kCursorLength - 1, Top() + inputY_, 0),
        on ? 0xFFFFFF : 0);
    pgWinMan->EndPaint();
    cursorShown_ = on ? 1 : 0;
}

// ---- password entry ----

void CompTerminalDlg::TypeChar(int ch) {
    if (!TerminalPassword::Accepts(ch)) return;
    const bool full = password_.Full();
    // On a full field the last character is erased from the screen first, so the new one is drawn
    // in its place.
    if (full) EraseLast();
    (void)password_.Type(ch);
    if (cursorShown_) ShowCursor(false);
    if (pgWinMan != nullptr && font_ != nullptr) {
        const char one[2] = {static_cast<char>(ch), '\0'};
        typedWidth_ = TextWidth(password_.typed);
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        Font* const saved = screen->font;
        screen->font = font_;
        PuzzleKeyOn(screen);
        screen->SetColor(kTextRgb);
        // Only the new character is drawn, ending at the new text width, so its x is the total
        // width minus the character's own width.
        screen->DrawFontText(Left() + inputX_ + typedWidth_ + 5 - font_->CharWidth(one[0]),
                             Top() + promptY_, one);
        screen->font = saved;
        pgWinMan->EndPaint();
    }
    typedWidth_ = TextWidth(password_.typed);
    // A match enters at once, without waiting for Return.
    if (password_.Matches()) Enter();
}

void CompTerminalDlg::EraseLast() {
    const int oldWidth = TextWidth(password_.typed);
    if (!password_.Backspace()) return;
    if (cursorShown_) ShowCursor(false);
    typedWidth_ = TextWidth(password_.typed);
    // Nothing is repainted when the width did not change. Otherwise the strip between the new and
    // old widths, down to the cursor line, is blacked out.
    if (pgWinMan == nullptr || oldWidth == typedWidth_) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    FillCanvasRect(screen,
                   Rect(Left() + inputX_ + 5 + typedWidth_, Top() + promptY_,
                        Left() + inputX_ + 5 + oldWidth - 1, Top() + inputY_, 0),
                   0);
    pgWinMan->EndPaint();
}

void CompTerminalDlg::Enter() {
    if (!password_.Matches()) {
        if (cursorShown_) ShowCursor(false);
        if (pgWinMan != nullptr && font_ != nullptr && pgRes != nullptr) {
            Canvas* screen = pgWinMan->BeginPaint(nullptr);
            Font* const saved = screen->font;
            screen->font = font_;
            PuzzleKeyOn(screen);
            screen->SetColor(kTextRgb);
            if (const char* text = pgRes->GetString(kStrInvalidPassword))
                screen->DrawFontText(Left() + promptX_, Top() + inputY_ + 3, text);
            screen->font = saved;
            pgWinMan->EndPaint();
        }
        // The invalid-password message stays for kInvalidMs while messages are still handled. The
        // text area is then wiped and an empty prompt drawn again.
        Host().WaitWithMessages(kInvalidMs, 2);
        ClearTextArea(true);
        password_.Clear();
        typedWidth_ = 0;
        DrawPrompt();
        return;
    }
    // On success the entry bit is cleared, the blink timer is stopped and the capture is released
    // before the content appears.
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    passwordFlags_ &= ~1;
    if (pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, kCursorTimer);
        pgWinMan->ReleaseFocusCapture(this);
    }
    ContentShown();
}

void CompTerminalDlg::ContentShown() {
    switch (terminal_) {
        // Terminal 1 also arms the clip countdown; terminal 4 plays the pictures; any other
        // terminal closes.
        case 0:
        case 2:
        case 3:
        case 6:
            DrawPage(true);
            break;
        case 1:
            DrawPage(true);
            clipCountdown_ = kClipRepeat;
            break;
        case 4:
            ClearTextArea(true);
            ShowAtmSequence();
            break;
        default:
            EndDialog(0);
            break;
    }
}

// ---- input ----

void CompTerminalDlg::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    // OK and Cancel always close the dialog, but Prev and Next are ignored while the password is
    // being entered.
    if (id == kIdOK || id == kIdCancel) {
        EndDialog(0);
        return;
    }
    if (Entering()) return;
    if (id == kTerminalPrevId && page_ > 0) {
        --page_;
        DrawPage(true);
    } else if (id == kTerminalNextId && page_ < lastPage_) {
        ++page_;
        DrawPage(true);
    }
}

void CompTerminalDlg::OnKeyDown(int key) {
    // F1 and F4 reach the base handler in every mode.
    if (key == plat::VK_F1 || key == plat::VK_F4) {
        PuzzleDlg::OnKeyDown(key);
        return;
    }
    if (!Entering()) return;
    if (key == plat::VK_BACK || key == plat::VK_DELETE) {
        EraseLast();
    } else if (key == plat::VK_RETURN) {
        Enter();
    }
}

void CompTerminalDlg::OnChar(int ch) {
    if (!Entering()) {
        skipPosition_ = 0;  // the skip sequence only passes over the password
        PuzzleDlg::OnChar(ch);
        return;
    }
    // The character is typed first. Escape, Tab, or a password that has just matched, is then also
    // passed to the base handler.
    TypeChar(ch);
    if (ch == 27 || ch == '\t' || !Entering()) {
        PuzzleDlg::OnChar(ch);
        return;
    }
    // A completed skip sequence shows the content as the right password would.
    if (!FeedSkipKey(ch)) return;
    skipUsed_ = 1;
    password_.Clear();
    // Copying the stored password into the field makes Matches true, so Enter takes the success
    // path.
    std::memcpy(password_.typed, password_.password, kTerminalPasswordSize - 1);
    Enter();
}

template <typename Event>
void CompTerminalDlg::Forward(int x, int y, Event event) {
    // While focus is captured, clicks come to this dialog. The capture is dropped so a child
    // window under the pointer receives the click, then taken again unless that click ended the
    // dialog.
    if (!Entering() || pgWinMan == nullptr || pgWinMan->FocusCapture() != this) return;
    pgWinMan->ReleaseFocusCapture(this);
    Window* under = pgWinMan->InWindow(this, x, y);
    if (under != nullptr && under != this && under->Parent() == this) event(under);
    if (IsEnded()) return;
    Capture();
}

void CompTerminalDlg::OnLBDown(int x, int y) {
    Forward(x, y, [x, y](Window* w) { w->OnLBDown(x, y); });
}

void CompTerminalDlg::OnLBUp(int x, int y) {
    Forward(x, y, [x, y](Window* w) { w->OnLBUp(x, y); });
}

// ---- timers ----

void CompTerminalDlg::OnTimer(int id) {
    PuzzleDlg::OnTimer(id);
    if (id == kCursorTimer) {
        // The cursor blinks only during entry and only after the prompt has been drawn.
        if (Entering() && (passwordFlags_ & 2)) ShowCursor(!cursorShown_);
    } else if (id == kClipTimer) {
        // The clip is treated as finished when Step returns 0.
        if (clip_ != nullptr && clip_->Step(0) == 0) clipFinished_ = 1;
    } else if (id == kPuzzleNarrationTimer) {
        // A countdown of -1 never fires. From kClipRepeat, the clip plays on the tick that brings
        // it to 0.
        if (clipCountdown_ >= 1 && --clipCountdown_ == 0) PlayMessageClip();
    }
}

// ---- the message clip and the cash-machine pictures ----

void CompTerminalDlg::PlayMessageClip() {
    ClearTextArea(true);
    clip_ = std::make_unique<AnimClip>();
    // The file is opened only to check that it exists. If it is missing, the countdown is set so
    // high that the clip is not tried again.
    FileEntry* file = OpenDataFile(kClipDirectory, kClipFile);
    if (file == nullptr) {
        clipCountdown_ = kTerminalNoClip;
        DrawPage(true);
        clip_.reset();
        return;
    }
    if (pgFileManager != nullptr) pgFileManager->Close(file);
    std::string path;
    if (DataFilePath(kClipDirectory, kClipFile, path) && pgWinMan != nullptr &&
        clip_->Open(path.c_str(), nullptr, pgWinMan->Screen(), Left() + kClipX,
                    Top() + kTerminalAreaTop, 256, 0) &&
        clip_->Prepare(1)) {
        pgWinMan->SetTimer(this, kClipTimer, kClipMs);
        clipFinished_ = 0;
        // A modal pass rests between turns, so the loop does not spin while the clip plays.
        while (!IsEnded() && !clipFinished_ && pgWinMan->ModalPass() == 0) {
        }
        pgWinMan->KillTimer(this, kClipTimer);
    }
    // After playback the last frame is held for kClipHoldMs. The page is then redrawn and the
    // countdown re-armed, unless the dialog has ended meanwhile.
    if (!IsEnded()) Host().WaitWithMessages(kClipHoldMs, 0);
    clip_.reset();
    if (IsEnded()) return;
    DrawPage(true);
    clipCountdown_ = kClipRepeat;
}

void CompTerminalDlg::ShowAtmSequence() {
    char name[32];
    // Picture 3 gives "atm03.gif".
    std::snprintf(name, sizeof name, "atm%02d.gif", picture_);
    // A picture that cannot be loaded is left out; the sequence goes on.
    for (const auto& [library, member, x, y] :
         {std::tuple<const char*, const char*, int, int>{"jigsaw.ls", name, kAtmX, kAtmY},
          std::tuple<const char*, const char*, int, int>{"puzzle.ls", "comp01.gif", kCompX,
                                                         kCompY}}) {
        std::unique_ptr<Canvas> picture = LoadCanvas(library, member);
        if (picture == nullptr) {
            DebugPrint(1, "CompTerminalDlg: no %s in %s\n", member, library);
        } else {
            if (background_ != nullptr) {
                background_->SetInk(InkCopy, -1);
                background_->Blit(x, y, picture.get());
            }
            if (pgWinMan != nullptr) {
                Canvas* screen = pgWinMan->BeginPaint(nullptr);
                screen->Blit(Left() + x, Top() + y, picture.get());
                pgWinMan->EndPaint();
            }
        }
        // Only the cash-machine picture is followed by a one-second pause before the next picture.
        if (x == kAtmX) Host().WaitWithMessages(kAtmMs, 0);
    }
    MouseMan* mouse = Mouse();
    // The mouse is hidden during the narration; the dialog closes afterwards.
    if (mouse != nullptr) mouse->HideMouse(1);
    PlayNarration(kNarrationDirectory, kNarrationFile, 1);
    if (mouse != nullptr) mouse->ShowMouse();
    EndDialog(0);
}
