// The circuit board screen: wire pieces dragged onto a board of printed wiring must close two
// circuits, left to right and top to bottom. Every drop re-traces both; a closed circuit shows as
// a green line along its shortest route. A countdown limits the time; in the alarm mode the
// scripts switch on, the clock shows what is left of a nine-stage alarm announced by speech.
#pragma once

#include <cstdint>

#include "puzzles/circuit_board.h"
#include "puzzles/jigsaw_dlg.h"
#include "windows/string_ids.h"

class Canvas;
class PuzzleClock;

inline constexpr int kCircuitRow = 2;
inline constexpr int kCircuitAlarmVar = 403;   // non-zero: the alarm mode
inline constexpr int kCircuitStageVar = 417;   // the alarm stage, 0-10
inline constexpr int kCircuitAlarmTimer = 10;  // the script countdown the alarm runs on
inline constexpr int kCircuitAlarmTick = 0;    // the screen's 55 ms timer
inline constexpr int kCircuitStageTicks = 545;
inline constexpr int kCircuitLastStage = 10;
inline constexpr uint32_t kCircuitRouteColor = 0x00FC00;

struct CircuitSpeech {
    int speech;
    int followUp;
};
// Per alarm stage (0-10): the stage's speech and the one that follows it, -1 for none.
extern const CircuitSpeech kCircuitAlarmSpeech[kCircuitLastStage + 1];

// The clock's seconds on opening: in the alarm mode what the stage and the countdown (tenths)
// leave, else the level's period less the seconds already used; never below 1.
int CircuitClockSeconds(bool alarm, int stage, int countdown, bool gamer, int elapsed);
// 55 ms alarm ticks from the countdown's tenths, and back.
inline int CircuitTicksFromTenths(int tenths) {
    return tenths * 100 / 55;
}
inline int CircuitTenthsFromTicks(int ticks) {
    return ticks > 0 ? ticks * 55 / 100 : 0;
}

class CircuitPuzzle : public JigsawDlg {
public:
    CircuitPuzzle();
    ~CircuitPuzzle() override;

    void FlashMessage(int stringId, uint32_t rgb);
    void RebuildLinks();
    void Refresh();
    // The board from the background, the shown routes, the pieces; then onto the screen.
    void DrawBoard();
    // dx, dy: the offset of the canvas's origin from the dialog's.
    void DrawPath(Canvas* canvas, const CircuitRoute& route, int dx, int dy);
    void DrawPaths(Canvas* canvas, int dx, int dy);

    void GrabPiece(JigsawPiece& piece, int x, int y) override;
    int IsSolved() override;
    void RestoreState() override;
    void SaveState() override;
    void OnCommand(Window* sender, int code) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnTimer(int id) override;
    void Paint() override;

    int Count() const { return count_; }
    int ShownCount() const { return shown_; }
    const CircuitRoute& Route(int circuit) const { return circuit == 0 ? routeA_ : routeB_; }
    const CircuitBoard& Board() const { return board_; }
    PuzzleClock* Clock() const { return clock_; }
    int Elapsed() const { return elapsed_; }
    int Ticks() const { return ticks_; }
    int FollowUp() const { return followUp_; }
    bool Alarm() const { return alarm_; }

protected:
    bool Load() override;
    std::vector<std::string> DataMembers() const override;
    bool BoardIsWhole() const;
    void AfterModal() override;
    void Init() override;

private:
    void LoadBoard();

    CircuitBoard board_;
    CircuitRoute routeA_;
    CircuitRoute routeB_;
    PuzzleClock* clock_ = nullptr;
    int count_ = 0;
    int shown_ = 0;
    bool dropping_ = false;
    bool alarm_ = false;
    bool opened_ = false;
    int elapsed_ = 0;
    int ticks_ = 0;
    int followUp_ = -1;
};
