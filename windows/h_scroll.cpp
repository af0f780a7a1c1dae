#include "windows/h_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "platform/cursor.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

HScroll::HScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags)
    : ScrollBar(false) {
    OpenWindow(x, y, width, kThickness, parent, id, flags);
    if (height != 0) rect_.bottom = y + height - 1;
}

// ---- range and position ------------------------------------------------------------------------

void HScroll::SetRange(int first, int last, int page) {
    const int oldMin = min_, oldEnd = end_, oldPage = page_, oldPos = pos_;
    min_ = std::min(first, last);
    end_ = std::max(first, last) + 1;
    page_ = std::clamp(page, 0, end_ - min_);
    if (pos_ > end_ - page_) pos_ = end_ - page_;
    if (pos_ < min_) pos_ = min_;
    if (min_ != oldMin || end_ != oldEnd || page_ != oldPage || pos_ != oldPos) Paint();
}

// ---- geometry ----------------------------------------------------------------------------------

void HScroll::ComputeThumb() {
    thumbLeft_ = thumbRight_ = -1;
    const int w = Thickness();
    const int length = Length();
    const int span = end_ - page_ - min_;
    if (3 * w >= length || span <= 0) return;
    const int a = w - 1;
    const int travel = length - 3 * w + 2;
    thumbLeft_ = rect_.left + a + (pos_ - min_) * travel / span;
    thumbRight_ = thumbLeft_ + a;
}

int HScroll::ParseMouse(int x, int y) {
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    if (x < l - kMargin || x > r + kMargin || y < t - kMargin || y > b + kMargin) return kZoneNone;
    if (pressZone_ == kZoneThumb) return kZoneThumb;
    const int w = Thickness();
    if (x <= l + w - 2) return kZoneBack;
    if (x >= r - w + 2) return kZoneOn;
    // The parent draws an owner-drawn bar's track: it has no track or thumb zones.
    if (IsOwnerDraw()) return kZoneNone;
    if (x < thumbLeft_) return kZonePageBack;
    if (x <= thumbRight_) return kZoneThumb;
    return kZonePageOn;
}

// ---- painting ----------------------------------------------------------------------------------

void HScroll::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    ComputeThumb();
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    const int w = Thickness();
    const int a = w - 1;
    if (pgWinMan->InFocus() == this && IsEnabled()) {
        RaiseRect(canvas, rect_);
    } else {
        LowerRect(canvas, rect_);
    }
    DrawLeftArrow(canvas, l + 1, t + 1, 1);
    DrawRightArrow(canvas, r - w + 2, t + 1, 1);
    if (IsOwnerDraw()) {
        if (parent_ != nullptr) {
            odstruct od;
            od.window = this;
            od.canvas = canvas;
            od.left = l + a;
            od.top = t + 1;
            od.right = r - a;
            od.bottom = b - 1;
            od.controlType = kOwnerDrawHScroll;
            od.controlId = id_;
            od.item = pos_;
            parent_->OnOwnerDraw(&od);
        }
    } else {
        FillSolid(canvas, l + a, t + 1, r - a, b - 1, colors_.entry[0].Rgb());
        if (thumbLeft_ >= 0) {
            RaiseRect(canvas, Rect(thumbLeft_, t + 1, thumbRight_, b - 1, 0));
            if (Canvas* thumb = thumb_.Get()) {
                const int x = thumbLeft_ + (thumbRight_ - thumbLeft_ + 1) / 2 - thumb->width / 2;
                const int y = (t + 1) + ((b - 1) - (t + 1) + 1) / 2 - thumb->height / 2;
                BlitWithOwnKey(canvas, x, y, thumb);
            }
        }
    }
    pgWinMan->EndPaint();
}

// A bevelled box with the arrow head of columns 1, 3, 5 and 7 pixels high and a 3-high stem.
void HScroll::DrawLeftArrow(Canvas* canvas, int x, int y, int normal) {
    const int a = Thickness() - 1;
    const Rect box(x, y, x + a - 2, y + a - 2, 0);
    if (normal) {
        RaiseRect(canvas, box);
    } else {
        LowerRect(canvas, box);
    }
    FillSolid(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1,
              colors_.entry[0].Rgb());
    const uint32_t ink = IsEnabled() ? 0x000000 : colors_.entry[2].Rgb();
    const int ax = x + (a - 1) / 2 - 4 + (normal ? 0 : 1);
    const int ay = y + (a - 1) / 2 + (normal ? 0 : 1);
    for (int col = 0; col < 4; ++col)
        FillSolid(canvas, ax + col, ay - col, ax + col, ay + col, ink);
    FillSolid(canvas, ax + 4, ay - 1, ax + 7, ay + 1, ink);
}

void HScroll::DrawRightArrow(Canvas* canvas, int x, int y, int normal) {
    const int a = Thickness() - 1;
    const Rect box(x, y, x + a - 2, y + a - 2, 0);
    if (normal) {
        RaiseRect(canvas, box);
    } else {
        LowerRect(canvas, box);
    }
    FillSolid(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1,
              colors_.entry[0].Rgb());
    const uint32_t ink = IsEnabled() ? 0x000000 : colors_.entry[2].Rgb();
    const int ax = x + (a - 1) / 2 + 3 + (normal ? 0 : 1);
    const int ay = y + (a - 1) / 2 + (normal ? 0 : 1);
    for (int col = 0; col < 4; ++col)
        FillSolid(canvas, ax - col, ay - col, ax - col, ay + col, ink);
    FillSolid(canvas, ax - 7, ay - 1, ax - 4, ay + 1, ink);
}

void HScroll::ShowArrow(int zone, int normal) {
    if (!visible_ || pgWinMan == nullptr || (zone != kZoneBack && zone != kZoneOn)) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas != nullptr) {
        if (zone == kZoneBack) {
            DrawLeftArrow(canvas, rect_.left + 1, rect_.top + 1, normal);
        } else {
            DrawRightArrow(canvas, rect_.right - Thickness() + 2, rect_.top + 1, normal);
        }
    }
    pgWinMan->EndPaint();
}

// ---- thumb drag --------------------------------------------------------------------------------

void HScroll::DragThumb(int x, int) {
    const int w = Thickness();
    const int c0 = rect_.left + (w - 1) + w / 2;
    const int travel = Length() - 3 * w + 1;
    if (travel > 0) {
        x = std::clamp(x, c0, std::max(c0, rect_.right - w - w / 2 + 1));
        pos_ = min_ + (end_ - page_ - min_) * (x - c0) / travel;
        pos_ = std::max(min_, std::min(pos_, end_ - page_));
    }
    Paint();
    if (visible_ && pgWinMan != nullptr) {
        Canvas* canvas = pgWinMan->BeginPaint(this);
        if (canvas != nullptr) {
            canvas->SetInk(InkXor, -1);
            canvas->SetColor(0xFFFFFF);
            canvas->fillFlag = 0;
            canvas->Rectangle(x - w / 2 - 1, rect_.top + 1, x + w / 2, rect_.bottom - 1);
        }
        pgWinMan->EndPaint();
    }
}

// ---- keys and focus ----------------------------------------------------------------------------

void HScroll::SetThumbTGA(int resourceId) {
    if (LoadThumbTGA(resourceId, "HScroll")) Paint();
}
