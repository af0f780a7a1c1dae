/*
 * Implements the name grille: a dropped grille is snapped to the chart's grid, its cell and
 * orientation are matched against the answer table, and each newly found name becomes one bit in
 * found_. Load lays the list picture on the background and work canvases, restores found_ from the
 * subclass word and rewrites the names already found. IsSolved checks the grille after each drop
 * and writes a new name to both canvases and the screen. SaveState puts found_ back into the same
 * word, and AfterSave opens topics from found_ or a skip.
 */
#include "puzzles/name_tag_puzzle.h"

#include <memory>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_dlg.h"
#include "windows/win_man.h"

namespace {

constexpr const char* kList = "templ01.gif";
constexpr uint32_t kNameInk = 0x000000;
constexpr int kSolvedItemUsed = 111;
constexpr int kSolvedItemAdded = 114;
// Topics for names 5, 6 and 7, and for all of them.
constexpr int kNameTopics[3] = {47, 46, 45};
constexpr int kAllNamesTopic = 44;

}  // namespace

const std::array<const char*, kNameTagCount> kNameTagNames = {
    "Ansel", "Berit", "Cosmo", "Delia", "Emrys", "Fenna", "Gideon", "Hester", "Ivo", "Juno"};

Point NameTagSnap(Point p) {
    int x = p.x;
    int y = p.y;
    // Rounds to the nearer multiple of 18, with 9 and over going up: x = 40 gives 40 % 18 = 4, so
    // 36; x = 45 gives 45 % 18 = 9, so 36 + 18 = 54.
    if (x > 0) x = kNameTagCell * (x / kNameTagCell) + (x % kNameTagCell >= 9 ? kNameTagCell : 0);
    // The same rounding measured from 17: y = 100 gives 83 / 18 = 4 and 83 % 18 = 11, so 17 + 72 +
    // 18 = 107.
    if (y > 17)
        y = 17 + kNameTagCell * ((y - 17) / kNameTagCell) +
            ((y - 17) % kNameTagCell >= 9 ? kNameTagCell : 0);
    return Point(x, y);
}

int NameTagMatch(int left, int top, int orientation, uint32_t found) {
    // Integer division truncates toward zero, so left 36 gives (36 - 72) / 18 = -2, while left 60
    // gives -12 / 18 = 0, the same column as left 72.
    const int column = (left - kNameTagChartX) / kNameTagCell;
    const int row = (top - kNameTagChartY) / kNameTagCell;
    for (int i = 0; i < kNameTagCount; ++i) {
        // A name already found is skipped, so it is never counted twice; among the rest the first
        // match in list order wins.
        if (found & (1u << i)) continue;
        const NameTagAnswer& a = kNameTagAnswers[static_cast<size_t>(i)];
        if (a.column == column && a.row == row && a.orientation == orientation) return i;
    }
    return -1;
}

NameTagPuzzle::NameTagPuzzle() : JigsawDlg(kNameTagRow) {}

bool NameTagPuzzle::Load() {
    if (!JigsawDlg::Load()) return false;
    std::unique_ptr<Canvas> list = LoadCanvas(info_->library, kList);
    if (list == nullptr) {
        DebugPrint(1, "NameTagPuzzle: no list picture %s in %s\n", kList, info_->library);
        return false;
    }
    // The list goes into both canvases, the same two that WriteName writes the names into.
    for (Canvas* c : {background_.get(), work_.get()}) {
        CanvasStateSaver saved(c);
        c->SetInk(InkCopy, -1);
        c->Blit(kNameTagListX, kNameTagListY, list.get());
    }
    // Bits beyond the ten names are not names: a damaged word keeps only its names.
    found_ = static_cast<uint32_t>(ReadLe32(SubclassWord())) & kNameTagAllFound;
    // A word that already holds all ten names marks the puzzle solved as soon as it loads.
    if (found_ == kNameTagAllFound) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    for (int i = 0; i < kNameTagCount; ++i)
        if (found_ & (1u << i)) WriteName(i, false);
    return true;
}

void NameTagPuzzle::WriteName(int i, bool toScreen) {
    if (i < 0 || i >= kNameTagCount || font_ == nullptr) return;
    const char* name = kNameTagNames[static_cast<size_t>(i)];
    const int y = kNameTagNameY + kNameTagNameOffsets[static_cast<size_t>(i)];
    for (Canvas* c : {background_.get(), work_.get()}) {
        if (c == nullptr) continue;
        // Each canvas gets its colour back, since the name ink would otherwise stay on it.
        const uint32_t saved = c->color;
        c->SetColor(kNameInk);
        c->DrawFontText(kNameTagNameX, y, name);
        c->color = saved;
    }
    // The canvases are in dialog coordinates, so the screen copy is offset by Left() and Top();
    // EndPaint follows BeginPaint even when no screen came back.
    if (!toScreen || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        PuzzleKeyOn(screen);
        Font* const savedFont = screen->font;
        screen->font = font_;
        screen->SetColor(kNameInk);
        screen->DrawFontText(Left() + kNameTagNameX, Top() + y, name);
        screen->font = savedFont;
    }
    pgWinMan->EndPaint();
}

void NameTagPuzzle::NearestTarget(JigsawPiece& piece) {
    const Point p = NameTagSnap(Point(piece.rect.left, piece.rect.top));
    piece.targetX = p.x;
    piece.targetY = p.y;
    // Every drop snaps to a grid point; the target index is always 0.
    piece.targetIndex = 0;
}

int NameTagPuzzle::IsSolved() {
    if (pieceCount_ < 1) return 0;
    const JigsawPiece& grille = pieces_[0];
    // One drop adds at most one name.
    const int i = NameTagMatch(grille.rect.left, grille.rect.top, grille.orientation, found_);
    if (i >= 0) {
        found_ |= 1u << i;
        WriteName(i, true);
    }
    // The outcome and the item changes happen only once all ten bits are set.
    if (found_ != kNameTagAllFound) return 0;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    gGameState.SetItemState(kSolvedItemUsed, kStateUsed);
    gGameState.SetItemState(kSolvedItemAdded, kStateInList);
    return 1;
}

void NameTagPuzzle::SaveState() {
    JigsawDlg::SaveState();
    if (state_ == nullptr) return;
    PutLe32(SubclassWord(), static_cast<int32_t>(found_));
}

void NameTagPuzzle::AddTopics() {
    const bool skipped = gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSkipped;
    // A skip opens all three topics; otherwise each one needs its own bit (5, 6 or 7) in found_.
    for (int k = 0; k < 3; ++k)
        if (skipped || (found_ & (1u << (5 + k)))) gGameState.SetTopicState(kNameTopics[k], 1);
    if (skipped || found_ == kNameTagAllFound) gGameState.SetTopicState(kAllNamesTopic, 1);
}

void NameTagPuzzle::AfterSave() {
    AddTopics();
    const uint8_t outcome = gGameState.GetByteVar(kPuzzleOutcomeVar);
    if (outcome == kPuzzleSolved || outcome == kPuzzleSkipped) {
        // The modal run took the chart off the screen; the list stays in view for the wait.
        Paint();
        Host().WaitWithMessages(kNameTagDoneMs, 1);
    }
}
