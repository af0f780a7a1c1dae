// The countdown of the timed piece puzzles: "Time Remaining:" and the seconds left, drawn at the
// screen's top-left corner whatever the window's own rectangle is. Once a second it takes one off
// and tells its owner through OnCommand(clock, 0); the owner redraws it.
#pragma once

#include <cstdint>
#include <string>

#include "windows/string_ids.h"
#include "windows/window.h"

class Canvas;
class Font;
class Resource32;

inline constexpr int kPuzzleClockId = 5000;

// The last n characters of the time text "h:mm:ss" of s seconds.
std::string PuzzleTimeTail(int seconds, int n);

class PuzzleClock : public Window {
public:
    PuzzleClock(Window* owner, int id);
    ~PuzzleClock() override;

    void Start();
    void Stop();
    // full: also the label.
    void DrawTime(int full);
    // The time's last n characters at (x, y) in the canvas's colour; the rest of 'width' black.
    void DrawTimeTail(Canvas* canvas, int x, int y, int width, int n, int seconds);

    void OnTimer(int id) override;
    void Paint() override { DrawTime(1); }

    int Running() const { return running_; }
    int LabelWidth() const { return labelWidth_; }
    Font* ClockFont() const { return font_; }

    int32_t secondsLeft = 0;  // set and read by the owner

private:
    int TextWidth(const char* text) const;

    int running_ = 0;
    Font* font_ = nullptr;
    Resource32* fontOwner_ = nullptr;
    char label_[31] = {};
    int labelWidth_ = 0;
};
