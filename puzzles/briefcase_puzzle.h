// The briefcase lock (special screen 4): three rolling digit wheels set a nine-digit combination
// three digits at a time. A right group flashes the lamp and rolls the wheels back to 000 for
// the next; the last group opens the case in an animation, uses up one item and gives another.
// Nothing is kept between visits.
#pragma once

#include <cstdint>
#include <memory>

#include "puzzles/puzzle_dlg.h"

class AnimClip;
class Canvas;

inline constexpr int kBriefcaseWheelFirst = 2200;  // 2200-2202
inline constexpr int kBriefcaseWheels = 3;
inline constexpr int kBriefcaseDigits = 9;
inline constexpr int kBriefcaseReset = 2042;
inline constexpr int kBriefcaseUsedItem = 102;
inline constexpr int kBriefcaseGainedItem = 107;

// The wheels' rules without drawing.
struct BriefcaseWheels {
    enum class Turn { kNone, kNextGroup, kOpened };

    char digits[kBriefcaseDigits + 1] = "000000000";
    int groupStart = 0;  // 0, 3 or 6: the first digit the wheels set

    int Digit(int wheel) const { return digits[groupStart + wheel] - '0'; }
    // Back to the first group; false when its wheels already show 000 (nothing else changes).
    bool Reset();
    // The wheel's digit rises by one ('9' rolls to '0'); a group equal to the answer's digits at
    // the same place moves on to the next group (its digits 0) or, the last one, opens the case.
    Turn Advance(int wheel, const char* answer);
};

class BriefcasePuzzle : public PuzzleDlg {
public:
    BriefcasePuzzle();
    ~BriefcasePuzzle() override;

    void OnCommand(Window* sender, int code) override;
    void OnLBDown(int x, int y) override;
    void OnOwnerDraw(odstruct* od) override;
    void OnTimer(int id) override;
    void DisplaySolution(const char* text, int data) override;

    void FlashLamp();
    void PlayOpening();
    void SetWheelsToZero();

    const BriefcaseWheels& Wheels() const { return wheels_; }
    bool Opening() const { return lockClip_ != nullptr; }

protected:
    bool Load() override;
    // On an odd outcome the opening and the items changed, before the points.
    void AfterModal() override;
    bool SavesState() const override { return false; }
    void Init() override;

private:
    // The wheel's strip becomes frame picture d, rolling at 40 ms per cell.
    void ShowDigit(int wheel, int d);
    void DrawLamp(int on);

    BriefcaseWheels wheels_;
    std::unique_ptr<AnimClip> lockClip_;
    std::unique_ptr<AnimClip> edgeClip_;
    std::unique_ptr<Canvas> lamp_;
};
