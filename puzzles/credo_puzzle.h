// The letter-grid puzzle (special screen 25): the player types a hidden five-line text, letter
// by letter, into a grid of cells over the background; the gaps between words are fixed and the
// cursor visits only letter cells. A grid that matches decodes the orders: one item is used up
// and another gained. The typed grid survives visits.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/rect.h"
#include "puzzles/credo_grid.h"
#include "puzzles/puzzle_dlg.h"

class Canvas;

class CredoPuzzle : public PuzzleDlg {
public:
    CredoPuzzle();
    ~CredoPuzzle() override;

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnTimer(int id) override;
    void RestoreState() override;
    void SaveState() override;

    void DrawGrid(int copy);
    // 0 dark, 1 lit, -1 as the blink stands.
    void DrawCursor(int state);
    void ClickCell(int x, int y);
    void DecodeOrders();
    void RestoreGridBackground();

    const CredoGrid& Grid() const { return grid_; }
    bool SkipUsed() const { return skipUsed_ != 0; }
    const Canvas* SavedGrid() const { return savedGrid_.get(); }

protected:
    bool Load() override;
    bool PaysPoints() const override { return !skipUsed_; }
    // The orders decoded; outcome 3 when the skip was used.
    void AfterSave() override;
    void Init() override;

private:
    int FontHeight() const;
    // Dialog coordinates of the text origin of a cell.
    int CellX(int c) const { return kCredoX + kCredoPitchX * c; }
    int CellY(int r) const { return kCredoBaseY + kCredoPitchY * r - FontHeight(); }
    void DrawCell(int r, int c);
    void CopyToScreen(const Rect& area);
    // Hands a mouse event to the window under the pointer, or to the grid.
    void Forward(int kind, int x, int y);

    CredoGrid grid_;
    std::unique_ptr<Canvas> savedGrid_;
    int blink_ = 0;
    int autoAdvance_ = 1;
    uint8_t skipUsed_ = 0;
};
