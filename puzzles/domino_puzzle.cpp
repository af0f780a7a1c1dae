#include "puzzles/domino_puzzle.h"

#include <cstdlib>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "media/caption_box.h"
#include "puzzles/puzzle_dlg.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr const char* kMarks = "domino09.gif";
// A speech that never ends must not hold the screen for ever: a minute at most.
constexpr int kSpeechPollCap = 240;

constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                              {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};

// Half 0 (upper) or 1 (lower) of the marks' picture, see-through where it has the key colour.
void BlitHalf(Canvas* to, int x, int y, Canvas* marks, int half) {
    if (to == nullptr || marks == nullptr) return;
    const int h = marks->height / 2;
    if (h <= 0) return;
    CanvasStateSaver saved(to);
    to->SetInk(InkCopy, -1);
    to->SetKeySkip(1);
    (void)to->BlitPart(x, y, marks, 0, half * h, marks->width - 1, half * h + h - 1);
}

}  // namespace

bool DominoIsMagic(std::span<const int, kDominoSlots> cells) {
    for (const auto& line : kLines)
        if (cells[line[0]] + cells[line[1]] + cells[line[2]] != kDominoLineSum) return false;
    return true;
}

DominoPuzzle::DominoPuzzle() : JigsawDlg(kDominoRow) {}

bool DominoPuzzle::Load() {
    if (!JigsawDlg::Load()) return false;
    marks_ = LoadCanvas(info_->library, kMarks);
    if (marks_ == nullptr)
        DebugPrint(1, "DominoPuzzle: no %s in %s\n", kMarks, info_->library);
    else
        PuzzleKeyOn(marks_.get());
    return true;
}

DominoPuzzle::~DominoPuzzle() {
    marks_.reset();
}

void DominoPuzzle::Init() {
    JigsawDlg::Init();
    for (int t = 0; t < kDominoSlots && t < targetCount_; ++t)
        BlitHalf(background_.get(), targets_[t].x - kDominoMarkOffset, targets_[t].y, marks_.get(),
                 0);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    Show();
    // A board left solved ends the screen at once.
    if (IsSolved()) EndDialog(0);
    if (mouse != nullptr) mouse->ShowMouse();
}

int DominoPuzzle::IsSolved() {
    std::array<int, kDominoSlots> cells;
    cells.fill(kDominoEmpty);
    for (int i = 0; i < pieceCount_; ++i) {
        const JigsawPiece& p = pieces_[i];
        if (std::abs(p.rect.left - p.targetX) > tolerance_ ||
            std::abs(p.rect.top - p.targetY) > tolerance_)
            return 0;
        // Two dominoes on one slot leave another cell empty.
        if (p.targetIndex < kDominoSlots) cells[p.targetIndex] = i + 3;
    }
    if (!DominoIsMagic(cells)) return 0;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    return 1;
}

void DominoPuzzle::ShowSolution() {
    for (int t = 0; t < kDominoSlots && t < targetCount_; ++t) {
        const int piece = kDominoSolution[static_cast<size_t>(t)] - 3;
        if (piece < 0 || piece >= pieceCount_) continue;
        JigsawPiece& p = pieces_[piece];
        RestoreBackground(p);
        p.rect = MoveRect(p.rect, targets_[t].x - p.rect.left, targets_[t].y - p.rect.top);
        p.targetX = targets_[t].x;
        p.targetY = targets_[t].y;
        p.targetIndex = static_cast<uint8_t>(t);
    }
    Paint();
}

void DominoPuzzle::FlashPieces(int frame) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    PuzzleKeyOn(screen);
    for (int i : kDominoFlashPieces) {
        if (i >= pieceCount_) continue;
        const JigsawPiece& p = pieces_[i];
        BlitHalf(screen, Left() + p.rect.left - kDominoMarkOffset, Top() + p.rect.top, marks_.get(),
                 frame);
    }
    pgWinMan->EndPaint();
}

void DominoPuzzle::CloseCaptions() {
    Window* child = FirstChild();
    while (child != nullptr) {
        Window* next = child->NextSibling();
        if (auto* box = dynamic_cast<CaptionBox*>(child)) {
            box->Hide(1);
            delete box;
        }
        child = next;
    }
}

void DominoPuzzle::Flash() {
    // Unless the settings ask to lock the screen only briefly, it is held for the whole flash.
    const bool hold = pgUserSettings == nullptr || pgUserSettings->lockVideo == 0;
    if (hold && pgWinMan != nullptr) (void)pgWinMan->BeginPaint(nullptr);
    for (int i = 1; i <= kDominoFlashes; ++i) {
        FlashPieces(i % 2);
        if (i == 3) PlayNarration(kDominoSpeechDirectory, kDominoSpeechFile, 2);
        Host().WaitWithMessages(kDominoFlashMs, 0);
    }
    // The narration timer forgets the speech when it has ended; the check here does the same
    // should the timer not come.
    for (int k = 0; k < kSpeechPollCap && sounds_.NarrationChannel() >= 0; ++k) {
        if (sounds_.NarrationEnded()) break;
        Host().WaitWithMessages(kDominoSpeechPollMs, 0);
    }
    CloseCaptions();
    if (hold && pgWinMan != nullptr) pgWinMan->EndPaint();
    gGameState.SetByte(kDominoDoneOffset, 1);
}

void DominoPuzzle::AfterModal() {
    if (PuzzleScorePanel* panel = Panel()) panel->StopTick();
    const uint8_t outcome = gGameState.GetByteVar(kPuzzleOutcomeVar);
    if (outcome == kPuzzleSkipped) ShowSolution();
    // The modal run took the board off the screen; the flash is shown on it.
    if (outcome == kPuzzleSolved) Paint();
}

void DominoPuzzle::AfterSave() {
    const uint8_t outcome = gGameState.GetByteVar(kPuzzleOutcomeVar);
    if (outcome == kPuzzleSolved || outcome == kPuzzleSkipped) Flash();
}
