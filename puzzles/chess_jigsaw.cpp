#include "puzzles/chess_jigsaw.h"

#include <cstdlib>
#include <vector>

#include "game/game_state.h"
#include "puzzles/puzzle_dlg.h"

namespace {

// A square put out of reach while a drop looks for a free one.
constexpr int kOutOfReach = -1000;
constexpr int kAnyDistance = 1000;

}  // namespace

ChessJigsaw::ChessJigsaw() : JigsawDlg(kChessJigsawRow) {}

void ChessJigsaw::Init() {
    JigsawDlg::Init();
    // Men left near a square stand exactly on it.
    for (int i = 0; i < pieceCount_; ++i) {
        JigsawPiece& p = pieces_[i];
        NearestTarget(p);
        const Point ref = ReferencePoint(p);
        const int dx = p.targetX - ref.x;
        const int dy = p.targetY - ref.y;
        if (std::abs(dx) <= tolerance_ && std::abs(dy) <= tolerance_)
            p.rect = MoveRect(p.rect, dx, dy);
    }
}

bool ChessJigsaw::TargetTaken(const JigsawPiece& piece) const {
    for (int i = 0; i < pieceCount_; ++i) {
        if (i == piece.index) continue;
        if (ReferencePoint(pieces_[i]) == Point(piece.targetX, piece.targetY)) return true;
    }
    return false;
}

void ChessJigsaw::SnapHeldPiece() {
    if (held_ == nullptr) return;
    NearestTarget(*held_);
    const Point ref = ReferencePoint(*held_);
    if (std::abs(held_->targetX - ref.x) > tolerance_ ||
        std::abs(held_->targetY - ref.y) > tolerance_)
        return;
    const std::vector<Point> saved = targets_;
    const int savedTolerance = tolerance_;
    // Each pass puts one more occupied square out of reach, so there are at most as many passes
    // as squares.
    for (size_t pass = 0; pass <= saved.size(); ++pass) {
        if (!TargetTaken(*held_)) {
            JigsawDlg::SnapHeldPiece();
            break;
        }
        targets_[held_->targetIndex] = Point(kOutOfReach, kOutOfReach);
        tolerance_ = kAnyDistance;
        NearestTarget(*held_);
    }
    targets_ = saved;
    tolerance_ = savedTolerance;
}

int ChessJigsaw::IsSolved() {
    const int top = stack_.empty() ? -1 : stack_.back();
    // Men lower on the screen stand in front.
    if (SortByBottom(1)) RedrawPieces(top >= 0 ? &pieces_[top] : nullptr);
    for (int i = 0; i < pieceCount_; ++i) {
        const JigsawPiece& p = pieces_[i];
        const Point ref = ReferencePoint(p);
        if (std::abs(p.targetX - ref.x) > tolerance_ || std::abs(p.targetY - ref.y) > tolerance_)
            return 0;
        if (i >= static_cast<int>(kChessRequiredSquares.size()) ||
            p.targetIndex != kChessRequiredSquares[static_cast<size_t>(i)])
            return 0;
    }
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    return 1;
}
