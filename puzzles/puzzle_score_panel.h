// The score box in the top-right corner of a puzzle at the Gamer play level: it counts the time
// (or the moves) spent on the puzzle, lowers the bonus once the free amount is used up, and keeps
// its counts in a 17-byte record of the puzzle's state buffer between visits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/rect.h"
#include "windows/window.h"

class Canvas;
class Font;
class Resource32;

inline constexpr int kScorePanelRecordSize = 17;
inline constexpr int kPanelTimeCap = 35999;  // 9:59:59
inline constexpr int kPanelMovesCap = 9999;
inline constexpr int kPanelLabelSize = 30;

// PuzzleScorePanel flags.
enum : uint32_t {
    kPanelCountMoves = 0x01,
    kPanelCountTime = 0x02,
    kPanelFrozen = 0x08,  // the own tick does not count
    kPanelNoTick = 0x20,  // the owner advances the seconds counter
    kPanelHideTime = 0x40,
    kPanelStarted = 0x80,
};

// The panel columns of the puzzle tables, in constructor order.
struct PanelArgs {
    int32_t id = 0;  // 0: no panel
    int32_t baseBonus = 0;
    int32_t mode = 0;  // 0 fixed bonus, 1 deduct
    int32_t rate = 0;  // 16.16 fixed point, per second (or move) over the free amount
    int32_t freeMoves = 0;
    int32_t freeTime = 0;  // seconds
    int32_t fontId = 0;
    uint32_t flags = 0;
};

// The panel's counts without any drawing, so the rules can be driven from a table.
struct ScorePanelCounts {
    PanelArgs args;
    int32_t bonus = 0;
    int32_t moves = 0;
    int32_t freeMovesLeft = 0;
    int32_t pendingMoves = 0;  // added by the owner, folded in at the next drawing
    int32_t timeUsed = 0;
    int32_t freeTimeLeft = 0;
    int32_t completionPoints = 0;
    int32_t secondsCounter = 0;  // advanced by the tick (or the owner)
    int32_t accountedSeconds = 0;
    uint32_t flags = 0;  // the arguments' flags without the started bit, then kPanelStarted

    // Takes the stored record when its byte 0 is this panel's id, else clears it and starts
    // anew; then derives the free amounts left.
    void LoadRecord(std::span<uint8_t, kScorePanelRecordSize> record);
    void SaveRecord(std::span<uint8_t, kScorePanelRecordSize> record) const;
    void ComputeBonus();
    // Moves the seconds counted since the last call into the time used; true when any were.
    bool AccountTime();
    // Folds the pending moves in; true when there were any.
    bool FoldMoves();

    bool ShowsMoves() const { return (flags & kPanelCountMoves) != 0; }
    bool ShowsTime() const { return (flags & kPanelCountTime) && !(flags & kPanelHideTime); }
    bool Started() const { return (flags & kPanelStarted) != 0; }
};

// "h:mm:ss" of a count of seconds (one hours digit for counts below ten hours).
std::string PuzzleTimeText(int seconds);

class PuzzleScorePanel : public Window {
public:
    PuzzleScorePanel(Window* parent, const PanelArgs& args);
    PuzzleScorePanel(Window* parent, int id, int baseBonus, int mode, int rate, int freeMoves,
                     int freeTime, int fontId, uint32_t flags);
    ~PuzzleScorePanel() override;

    void LoadRecord(std::span<uint8_t, kScorePanelRecordSize> record) { counts.LoadRecord(record); }
    void SaveRecord(std::span<uint8_t, kScorePanelRecordSize> record) const {
        counts.SaveRecord(record);
    }
    void Start();
    void StopTick();
    // mode bit 1: everything; bits 0 or 1: the values even when nothing changed. Nothing unless
    // started and at the Gamer play level.
    void Draw(Canvas* canvas, int mode);
    void ComputeBonus() { counts.ComputeBonus(); }
    // The game's 16-bit score += the bonus; the game state counts as changed.
    void AddToScore();
    void DrawTime(Canvas* canvas, int x, int y, int seconds);

    void OnTimer(int id) override;
    void Move(int x, int y) override;

    Rect PanelRect() const { return panelRect_; }
    int LabelWidth() const { return labelWidth_; }
    Font* PanelFont() const { return font_; }
    // The six shared label texts ("Bonus: " ... "Completion pts: ").
    static const char* Label(int n);

    // Owners read and write these directly (completion points, pending moves, seconds, flags).
    ScorePanelCounts counts;

private:
    void Build();
    int TextWidth(const char* text) const;

    Font* font_ = nullptr;
    Resource32* fontOwner_ = nullptr;
    Rect panelRect_;
    int labelWidth_ = 0;
    int labelIndent_ = 6;
};

// Sets the time used of the panel record in puzzle state buffer n to 0.
void ResetPuzzleTimeUsed(int n);
