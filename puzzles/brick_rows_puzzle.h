// The eight-brick board: eight bricks on an 8 x 8 board, no two in one row, column or diagonal
// (the eight-queens rule), with the squares of the board's two long diagonals out of use.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "puzzles/jigsaw_dlg.h"

inline constexpr int kBrickRowsRow = 6;
inline constexpr int kBrickRowsSide = 8;
inline constexpr int kBrickRowsSpeechDirectory = 96;
inline constexpr int kBrickRowsSpeechFile = 14;

// One byte per board row from the top, bit c for column c: both long diagonals.
inline constexpr std::array<uint8_t, kBrickRowsSide> kBrickRowsBlocked = {0x81, 0x42, 0x24, 0x18,
                                                                          0x18, 0x24, 0x42, 0x81};

// Square s is 8 x row + column.
bool BrickRowsSquareBlocked(int square);
// No two squares in one row, column, diagonal (row + column) or anti-diagonal (column + 7 - row).
bool BrickRowsNoConflict(std::span<const int> squares);

class BrickRowsPuzzle : public JigsawDlg {
public:
    BrickRowsPuzzle();

    void NearestTarget(JigsawPiece& piece) override;
    int IsSolved() override;

protected:
    void Init() override;
};
