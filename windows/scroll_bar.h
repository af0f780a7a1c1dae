// The scroll bar, vertical or horizontal: a range of integer positions with a page size, the
// press zones, the arrow and track repeats on window timer 0, the keys and the focus, and the
// drawn bar (bevelled arrows, track and thumb) with its geometry, the same along either axis.
// VScroll adds picture mode, HScroll an owner-drawn track.
#pragma once

#include "windows/scroll_picture.h"
#include "windows/window.h"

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

class ScrollBar : public Window {
public:
    static constexpr int kRepeatTimer = 0;
    static constexpr int kFirstRepeatMs = 250;
    static constexpr int kRepeatMs = 100;
    static constexpr int kThickness = 13;
    static constexpr int kMargin = 5;

    ~ScrollBar() override;

    void OnKeyDown(int key) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void OnTimer(int id) override;

    // Clamped to min .. end - page; returns the position stored.
    int SetPos(int pos);
    int GetPos() const { return pos_; }
    // The zone under (x, y), screen coordinates.
    int ParseMouse(int x, int y);
    // The drawn bar: the bevel, both arrows, the track and the thumb.
    void Paint() override;

    int Min() const { return min_; }
    int End() const { return end_; }
    int Page() const { return page_; }
    int PressZone() const { return pressZone_; }
    int IsRepeating() const { return timerRunning_; }

protected:
    explicit ScrollBar(bool vertical) : vertical_(vertical) {}

    // Where a dragged thumb's centre may go along the bar, and the pixels the range spans.
    struct DragRange {
        int first = 0;
        int last = 0;
        int travel = 0;
    };

    int Thickness() const;  // across the bar
    int Length() const;     // along the bar
    // The bar's first and last pixels along it (y for a vertical bar, x for a horizontal one)
    // and across it.
    int AlongStart() const { return vertical_ ? rect_.top : rect_.left; }
    int AlongEnd() const { return vertical_ ? rect_.bottom : rect_.right; }
    int AcrossStart() const { return vertical_ ? rect_.left : rect_.top; }
    int AcrossEnd() const { return vertical_ ? rect_.right : rect_.bottom; }
    // The rectangle from 'first' to 'last' along the bar and from 'near' to 'far' across it.
    Rect Span(int first, int last, int near, int far) const;
    // Moves the position as a release in the zone does; true when it changed.
    bool Step(int zone);
    void StopRepeat();
    void Notify();
    // The drawn thumb's first and last pixels along the bar for the range and position.
    void ComputeThumb();
    // The arrow of the zone (kZoneBack or kZoneOn), normal or pressed: a bevelled box, the head
    // of 1, 3, 5 and 7 pixels and a 3-wide stem.
    virtual void DrawArrow(Canvas* canvas, int zone, int normal);
    // The arrow of the zone drawn pressed or normal in a paint bracket of its own.
    void ShowArrow(int zone, int normal);
    // Whether (x, y), inside the bar's margin, is on the arrow of the zone.
    virtual bool InArrow(int zone, int x, int y) const;
    // Whether the track has zones (page back, thumb, page on); else only the arrows take presses.
    virtual bool HasTrackZones() const { return true; }
    // Draws the track (the rectangle between the arrows) for the bar; false: the bar draws it.
    virtual bool OwnerPaintsTrack(Canvas*, const Rect&) { return false; }
    virtual DragRange ThumbDragRange() const;
    // Whether a drag shows the exclusive-or outline of the thumb.
    virtual bool OutlinesDrag() const { return true; }
    // Follows a dragged thumb to (x, y): sets the position and paints.
    void DragThumb(int x, int y);
    // The thumb from a "TGA" resource of the program; false (and nothing changed) when missing.
    bool LoadThumbTGA(int resourceId, const char* who);

    int min_ = 0;
    int end_ = 0;
    int page_ = 0;
    int pos_ = 0;
    int pressZone_ = kZoneNone;
    int dragStart_ = 0;
    int timerRunning_ = 0;
    int firstTick_ = 0;
    int thumbFirst_ = -1;  // the thumb along the bar; -1 without a thumb
    int thumbLast_ = -1;
    ScrollPicture thumb_;
    int thumbWidth_ = 0;
    int thumbHeight_ = 0;

private:
    bool vertical_;
};
