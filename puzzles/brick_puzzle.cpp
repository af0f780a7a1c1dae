/*
 * Judges a brick wall built on a jigsaw board. BrickGrid records each cell as wall, empty or a
 * brick's index, with a bitmask per row, and the free functions test that grid for bricks that
 * would fall. BrickPuzzle rebuilds the grid from the pieces' target cells whenever it needs a
 * test. A brick may be lifted only if the wall stands without it, a dropped brick is outlined when
 * it cannot stand, and the puzzle is solved when the masks match the finished pattern and the top
 * row balances. The fixed top brick is moved back to the front after each drop.
 */
#include "puzzles/brick_puzzle.h"

#include <cstdlib>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "media/caption_box.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_sound.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr int kNarrationDir = 96;
constexpr int kIntroFile = 7;
constexpr int kUnstableFile = 26;
constexpr uint8_t kIntroDone = 0x01;
constexpr uint8_t kUnstableExplained = 0x02;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kHintBlue = 0x0094FC;  // (0, 148, 252)
constexpr int kSpeechStepMs = 200;
constexpr int kOutlineMs = 500;
// Under the fixed top brick, in dialog coordinates.
const Rect kTopBrickRest(165, 46, 346, 109, 0);

// Any cell that is neither empty nor wall holds a brick's piece index.
bool IsBrick(int8_t cell) {
    return cell != kBrickEmpty && cell != kBrickWall;
}

}  // namespace

// ---- the grid ----

BrickSize BrickSizeOf(const Rect& r) {
    BrickSize s;
    // Rectangles are inclusive and may be reversed, hence abs and +1. A rectangle two cells wide
    // and one high gives w 2, h 1, wide true and tall false. wide and tall compare pixels, so a
    // brick one pixel over a cell is wide with w 1.
    const int w = std::abs(r.right - r.left) + 1;
    const int h = std::abs(r.bottom - r.top) + 1;
    s.w = w / kBrickCell;
    s.h = h / kBrickCell;
    s.wide = w > kBrickCell;
    s.tall = h > kBrickCell;
    return s;
}

void BrickGrid::Reset() {
    // The masks start from the fixed walls, so placed bricks only add bits.
    masks_ = kBrickWalls;
    for (int r = 0; r < kBrickRows; ++r)
        for (int c = 0; c < kBrickColumns; ++c)
            cells_[r][c] = (kBrickWalls[r] >> c) & 1 ? kBrickWall : kBrickEmpty;
}

int8_t BrickGrid::At(int r, int c) const {
    // Anything outside the grid reads as wall, which IsBalanced relies on for the row above the
    // top and for cells past the edges.
    if (r < 0 || r >= kBrickRows || c < 0 || c >= kBrickColumns) return kBrickWall;
    return cells_[r][c];
}

bool BrickGrid::Place(int brick, int r, int c, int w, int h) {
    // Placement is all or nothing: every cell is checked empty before any is written, so an
    // overlap with a wall or another brick leaves the grid unchanged.
    if (r < 0 || c < 0 || w < 1 || h < 1 || r + h > kBrickRows || c + w > kBrickColumns)
        return false;
    for (int y = r; y < r + h; ++y)
        for (int x = c; x < c + w; ++x)
            if (cells_[y][x] != kBrickEmpty) return false;
    for (int y = r; y < r + h; ++y) {
        for (int x = c; x < c + w; ++x) {
            cells_[y][x] = static_cast<int8_t>(brick);
            masks_[y] = static_cast<uint8_t>(masks_[y] | (1u << x));
        }
    }
    return true;
}

bool BrickGrid::Contains(int brick) const {
    for (const auto& row : cells_)
        for (int8_t cell : row)
            if (cell == brick) return true;
    return false;
}

bool BrickGrid::IsSupported(int r, int c, int h) const {
    // A brick stands if its bottom is the last row or the cell under column c is taken. Only
    // column c is looked at, since bricks that are not wide are tested here.
    return r + h >= kBrickRows || Taken(r + h, c);
}

bool BrickGrid::IsBalanced(int r, int c, int w) const {
    if (r >= kBrickRows - 1) return true;
    bool left = false, centre = false, right = false;
    // Support under each column sets flags. For w 3, half is 1: column 0 counts as left, 1 as
    // centre and 2 as right. For an even width such as 4, any support sets centre, so an even
    // brick with anything beneath it is balanced.
    const int half = (w - 1) / 2;
    for (int k = 0; k < w; ++k) {
        if (!Taken(r + 1, c + k)) continue;
        if (w % 2 == 1) {
            if (k < half) left = true;
            if (k == half) centre = true;
            if (k > half) right = true;
        } else {
            if (k <= half) left = centre = true;
            if (k >= (w + 1) / 2) centre = right = true;
        }
    }
    // Nothing underneath fails; centre support or support at both ends succeeds. A brick held
    // between neighbours on both sides also stands.
    if (!left && !centre && !right) return false;
    if (centre || (left && right)) return true;
    if (Taken(r, c - 1) && Taken(r, c + w)) return true;
    // Something resting on the supported end holds it down. The row above the top row is all
    // wall, as is anything outside the grid.
    const int d = left ? 1 : -1;
    for (int k = 0; k < w; ++k) {
        if (!Taken(r + 1, c + k)) continue;
        if (Taken(r - 1, c + k) || Taken(r - 1, c + k + d)) return true;
    }
    return false;
}

int BrickFirstUnstable(const BrickGrid& grid, const BrickSize* sizes, int count) {
    // Each brick is tested once, at the first cell the row-by-row scan meets, its top-left. The
    // bit per index in 'tested' skips its other cells, and the last row is not scanned since it
    // rests on the bottom.
    uint32_t tested = 0;
    for (int r = 0; r < kBrickRows - 1; ++r) {
        for (int c = 0; c < kBrickColumns; ++c) {
            const int8_t b = grid.At(r, c);
            if (!IsBrick(b) || b >= count || (tested >> b) & 1) continue;
            tested |= 1u << b;
            const BrickSize& s = sizes[b];
            // Wide bricks need balance; the others need support under their height.
            const bool stands = s.wide ? grid.IsBalanced(r, c, s.w) : grid.IsSupported(r, c, s.h);
            if (!stands) return b;
        }
    }
    return -1;
}

bool BrickTopRowBalanced(const BrickGrid& grid, const BrickSize* sizes, int count) {
    uint32_t tested = 0;
    // Only columns 0-4 of the top row are checked, and among them only wide bricks.
    for (int c = 0; c < 5; ++c) {
        const int8_t b = grid.At(0, c);
        if (!IsBrick(b) || b >= count || (tested >> b) & 1) continue;
        tested |= 1u << b;
        if (sizes[b].wide && !grid.IsBalanced(0, c, sizes[b].w)) return false;
    }
    return true;
}

bool BrickTopHeld(const BrickGrid& grid) {
    // The top brick counts as held when anything fills row 0 at column 1, 2 or 3.
    return grid.Taken(0, 1) || grid.Taken(0, 2) || grid.Taken(0, 3);
}

// ---- the screen ----

BrickPuzzle::BrickPuzzle() : JigsawDlg(kRow) {}

bool BrickPuzzle::Load() {
    if (!JigsawDlg::Load()) return false;
    std::unique_ptr<Canvas> frame = LoadCanvas(info_->library, "cbrickb.gif");
    if (frame == nullptr) {
        DebugPrint(1, "BrickPuzzle: no frame picture cbrickb.gif\n");
        return false;
    }
    // The frame picture goes onto both the background and the work canvas at the grid's origin,
    // and each canvas's drawing state is restored afterwards.
    for (Canvas* c : {background_.get(), work_.get()}) {
        CanvasStateSaver saved(c);
        c->SetInk(InkCopy, -1);
        c->SetKeySkip(0);
        c->Blit(kBrickGridLeft, kBrickGridTop, frame.get());
    }
    return true;
}

void BrickPuzzle::Init() {
    JigsawDlg::Init();
    // The top brick is fixed first, so PlaceInGrid leaves it out and OnLBDown will not pick it up.
    if (pieceCount_ > kBrickTopBrick) pieces_[kBrickTopBrick].flags |= kPieceFixed;
    ResetGrid(-1);
    // The intro plays once, with the pointer hidden while it runs.
    if (!(onceFlags & kIntroDone)) {
        Show();
        MouseMan* mouse = Mouse();
        if (mouse != nullptr) mouse->HideMouse(1);
        PlayNarration(kNarrationDir, kIntroFile, 1);
        if (mouse != nullptr) mouse->ShowMouse();
        onceFlags |= kIntroDone;
    }
}

std::array<BrickSize, kJigsawMaxPieces> BrickPuzzle::Sizes() const {
    // Entries past pieceCount_ stay zero.
    std::array<BrickSize, kJigsawMaxPieces> sizes{};
    for (int i = 0; i < pieceCount_; ++i)
        sizes[i] = BrickSizeOf(pieces_[i].rect);
    return sizes;
}

void BrickPuzzle::PlaceInGrid(const JigsawPiece& b) {
    // A brick counts only when it is not fixed and lies within tolerance_ of its target. It is
    // then entered at the target's cell, not where it was dropped.
    if (b.flags & kPieceFixed) return;
    if (std::abs(b.rect.left - b.targetX) > tolerance_ ||
        std::abs(b.rect.top - b.targetY) > tolerance_)
        return;
    const int right = kBrickGridLeft + kBrickColumns * kBrickCell - 1;
    const int bottom = kBrickGridTop + kBrickRows * kBrickCell - 1;
    // The target plus the brick's extent must lie inside the grid's pixels. A failed Place, such
    // as an overlap, leaves the brick out.
    if (b.targetX + std::abs(b.rect.right - b.rect.left) > right ||
        b.targetY + std::abs(b.rect.bottom - b.rect.top) > bottom || b.targetX < kBrickGridLeft ||
        b.targetY < kBrickGridTop)
        return;
    const BrickSize s = BrickSizeOf(b.rect);
    (void)grid_.Place(b.index, (b.targetY - kBrickGridTop) / kBrickCell,
                      (b.targetX - kBrickGridLeft) / kBrickCell, s.w, s.h);
}

void BrickPuzzle::ResetGrid(int except) {
    grid_.Reset();
    // Bricks enter in stack order, so where two claim a cell the earlier one keeps it; an except
    // of -1 skips none.
    for (int i : stack_)
        if (i != except) PlaceInGrid(pieces_[i]);
}

bool BrickPuzzle::CheckWall(int except) {
    // The wall is tested as if 'except' were lifted. Either way the grid is rebuilt with every
    // brick before returning, so later tests see the whole wall.
    ResetGrid(except);
    if (!BrickTopHeld(grid_)) {
        // With nothing under the top brick, its resting area is outlined.
        ShowUnstable(nullptr, kTopBrickRest);
        ResetGrid(-1);
        return false;
    }
    const int culprit = BrickFirstUnstable(grid_, Sizes().data(), pieceCount_);
    if (culprit >= 0) ShowUnstable(&pieces_[culprit], Rect());
    ResetGrid(-1);
    return culprit < 0;
}

void BrickPuzzle::OnLBDown(int x, int y) {
    if (banner_) ShowTipBanner(0);
    JigsawPiece* piece = PieceAt(x - Left(), y - Top());
    // A fixed brick, or one whose removal would topple the wall, is not grabbed, and the click
    // goes to the child windows instead.
    if (piece != nullptr && (piece->flags & kPieceFixed)) piece = nullptr;
    if (piece != nullptr && !CheckWall(piece->index)) piece = nullptr;
    if (piece != nullptr)
        GrabPiece(*piece, x, y);
    else
        PassToChild(x, y, true);
}

void BrickPuzzle::OnLBUp(int x, int y) {
    // The held piece is noted before the base handler runs, so the drop can be judged afterwards
    // on a rebuilt grid.
    JigsawPiece* held = held_;
    JigsawDlg::OnLBUp(x, y);
    if (held != nullptr) {
        ResetGrid(-1);
        if (InGrid(*held)) {
            const BrickSize s = BrickSizeOf(held->rect);
            const int r = (held->rect.top - kBrickGridTop) / kBrickCell;
            const int c = (held->rect.left - kBrickGridLeft) / kBrickCell;
            // A tall brick is judged by support and any other by balance.
            const bool stands = s.tall ? grid_.IsSupported(r, c, s.h) : grid_.IsBalanced(r, c, s.w);
            if (!stands) ShowUnstable(held, Rect());
        }
    }
    // After any drop the top brick is brought to the front again, unless it is already there, and
    // redrawn so it stays on top.
    if (pieceCount_ > kBrickTopBrick && !stack_.empty() && stack_.back() != kBrickTopBrick) {
        PushFront(pieces_[kBrickTopBrick]);
        RedrawPieces(&pieces_[kBrickTopBrick]);
    }
}

int BrickPuzzle::IsSolved() {
    ResetGrid(-1);
    // The row masks must equal the finished pattern exactly; otherwise a misplaced brick may be
    // pointed out.
    if (grid_.Masks() != kBrickFinished) {
        HintMisplacedBrick();
        return 0;
    }
    if (!BrickTopRowBalanced(grid_, Sizes().data(), pieceCount_)) return 0;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    return 1;
}

void BrickPuzzle::HintMisplacedBrick() {
    JigsawPiece* culprit = nullptr;
    // Each cell is probed at its centre. A piece in a cell that must stay open, or a hole where a
    // non-wall cell is needed, ends the search without a hint.
    for (int r = 0; r < kBrickRows; ++r) {
        for (int c = 0; c < kBrickColumns; ++c) {
            const bool needed = (kBrickFinished[r] >> c) & 1;
            const bool wall = (kBrickWalls[r] >> c) & 1;
            const int x = kBrickGridLeft + kBrickCell / 2 + kBrickCell * c;
            const int y = kBrickGridTop + kBrickCell / 2 + kBrickCell * r;
            JigsawPiece* p = PieceAt(x, y);
            if (!needed) {
                if (p != nullptr) return;  // something lies in the doorway
                continue;
            }
            if (p == nullptr) {
                if (!wall) return;  // a hole: nothing to point at
                continue;
            }
            // The hint goes to the first needed non-wall cell whose piece is off the grid and
            // rests on no placed piece. PieceAtNext walks the pieces beneath the same point.
            if (wall || culprit != nullptr || InGrid(*p)) continue;
            bool restsOnPlaced = false;
            for (JigsawPiece* under = PieceAtNext(x, y); under != nullptr;
                 under = PieceAtNext(x, y))
                if (InGrid(*under)) restsOnPlaced = true;
            if (!restsOnPlaced) culprit = p;
        }
    }
    if (culprit == nullptr) return;
    // The hint uses the blue outline and marks the explanation as heard, so ShowUnstable only
    // pauses instead of speaking; red is restored afterwards.
    outline_ = kHintBlue;
    onceFlags |= kUnstableExplained;
    ShowUnstable(culprit, Rect());
    outline_ = kRed;
}

void BrickPuzzle::ShowUnstable(const JigsawPiece* brick, const Rect& rect) {
    // Dialog coordinates are moved to the screen, and the outline is drawn straight onto it; the
    // redraw at the end removes it.
    const Rect box = MoveRect(brick != nullptr ? brick->rect : rect, Left(), Top());
    if (pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        // The paint bracket puts the screen's drawing state back.
        screen->fillFlag = 0;
        screen->SetColor(outline_);
        screen->Rectangle(box.left, box.top, box.right, box.bottom);
        pgWinMan->EndPaint();
    }
    if (!(onceFlags & kUnstableExplained)) {
        MouseMan* mouse = Mouse();
        PlayNarration(kNarrationDir, kUnstableFile, 2);
        // The pointer is held only once a speech plays: a missing speech file raises its error
        // box first, whose OK the pointer must reach.
        const bool speaking = sounds_.NarrationChannel() >= 0;
        if (speaking && mouse != nullptr) {
            int px = 0, py = 0;
            mouse->GetMousePos(&px, &py);
            mouse->ConfineMouse(px, py, px, py);
        }
        // Wait only for a speech that started: without one the narration timer would never
        // clear the pending bit. The wait ends when the speech does, or after the cap.
        if (speaking) {
            pendingOnceFlags |= kUnstableExplained;
            // The narration timer is run by hand every 200 ms until it clears the pending bits or
            // kPuzzleWaitCapMs has passed.
            for (uint32_t waited = 0; pendingOnceFlags != 0 && waited < kPuzzleWaitCapMs;
                 waited += kSpeechStepMs) {
                Host().WaitWithMessages(kSpeechStepMs, 2);
                OnTimer(kJigsawNarrationTimer);
            }
            onceFlags |= kUnstableExplained;
            pendingOnceFlags = 0;
        } else {
            // A missing speech counts as said, so its error box comes once.
            onceFlags |= kUnstableExplained;
            Host().WaitWithMessages(kOutlineMs, 2);
        }
        // The next sibling is taken before a caption box is deleted, so the walk survives the
        // removal.
        for (Window* w = FirstChild(); w != nullptr;) {
            Window* next = w->NextSibling();
            if (auto* box = dynamic_cast<CaptionBox*>(w)) {
                box->Hide(1);
                delete box;
            }
            w = next;
        }
        // The pointer is released only if it was pinned.
        if (speaking && mouse != nullptr) mouse->ConfineToScreen();
    } else {
        Host().WaitWithMessages(kOutlineMs, 2);
    }
    // Redrawing the brick, or copying the rectangle back to the screen, covers the outline.
    if (brick != nullptr)
        RedrawPieces(brick);
    else
        CopyToScreen(rect);
}
