// The alarm keypad (special screen 3): eight code positions; a position button selects one, a
// digit button puts its digit there; the alarm is off when the eight positions hold the answer.
// No points, no saved state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "puzzles/puzzle_dlg.h"
#include "windows/string_ids.h"

inline constexpr int kKeygDigitFirst = 2200;     // 2200-2209: digits 0-9
inline constexpr int kKeygPositionFirst = 2210;  // 2210-2217: positions 0-7
inline constexpr int kKeygPositions = 8;
inline constexpr uint8_t kKeygEmpty = 254;
inline constexpr uint8_t kKeygSelected = 255;

// The code's rules without drawing.
struct AlarmCode {
    std::array<uint8_t, kKeygPositions> code;
    int selected = -1;

    AlarmCode() { code.fill(kKeygEmpty); }
    // The previous selection, when still empty, returns to empty; p is selected and erased.
    void Select(int p);
    // Puts the digit at the selected position; false while none is selected.
    bool Digit(int d);
    bool Matches(const std::string& answer) const;
};

class KeygPuzzle : public PuzzleDlg {
public:
    KeygPuzzle();

    void OnCommand(Window* sender, int code) override;
    void OnRefresh(int repaint) override;
    void Paint() override;
    // Redraws the positions that changed since the last drawing.
    void DrawCode();

    const AlarmCode& Code() const { return code_; }
    // The box under position button p, in screen coordinates.
    Rect PositionBox(int p);

protected:
    bool Load() override;
    // Solved: the board shown a while with the alarm's message.
    void AfterModal() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    AlarmCode code_;
    std::array<uint8_t, kKeygPositions> drawn_;
};
