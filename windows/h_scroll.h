// The horizontal scroll bar: the scroll bar along x. It has no picture mode and always owns its
// thumb picture; its SetRange never notifies; an owner-drawn bar leaves its track and thumb to
// the parent (OnOwnerDraw with control type 132) and has no track zones.
#pragma once

#include "windows/scroll_bar.h"

class Canvas;

class HScroll : public ScrollBar {
public:
    // width wide and 13 high at (x, y); a non-zero height sets the bottom to y + height - 1.
    HScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags);

    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeHScroll;
    int Type() override { return kType; }

    // Range and position as on the vertical bar; SetRange repaints on any change, silently.
    void SetRange(int first, int last, int page);
    void SetThumbTGA(int resourceId);

    int ThumbLeft() const { return thumbFirst_; }
    int ThumbRight() const { return thumbLast_; }

private:
    bool HasTrackZones() const override { return !IsOwnerDraw(); }
    bool OwnerPaintsTrack(Canvas* canvas, const Rect& track) override;
};
