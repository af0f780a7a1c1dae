#include "windows/v_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "platform/cursor.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

namespace {

// The rectangle of one frame of an arrow picture: frames stacked (count > 0) or side by side.
Rect ArrowFrame(const Canvas* picture, int frames) {
    if (picture == nullptr) return Rect(0, 0, -1, -1, 0);
    // No frames would divide by zero: the whole picture is the one frame.
    if (frames == 0) frames = 1;
    if (frames > 0) return Rect(0, 0, picture->width - 1, picture->height / frames - 1, 0);
    return Rect(0, 0, picture->width / -frames - 1, picture->height - 1, 0);
}

int FrameHeight(const Rect& frame) {
    return frame.bottom - frame.top + 1;
}

// The last frame of an arrow picture (drawn normal) or the first (pressed).
Rect ArrowSource(const Canvas* picture, const Rect& frame, int normal) {
    if (!normal) return frame;
    const int dx = picture->width - (frame.right - frame.left + 1);
    const int dy = picture->height - FrameHeight(frame);
    return Rect(frame.left + dx, frame.top + dy, frame.right + dx, frame.bottom + dy, 0);
}

}  // namespace

VScroll::VScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags)
    : ScrollBar(true) {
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
    min_ = std::min(first, last);
    end_ = std::max(first, last) + 1;
    // A negative page would let the position run past the end.
    page_ = std::clamp(page, 0, end_ - min_);
    if (pos_ < min_) pos_ = min_;
    if (pos_ > end_ - page_) pos_ = end_ - page_;
    if (pos_ != oldPos) {
        Notify();
        Paint();
        return;
    }
    const bool endMatters = end_ != oldEnd && (oldMin != 0 || min_ != 0);
    if (min_ != oldMin || page_ != oldPage || endMatters) Paint();
}

// ---- geometry ----------------------------------------------------------------------------------

void VScroll::ComputeThumb() {
    thumbTop_ = thumbBottom_ = -1;
    const int w = Thickness();
    const int h = Length();
    const int span = end_ - page_ - min_;
    if (3 * w >= h || span <= 0) return;
    const int a = w - 1;
    const int travel = h - 3 * w + 2;
    thumbTop_ = rect_.top + a + (pos_ - min_) * travel / span;
    thumbBottom_ = thumbTop_ + a;
}

void VScroll::ComputePictureThumb() {
    thumbTop_ = thumbBottom_ = -1;
    const int span = end_ - page_ - min_;
    if (span <= 0) return;
    const int trackHeight = track_.Get() != nullptr ? track_.Get()->height : 0;
    const int thumbHeight = thumb_.Get() != nullptr ? thumb_.Get()->height : 0;
    const int travel = trackHeight - thumbHeight;
    const int uh = FrameHeight(upFrame_) - 1;
    const int centre = (pos_ - min_) * travel / span + uh + thumbHeight / 2 + rect_.top + gap_ + 1;
    thumbTop_ = centre - thumbHeight / 2;
    thumbBottom_ = thumbTop_ + thumbHeight - 1;
}

int VScroll::ParseMouse(int x, int y) {
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    if (x < l - kMargin || x > r + kMargin || y < t - kMargin || y > b + kMargin) return kZoneNone;
    if (pressZone_ == kZoneThumb) return kZoneThumb;
    const int a = Thickness() - 1;
    const int xIn = std::clamp(x, l, r);
    if (Canvas* up = up_.Get()) {
        if (y <= t + FrameHeight(upFrame_) - 1 && IsSolidPixel(up, xIn - l, y - t))
            return kZoneBack;
    } else if (y <= t + a - 1) {
        return kZoneBack;
    }
    if (y < thumbTop_) return kZonePageBack;
    if (y <= thumbBottom_) return kZoneThumb;
    if (Canvas* down = down_.Get()) {
        const int fh = FrameHeight(downFrame_);
        if (y >= b - fh + 1 && IsSolidPixel(down, xIn - l, fh - 1 - (b - y))) return kZoneOn;
        return kZonePageOn;
    }
    return y >= b - Thickness() + 2 ? kZoneOn : kZonePageOn;
}

// ---- painting ----------------------------------------------------------------------------------

void VScroll::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    if (pictureMode_) {
        PaintGraphics();
        return;
    }
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    ComputeThumb();
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    const int a = Thickness() - 1;
    if (pgWinMan->InFocus() == this && IsEnabled()) {
        RaiseRect(canvas, rect_);
    } else {
        LowerRect(canvas, rect_);
    }
    DrawUpArrow(canvas, 1);
    DrawDownArrow(canvas, 1);
    FillSolid(canvas, l + 1, t + a, r - 1, b - a, colors_.entry[0].Rgb());
    if (thumbTop_ >= 0) {
        RaiseRect(canvas, Rect(l + 1, thumbTop_, r - 1, thumbBottom_, 0));
        if (Canvas* thumb = thumb_.Get()) {
            const int x = (l + 1) + ((r - 1) - (l + 1) + 1) / 2 - thumb->width / 2;
            const int y = thumbTop_ + (thumbBottom_ - thumbTop_ + 1) / 2 - thumb->height / 2;
            BlitWithOwnKey(canvas, x, y, thumb);
        }
    }
    pgWinMan->EndPaint();
}

void VScroll::PaintGraphics() {
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    ComputePictureThumb();
    const int uh = FrameHeight(upFrame_) - 1;
    DrawUpArrow(canvas, 1);
    DrawDownArrow(canvas, 1);
    if (Canvas* track = track_.Get()) {
        BlitKeyed(canvas, rect_.left, rect_.top + uh + gap_ + 1, track,
                  Rect(0, 0, track->width - 1, track->height - 1, 0), 252, 0, 252);
    }
    Canvas* thumb = thumb_.Get();
    if (thumb != nullptr && thumbTop_ != -1) {
        BlitKeyed(canvas, rect_.left, thumbTop_, thumb,
                  Rect(0, 0, thumb->width - 1, thumb->height - 1, 0), 252, 0, 252);
    }
    pgWinMan->EndPaint();
}

// The drawn arrow: a bevelled box, the arrow head of 1, 3, 5 and 7 pixels and a 3-wide stem.
void VScroll::DrawUpArrow(Canvas* canvas, int normal) {
    const int l = rect_.left, t = rect_.top;
    if (Canvas* up = up_.Get()) {
        BlitKeyed(canvas, l, t, up, ArrowSource(up, upFrame_, normal), 252, 0, 252);
        return;
    }
    const int a = Thickness() - 1;
    const Rect box(l + 1, t + 1, l + a - 1, t + a - 1, 0);
    if (normal) {
        RaiseRect(canvas, box);
    } else {
        LowerRect(canvas, box);
    }
    FillSolid(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1,
              colors_.entry[0].Rgb());
    const uint32_t ink = IsEnabled() ? 0x000000 : colors_.entry[2].Rgb();
    const int ax = l + 1 + (a - 1) / 2 + (normal ? 0 : 1);
    const int ay = t + 1 + (a - 1) / 2 - 4 + (normal ? 0 : 1);
    for (int row = 0; row < 4; ++row)
        FillSolid(canvas, ax - row, ay + row, ax + row, ay + row, ink);
    FillSolid(canvas, ax - 1, ay + 4, ax + 1, ay + 7, ink);
}

void VScroll::DrawDownArrow(Canvas* canvas, int normal) {
    const int l = rect_.left, b = rect_.bottom;
    if (Canvas* down = down_.Get()) {
        BlitKeyed(canvas, l, b - FrameHeight(downFrame_) + 1, down,
                  ArrowSource(down, downFrame_, normal), 252, 0, 252);
        return;
    }
    const int a = Thickness() - 1;
    const Rect box(l + 1, b - a + 1, l + a - 1, b - 1, 0);
    if (normal) {
        RaiseRect(canvas, box);
    } else {
        LowerRect(canvas, box);
    }
    FillSolid(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1,
              colors_.entry[0].Rgb());
    const uint32_t ink = IsEnabled() ? 0x000000 : colors_.entry[2].Rgb();
    const int ax = l + 1 + (a - 1) / 2 + (normal ? 0 : 1);
    const int ay = b - a + 1 + (a - 1) / 2 + 3 + (normal ? 0 : 1);
    for (int row = 0; row < 4; ++row)
        FillSolid(canvas, ax - row, ay - row, ax + row, ay - row, ink);
    FillSolid(canvas, ax - 1, ay - 7, ax + 1, ay - 4, ink);
}

void VScroll::ShowArrow(int zone, int normal) {
    if (!visible_ || pgWinMan == nullptr || (zone != kZoneBack && zone != kZoneOn)) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas != nullptr) {
        if (zone == kZoneBack) {
            DrawUpArrow(canvas, normal);
        } else {
            DrawDownArrow(canvas, normal);
        }
    }
    pgWinMan->EndPaint();
}

// ---- thumb drag --------------------------------------------------------------------------------

void VScroll::DragThumb(int, int y) {
    const int w = Thickness();
    int travel = 0;
    int c0 = 0;
    if (pictureMode_) {
        const int trackHeight = track_.Get() != nullptr ? track_.Get()->height : 0;
        const int thumbHeight = thumb_.Get() != nullptr ? thumb_.Get()->height : 0;
        travel = trackHeight - thumbHeight;
        c0 = rect_.top + FrameHeight(upFrame_) - 1 + gap_ + thumbHeight / 2 + 1;
    } else {
        travel = Length() - 3 * w;
        c0 = rect_.top + (w - 1) + w / 2 + 1;
    }
    // A track no longer than the thumb leaves nowhere to drag to (and nothing to divide by).
    if (travel > 0) {
        y = std::clamp(y, c0, c0 + travel);
        pos_ = min_ + (end_ - page_ - min_) * (y - c0) / travel;
        pos_ = std::max(min_, std::min(pos_, end_ - page_));
    }
    Paint();
    if (!pictureMode_ && visible_ && pgWinMan != nullptr) {
        Canvas* canvas = pgWinMan->BeginPaint(this);
        if (canvas != nullptr) {
            canvas->SetInk(InkXor, -1);
            canvas->SetColor(0xFFFFFF);
            canvas->fillFlag = 0;
            canvas->Rectangle(rect_.left + 1, y - w / 2 - 1, rect_.right - 1, y + w / 2);
        }
        pgWinMan->EndPaint();
    }
}

// ---- keys and focus ----------------------------------------------------------------------------

void VScroll::OnChar(int ch) {
    if (parent_ != nullptr) parent_->OnChar(ch);
}

// ---- pictures ----------------------------------------------------------------------------------

void VScroll::SetThumbTGA(int resourceId) {
    if (!LoadThumbTGA(resourceId, "VScroll")) return;
    mask_ |= kScrollOwnsThumb;
    Paint();
}

void VScroll::SetGraphics(Canvas* up, int upFrames, Canvas* track, int gap, Canvas* down,
                          int downFrames, Canvas* thumb, int mask) {
    up_.Set(up, (mask & kScrollOwnsUp) != 0);
    track_.Set(track, (mask & kScrollOwnsTrack) != 0);
    down_.Set(down, (mask & kScrollOwnsDown) != 0);
    thumb_.Set(thumb, (mask & kScrollOwnsThumb) != 0);
    if (thumb != nullptr) {
        thumbWidth_ = thumb->width;
        thumbHeight_ = thumb->height;
    }
    upFrame_ = ArrowFrame(up, upFrames);
    downFrame_ = ArrowFrame(down, downFrames);
    gap_ = gap;
    mask_ = mask;
    pictureMode_ = 1;
}
