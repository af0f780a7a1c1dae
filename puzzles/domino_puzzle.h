// The domino square: nine dominoes of 3 to 11 pips laid on a 3 x 3 arrangement of slots so that
// every row, column and diagonal adds up to 21 (a magic square). A skipped board is laid out
// with the built-in solution; a solved or skipped one flashes three dominoes while a speech
// plays and marks the game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "puzzles/jigsaw_dlg.h"

inline constexpr int kDominoRow = 1;
inline constexpr int kDominoSlots = 9;
inline constexpr int kDominoLineSum = 21;
inline constexpr int kDominoEmpty = 99;
// The game-state byte the solved or skipped square sets to 1.
inline constexpr int kDominoDoneOffset = 881;
inline constexpr int kDominoFlashes = 11;
inline constexpr int kDominoFlashMs = 500;
inline constexpr int kDominoSpeechPollMs = 250;
inline constexpr int kDominoSpeechDirectory = 96;
inline constexpr int kDominoSpeechFile = 5;
// The slot mark and the flash frame lie this far left of a slot's (or domino's) top-left.
inline constexpr int kDominoMarkOffset = 15;

// The values, one per slot in slot order, laid out when the square is skipped.
inline constexpr std::array<int, kDominoSlots> kDominoSolution = {4, 9, 8, 11, 7, 3, 6, 5, 10};
// The dominoes that flash.
inline constexpr std::array<int, 3> kDominoFlashPieces = {1, 5, 6};

// The eight lines (rows, columns, diagonals) of the cells, slot by slot, each add up to 21.
bool DominoIsMagic(std::span<const int, kDominoSlots> cells);

class DominoPuzzle : public JigsawDlg {
public:
    DominoPuzzle();
    ~DominoPuzzle() override;

    int IsSolved() override;
    // Moves each domino onto the slot of the built-in solution and repaints.
    void ShowSolution();
    // On the screen at the flashing dominoes: frame 0 the slot mark, 1 the flash frame.
    void FlashPieces(int frame);

protected:
    bool Load() override;
    // The solution shown when skipped, the board when solved; the flash after the state.
    void AfterModal() override;
    void AfterSave() override;
    void Init() override;

private:
    void Flash();
    void CloseCaptions();
    // The upper half: the slot mark; the lower half: the flash frame.
    std::unique_ptr<Canvas> marks_;
};
