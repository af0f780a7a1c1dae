// The brain maze (special screen 13): the player steers a marker with the mouse from outside a
// three-level maze through its entrances and stairs to the pulsing core in the middle. Enemies
// spawn, wander and, once one reaches the player, take a unit of power and chase him along his
// trail; power also drains with time. The core solves it (outcome 1), no power ends it (0).
// No points, nothing saved: every visit starts afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "puzzles/brain_maze.h"
#include "puzzles/puzzle_dlg.h"

inline constexpr int kBrainRow = 7;
inline constexpr int kBrainTickTimer = 1;
inline constexpr int kBrainDrainTimer = 2;
inline constexpr int kBrainDrainMs = 3000;

class BrainPuzzle : public PuzzleDlg {
public:
    // random: 0-32767 per call; none gives the C runtime's.
    explicit BrainPuzzle(BrainMaze::Random random = {});
    ~BrainPuzzle() override;

    void OnCommand(Window* sender, int code) override;
    void OnMouseMove(int x, int y) override;
    void OnOwnerDraw(odstruct* od) override;
    void OnTimer(int id) override;
    void FlushDirtyRects() override;

    void DrawAll();
    void DrawPlayer(bool erase, bool draw);
    void DrawPowerBar();

    BrainMaze& Maze() { return maze_; }

protected:
    bool Load() override;
    // The pointer is hidden while the maze runs.
    void BeforeModal() override;
    void AfterModal() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    bool LoadLevels();
    // The dialog shown, the opening speech heard, the pointer put back where it was.
    void PlayOpening();
    // Puts the clean background back over the rectangle (dialog coordinates, inclusive).
    void Restore(int left, int top, int right, int bottom);
    // Frame 'frame' of a sprite strip of 'frames' frames onto the background at (x, y).
    Rect DrawSprite(int strip, int frame, int frameHeight, int x, int y);
    void DrawEnemy(BrainEnemy& e, bool erase, bool draw);
    void DrawCore();
    void DrawScorePanel(bool flush);

    BrainMaze maze_;
    std::unique_ptr<Canvas> clean_;  // the background without movers
    Rect playerRect_ = Rect::Empty();
    Rect enemyRects_[kBrainEnemySlots];
    int lastPower_ = kBrainStartPower;
    bool openingSpeech_ = false;  // while a speech opens (and its error box may show)
};
