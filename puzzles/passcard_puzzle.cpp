/*
 * Runs the torn passcard: the variant picks the dialog row, and Init halves the target count so
 * that each set of positions counts once. Once the state is saved and the outcome is solved or
 * skipped, the large card is first shown whole and the player's items are then exchanged.
 */
#include "puzzles/passcard_puzzle.h"

#include <memory>

#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_dlg.h"
#include "windows/win_man.h"

namespace {

constexpr const char* kWholeCard = "card299.gif";

bool SolvedOrSkipped() {
    const uint8_t outcome = gGameState.GetByteVar(kPuzzleOutcomeVar);
    return outcome == kPuzzleSolved || outcome == kPuzzleSkipped;
}

}  // namespace

// Only the low 16 bits count: 0x10001 gives variant 1, so the large row; 0x10000 gives 0, so the
// small one.
PasscardPuzzle::PasscardPuzzle(uint32_t variant)
    : JigsawDlg((variant & 0xFFFF) == 0 ? kPasscardRow : kPasscardLargeRow),
      variant_(variant & 0xFFFF) {}

void PasscardPuzzle::Init() {
    JigsawDlg::Init();
    // The target file holds the card's positions twice: lying normally, then turned half round;
    // the solved test reads the second set after the first.
    targetCount_ /= 2;
}

void PasscardPuzzle::ShowWholeCard() {
    // The score panel is frozen for the rest of the screen's life.
    if (PuzzleScorePanel* panel = Panel()) panel->counts.flags |= kPanelFrozen;
    for (int i = 0; i < pieceCount_; ++i)
        pieces_[i].rect = MoveRect(pieces_[i].rect, 1000, 0);
    if (std::unique_ptr<Canvas> card = LoadCanvas(info_->library, kWholeCard)) {
        PuzzleKeyOn(card.get());
        CanvasStateSaver saved(background_.get());
        background_->SetKeySkip(1);
        background_->Blit(kPasscardWholeX, kPasscardWholeY, card.get());
    }
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        CopyCanvasRect(screen, Left(), Top(), background_.get(),
                       Rect(0, 0, background_->width - 1, background_->height - 1, 0));
        if (PuzzleScorePanel* panel = Panel()) panel->Draw(screen, 3);
    }
    // The wait comes before EndPaint, so the painted card stays for the whole two seconds.
    Host().WaitWithMessages(kPasscardWholeMs, 0);
    pgWinMan->EndPaint();
}

void PasscardPuzzle::GiveItems() {
    // Nothing is exchanged unless the outcome is solved or skipped; variants other than 0 and 1
    // exchange nothing at all.
    if (!SolvedOrSkipped()) return;
    if (variant_ == 0) {
        gGameState.SetItemState(68, kStateUsed);
        gGameState.SetItemState(161, kStateInList);
    } else if (variant_ == 1) {
        gGameState.SetItemState(242, kStateUsed);
        gGameState.SetItemState(74, kStateInList);
    }
}

void PasscardPuzzle::AfterSave() {
    if (SolvedOrSkipped() && variant_ != 0) ShowWholeCard();
    GiveItems();
}
