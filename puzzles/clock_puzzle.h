// The set-time clocks (special screen 27): three clocks, each turned an hour at a time by a press
// on its face (back on the left part, forward on the rest), and "Set Time". A setting is right
// when the clocks show one hour of the answer and the hours 9 and 18 later; three right settings
// in a row solve the puzzle, and a red mark above each clock counts those made. The hours and the
// settings made are kept between visits.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/rect.h"
#include "puzzles/clock_setting.h"
#include "puzzles/puzzle_dlg.h"

inline constexpr int kClockRow = 17;
inline constexpr int kClockSetTime = 2200;
inline constexpr int kClockFaceWidth = 140;
inline constexpr int kClockFaceHeight = 139;
inline constexpr int kClockFaceColumns = 4;
inline constexpr int kClockFaceTop = 170;
inline constexpr int kClockFaceLeft[kClockCount] = {52, 250, 449};
inline constexpr int kClockBackWidth = 70;  // the part of a face that turns its clock back
inline constexpr int kClockLabelX[kClockCount] = {101, 299, 497};
inline constexpr int kClockLabelY = 329;
inline constexpr int kClockLabelWidth = 43;
inline constexpr int kClockLabelHeight = 16;
inline constexpr int kClockMarkX[kClockStages] = {105, 303, 501};
inline constexpr int kClockMarkTop = 141;
inline constexpr int kClockMarkBottom = 150;
inline constexpr int kClockMarkWidth = 34;

class ClockPuzzle : public PuzzleDlg {
public:
    ClockPuzzle();

    void OnCommand(Window* sender, int code) override;
    void OnLBDown(int x, int y) override;
    void RestoreState() override;
    void SaveState() override;

    void ComputeTargets() { setting_.ComputeTargets(Answer()); }
    void DrawClock(int clock);
    void DrawAmPm(int clock);
    void MarkStage(int stage);
    void HourUp(int clock);
    void HourDown(int clock);

    const ClockSetting& Setting() const { return setting_; }
    static Rect FaceRect(int clock);
    static Rect LabelBox(int clock);
    static Rect MarkBar(int stage);

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    void Init() override;

private:
    void Turned(int clock);
    bool HasStateRoom() const;

    ClockSetting setting_;
    std::string am_;
    std::string pm_;
};
