// The base of the dialog puzzles (keypads, telephone, briefcase, braille, gears, clocks, brain,
// letter puzzles, terminal, verses, pass picture): one row of PuzzleInfo names the dialog, its
// pictures, answer, score settings and help topic. The base draws the dialog on its background
// picture, keeps up to ten frame strips and fifteen sounds, plays narration with captions, shows
// the score panel at the Gamer level, ends on the hidden skip sequence, wraps F1 and F4, repaints
// dirty rectangles from the background, pays the points once per game and keeps the puzzle's
// state in the game state between visits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/sound_source.h"
#include "graphics/rect.h"
#include "puzzles/puzzle_score_panel.h"
#include "puzzles/puzzle_shared.h"
#include "windows/dialog.h"

class AAFont;
class CaptionBox;
class Canvas;
struct FileEntry;
class Font;

inline constexpr int kPuzzleRows = 20;
inline constexpr int kPuzzleFrames = 10;
inline constexpr int kPuzzleSoundSlots = kPuzzleSlotCount;
inline constexpr int kPuzzleDirtyRects = 40;
inline constexpr int kPuzzleAnswerSize = 40;
inline constexpr int kPuzzleMessageControl = 2044;
inline constexpr int kPuzzleAnimControl = 2045;
inline constexpr uint32_t kPuzzleKeyRgb = 0xFC00FC;  // (252, 0, 252)

// The outcome a screen leaves in PuzzleOutcome.
inline constexpr uint8_t kPuzzleOpen = 0;
inline constexpr uint8_t kPuzzleSolved = 1;
inline constexpr uint8_t kPuzzleSkipped = 3;
inline constexpr uint8_t kPuzzleLost = 5;

// Puzzle-state buffer layout after the panel record.
inline constexpr int kPuzzleOnceOffset = 17;
inline constexpr int kPuzzleScreenDataOffset = 21;

// Timers of the base.
inline constexpr int kPuzzleAnimTimer = 100;
inline constexpr int kPuzzleNarrationTimer = 101;
inline constexpr int kPuzzleFirstTickTimer = 231;

struct PuzzleInfo {
    uint32_t dialog;
    const char* library;
    const char* background;
    const char* frameFormat;
    uint8_t frameCount;
    uint8_t cellsPerFrame;
    uint8_t flags;  // bit 0: animate a strip in control 2045 every 500 ms
    uint8_t animFrame;
    uint32_t stateIndex;
    uint8_t exitColor[3];  // red, green, blue
    int8_t exitOffset[2];  // x, y
    uint32_t answerId;
    const char* skip;
    PanelArgs panel;
    int32_t award[2];  // Entertainment, Gamer
    int32_t extra[2];
    uint8_t captionBorder[3];
    uint32_t helpTopic;
};

extern const PuzzleInfo kPuzzleInfo[kPuzzleRows];

// What F1 runs (in every puzzle family): by default the help system's topic screen over the
// dialog, through the game host; a test may register its own.
using PuzzleHelpFunction = void (*)(Window* dialog, int topic);
void SetPuzzleHelp(PuzzleHelpFunction show);

// The longest time a wait on a sound or a narration lasts when its channel never stops.
inline constexpr uint32_t kPuzzleWaitCapMs = 120000;

class PuzzleDlg : public Dialog {
public:
    explicit PuzzleDlg(int row);
    ~PuzzleDlg() override;

    // Set when construction failed; the launcher then destroys the dialog without running it.
    int Failed() const { return failed_; }

    virtual void DisplaySolution(const char* text, int data);
    virtual void PaintSurround();
    virtual void RestoreState();
    virtual void SaveState();
    // Dialog coordinates. When the list is full the rectangle joins the last one, so nothing is
    // lost.
    virtual void AddDirtyRect(int left, int top, int right, int bottom);
    virtual void FlushDirtyRects();

    void LoadSounds(const char* library, const char* format, int count, int first);
    void LoadSound(const char* library, const char* member, int slot);
    void LoadSoundMember(FileEntry* library, const char* member, int slot);
    void PlaySound(int slot, int wait);
    void PlayNarration(int directory, int file, int wait);
    void ShowMessage(int control, int stringId, Font* font, uint32_t rgb, int flags);
    void ShowMessageAA(int control, int stringId, AAFont* font, uint32_t rgb, int flags);
    void ClearControl(int control);
    void CheckSkipKey(int ch);
    // The skip sequence without ending the dialog: true when the character completed it (the
    // outcome is then 3 and the points are gone); for screens that go on after a skip.
    bool FeedSkipKey(int ch);
    void AwardPoints();
    void HandleNetMessage(int message, const void* data, size_t size);

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnMouseMove(int x, int y) override;
    void OnTimer(int id) override;
    void Paint() override;

    int Row() const { return row_; }
    const PuzzleInfo* Info() const { return info_; }
    Canvas* Background() const { return background_.get(); }
    // Frame picture n, null when it is missing: screens check before drawing from it.
    Canvas* Frame(int n) const;
    int FrameCells(int n) const;
    PuzzleScorePanel* Panel() { return panel_ ? &*panel_ : nullptr; }
    const char* Answer() const { return answer_; }
    int Award() const { return award_; }
    int Extra() const { return extra_; }
    int SkipPosition() const { return skipPosition_; }
    uint8_t* StateBuffer() const { return state_; }
    uint8_t* ScreenData() const {
        return state_ != nullptr ? state_ + kPuzzleScreenDataOffset : nullptr;
    }
    uint32_t ChannelMask() const { return sounds_.Mask(); }
    int DirtyCount() const { return dirtyCount_; }
    const Rect& DirtyRect(int n) const { return dirty_[n]; }
    int NarrationChannel() const { return sounds_.NarrationChannel(); }

    uint8_t onceFlags = 0;
    uint8_t pendingOnceFlags = 0;  // become once-only flags when the narration ends

protected:
    void Init() override;
    // The row's dialog id, or none for a row outside the table.
    static int TemplateOf(int row);
    void LabelExit();

    int row_ = -1;
    const PuzzleInfo* info_ = nullptr;
    std::unique_ptr<Canvas> background_;
    std::array<std::unique_ptr<Canvas>, kPuzzleFrames> frames_;
    std::array<int, kPuzzleFrames> frameCells_{};
    int frameCount_ = 0;
    int animCounter_ = 1;
    int animFrame_ = 0;
    uint8_t flags_ = 0;
    Font* font_ = nullptr;
    AAFont* aaFont_ = nullptr;
    Color24 exitColor_;
    int exitDx_ = 0;
    int exitDy_ = 0;
    int helpTopic_ = 0;
    uint8_t* state_ = nullptr;
    std::optional<PuzzleScorePanel> panel_;
    Window* messageControl_ = nullptr;
    int award_ = 0;
    int extra_ = 0;
    char answer_[kPuzzleAnswerSize + 1] = {};
    int skipPosition_ = 0;
    const char* skip_ = nullptr;
    PuzzleSoundSet sounds_;
    Color24 captionBorder_;
    std::array<Rect, kPuzzleDirtyRects> dirty_{};
    int dirtyCount_ = 0;
    int failed_ = 0;
};
