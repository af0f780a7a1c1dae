// The base of the dialog puzzles (keypads, telephone, briefcase, braille, gears, clocks, brain,
// letter puzzles, terminal, verses, pass picture): one row of PuzzleInfo names the dialog, its
// pictures, answer, score settings and help topic. On top of what every puzzle screen does
// (PuzzleScreen), it draws the dialog on its background picture, keeps up to ten frame strips,
// animates one, labels the Exit button, writes messages into controls, repaints dirty rectangles
// from the background and shows the other player's solution.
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
#include "puzzles/puzzle_screen.h"

class AAFont;
class Canvas;
class Font;

inline constexpr int kPuzzleRows = 20;
inline constexpr int kPuzzleFrames = 10;
inline constexpr int kPuzzleSoundSlots = kPuzzleSlotCount;
inline constexpr int kPuzzleDirtyRects = 40;
inline constexpr int kPuzzleAnswerSize = 40;
inline constexpr int kPuzzleMessageControl = 2044;
inline constexpr int kPuzzleAnimControl = 2045;

// Puzzle-state buffer layout after the panel record.
inline constexpr int kPuzzleOnceOffset = 17;
inline constexpr int kPuzzleScreenDataOffset = 21;

// The strip animation's timer.
inline constexpr int kPuzzleAnimTimer = 100;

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

class PuzzleDlg : public PuzzleScreen {
public:
    explicit PuzzleDlg(int row);
    ~PuzzleDlg() override;

    virtual void DisplaySolution(const char* text, int data);
    // Dialog coordinates. When the list is full the rectangle joins the last one, so nothing is
    // lost.
    virtual void AddDirtyRect(int left, int top, int right, int bottom);
    virtual void FlushDirtyRects();

    void ShowMessage(int control, int stringId, Font* font, uint32_t rgb, int flags);
    void ShowMessageAA(int control, int stringId, AAFont* font, uint32_t rgb, int flags);
    void ClearControl(int control);

    void OnChar(int ch) override;
    void OnMouseMove(int x, int y) override;
    void OnTimer(int id) override;
    void Paint() override;

    const PuzzleInfo* Info() const { return info_; }
    // Frame picture n, null when it is missing: screens check before drawing from it.
    Canvas* Frame(int n) const;
    int FrameCells(int n) const;
    const char* Answer() const { return answer_; }
    uint8_t* ScreenData() const {
        return state_ != nullptr ? state_ + kPuzzleScreenDataOffset : nullptr;
    }
    int DirtyCount() const { return dirtyCount_; }
    const Rect& DirtyRect(int n) const { return dirty_[n]; }

protected:
    // The row's pictures, texts and state; false for a row outside the table or without its
    // background.
    bool Load() override;
    void Init() override;
    // The row's dialog id, or none for a row outside the table.
    static int TemplateOf(int row);
    void LabelExit();
    uint8_t* OnceByte() const override;
    void PointerBeforeHelp() override;
    void PointerAfterHelp() override;
    // Not called by the game: reached through the message dispatcher alone. 36904: byte 0 the
    // outcome; 36908: a text ended by its terminator and a 32-bit value.
    void OnNetMessage(int type, const uint8_t* bytes, size_t size) override;

    const PuzzleInfo* info_ = nullptr;
    std::array<std::unique_ptr<Canvas>, kPuzzleFrames> frames_;
    std::array<int, kPuzzleFrames> frameCells_{};
    int frameCount_ = 0;
    int animCounter_ = 1;
    int animFrame_ = 0;
    uint8_t flags_ = 0;
    AAFont* aaFont_ = nullptr;
    Color24 exitColor_;
    int exitDx_ = 0;
    int exitDy_ = 0;
    Window* messageControl_ = nullptr;
    char answer_[kPuzzleAnswerSize + 1] = {};
    std::array<Rect, kPuzzleDirtyRects> dirty_{};
    int dirtyCount_ = 0;
    // The pointer's show count before help.
    int helpShowCount_ = 1;

private:
    int askedRow_;  // the row the screen was made for, checked by Load
};
