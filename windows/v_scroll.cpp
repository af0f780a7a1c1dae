/*
 * Implements the vertical bar's picture mode on top of ScrollBar. SetGraphics stores the arrow,
 * track and thumb pictures with their ownership bits and cuts each arrow picture into frames.
 * PaintGraphics draws the pictures keyed and recomputes the thumb rows from the position on every
 * paint. InArrow and ThumbDragRange use the same geometry, so hits and drags line up with what is
 * drawn. Outside picture mode each override passes to ScrollBar. SetRange keeps min_ <= pos_ <=
 * end_ - page_ and notifies the parent only when the position moved.
 */
#include "windows/v_scroll.h"

#include <algorithm>

#include "graphics/canvas.h"
#include "windows/win_man.h"

namespace {

// The rectangle of one frame of an arrow picture: frames stacked (count > 0) or side by side.
Rect ArrowFrame(const Canvas* picture, int frames) {
    // With no picture the frame is an inverted rectangle, and its FrameHeight is 0.
    if (picture == nullptr) return Rect(0, 0, -1, -1, 0);
    // No frames would divide by zero: the whole picture is the one frame.
    if (frames == 0) frames = 1;
    // Stacked: a 13x30 picture with 3 frames gives (0, 0)-(12, 9); side by side, frames = -2 on a
    // 26x10 picture gives the same rectangle.
    if (frames > 0) return Rect(0, 0, picture->width - 1, picture->height / frames - 1, 0);
    return Rect(0, 0, picture->width / -frames - 1, picture->height - 1, 0);
}

int FrameHeight(const Rect& frame) {
    return frame.bottom - frame.top + 1;
}

// The last frame of an arrow picture (drawn normal) or the first (pressed).
Rect ArrowSource(const Canvas* picture, const Rect& frame, int normal) {
    // Pressed uses the frame as cut, which is the top-left one.
    if (!normal) return frame;
    // Normal shifts the frame by whatever the picture has beyond one frame. With 3 stacked frames
    // of 10 rows in 30, dy = 20 and rows 20..29 are used; side by side, dx moves the frame to the
    // last column instead.
    const int dx = picture->width - (frame.right - frame.left + 1);
    const int dy = picture->height - FrameHeight(frame);
    return Rect(frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy, 0);
}

}  // namespace

VScroll::VScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags)
    : ScrollBar(true) {
    // The window opens kThickness wide; a non-zero width then overwrites the right edge.
    OpenWindow(x, y, kThickness, height, parent, id, flags);
    if (width != 0) {
        rect_.right = x + width - 1;
        rect_.bottom = y + height - 1;
    }
}

// ---- range and position ------------------------------------------------------------------------

void VScroll::SetRange(int first, int last, int page) {
    const int oldMin = min_;
    const int oldEnd = end_;
    const int oldPage = page_;
    const int oldPos = pos_;
    // end_ is one past the last value: SetRange(10, 0, 3) gives min_ 0 and end_ 11.
    min_ = std::min(first, last);
    end_ = std::max(first, last) + 1;
    // A negative page would let the position run past the end.
    page_ = std::clamp(page, 0, end_ - min_);
    // The lower clamp comes first, so when the page covers the whole span (end_ - page_ == min_)
    // the position ends at min_. In the example above, page 3 allows positions 0..8.
    if (pos_ < min_) pos_ = min_;
    if (pos_ > end_ - page_) pos_ = end_ - page_;
    // A moved position both notifies and repaints, then returns so the repaint is not done twice.
    if (pos_ != oldPos) {
        Notify();
        Paint();
        return;
    }
    // A change of the end alone repaints only when the old or the new minimum is non-zero.
    const bool endMatters = end_ != oldEnd && (oldMin != 0 || min_ != 0);
    if (min_ != oldMin || page_ != oldPage || endMatters) Paint();
}

// ---- geometry ----------------------------------------------------------------------------------

void VScroll::ComputePictureThumb() {
    // -1 marks "no thumb". When the page covers the range (span <= 0) PaintGraphics then leaves
    // the thumb out.
    thumbFirst_ = thumbLast_ = -1;
    const int span = end_ - page_ - min_;
    if (span <= 0) return;
    const int trackHeight = track_.Get() != nullptr ? track_.Get()->height : 0;
    const int thumbHeight = thumb_.Get() != nullptr ? thumb_.Get()->height : 0;
    const int travel = trackHeight - thumbHeight;
    const int uh = FrameHeight(upFrame_) - 1;
    // Example: min_ 0, end_ 11, page 1 gives span 10; track 100 and thumb 10 rows give travel 90;
    // a 13-row up frame gives uh 12; gap 2, top 0. At pos 5: 45 + 12 + 5 + 0 + 2 + 1 = 65, so the
    // thumb is rows 60..69. At pos 0 it starts at row 15, the track's first row.
    const int centre = (pos_ - min_) * travel / span + uh + thumbHeight / 2 + rect_.top + gap_ + 1;
    thumbFirst_ = centre - thumbHeight / 2;
    thumbLast_ = thumbFirst_ + thumbHeight - 1;
}

bool VScroll::InArrow(int zone, int x, int y) const {
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    // The column is clamped into the bar so the pixel lookup stays inside the picture's width.
    const int xIn = std::clamp(x, l, r);
    if (zone == kZoneBack) {
        if (Canvas* up = up_.Get())
            return y <= t + FrameHeight(upFrame_) - 1 && IsSolidPixel(up, xIn - l, y - t);
    } else if (Canvas* down = down_.Get()) {
        const int fh = FrameHeight(downFrame_);
        // Rows are counted up from the bar's bottom: y == b tests the frame's last row, fh - 1.
        return y >= b - fh + 1 && IsSolidPixel(down, xIn - l, fh - 1 - (b - y));
    }
    // A zone without a picture uses ScrollBar's own arrow test.
    return ScrollBar::InArrow(zone, x, y);
}

// ---- painting ----------------------------------------------------------------------------------

void VScroll::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    if (pictureMode_) {
        PaintGraphics();
        return;
    }
    ScrollBar::Paint();
}

void VScroll::PaintGraphics() {
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    // Recomputed here so the drawn thumb always follows pos_.
    ComputePictureThumb();
    const int uh = FrameHeight(upFrame_) - 1;
    DrawArrow(canvas, kZoneBack, 1);
    DrawArrow(canvas, kZoneOn, 1);
    if (Canvas* track = track_.Get()) {
        // The track starts one row below the up arrow plus the gap, the same row that
        // ComputePictureThumb uses for the minimum position. It is drawn before the thumb so the
        // thumb lies on top.
        BlitKeyed(canvas, rect_.left, rect_.top + uh + gap_ + 1, track,
                  Rect(0, 0, track->width - 1, track->height - 1, 0), 252, 0, 252);
    }
    Canvas* thumb = thumb_.Get();
    if (thumb != nullptr && thumbFirst_ != -1) {
        BlitKeyed(canvas, rect_.left, thumbFirst_, thumb,
                  Rect(0, 0, thumb->width - 1, thumb->height - 1, 0), 252, 0, 252);
    }
    pgWinMan->EndPaint();
}

void VScroll::DrawArrow(Canvas* canvas, int zone, int normal) {
    if (zone == kZoneBack) {
        if (Canvas* up = up_.Get()) {
            BlitKeyed(canvas, rect_.left, rect_.top, up, ArrowSource(up, upFrame_, normal), 252, 0,
                      252);
            return;
        }
    } else if (Canvas* down = down_.Get()) {
        // The down arrow is aligned with the bar's bottom edge.
        BlitKeyed(canvas, rect_.left, rect_.bottom - FrameHeight(downFrame_) + 1, down,
                  ArrowSource(down, downFrame_, normal), 252, 0, 252);
        return;
    }
    // An arrow without a picture falls back to ScrollBar's drawing.
    ScrollBar::DrawArrow(canvas, zone, normal);
}

// ---- thumb drag --------------------------------------------------------------------------------

ScrollBar::DragRange VScroll::ThumbDragRange() const {
    if (!pictureMode_) return ScrollBar::ThumbDragRange();
    const int trackHeight = track_.Get() != nullptr ? track_.Get()->height : 0;
    const int thumbHeight = thumb_.Get() != nullptr ? thumb_.Get()->height : 0;
    const int travel = trackHeight - thumbHeight;
    // This is the same thumb centre that ComputePictureThumb gives at pos_ == min_, so in the
    // example above the drag runs from 20 to 110 over a travel of 90.
    const int first = rect_.top + FrameHeight(upFrame_) - 1 + gap_ + thumbHeight / 2 + 1;
    return {first, first + travel, travel};
}

// ---- keys and focus ----------------------------------------------------------------------------

void VScroll::OnChar(int ch) {
    // Keys are passed straight to the parent.
    if (parent_ != nullptr) parent_->OnChar(ch);
}

// ---- pictures ----------------------------------------------------------------------------------

void VScroll::SetThumbTGA(int resourceId) {
    if (!LoadThumbTGA(resourceId, "VScroll")) return;
    // The bar takes ownership of the thumb it loaded itself.
    mask_ |= kScrollOwnsThumb;
    Paint();
}

void VScroll::SetGraphics(Canvas* up, int upFrames, Canvas* track, int gap, Canvas* down,
                          int downFrames, Canvas* thumb, int mask) {
    // Each picture's ownership comes from its own bit in mask.
    up_.Set(up, (mask & kScrollOwnsUp) != 0);
    track_.Set(track, (mask & kScrollOwnsTrack) != 0);
    down_.Set(down, (mask & kScrollOwnsDown) != 0);
    thumb_.Set(thumb, (mask & kScrollOwnsThumb) != 0);
    // A null thumb keeps the earlier thumb sizes.
    if (thumb != nullptr) {
        thumbWidth_ = thumb->width;
        thumbHeight_ = thumb->height;
    }
    upFrame_ = ArrowFrame(up, upFrames);
    downFrame_ = ArrowFrame(down, downFrames);
    gap_ = gap;
    // The mask is replaced whole, so a thumb bit set by SetThumbTGA goes unless mask carries it
    // again.
    mask_ = mask;
    pictureMode_ = 1;
}
