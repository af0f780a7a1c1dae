/*
 * Runs the letter-grid screen on top of CredoGrid. Load fills the target from up to five strings,
 * and Init keeps a clean copy of the grid's background and draws the typed letters onto the
 * background. Key, character and mouse events then move the cursor or type into the grid. A typed
 * cell is redrawn by copying its patch of the clean copy back, drawing the letter over it and
 * copying the patch to the screen, while a timer blinks an underline cursor drawn straight on the
 * screen. Solving ends the dialog; using the skip reveals the target once and leaves the screen
 * open.
 */
#include "puzzles/credo_puzzle.h"

#include <cstring>

#include "core/debug_log.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "platform/virtual_keys.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// The row number handed to PuzzleDlg, the command code of a button click, the blink timer's id and
// period, and the text and lit-cursor colours; the dark cursor is drawn in the text colour.
constexpr int kCredoRow = 14;
constexpr int kClicked = 100;
constexpr int kCursorTimer = 0;
constexpr int kCursorMs = 250;
constexpr uint32_t kTextRgb = 0x080808;
constexpr uint32_t kCursorLitRgb = 0xFFFF00;
constexpr int kMouseDown = 0;
constexpr int kMouseUp = 1;
constexpr int kMouseMove = 2;

// Keeps a forwarded move from coming back into the grid through another window.
bool gForwardingMove = false;

}  // namespace

// ---- the screen ----

CredoPuzzle::CredoPuzzle() : PuzzleDlg(kCredoRow) {}

// Stops at the first row SetRow refuses, so the rows after a missing string stay empty. A missing
// target is only logged, and the screen still loads.
bool CredoPuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    for (int r = 0; r < kCredoRows; ++r) {
        char text[kCredoColumns] = {};
        const char* got =
            pgRes != nullptr ? pgRes->GetString(kStrCredoFirst + r, text, sizeof text) : nullptr;
        if (!grid_.SetRow(r, got)) break;
    }
    if (grid_.lastRow < 0) DebugPrint(1, "CredoPuzzle: no target text\n");
    return true;
}

// KillTimer with -1 is passed as the id, covering the blink timer. Capture exclusion is released
// only while this dialog still holds the focus capture, since Init and Forward set it.
CredoPuzzle::~CredoPuzzle() {
    if (pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, -1);
        if (pgWinMan->FocusCapture() == this) pgWinMan->SetCaptureChildExclude(0);
    }
    savedGrid_.reset();
}

int CredoPuzzle::FontHeight() const {
    return gCaptionFont != nullptr ? gCaptionFont->LineHeight() : 0;
}

void CredoPuzzle::Init() {
    PuzzleDlg::Init();
    Canvas* bg = Background();
    if (bg != nullptr) {
        savedGrid_ = bg->Grab(kCredoAreaLeft, kCredoAreaTop, kCredoAreaRight, kCredoAreaBottom);
        // Grab gives nothing while the program is inactive: copy the pixels one by one.
        if (savedGrid_ == nullptr) {
            // The area is inclusive on both sides: 639 - 311 + 1 = 329 pixels wide and 361 - 162 +
            // 1 = 200 high.
            const int w = kCredoAreaRight - kCredoAreaLeft + 1;
            const int h = kCredoAreaBottom - kCredoAreaTop + 1;
            savedGrid_ = bg->CreateCompatible(w, h);
            if (savedGrid_ != nullptr) {
                savedGrid_->SetInk(InkCopy, -1);
                (void)savedGrid_->SetKeySkip(0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        savedGrid_->color = bg->GetPixel(kCredoAreaLeft + x, kCredoAreaTop + y);
                        savedGrid_->Plot(x, y);
                    }
            } else {
                DebugPrint(1, "CredoPuzzle: no copy of the grid's background\n");
            }
        }
    }
    // An empty typed grid means nothing was restored, so every cell starts as a blank. A restored
    // grid is kept as it is.
    if (grid_.typed[0] == '\0') {
        std::memset(grid_.typed, ' ', kCredoCells);
        grid_.typed[kCredoCells] = '\0';
    }
    // Draws only onto the background, without copying to the screen.
    DrawGrid(0);
    if (pgWinMan != nullptr) {
        pgWinMan->SetCaptureChildExclude(1);
        SetFocus();
        pgWinMan->SetTimer(this, kCursorTimer, kCursorMs);
    }
    // A restored grid can already match the target; the outcome is then set to solved at once.
    if (grid_.IsSolved()) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
}

void CredoPuzzle::DrawCell(int r, int c) {
    Canvas* bg = Background();
    if (bg == nullptr || gCaptionFont == nullptr) return;
    const char text[2] = {grid_.typed[r * kCredoColumns + c], '\0'};
    // Blank cells draw nothing, so a cell's old letter must be wiped from the clean copy before it
    // is redrawn, as OnChar and the skip path do.
    if (text[0] == '\0' || text[0] == ' ') return;
    AAFont* const saved = bg->aaFont;
    bg->aaFont = gCaptionFont;
    bg->SetColor(kTextRgb);
    bg->penX = CellX(c);
    bg->penY = CellY(r);
    bg->DrawText(text, 0);
    bg->aaFont = saved;
}

void CredoPuzzle::CopyToScreen(const Rect& area) {
    Canvas* bg = Background();
    if (bg == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr)
        (void)screen->BlitPart(Left() + area.left, Top() + area.top, bg, area.left, area.top,
                               area.right, area.bottom);
    pgWinMan->EndPaint();
}

void CredoPuzzle::DrawGrid(int copy) {
    for (int r = 0; r < kCredoRows; ++r)
        for (int c = 0; c < kCredoColumns; ++c)
            DrawCell(r, c);
    if (copy)
        CopyToScreen(Rect(kCredoAreaLeft, kCredoAreaTop, kCredoAreaRight, kCredoAreaBottom, 0));
}

void CredoPuzzle::RestoreGridBackground() {
    Canvas* bg = Background();
    if (bg == nullptr || savedGrid_ == nullptr) return;
    CanvasStateSaver saved(bg);
    bg->SetInk(InkCopy, -1);
    bg->SetKeySkip(0);
    bg->Blit(kCredoAreaLeft, kCredoAreaTop, savedGrid_.get());
}

void CredoPuzzle::DrawCursor(int state) {
    if (pgWinMan == nullptr) return;
    // State -1 follows blink_, which the timer toggles every 250 ms.
    const bool lit = state == 1 || (state == -1 && blink_ != 0);
    const int x = Left() + CellX(grid_.column);
    // The underline sits 36 pixels lower per row; for row 2 it lies at Top() + 192 + 72 = Top() +
    // 264 and is two pixels high and 12 wide.
    const int y = Top() + kCredoCursorY + kCredoPitchY * grid_.row;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr)
        FillCanvasRect(screen, Rect(x, y, x + kCredoCursorWidth - 1, y + 1, 0),
                       lit ? kCursorLitRgb : kTextRgb);
    pgWinMan->EndPaint();
}

void CredoPuzzle::OnTimer(int id) {
    if (id == kCursorTimer) {
        blink_ ^= 1;
        DrawCursor(-1);
    } else if (id == kPuzzleFirstTickTimer && pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, kPuzzleFirstTickTimer);
    }
}

void CredoPuzzle::OnKeyDown(int key) {
    PuzzleDlg::OnKeyDown(key);
    // The cursor is darkened at its old cell before any move and lit at the new one after, so no
    // lit underline is left behind.
    DrawCursor(0);
    switch (key) {
        case plat::VK_BACK:
        case plat::VK_DELETE:
            // Backspace and Delete blank the cell under the cursor and then step left.
            // Auto-advance is switched off around the blank so that typing it does not move the
            // cursor first.
            autoAdvance_ = 0;
            OnChar(' ');
            autoAdvance_ = 1;
            grid_.Left();
            break;
        case plat::VK_LEFT:
            grid_.Left();
            break;
        case plat::VK_RIGHT:
            grid_.Right();
            break;
        case plat::VK_UP:
            grid_.Up();
            break;
        case plat::VK_DOWN:
            grid_.Down();
            break;
        case plat::VK_HOME:
            grid_.Home();
            break;
        case plat::VK_PRIOR:
            grid_.PageUp();
            break;
        case plat::VK_END:
            grid_.End();
            break;
        case plat::VK_NEXT:
            grid_.PageDown();
            break;
        default:
            break;
    }
    DrawCursor(1);
}

void CredoPuzzle::OnChar(int ch) {
    if (grid_.Type(ch)) {
        const int r = grid_.row, c = grid_.column;
        const int fontHeight = FontHeight();
        // The cell's patch is 15 pixels wide and one font height tall. For column 3 it starts at x
        // 330 + 45 = 375, which is 375 - 311 = 64 inside the clean copy.
        const Rect cell(CellX(c), CellY(r), CellX(c) + kCredoPitchX - 1,
                        CellY(r) + (fontHeight > 0 ? fontHeight : 1) - 1, 0);
        Canvas* bg = Background();
        if (bg != nullptr && savedGrid_ != nullptr)
            CopyCanvasRect(bg, cell.left, cell.top, savedGrid_.get(),
                           Rect(cell.left - kCredoAreaLeft, cell.top - kCredoAreaTop,
                                cell.right - kCredoAreaLeft, cell.bottom - kCredoAreaTop, 0));
        DrawCell(r, c);
        CopyToScreen(cell);
        if (grid_.IsSolved()) {
            // A solve after the skip keeps the skipped outcome.
            if (gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleSkipped)
                gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
            EndDialog(0);
        } else if (autoAdvance_) {
            DrawCursor(0);
            grid_.Advance();
            DrawCursor(-1);
        }
    }
    PuzzleDlg::OnChar(ch);
    // The base class may have set the outcome to skipped while handling this character. The reveal
    // happens only once, guarded by skipUsed_. The whole area is restored first so that no typed
    // letter shows under the target.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSkipped && !skipUsed_) {
        // The decoded text is shown and the puzzle stays open.
        ClearEnded();
        skipUsed_ = 1;
        RestoreGridBackground();
        grid_.Reveal();
        DrawGrid(1);
    }
    // Tab is handled by the base class first, and the grid then takes the focus back.
    if (ch == '\t') SetFocus();
}

void CredoPuzzle::ClickCell(int x, int y) {
    int r = 0, c = 0;
    // Turns screen coordinates into offsets from cell (0, 0)'s text origin. The origin's y is the
    // baseline 195 minus the font height.
    if (!CredoGrid::CellAt(x - Left() - kCredoX, y - Top() - (kCredoBaseY - FontHeight()), &r, &c))
        return;
    // Clicks on word gaps leave the cursor where it was.
    if (!grid_.IsLetter(r, c)) return;
    DrawCursor(0);
    grid_.row = r;
    grid_.column = c;
    DrawCursor(1);
}

void CredoPuzzle::Forward(int kind, int x, int y) {
    if (pgWinMan == nullptr) return;
    // Exclusion is dropped so that MouseWindow can find child windows under the pointer.
    pgWinMan->SetCaptureChildExclude(0);
    Window* under = pgWinMan->MouseWindow(x, y);
    if (under != nullptr && under != this) {
        if (kind == kMouseDown) under->OnLBDown(x, y);
        if (kind == kMouseUp) under->OnLBUp(x, y);
        if (kind == kMouseMove) {
            // The flag stays set during the child's handler, so a move that comes back into
            // OnMouseMove is not forwarded again.
            gForwardingMove = true;
            under->OnMouseMove(x, y);
            gForwardingMove = false;
        }
    } else if (kind == kMouseDown) {
        ClickCell(x, y);
    }
    // The button may hold the input while it is pressed; otherwise the grid takes it back.
    if (pgWinMan->FocusCapture() == this) {
        pgWinMan->SetCaptureChildExclude(1);
        SetFocus();
    }
}

void CredoPuzzle::OnLBDown(int x, int y) {
    Forward(kMouseDown, x, y);
}

void CredoPuzzle::OnLBUp(int x, int y) {
    Forward(kMouseUp, x, y);
}

void CredoPuzzle::OnMouseMove(int x, int y) {
    if (gForwardingMove) return;
    Forward(kMouseMove, x, y);
}

void CredoPuzzle::OnCommand(Window* sender, int code) {
    // Only clicks count. Both OK and Cancel close the screen the same way.
    if (sender == nullptr || code != kClicked) return;
    if (sender->GetID() == kIdOK || sender->GetID() == kIdCancel) EndDialog(0);
}

void CredoPuzzle::RestoreState() {
    // The base state is handled first, then the typed grid's own bytes, in the same order when
    // saving.
    PuzzleDlg::RestoreState();
    if (const uint8_t* own = ScreenData()) grid_.RestoreTyped(own);
}

void CredoPuzzle::SaveState() {
    PuzzleDlg::SaveState();
    if (uint8_t* own = ScreenData()) grid_.StoreTyped(own);
}

void CredoPuzzle::DecodeOrders() {
    // Solved and skipped both give the result. The coded item is set to state 2 and the decoded
    // one to 1.
    const uint8_t outcome = gGameState.GetByteVar(kPuzzleOutcomeVar);
    if (outcome != kPuzzleSolved && outcome != kPuzzleSkipped) return;
    gGameState.SetItemState(kCredoCodedItem, 2);
    gGameState.SetItemState(kCredoDecodedItem, 1);
}

void CredoPuzzle::AfterSave() {
    DecodeOrders();
    // Sets the outcome back to skipped whenever the reveal was used, whatever value it took
    // meanwhile.
    if (skipUsed_) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSkipped);
}
