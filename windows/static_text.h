// The static text control (type 2048): a text word-wrapped to the control's width, left-aligned
// (style 0x10), right-aligned (0x4000, which wins) or centred, '&' marking an underlined hot
// key. It takes no focus and sends no notifications; the input it gets goes to its parent.
#pragma once

#include "windows/window.h"

class Canvas;

class StaticText : public Window {
public:
    // A wrapped line holds at most this many characters; a longer run is broken there.
    static constexpr int kLineMax = 255;

    StaticText(const char* text, int x, int y, int width, int height, Window* parent, int id,
               unsigned long flags);

    // 1: '&' marks the hot key and is not drawn (the default); 0: every character is drawn.
    void ParseAmpersand(int on) { parseAmpersand_ = on; }
    int ParsesAmpersand() const { return parseAmpersand_; }
    // Kept for callers; no drawing reads it.
    void NoRestore() { noRestore_ = 1; }

    // The height of the whole text wrapped to 'width' (negative: the control's own width):
    // font height + 1 per line, 0 without text.
    int GetFullTextHeight(int width);

    // The next line of 'text' that fits 'width' pixels in the canvas's anti-aliased font, into
    // 'line' (kLineMax + 1 bytes). Returns where the rest begins, or null when the line holds the
    // rest of the text, or when a first character is wider than 'width' (the line is empty).
    static const char* GetLine(const char* text, char* line, int width, const Canvas* canvas);

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeStaticText;
    int Type() override { return kType; }
    void Paint() override;

private:
    int parseAmpersand_ = 1;
    int noRestore_ = 0;
};
