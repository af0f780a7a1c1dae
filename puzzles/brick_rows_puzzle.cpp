/*
 * Applies the eight-queens rule on top of the jigsaw dialog. NearestTarget lets a dropped brick
 * snap only to targets whose squares are not blocked, and it stores that square as the piece's
 * target index. IsSolved accepts the board once every brick rests within tolerance on its target
 * and those squares pass BrickRowsNoConflict.
 */
#include "puzzles/brick_rows_puzzle.h"

#include <cstdlib>
#include <vector>

#include "game/game_state.h"
#include "puzzles/puzzle_dlg.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

bool BrickRowsSquareBlocked(int square) {
    // Squares outside 0 to 63 are never blocked; otherwise the row's byte is shifted by the
    // column, so square 19 tests bit 3 of row 2's byte.
    if (square < 0 || square >= kBrickRowsSide * kBrickRowsSide) return false;
    return (kBrickRowsBlocked[static_cast<size_t>(square / kBrickRowsSide)] >>
            (square % kBrickRowsSide)) &
           1;
}

bool BrickRowsNoConflict(std::span<const int> squares) {
    std::array<int, kBrickRowsSide> rows{}, columns{};
    std::array<int, 2 * kBrickRowsSide - 1> diagonals{}, antiDiagonals{};
    for (int s : squares) {
        const int r = s / kBrickRowsSide;
        const int c = s % kBrickRowsSide;
        // The s < 0 test rejects negative squares, whose column would also be negative, before any
        // counter is indexed.
        if (s < 0 || r >= kBrickRowsSide) return false;
        // A counter reaching 2 means two squares share a line, and duplicates fail the same way;
        // an empty list passes. Anti-diagonals run from 0 at row 7, column 0 to 14 at row 0,
        // column 7.
        if (++rows[static_cast<size_t>(r)] > 1 || ++columns[static_cast<size_t>(c)] > 1 ||
            ++diagonals[static_cast<size_t>(r + c)] > 1 ||
            ++antiDiagonals[static_cast<size_t>(c + kBrickRowsSide - 1 - r)] > 1)
            return false;
    }
    return true;
}

BrickRowsPuzzle::BrickRowsPuzzle() : JigsawDlg(kBrickRowsRow) {}

void BrickRowsPuzzle::NearestTarget(JigsawPiece& piece) {
    const int t = JigsawNearestTargetIf(ReferencePoint(piece), targets_,
                                        [](int s) { return BrickRowsSquareBlocked(s); });
    // With no unblocked target the piece keeps its previous target.
    if (t < 0) return;
    piece.targetX = targets_[static_cast<size_t>(t)].x;
    piece.targetY = targets_[static_cast<size_t>(t)].y;
    piece.targetIndex = static_cast<uint8_t>(t);
}

int BrickRowsPuzzle::IsSolved() {
    std::vector<int> squares;
    for (int i = 0; i < pieceCount_; ++i) {
        const JigsawPiece& p = pieces_[i];
        if (std::abs(p.rect.left - p.targetX) > tolerance_ ||
            std::abs(p.rect.top - p.targetY) > tolerance_)
            return 0;
        squares.push_back(p.targetIndex);
    }
    if (!BrickRowsNoConflict(squares)) return 0;
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    return 1;
}

void BrickRowsPuzzle::Init() {
    JigsawDlg::Init();
    // A board left solved counts as solved at once, but stays open until the player leaves.
    (void)IsSolved();
    // Flag value 1 limits the narration to the first visit, and the pointer is hidden while it
    // plays.
    if (onceFlags & 1) return;
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    Show();
    PlayNarration(kBrickRowsSpeechDirectory, kBrickRowsSpeechFile, 1);
    if (mouse != nullptr) mouse->ShowMouse();
    onceFlags |= 1;
}
