// The cell door lock: three handles slide along tracks printed in a mask picture, each with three
// rest positions. The screen never ends by itself: on leaving, the handles' positions are encoded
// into the outcome and the script decides whether the door opens. A click sounds when a handle
// comes to rest on a valid combination.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/rect.h"
#include "puzzles/jigsaw_dlg.h"

inline constexpr int kCellDoorHandles = 3;
inline constexpr int kCellDoorMaskX = 257;
inline constexpr int kCellDoorMaskY = 43;
inline constexpr uint32_t kCellDoorTrack = 0xFC0000;  // (252, 0, 0)
inline constexpr int kCellDoorProbeInset = 8;
inline constexpr int kCellDoorMovedPixels = 9;

// A pull from the grab point p toward the pointer, in 1/256-pixel steps, keeping the probe (the
// point plus 'offset') on the track: the points accepted in order, and whether the walk reached
// its end (false: it stopped where the track ends, and the pointer goes back to the last point).
struct TrackWalk {
    std::vector<Point> accepted;
    bool complete = true;
};
TrackWalk WalkTrack(Point p, Point offset, Point to, const std::function<bool(Point)>& onTrack);

// The code of the three handles' target indices: 0 when a handle is off its target, handle 0
// rests on target 0 or handle 1 on target 3; otherwise (t2 - 6) + 16 when t0 is 2, + 64 (t1 - 3).
int CellDoorCode(const std::array<int, kCellDoorHandles>& targets,
                 const std::array<bool, kCellDoorHandles>& onTarget);

class CellDoorPuzzle : public JigsawDlg {
public:
    static constexpr int kRow = 10;
    CellDoorPuzzle();
    ~CellDoorPuzzle() override;

    bool OnTrack(int x, int y) const;
    int Combination();

    int IsSolved() override { return 0; }
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    bool Moved() const { return moved_; }
    Point GrabPoint() const { return grab_; }

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    // After the state, the code as the outcome unless the screen was skipped.
    void AfterSave() override;
    void Init() override;

private:
    std::unique_ptr<Canvas> mask_;
    uint32_t trackValue_ = 0;
    Point grab_;
    Point offset_;
    bool moved_ = false;
};
