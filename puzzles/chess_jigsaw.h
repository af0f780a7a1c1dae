// The chess squares: six men to be stood on their own squares of a board seen in perspective.
// A man always lands on a square, never on an occupied one, and men lower on the screen stand
// in front. The screen pays no points: the script reads the outcome.
#pragma once

#include <array>
#include <cstdint>

#include "puzzles/jigsaw_dlg.h"

inline constexpr int kChessJigsawRow = 11;
// The square each man must stand on, in piece order (indices of the target file).
inline constexpr std::array<int, 6> kChessRequiredSquares = {40, 47, 4, 9, 23, 57};

class ChessJigsaw : public JigsawDlg {
public:
    ChessJigsaw();

    int IsSolved() override;
    void SnapHeldPiece() override;

protected:
    bool PaysPoints() const override { return false; }
    void Init() override;

private:
    // Another man's reference point stands exactly on the piece's target.
    bool TargetTaken(const JigsawPiece& piece) const;
};
