/*
 * Implements the horizontal scroll bar on top of ScrollBar. It fixes its thickness on opening,
 * normalises the range it is given, and hands an owner-drawn track to the parent.
 */
#include "windows/h_scroll.h"

#include <algorithm>

#include "graphics/canvas.h"

HScroll::HScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags)
    : ScrollBar(false) {
    OpenWindow(x, y, width, kThickness, parent, id, flags);
    // The bottom is inclusive, so a height of 20 at y 5 ends at row 24.
    if (height != 0) rect_.bottom = y + height - 1;
}

void HScroll::SetRange(int first, int last, int page) {
    // With first 10, last 0 and page 50, min becomes 0 and end 11. The page is clamped to 11, so
    // the position is forced to 0. It repaints only if one of these values changed.
    const int oldMin = min_, oldEnd = end_, oldPage = page_, oldPos = pos_;
    min_ = std::min(first, last);
    end_ = std::max(first, last) + 1;
    page_ = std::clamp(page, 0, end_ - min_);
    if (pos_ > end_ - page_) pos_ = end_ - page_;
    if (pos_ < min_) pos_ = min_;
    if (min_ != oldMin || end_ != oldEnd || page_ != oldPage || pos_ != oldPos) Paint();
}

// The parent draws an owner-drawn bar's track, told the position.
bool HScroll::OwnerPaintsTrack(Canvas* canvas, const Rect& track) {
    if (!IsOwnerDraw()) return false;
    // The position travels in the item field, so the parent can place the thumb.
    odstruct od = OwnerDrawRequest(kOwnerDrawHScroll, track, 0);
    od.canvas = canvas;
    od.item = pos_;
    AskOwner(od);
    return true;
}

void HScroll::SetThumbTGA(int resourceId) {
    if (LoadThumbTGA(resourceId, "HScroll")) Paint();
}
