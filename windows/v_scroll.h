// The vertical scroll bar: the scroll bar along y, a range of integer positions with a page size,
// two arrow buttons, a track and a thumb. Every change of the position the user makes is reported
// to the parent with OnCommand (bar, 400). The bar is drawn with bevels, or in picture mode from
// the caller's arrow, track and thumb pictures (the volume sliders). Held arrows and track repeat
// on window timer 0.
#pragma once

#include <memory>

#include "graphics/rect.h"
#include "windows/scroll_bar.h"

class Canvas;

// Which pictures SetGraphics hands over to the bar.
enum : int {
    kScrollOwnsThumb = 1,
    kScrollOwnsUp = 2,
    kScrollOwnsTrack = 4,
    kScrollOwnsDown = 8,
};

class VScroll : public ScrollBar {
public:
    // 13 wide and height high at (x, y); a non-zero width sets the right edge to x + width - 1.
    VScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags);

    void OnChar(int ch) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeVScroll;
    int Type() override { return kType; }
    void Paint() override;

    // The range first .. last (either order) with a page of values; see the notes in v_scroll.cpp.
    void SetRange(int first, int last, int page);
    // The thumb from a "TGA" resource of the program; a missing one changes nothing.
    void SetThumbTGA(int resourceId);
    // Picture mode: arrow pictures with their frames stacked (frames > 0) or side by side
    // (frames < 0), the track placed 'gap' pixels below the up arrow, the thumb; 'mask' names the
    // pictures the bar takes over (kScrollOwns...). Does not repaint.
    void SetGraphics(Canvas* up, int upFrames, Canvas* track, int gap, Canvas* down, int downFrames,
                     Canvas* thumb, int mask);

    int ThumbTop() const { return thumbFirst_; }
    int ThumbBottom() const { return thumbLast_; }
    int IsPictureMode() const { return pictureMode_; }
    Rect UpFrame() const { return upFrame_; }
    Rect DownFrame() const { return downFrame_; }
    int ThumbPictureWidth() const { return thumbWidth_; }
    int ThumbPictureHeight() const { return thumbHeight_; }

private:
    // The thumb's rows in picture mode, from the track and thumb pictures.
    void ComputePictureThumb();
    void PaintGraphics();
    // In picture mode an arrow with a picture is its picture, and only where it is not the key.
    void DrawArrow(Canvas* canvas, int zone, int normal) override;
    bool InArrow(int zone, int x, int y) const override;
    DragRange ThumbDragRange() const override;
    bool OutlinesDrag() const override { return !pictureMode_; }

    int pictureMode_ = 0;
    ScrollPicture up_;
    ScrollPicture track_;
    ScrollPicture down_;
    Rect upFrame_;
    Rect downFrame_;
    int gap_ = 0;
    int mask_ = 0;
};
