// The brick wall: thirteen bricks of different lengths built into a wall with a doorway on a grid
// of 5 x 8 cells of 60 pixels. A brick with nothing under it, or a long one that would tip, is
// outlined in red (and explained once by speech); a brick whose removal would bring others down
// cannot be picked up; the last brick is fixed above the wall and needs the top row under it.
// BrickGrid holds the statics without drawing; BrickPuzzle drives it.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/rect.h"
#include "puzzles/jigsaw_dlg.h"

inline constexpr int kBrickRows = 5;
inline constexpr int kBrickColumns = 8;
inline constexpr int kBrickCell = 60;
inline constexpr int kBrickGridLeft = 110;
inline constexpr int kBrickGridTop = 110;
inline constexpr int8_t kBrickEmpty = -1;
inline constexpr int8_t kBrickWall = 99;
inline constexpr int kBrickTopBrick = 12;
inline constexpr std::array<uint8_t, kBrickRows> kBrickWalls = {0xC0, 0x00, 0xC1, 0x80, 0x80};
inline constexpr std::array<uint8_t, kBrickRows> kBrickFinished = {0xFF, 0xE3, 0xE3, 0xE3, 0xFF};

// A brick's size in cells, and whether it is wider or taller than one cell in pixels.
struct BrickSize {
    int w = 1;
    int h = 1;
    bool wide = false;
    bool tall = false;
};
BrickSize BrickSizeOf(const Rect& r);

class BrickGrid {
public:
    BrickGrid() { Reset(); }
    // Only the walls.
    void Reset();
    // Marks the w x h cells from (r, c) with the brick; all or nothing: a cell outside the grid
    // or already taken leaves the grid as it was.
    bool Place(int brick, int r, int c, int w, int h);
    // Outside the grid counts as a wall.
    int8_t At(int r, int c) const;
    bool Taken(int r, int c) const { return At(r, c) != kBrickEmpty; }
    bool Contains(int brick) const;
    uint8_t Mask(int r) const { return masks_[static_cast<size_t>(r)]; }
    const std::array<uint8_t, kBrickRows>& Masks() const { return masks_; }

    // Stands on the floor, or the cell below its first column is taken.
    bool IsSupported(int r, int c, int h) const;
    // Contact under the left end, the centre or the right end, the side neighbours and what
    // presses on a supported end decide whether a brick of w cells at (r, c) stays level.
    bool IsBalanced(int r, int c, int w) const;

private:
    std::array<std::array<int8_t, kBrickColumns>, kBrickRows> cells_{};
    std::array<uint8_t, kBrickRows> masks_{};
};

// The first brick of the grid, scanning rows 0 to 3 and columns 0 to 7 and testing each brick once
// at its first cell, that would fall (a wide one by balance, any other by support); -1 when
// none. 'sizes' is indexed by brick.
int BrickFirstUnstable(const BrickGrid& grid, const BrickSize* sizes, int count);
// Whether every wide brick met in the top row's columns 0 to 4 stays level there.
bool BrickTopRowBalanced(const BrickGrid& grid, const BrickSize* sizes, int count);
// Whether the fixed top brick has something under it: a cell of the top row in columns 1 to 3.
bool BrickTopHeld(const BrickGrid& grid);

class BrickPuzzle : public JigsawDlg {
public:
    static constexpr int kRow = 9;
    BrickPuzzle();

    void PlaceInGrid(const JigsawPiece& brick);
    void ResetGrid(int except);
    // Would the wall stand without the excepted brick (-1: none)? Marks the culprit when not.
    bool CheckWall(int except);
    // The first piece lying loose where the finished wall needs a brick, outlined in light blue.
    void HintMisplacedBrick();
    // Outlines the brick (or, without one, the rectangle) on the screen; the first time with
    // the speech that explains it, later for half a second.
    virtual void ShowUnstable(const JigsawPiece* brick, const Rect& rect);

    int IsSolved() override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;

    const BrickGrid& Grid() const { return grid_; }
    uint32_t OutlineColor() const { return outline_; }

protected:
    bool Load() override;
    void Init() override;
    std::vector<std::string> DataMembers() const override { return PieceFiles(); }

private:
    std::array<BrickSize, kJigsawMaxPieces> Sizes() const;
    bool InGrid(const JigsawPiece& p) const { return grid_.Contains(p.index); }

    BrickGrid grid_;
    uint32_t outline_ = 0xFF0000;
};
