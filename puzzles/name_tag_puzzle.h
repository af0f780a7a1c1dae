// The name grille: a grille (one piece, turned in quarter turns) laid over a chart of letters.
// In ten positions and orientations a name shows through its holes; each name found is written
// into the list beside the chart, and the names found are kept between visits. All ten solve
// the puzzle.
#pragma once

#include <array>
#include <cstdint>

#include "puzzles/jigsaw_dlg.h"

inline constexpr int kNameTagRow = 4;
inline constexpr int kNameTagCount = 10;
inline constexpr uint32_t kNameTagAllFound = (1u << kNameTagCount) - 1;  // 0x3FF
// The chart's grid: 18-pixel cells, column 0 from x = 72, row 0 from y = 89.
inline constexpr int kNameTagCell = 18;
inline constexpr int kNameTagChartX = 72;
inline constexpr int kNameTagChartY = 89;
// The list picture and the names in it.
inline constexpr int kNameTagListX = 460;
inline constexpr int kNameTagListY = 147;
inline constexpr int kNameTagNameX = 488;
inline constexpr int kNameTagNameY = 168;
inline constexpr std::array<int, kNameTagCount> kNameTagNameOffsets = {0,  18,  36,  53,  71,
                                                                       88, 106, 123, 140, 158};
inline constexpr int kNameTagDoneMs = 2000;

// Where the grille shows name i through its holes.
struct NameTagAnswer {
    int column;
    int row;
    int orientation;
};
inline constexpr std::array<NameTagAnswer, kNameTagCount> kNameTagAnswers = {{
    {0, -1, 0},
    {4, 0, 0},
    {11, -1, 6},
    {3, -1, 4},
    {8, 3, 2},
    {1, 8, 0},
    {1, 4, 6},
    {-2, 6, 4},
    {12, 0, 2},
    {7, 10, 0},
}};

// The names, in list order.
extern const std::array<const char*, kNameTagCount> kNameTagNames;

// The grid point a grille dropped with its top-left at p lies on: x to a multiple of 18 and y
// to 17 + a multiple of 18, rounding from the half cell up (only right of x = 0 and below y = 17).
Point NameTagSnap(Point p);
// The name not yet found (a bit of 'found') that the grille at left, top and orientation shows;
// -1 when none. Cells count from the chart's corner, truncating toward zero.
int NameTagMatch(int left, int top, int orientation, uint32_t found);

class NameTagPuzzle : public JigsawDlg {
public:
    NameTagPuzzle();

    void NearestTarget(JigsawPiece& piece) override;
    int IsSolved() override;
    void SaveState() override;
    void WriteName(int i, bool toScreen);
    void AddTopics();
    uint32_t Found() const { return found_; }

private:
    bool Load() override;
    // The topics added after the state; solved or skipped, the list stays in view a while.
    void AfterSave() override;
    uint32_t found_ = 0;
};
