/*
 * Runs an eight-position alarm code entry: a position button marks one position as selected, a
 * digit button writes its digit there, and the dialog closes solved once the eight positions equal
 * the answer's first eight characters. AlarmCode holds the rules and one byte per position, while
 * KeygPuzzle turns button presses into AlarmCode calls. DrawCode repaints only the positions whose
 * byte differs from drawn_, the record of what is on screen. Filling drawn_ with kKeygEmpty in
 * Load, OnRefresh and AfterModal makes the next DrawCode redraw every position that is not empty.
 */
#include "puzzles/keyg_puzzle.h"

#include <cstdio>

#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kKeygRow = 2;
// Digit and position buttons act on kPressed because Init gives them depress notification; OK and
// Cancel act only on kClicked.
constexpr int kClicked = 100;
constexpr int kPressed = 101;
constexpr uint32_t kCodeRgb = 0x00C000;
constexpr uint32_t kMessageRgb = 0xFF0000;
// Ten digit buttons and then eight position buttons, numbered on from kKeygDigitFirst without a
// gap.
constexpr int kButtonCount = 18;
constexpr int8_t kFrameOrder[] = {0, 1, -1};

}  // namespace

void AlarmCode::Select(int p) {
    if (p < 0 || p >= kKeygPositions) return;
    // Only the selection marker is cleared, so a position that already holds a digit keeps it when
    // another position is selected.
    for (uint8_t& c : code)
        if (c == kKeygSelected) c = kKeygEmpty;
    code[p] = kKeygSelected;
    selected = p;
}

bool AlarmCode::Digit(int d) {
    if (selected < 0 || d < 0 || d > 9) return false;
    // The selection is kept, so further digits overwrite this same position until another one is
    // selected.
    code[selected] = static_cast<uint8_t>('0' + d);
    return true;
}

bool AlarmCode::Matches(const std::string& answer) const {
    // Only the first eight characters are compared, so a longer answer still matches when it
    // begins with the code.
    if (answer.size() < kKeygPositions) return false;
    for (int i = 0; i < kKeygPositions; ++i)
        if (code[i] != static_cast<uint8_t>(answer[i])) return false;
    return true;
}

KeygPuzzle::KeygPuzzle() : PuzzleDlg(kKeygRow) {}

bool KeygPuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    // This equals code_'s initial all-empty bytes, so DrawCode has nothing to draw until a
    // position changes.
    drawn_.fill(kKeygEmpty);
    return true;
}

void KeygPuzzle::Init() {
    for (int n = 0; n < kButtonCount; ++n) {
        auto* button = Item<Button>(kKeygDigitFirst + n);
        if (button == nullptr) continue;
        char name[16];
        // Button n loads keyg00.gif through keyg17.gif; a button whose graphic fails to load still
        // gets press notification.
        std::snprintf(name, sizeof name, "keyg%02d.gif", n);
        if (button->LoadGraphic(Info()->library, name) >= 0)
            button->SetupGraphic(2, kFrameOrder, 150, 0, 0, 0);
        button->SetDepressNotify(1);
    }
    if (auto* exit = Item<Button>(kIdOK)) exit->SetDepressNotify(1);
    PuzzleDlg::Init();
}

void KeygPuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        if (code == kClicked) EndDialog(0);
        return;
    }
    if (code != kPressed) return;
    if (id >= kKeygDigitFirst && id < kKeygDigitFirst + 10) {
        // Digit fails while no position is selected; the press is then ignored and nothing is
        // redrawn.
        if (!code_.Digit(id - kKeygDigitFirst)) return;
        DrawCode();
        // The check follows every digit, so the dialog closes on the digit that completes the
        // code.
        if (code_.Matches(Answer())) {
            gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
            EndDialog(0);
        }
    } else if (id >= kKeygPositionFirst && id < kKeygPositionFirst + kKeygPositions) {
        code_.Select(id - kKeygPositionFirst);
        DrawCode();
    }
}

Rect KeygPuzzle::PositionBox(int p) {
    Window* button = GetDlgItem(kKeygPositionFirst + p);
    if (button == nullptr) return Rect::Empty();
    const int left = button->Left() + 1;
    // The box is 25 by 17 pixels, 1 right of the button's left edge and 37 below its top; for a
    // button at (100, 50) it spans (101, 87) to (126, 104).
    const int top = button->Top() + 37;
    return Rect(left, top, left + 25, top + 17, 0);
}

void KeygPuzzle::DrawCode() {
    // Returning early when nothing changed avoids opening a paint bracket for no drawing.
    if (code_.code == drawn_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    Font* const savedFont = screen->font;
    screen->font = font_;  // the paint bracket puts the rest of the drawing state back
    for (int p = 0; p < kKeygPositions; ++p) {
        const uint8_t c = code_.code[p];
        if (c == drawn_[p]) continue;
        const Rect box = PositionBox(p);
        if (box.IsEmpty()) continue;
        screen->SetColor(0);
        screen->fillFlag = 1;
        // An empty position is painted solid black over the whole box; any other position gets a
        // black inset fill and a green outline, plus text only when it holds a digit.
        if (c == kKeygEmpty) {
            screen->Rectangle(box.left, box.top, box.right, box.bottom);
            continue;
        }
        screen->Rectangle(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
        screen->fillFlag = 0;
        screen->SetColor(kCodeRgb);
        screen->Rectangle(box.left, box.top, box.right, box.bottom);
        if (c >= '0' && c <= '9' && font_ != nullptr) {
            const char text[4] = {'-', static_cast<char>(c), '-', '\0'};
            // Centres the text in the 25-pixel box: for text 15 pixels wide, (25 - 15 + 1) / 2 =
            // 5, so it starts 5 pixels in.
            screen->DrawFontText(box.left + (25 - font_->TextWidth(text) + 1) / 2, box.top + 2,
                                 text);
        }
    }
    screen->font = savedFont;
    pgWinMan->EndPaint();
    // Recorded only after EndPaint, so positions skipped for lack of a box are still recorded as
    // drawn.
    drawn_ = code_.code;
}

void KeygPuzzle::OnRefresh(int /*repaint*/) {
    // The repaint argument is ignored; the window always refreshes fully, and the cleared drawn_
    // lets Paint's DrawCode put the positions back.
    drawn_.fill(kKeygEmpty);
    Window::OnRefresh(1);
}

void KeygPuzzle::Paint() {
    PuzzleDlg::Paint();
    DrawCode();
}

void KeygPuzzle::AfterModal() {
    // Nothing happens after the dialog unless it ended solved.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleSolved) return;
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    drawn_.fill(kKeygEmpty);  // the code boxes are drawn again with the board
    ShowPuzzleBoard(*this);
    ShowMessage(kPuzzleMessageControl, kStrAlarmDeactivated, font_, kMessageRgb, 0);
    Host().WaitWithMessages(2000, 0);
    Hide(1);
    if (mouse != nullptr) mouse->ShowMouse();
}
