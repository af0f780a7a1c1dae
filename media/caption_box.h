// The speech caption box: a box on the screen that shows the timed captions of a sound file's
// "Ttlr" block while the sound plays. The game screen owns one; the examine viewer borrows it
// and gives back its place, frame flags and colours.
//
// So far it holds its place, frame flags, colours and sound channel; showing captions is not
// built yet (Start says so and shows nothing).
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "windows/window.h"

class Canvas;

// Frame flags.
inline constexpr uint8_t kCaptionFill = 1;        // fill the box
inline constexpr uint8_t kCaptionBorder = 2;      // draw its border
inline constexpr uint8_t kCaptionKeepScreen = 4;  // leave the screen as it is when stopping

class CaptionBox {
public:
    CaptionBox() = default;
    virtual ~CaptionBox() = default;

    // Starts showing the captions of the file (entry 0 of its caption block), grabbing the
    // screen under the box when saveBackground is set.
    virtual void Start(const char* file, int saveBackground);
    // Stops showing captions and forgets the sound channel.
    virtual void Stop();
    // Moves and sizes the box.
    virtual void Place(int x, int y, int width, int height);
    // Draws the box and its current text onto the canvas.
    virtual void DrawTo(int flags, Canvas* canvas);
    // Draws the box on the screen.
    virtual void Paint();
    // The sound channel the captions follow, -1 none.
    void SetChannel(int channel) { channel_ = channel; }
    int Channel() const { return channel_; }

    void SetFillColor(Color24 colour) { fill_ = colour; }
    void GetFillColor(Color24* out) const {
        if (out != nullptr) *out = fill_;
    }
    void SetBorderColor(Color24 colour) { border_ = colour; }
    void SetBorderColor(uint8_t red, uint8_t green, uint8_t blue);
    void GetBorderColor(Color24* out) const {
        if (out != nullptr) *out = border_;
    }

    // The place (inclusive corners) and the frame flags.
    Rect rect{0, 0, 0, 0, 0};
    uint8_t frameFlags = kCaptionFill | kCaptionBorder;

private:
    Color24 fill_{};
    Color24 border_{};
    int channel_ = -1;
};
