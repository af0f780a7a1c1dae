// The vertical scroll bar: a range of integer positions with a page size, two arrow buttons, a
// track and a thumb. Every change of the position the user makes is reported to the parent with
// OnCommand (bar, 400). The bar is drawn with bevels, or in picture mode from the caller's arrow,
// track and thumb pictures (the volume sliders). Held arrows and track repeat on window timer 0.
#pragma once

#include <memory>

#include "graphics/rect.h"
#include "windows/scroll_picture.h"
#include "windows/window.h"

class Canvas;

enum : int {
    kScrollChanged = 400,
};

// Zones of a press on a scroll bar.
enum : int {
    kZoneNone = 0,  // outside the bar and its 5-pixel margin
    kZoneBack = 1,  // up (left) arrow
    kZoneOn = 2,    // down (right) arrow
    kZoneThumb = 3,
    kZonePageBack = 4,  // track above (left of) the thumb
    kZonePageOn = 5,    // track below (right of) the thumb
};

// Which pictures SetGraphics hands over to the bar.
enum : int {
    kScrollOwnsThumb = 1,
    kScrollOwnsUp = 2,
    kScrollOwnsTrack = 4,
    kScrollOwnsDown = 8,
};

class VScroll : public Window {
public:
    static constexpr int kRepeatTimer = 0;
    static constexpr int kFirstRepeatMs = 250;
    static constexpr int kRepeatMs = 100;
    static constexpr int kThickness = 13;
    static constexpr int kMargin = 5;

    // 13 wide and height high at (x, y); a non-zero width sets the right edge to x + width - 1.
    VScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags);
    ~VScroll() override;

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void OnTimer(int id) override;
    int Type() override { return kTypeVScroll; }
    void Paint() override;

    // The range first .. last (either order) with a page of values; see the notes in v_scroll.cpp.
    void SetRange(int first, int last, int page);
    // Clamped to min .. end - page; returns the position stored.
    int SetPos(int pos);
    int GetPos() const { return pos_; }
    // The thumb from a "TGA" resource of the program; a missing one changes nothing.
    void SetThumbTGA(int resourceId);
    // Picture mode: arrow pictures with their frames stacked (frames > 0) or side by side
    // (frames < 0), the track placed 'gap' pixels below the up arrow, the thumb; 'mask' names the
    // pictures the bar takes over (kScrollOwns...). Does not repaint.
    void SetGraphics(Canvas* up, int upFrames, Canvas* track, int gap, Canvas* down, int downFrames,
                     Canvas* thumb, int mask);

    // The zone under (x, y), screen coordinates.
    int ParseMouse(int x, int y);

    int Min() const { return min_; }
    int End() const { return end_; }
    int Page() const { return page_; }
    int ThumbTop() const { return thumbTop_; }
    int ThumbBottom() const { return thumbBottom_; }
    int PressZone() const { return pressZone_; }
    int IsPictureMode() const { return pictureMode_; }
    int IsRepeating() const { return timerRunning_; }
    Rect UpFrame() const { return upFrame_; }
    Rect DownFrame() const { return downFrame_; }
    int ThumbPictureWidth() const { return thumbWidth_; }
    int ThumbPictureHeight() const { return thumbHeight_; }

private:
    int Thickness() const;  // W
    int Length() const;     // H
    // The thumb's rows for the current range and position, as Paint computes them.
    void ComputeThumb();
    void ComputePictureThumb();
    void PaintGraphics();
    void DrawUpArrow(Canvas* canvas, int normal);
    void DrawDownArrow(Canvas* canvas, int normal);
    // The arrow drawn pressed or normal in a paint bracket of its own.
    void ShowArrow(int zone, int normal);
    // Moves the position as a release in the zone does; true when it changed.
    bool Step(int zone);
    void StopRepeat();
    void Notify();
    // Whether the picture's pixel at (x, y) is something other than its key (outside: the key).
    static bool IsSolid(Canvas* picture, int x, int y);

    int min_ = 0;
    int end_ = 0;
    int page_ = 0;
    int pos_ = 0;
    int thumbTop_ = -1;
    int thumbBottom_ = -1;
    int pressZone_ = kZoneNone;
    int dragStart_ = 0;
    int timerRunning_ = 0;
    int firstTick_ = 0;
    int pictureMode_ = 0;
    ScrollPicture up_;
    ScrollPicture track_;
    ScrollPicture down_;
    ScrollPicture thumb_;
    Rect upFrame_;
    Rect downFrame_;
    int gap_ = 0;
    int thumbWidth_ = 0;
    int thumbHeight_ = 0;
    int mask_ = 0;
};
