/*
 * The braille screen types letters into five owner-drawn cells over a row of bars, and the bar
 * under the cursor cell blinks on a 400 ms timer. Load keeps the points and the already-solved
 * case in order. Init then either shows the board once and closes, or starts the blink. Typing,
 * arrows, Tab and clicks all move the same cursor in letters_ and repaint through DrawBars(1) then
 * DrawCursor. A full match ends the dialog, and AfterPoints plays the closing.
 */
#include "puzzles/braille_puzzle.h"

#include <cctype>
#include <cstring>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "platform/virtual_keys.h"
#include "puzzles/puzzle_shared.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

constexpr int kCursorTimer = 0;
constexpr int kCursorMs = 400;
constexpr int kBarX[kBrailleCells] = {185, 240, 296, 352, 407};
constexpr int kBarWidth = 45;
constexpr int kBarHeight = 3;
constexpr int kBarY = 350;
constexpr int kBarYStep = 91;  // the second variant's bars lie lower
constexpr uint32_t kBarRgb = 0xDCDCDC;
constexpr uint32_t kCursorDarkRgb = 0x646464;
constexpr uint32_t kCursorLitRgb = 0xFFFF00;
constexpr uint32_t kLetterRgb = 0xF0F0F0;
constexpr int kLetterTop = 15;
constexpr int kClosingMs = 2000;
constexpr int kNarrationDirectory = 96;
constexpr int kNarrationFile = 13;
constexpr int kLetterStateBytes = kBrailleCells + 1;
constexpr const char* kLargeFont = "bed24.mfa";

}  // namespace

// Only ASCII space, digits and letters of either case pass; Type stores letters through toupper,
// so 'b' and 'B' both store 'B'.
bool BrailleLetters::Typable(int ch) {
    return ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
           (ch >= 'A' && ch <= 'Z');
}

// The letter is written before the cursor moves, so typing in cell 4 fills cell 4 and wraps the
// cursor to 0.
bool BrailleLetters::Type(int ch) {
    if (!Typable(ch)) return false;
    letters[cursor] = static_cast<char>(std::toupper(ch));
    Right();
    return true;
}

// All five cells must equal the answer exactly, trailing blanks included, and a null answer never
// matches.
bool BrailleLetters::Matches(const char* answer) const {
    return answer != nullptr && std::strcmp(letters, answer) == 0;
}

// Any nonzero variant becomes 1, so the row is kBrailleFirstRow + 1 and BarY's multiplier stays 0
// or 1.
BraillePuzzle::BraillePuzzle(int variant)
    : PuzzleDlg(kBrailleFirstRow + (variant == 0 ? 0 : 1)), variant_(variant == 0 ? 0 : 1) {}

bool BraillePuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    if (variant_ == 0) award_ += 2;
    // Either row being solved drops the panel, sets openedSolved_ so PaysPoints is false, and sets
    // the solved outcome that Init reads to close at once.
    if (gGameState.IsPuzzleSolved(kBrailleFirstRow) ||
        gGameState.IsPuzzleSolved(kBrailleFirstRow + 1)) {
        panel_.reset();
        openedSolved_ = true;
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    }
    // Without the font the cells still repaint their background, but OnOwnerDraw skips the letter.
    if (pgRes != nullptr) largeFont_ = pgRes->GetAAFont("fonts.ls", kLargeFont);
    if (largeFont_ == nullptr)
        DebugPrint(1, "BraillePuzzle: no %s; letters not drawn\n", kLargeFont);
    return true;
}

BraillePuzzle::~BraillePuzzle() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    if (largeFont_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(largeFont_);
        pgRes->Delete_Font(largeFont_);
    }
    // An outcome with bit 0 set gives the braille topic state 1 as the screen goes.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) & 1) gGameState.SetTopicState(kBrailleTopic, 1);
}

int BraillePuzzle::BarX(int i) const {
    return kBarX[i];
}

int BraillePuzzle::BarY() const {
    // Variant 0 draws its bars at y 350 and variant 1 at 350 + 91 = 441.
    return kBarY + kBarYStep * variant_;
}

void BraillePuzzle::Init() {
    PuzzleDlg::Init();
    for (int i = 0; i < kBrailleCells; ++i) {
        Window* cell = GetDlgItem(kBrailleCellFirst + i);
        if (cell == nullptr) continue;
        // Clearing the no-hit-test style lets the cells take focus, which the Tab handling in
        // OnChar relies on.
        cell->SetOwnerDraw();
        cell->SetStyle(cell->GetStyle() & ~static_cast<unsigned long>(kStyleNoHitTest));
    }
    // Bars go only into the background here, and the first Show brings them to the screen.
    DrawBars(0);
    // An already solved screen is shown once inside a paint bracket and ended before the blink
    // timer is ever set.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSolved) {
        if (pgWinMan != nullptr) {
            pgWinMan->BeginPaint(nullptr);
            Show();
            pgWinMan->EndPaint();
        }
        EndDialog(0);
        return;
    }
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kCursorTimer, kCursorMs);
}

// Bars live in the background so owner-draw copies keep them. A nonzero copy blits one strip from
// x 185 to 407 + 45 - 1 = 451, which covers all five bars and wipes a cursor drawn earlier.
void BraillePuzzle::DrawBars(int copy) {
    Canvas* bg = Background();
    if (bg == nullptr) return;
    for (int i = 0; i < kBrailleCells; ++i)
        FillCanvasRect(bg,
                       Rect(BarX(i), BarY(), BarX(i) + kBarWidth - 1, BarY() + kBarHeight - 1, 0),
                       kBarRgb);
    if (!copy || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetKeySkip(0);  // the paint bracket puts the screen's drawing state back
        (void)screen->BlitPart(Left() + BarX(0), Top() + BarY(), bg, BarX(0), BarY(),
                               BarX(kBrailleCells - 1) + kBarWidth - 1, BarY() + kBarHeight - 1);
    }
    pgWinMan->EndPaint();
}

void BraillePuzzle::DrawCursor(int state) {
    if (pgWinMan == nullptr) return;
    // The cursor is painted straight onto the screen, never the background, so moving it needs
    // DrawBars(1) first to erase the old one.
    const bool dark = state == 0 || (state == -1 && blink_ == 0);
    const int i = letters_.cursor;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr)
        FillCanvasRect(screen,
                       Rect(Left() + BarX(i), Top() + BarY(), Left() + BarX(i) + kBarWidth - 1,
                            Top() + BarY() + kBarHeight - 1, 0),
                       dark ? kCursorDarkRgb : kCursorLitRgb);
    pgWinMan->EndPaint();
}

void BraillePuzzle::OnTimer(int id) {
    // The base's timers are not passed on.
    if (id != kCursorTimer) return;
    // The bar toggles every 400 ms, giving an 800 ms cycle.
    blink_ ^= 1;
    DrawCursor(-1);
}

void BraillePuzzle::OnOwnerDraw(odstruct* od) {
    if (od == nullptr) return;
    // Only the five cell controls are drawn; any other id is ignored.
    const int i = od->controlId - kBrailleCellFirst;
    if (i < 0 || i >= kBrailleCells || pgWinMan == nullptr) return;
    Canvas* bg = Background();
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr && bg != nullptr)
        CopyCanvasRect(
            screen, od->left, od->top, bg,
            Rect(od->left - Left(), od->top - Top(), od->right - Left(), od->bottom - Top(), 0));
    if (screen != nullptr && largeFont_ != nullptr) {
        const char text[2] = {letters_.letters[i], '\0'};
        AAFont* const saved = screen->aaFont;
        screen->aaFont = largeFont_;
        screen->SetColor(kLetterRgb);
        screen->inkKey |= kInkKeySkip;
        const int width = od->right - od->left + 1;
        // The letter is centred by measured width: a 45-pixel cell and a 15-pixel letter put the
        // pen at left + 15.
        screen->penX = od->left + (width - largeFont_->TextWidth(text)) / 2;
        screen->penY = od->top + kLetterTop;
        screen->DrawText(text, 0);
        screen->aaFont = saved;
    }
    pgWinMan->EndPaint();
}

void BraillePuzzle::RedrawCell(int i) {
    if (Window* cell = GetDlgItem(kBrailleCellFirst + i)) cell->Paint();
}

void BraillePuzzle::FocusCursorCell() {
    if (Window* cell = GetDlgItem(kBrailleCellFirst + letters_.cursor)) cell->SetFocus();
}

void BraillePuzzle::OnChar(int ch) {
    if (BrailleLetters::Typable(ch)) {
        // The cell is taken before Type moves the cursor, so the cell just written is redrawn, not
        // the next one.
        const int typed = letters_.cursor;
        letters_.Type(ch);
        RedrawCell(typed);
        if (letters_.Matches(Answer())) {
            gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
            EndDialog(0);
        }
        DrawBars(1);
        DrawCursor(-1);
    }
    // With the dialog itself focused, focus moves to the cursor cell first, so the base's Tab step
    // starts from there.
    if (ch == '\t' && pgWinMan != nullptr && pgWinMan->InFocus() == this) FocusCursorCell();
    PuzzleDlg::OnChar(ch);
    // When Tab has landed on one of this dialog's cells, the cursor follows it.
    if (ch == '\t' && pgWinMan != nullptr) {
        const int i =
            pgWinMan->InFocus() != nullptr ? pgWinMan->InFocus()->GetID() - kBrailleCellFirst : -1;
        if (i >= 0 && i < kBrailleCells && pgWinMan->InFocus()->Parent() == this) {
            letters_.cursor = i;
            DrawBars(1);
            DrawCursor(-1);
        }
    }
    // strncpy fills unused cells with zero bytes when the answer is shorter than five.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSkipped) {
        // The solution is seen as the dialog ends.
        std::strncpy(letters_.letters, Answer(), kBrailleCells);
        letters_.letters[kBrailleCells] = '\0';
        OnRefresh(1);
    }
}

// Only the arrows move the cursor, with wrap. Focus follows it, and the cursor shows lit at once
// whatever the blink state.
void BraillePuzzle::OnKeyDown(int key) {
    PuzzleDlg::OnKeyDown(key);
    if (key != plat::VK_LEFT && key != plat::VK_RIGHT) return;
    if (key == plat::VK_LEFT)
        letters_.Left();
    else
        letters_.Right();
    FocusCursorCell();
    DrawBars(1);
    DrawCursor(1);
}

// A click moves the cursor only when it falls in another cell's window rectangle. The first hit
// wins, and clicks elsewhere are ignored.
void BraillePuzzle::OnLBDown(int x, int y) {
    for (int i = 0; i < kBrailleCells; ++i) {
        Window* cell = GetDlgItem(kBrailleCellFirst + i);
        if (cell == nullptr || i == letters_.cursor) continue;
        const Rect r = cell->WindowRect();
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        letters_.cursor = i;
        DrawBars(1);
        DrawCursor(-1);
        return;
    }
}

// OK and Cancel both end with 0; other senders do nothing.
void BraillePuzzle::OnCommand(Window* sender, int /*code*/) {
    if (sender != nullptr && (sender->GetID() == kIdOK || sender->GetID() == kIdCancel))
        EndDialog(0);
}

void BraillePuzzle::RestoreState() {
    PuzzleDlg::RestoreState();
    const uint8_t* own = ScreenData();
    if (own == nullptr) return;
    // A fresh buffer holds zeros: empty cells.
    std::memcpy(letters_.letters, own, kLetterStateBytes);
    // Forcing the terminator keeps Matches reading exactly five cells even when the stored sixth
    // byte is not zero.
    letters_.letters[kBrailleCells] = '\0';
}

void BraillePuzzle::SaveState() {
    PuzzleDlg::SaveState();
    // Six bytes are written, the five letters and their terminator, the same size RestoreState
    // reads.
    if (uint8_t* own = ScreenData()) std::memcpy(own, letters_.letters, kLetterStateBytes);
}

void BraillePuzzle::DisplaySolution(const char* text, int /*data*/) {
    if (text == nullptr) return;
    // The loop stops at the text's end, and only cells that differ are redrawn.
    for (int i = 0; i < kBrailleCells && text[i] != '\0'; ++i) {
        if (letters_.letters[i] == text[i]) continue;
        letters_.letters[i] = text[i];
        RedrawCell(i);
    }
}

void BraillePuzzle::AfterPoints() {
    // Solving variant 0 also marks variant 1's row, keeping the two rows in step.
    if (gGameState.IsPuzzleSolved(kBrailleFirstRow))
        gGameState.SetPuzzleSolved(kBrailleFirstRow + 1);
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) & 1) {
        MouseMan* mouse = Mouse();
        if (mouse != nullptr) mouse->HideMouse(1);
        ShowPuzzleBoard(*this);
        DrawBars(1);
        // Bit 2 of onceFlags plays the narration on the first solve only; later solves just wait
        // 2000 ms before hiding.
        if (onceFlags & 2) {
            Host().WaitWithMessages(kClosingMs, 0);
        } else {
            onceFlags |= 2;
            PlayNarration(kNarrationDirectory, kNarrationFile, 1);
        }
        Hide(1);
        if (mouse != nullptr) mouse->ShowMouse();
    }
}
