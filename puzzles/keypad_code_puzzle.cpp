/*
 * Runs a digit keypad that echoes typed digits on the message line and checks them on Enter, in
 * one of two variants fixed at construction. KeypadCode holds the stored digits, how many are
 * echoed and the matching rule. KeypadCodePuzzle feeds it button clicks and typed characters, and
 * draws each newly echoed digit in its own column. On a match it records the solved outcome and
 * closes; a failed Enter and every Clear empty both the entry and the message line.
 */
#include "puzzles/keypad_code_puzzle.h"

#include <algorithm>

#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// Dialog rows for variant 0 and variant 1.
constexpr int kCodeRows[2] = {0, 19};
constexpr uint32_t kMessageRgb = 0xFF0000;
constexpr int kEchoPitch = 10;
constexpr int kOkMs = 2000;
constexpr int kClicked = 100;

}  // namespace

bool KeypadCode::Press(int digit) {
    // Echo and storage have separate limits: with shownMax 9, a tenth digit is stored for checking
    // but not drawn, and digits past kKeypadMaxStored are dropped.
    const bool show = shown < shownMax;
    if (show) ++shown;
    if (static_cast<int>(entered.size()) < kKeypadMaxStored)
        entered.push_back(static_cast<char>('0' + digit));
    return show;
}

void KeypadCode::Clear() {
    entered.clear();
    shown = 0;
}

bool KeypadCode::CheckCode() const {
    if (variant == 0) return entered == answer;
    // Order is free and only presence is tested: answer "472" matches entered "724", and answer
    // "113" matches "135" because each answer digit is only searched for.
    if (variant != 1 || entered.size() != 3 || answer.size() < 3) return false;
    for (int i = 0; i < 3; ++i)
        if (entered.find(answer[i]) == std::string::npos) return false;
    return true;
}

KeypadCodePuzzle::KeypadCodePuzzle(int variant) : PointerKeypad(kCodeRows[variant == 0 ? 0 : 1]) {
    // Any nonzero variant becomes 1, which echoes at most nine digits, drawn 5 pixels further
    // right.
    variant = variant == 0 ? 0 : 1;
    code_.variant = variant;
    code_.shownMax = variant == 0 ? 10 : 9;
    displayX_ = variant == 0 ? 0 : 5;
}

bool KeypadCodePuzzle::Load() {
    if (!PointerKeypad::Load()) return false;
    code_.answer = Answer();
    return true;
}

void KeypadCodePuzzle::Init() {
    PuzzleDlg::Init();
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    // An unseen dialog is shown inside a paint bracket with the pointer hidden before capture
    // begins.
    if (!IsVisible() && pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    if (mouse != nullptr) mouse->ShowMouse();
    Capture();
}

void KeypadCodePuzzle::OnChar(int ch) {
    // Capture is released while the character is handled and taken back afterwards only if the
    // dialog is still open.
    ReleaseCapture();
    switch (ch) {
        case '\t':
            TabToNextKey();
            break;
        case '\r':
            if (Window* enter = GetDlgItem(kKeypadEnter)) OnCommand(enter, kClicked);
            break;
        case 27:
            EndDialog(0);
            break;
        case ' ':
            PressKeyUnderPointer();
            break;
        default:
            // Only digits reach the dialog's own character handling; any other character is
            // ignored here.
            if (ch >= '0' && ch <= '9') Dialog::OnChar(ch);
            break;
    }
    if (!IsEnded()) CheckSkipKey(ch);
    if (!IsEnded()) Capture();
}

void KeypadCodePuzzle::Wrong() {
    FlashMessage(kPuzzleMessageControl, [this] {
        ShowMessage(kPuzzleMessageControl, kStrIncorrect, font_, kMessageRgb, 0);
    });
}

void KeypadCodePuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr || code != kClicked) return;
    const int id = sender->GetID();
    // The first key of a new entry clears any message left on the line, such as an earlier
    // "Incorrect".
    if (code_.entered.empty() && id != kKeypadClear) ClearControl(kPuzzleMessageControl);
    if (id == kKeypadEnter) {
        if (code_.CheckCode()) {
            ShowMessage(kPuzzleMessageControl, kStrOk, font_, kMessageRgb, 0);
            Host().WaitWithMessages(kOkMs, 2);
            gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
            EndDialog(0);
            return;
        }
        // A wrong code falls through, so the entry and the line are cleared just as Clear does.
        Wrong();
    }
    if (id == kKeypadEnter || id == kKeypadClear) {
        code_.Clear();
        ClearControl(kPuzzleMessageControl);
        return;
    }
    if (id == kIdOK || id == kIdCancel) {
        EndDialog(0);
        return;
    }
    if (id < kKeypadDigitFirst || id > kKeypadDigitFirst + 9) return;
    const int digit = id - kKeypadDigitFirst;
    // The column is read before Press increments shown; for the third digit in variant 1, column 2
    // is drawn at display left + 2 * 10 + 5 = 25.
    const int column = code_.shown;
    // A digit past the echo limit is stored but draws nothing.
    if (!code_.Press(digit)) return;
    Window* display = GetDlgItem(kPuzzleMessageControl);
    if (display == nullptr || font_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    Font* const saved = screen->font;
    screen->font = font_;
    screen->SetColor(kMessageRgb);
    const char text[2] = {static_cast<char>('0' + digit), '\0'};
    screen->DrawFontText(display->Left() + column * kEchoPitch + displayX_, display->Top(), text);
    screen->font = saved;
    pgWinMan->EndPaint();
}
