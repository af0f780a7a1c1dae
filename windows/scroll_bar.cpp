/*
 * Scroll bar logic kept along one axis: vertical_ picks whether "along" means y or x, and the Span
 * and Along/Across helpers let one set of geometry serve both directions. The position stays
 * between min_ and end_ - page_. A press records its zone from ParseMouse. Arrow and track presses
 * start timer 0, which fires first after 250 ms and then every 100 ms; each tick steps while the
 * cursor stays in the pressed zone, and the release steps once more. Thumb moves go through
 * DragThumb. Changes made with the mouse are painted first and then reported to the parent with
 * kScrollChanged. SetPos itself repaints but never notifies. Subclasses change the arrows, the
 * track and the drag range through the virtual hooks.
 */
#include "windows/scroll_bar.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "platform/cursor.h"
#include "platform/virtual_keys.h"
#include "windows/win_man.h"

ScrollBar::~ScrollBar() {
    // Kills a running repeat so no timer stays registered for this bar.
    StopRepeat();
}

int ScrollBar::Thickness() const {
    // The rectangle is inclusive, hence the +1: left 10, right 22 gives 13.
    return vertical_ ? std::abs(rect_.right - rect_.left) + 1
                     : std::abs(rect_.bottom - rect_.top) + 1;
}

int ScrollBar::Length() const {
    return vertical_ ? std::abs(rect_.bottom - rect_.top) + 1
                     : std::abs(rect_.right - rect_.left) + 1;
}

Rect ScrollBar::Span(int first, int last, int near, int far) const {
    return vertical_ ? Rect(near, first, far, last, 0) : Rect(first, near, last, far, 0);
}

void ScrollBar::Notify() {
    if (parent_ != nullptr) parent_->OnCommand(this, kScrollChanged);
}

void ScrollBar::StopRepeat() {
    if (timerRunning_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, kRepeatTimer);
    timerRunning_ = 0;
    firstTick_ = 0;
}

int ScrollBar::SetPos(int pos) {
    // The upper clamp comes first, so the minimum wins when the page is larger than the range:
    // with min 0, end 10 and page 20, every position becomes 0.
    if (pos > end_ - page_) pos = end_ - page_;
    if (pos < min_) pos = min_;
    const bool changed = pos != pos_;
    pos_ = pos;
    if (changed) Paint();
    return pos;
}

bool ScrollBar::Step(int zone) {
    int delta = 0;
    switch (zone) {
        case kZoneBack:
            delta = -1;
            break;
        case kZoneOn:
            delta = 1;
            break;
        case kZonePageBack:
            delta = -page_;
            break;
        case kZonePageOn:
            delta = page_;
            break;
        default:
            return false;
    }
    const int old = pos_;
    // The same clamp as SetPos. Page zones move by page_: position 3 with page 10 and end 50
    // becomes 13. It neither paints nor notifies; callers do both.
    pos_ = std::max(min_, std::min(pos_ + delta, end_ - page_));
    return pos_ != old;
}

// ---- geometry ----------------------------------------------------------------------------------

void ScrollBar::ComputeThumb() {
    // Stays -1 without a thumb. ParseMouse then finds no page-back or thumb zone, so the whole
    // track counts as page-on.
    thumbFirst_ = thumbLast_ = -1;
    const int w = Thickness();
    const int length = Length();
    const int span = end_ - page_ - min_;
    // The two arrows and the thumb need three thicknesses, and there must be a range to scroll.
    if (3 * w >= length || span <= 0) return;
    const int a = w - 1;
    const int travel = length - 3 * w + 2;
    // Example: thickness 13, length 113, min 0, end 100, page 20 give span 80 and travel 76.
    // Position 40 puts the thumb at start+50..+62, and position 80 at +88..+100, the track's last
    // pixel.
    thumbFirst_ = AlongStart() + a + (pos_ - min_) * travel / span;
    thumbLast_ = thumbFirst_ + a;
}

bool ScrollBar::InArrow(int zone, int x, int y) const {
    const int along = vertical_ ? y : x;
    const int w = Thickness();
    // Only the along coordinate is tested; ParseMouse has already checked the margin. With
    // thickness 13 the back arrow takes the first 12 pixels.
    return zone == kZoneBack ? along <= AlongStart() + w - 2 : along >= AlongEnd() - w + 2;
}

int ScrollBar::ParseMouse(int x, int y) {
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    if (x < l - kMargin || x > r + kMargin || y < t - kMargin || y > b + kMargin) return kZoneNone;
    // Once the thumb is pressed, any point inside the margin stays on the thumb, so a drag keeps
    // going when the pointer leaves the thumb.
    if (pressZone_ == kZoneThumb) return kZoneThumb;
    if (InArrow(kZoneBack, x, y)) return kZoneBack;
    const int along = vertical_ ? y : x;
    if (HasTrackZones()) {
        if (along < thumbFirst_) return kZonePageBack;
        if (along <= thumbLast_) return kZoneThumb;
    }
    if (InArrow(kZoneOn, x, y)) return kZoneOn;
    return HasTrackZones() ? kZonePageOn : kZoneNone;
}

// ---- painting ----------------------------------------------------------------------------------

void ScrollBar::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas == nullptr) {
        // EndPaint is called even without a canvas, so each BeginPaint is paired.
        pgWinMan->EndPaint();
        return;
    }
    // ParseMouse tests the thumb as it was at the last paint.
    ComputeThumb();
    const int a = Thickness() - 1;
    BevelRect(canvas, rect_, pgWinMan->InFocus() == this && IsEnabled());
    DrawArrow(canvas, kZoneBack, 1);
    DrawArrow(canvas, kZoneOn, 1);
    const int near = AcrossStart() + 1, far = AcrossEnd() - 1;
    const Rect track = Span(AlongStart() + a, AlongEnd() - a, near, far);
    // A track the owner draws gets neither the fill nor the thumb.
    if (!OwnerPaintsTrack(canvas, track)) {
        FillSolid(canvas, track.left, track.top, track.right, track.bottom, colors_.entry[0].Rgb());
        if (thumbFirst_ >= 0) {
            const Rect box = Span(thumbFirst_, thumbLast_, near, far);
            RaiseRect(canvas, box);
            if (Canvas* thumb = thumb_.Get()) {
                // Centres the picture in the thumb: a 13-pixel box and a 7-pixel picture start the
                // picture 3 pixels in.
                const int x = box.left + (box.right - box.left + 1) / 2 - thumb->width / 2;
                const int y = box.top + (box.bottom - box.top + 1) / 2 - thumb->height / 2;
                BlitWithOwnKey(canvas, x, y, thumb);
            }
        }
    }
    pgWinMan->EndPaint();
}

void ScrollBar::DrawArrow(Canvas* canvas, int zone, int normal) {
    const int a = Thickness() - 1;
    const bool back = zone == kZoneBack;
    const int first = back ? AlongStart() + 1 : AlongEnd() - a + 1;
    const int near = AcrossStart() + 1;
    const Rect box = Span(first, first + a - 2, near, near + a - 2);
    BevelRect(canvas, box, normal);
    FillSolid(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1,
              colors_.entry[0].Rgb());
    const uint32_t ink = IsEnabled() ? 0x000000 : colors_.entry[2].Rgb();
    const int shift = normal ? 0 : 1;
    // The tip along the bar; the head widens away from it, the stem follows the head.
    const int tip = first + (a - 1) / 2 + (back ? -4 : 3) + shift;
    const int away = back ? 1 : -1;
    const int middle = near + (a - 1) / 2 + shift;
    auto fill = [&](const Rect& r) { FillSolid(canvas, r.left, r.top, r.right, r.bottom, ink); };
    for (int i = 0; i < 4; ++i)
        fill(Span(tip + away * i, tip + away * i, middle - i, middle + i));
    // Ordered with min and max so Span gets first <= last in either direction.
    fill(Span(std::min(tip + away * 4, tip + away * 7), std::max(tip + away * 4, tip + away * 7),
              middle - 1, middle + 1));
}

void ScrollBar::ShowArrow(int zone, int normal) {
    if (!visible_ || pgWinMan == nullptr || (zone != kZoneBack && zone != kZoneOn)) return;
    Canvas* canvas = pgWinMan->BeginPaint(this);
    if (canvas != nullptr) DrawArrow(canvas, zone, normal);
    pgWinMan->EndPaint();
}

// ---- thumb drag --------------------------------------------------------------------------------

ScrollBar::DragRange ScrollBar::ThumbDragRange() const {
    const int w = Thickness();
    if (vertical_) {
        // Example: thickness 13 and length 113 give a range of top+19..top+93 over 74 pixels. The
        // cursor at top+56 gives position 40 when min is 0, end 100 and page 20, whose thumb
        // centre is at top+56.
        const int first = rect_.top + (w - 1) + w / 2 + 1;
        const int travel = Length() - 3 * w;
        return {first, first + travel, travel};
    }
    // The horizontal drag has always measured from one pixel nearer its first arrow, and ends
    // at its own limit, never before its first centre.
    const int first = rect_.left + (w - 1) + w / 2;
    return {first, std::max(first, rect_.right - w - w / 2 + 1), Length() - 3 * w + 1};
}

void ScrollBar::DragThumb(int x, int y) {
    const int w = Thickness();
    int at = vertical_ ? y : x;
    const DragRange range = ThumbDragRange();
    // A track no longer than the thumb leaves nowhere to drag to (and nothing to divide by).
    if (range.travel > 0) {
        at = std::clamp(at, range.first, range.last);
        // Integer division truncates. The clamp below covers a range where end - page is below
        // min.
        pos_ = min_ + (end_ - page_ - min_) * (at - range.first) / range.travel;
        pos_ = std::max(min_, std::min(pos_, end_ - page_));
    }
    Paint();
    // The outline is drawn in a bracket of its own after the paint, centred on the clamped cursor
    // rather than on the computed thumb.
    if (OutlinesDrag() && visible_ && pgWinMan != nullptr) {
        Canvas* canvas = pgWinMan->BeginPaint(this);
        if (canvas != nullptr) {
            canvas->SetInk(InkXor, -1);
            canvas->SetColor(0xFFFFFF);
            canvas->fillFlag = 0;
            const Rect box = Span(at - w / 2 - 1, at + w / 2, AcrossStart() + 1, AcrossEnd() - 1);
            canvas->Rectangle(box.left, box.top, box.right, box.bottom);
        }
        pgWinMan->EndPaint();
    }
}

// ---- mouse -------------------------------------------------------------------------------------

void ScrollBar::OnLBDown(int x, int y) {
    if (!IsEnabled()) return;
    // Paired with the release in OnLBUp.
    CaptureFocus(0);
    pressZone_ = ParseMouse(x, y);
    switch (pressZone_) {
        case kZoneBack:
            // At the limit the arrow stays raised.
            if (pos_ > min_) ShowArrow(kZoneBack, 0);
            break;
        case kZoneOn:
            if (pos_ < end_ - page_) ShowArrow(kZoneOn, 0);
            break;
        case kZoneThumb:
            dragStart_ = pos_;
            break;
        default:
            break;
    }
    if (pressZone_ == kZoneBack || pressZone_ == kZoneOn || pressZone_ == kZonePageBack ||
        pressZone_ == kZonePageOn) {
        // A full timer table leaves the press without repeats; the release still steps.
        StopRepeat();
        // The press itself does not step. A release within 250 ms steps once; a longer hold steps
        // on each tick as well.
        timerRunning_ =
            pgWinMan != nullptr ? pgWinMan->SetTimer(kFirstRepeatMs, kRepeatTimer, this) : 0;
        firstTick_ = 1;
    }
}

void ScrollBar::OnMouseMove(int x, int y) {
    if (pressZone_ == kZoneNone) return;
    int zone = ParseMouse(x, y);
    // A pointer outside the margin counts as still in the pressed zone, so it does not un-press.
    if (zone == kZoneNone) zone = pressZone_;
    if (zone != pressZone_) {
        // Moving onto another zone raises a pressed arrow and pauses the drag.
        if (pressZone_ == kZoneBack || pressZone_ == kZoneOn) ShowArrow(pressZone_, 1);
        return;
    }
    if (zone == kZoneBack) {
        if (pos_ > min_) ShowArrow(kZoneBack, 0);
        return;
    }
    if (zone == kZoneOn) {
        if (pos_ < end_ - page_) ShowArrow(kZoneOn, 0);
        return;
    }
    if (zone != kZoneThumb) return;
    const int old = pos_;
    DragThumb(x, y);
    if (pos_ != old) Notify();
}

void ScrollBar::OnLBUp(int x, int y) {
    StopRepeat();
    if (pgWinMan != nullptr && pgWinMan->FocusCapture() == this) ReleaseFocus();
    const int zone = ParseMouse(x, y);
    if (zone == kZoneBack || zone == kZoneOn) ShowArrow(zone, 1);
    const int pressed = pressZone_;
    pressZone_ = kZoneNone;
    if (pressed == kZoneNone) return;
    // Step ignores the thumb zone, so a thumb release only repaints, drawing the thumb at its
    // position over the last outline.
    const bool changed = zone == pressed && Step(zone);
    if (changed || pressed == kZoneThumb) Paint();
    if (changed) Notify();
}

void ScrollBar::OnTimer(int id) {
    if (id != kRepeatTimer) {
        Window::OnTimer(id);
        return;
    }
    if (firstTick_ && pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, kRepeatTimer);
        // The first tick swaps the 250 ms wait for the 100 ms repeat.
        timerRunning_ = pgWinMan->SetTimer(kRepeatMs, kRepeatTimer, this);
        firstTick_ = 0;
    }
    plat::POINT at;
    plat::GetCursorPos(&at);
    // Ticks while the cursor is off the pressed zone do nothing, but the timer keeps running. A
    // page repeat therefore stops once the thumb reaches the cursor.
    if (pressZone_ == kZoneNone || ParseMouse(at.x, at.y) != pressZone_) return;
    const bool changed = Step(pressZone_);
    if (changed) Paint();
    // Paint drew the arrows raised, so a held arrow is shown pressed again unless it has reached
    // its limit.
    if (pressZone_ == kZoneBack && pos_ > min_) ShowArrow(kZoneBack, 0);
    if (pressZone_ == kZoneOn && pos_ < end_ - page_) ShowArrow(kZoneOn, 0);
    if (changed) Notify();
}

// ---- keys and focus ----------------------------------------------------------------------------

void ScrollBar::OnKeyDown(int key) {
    if (!IsEnabled()) {
        if (parent_ != nullptr) parent_->OnKeyDown(key);
        return;
    }
    switch (key) {
        // Page keys move by one, as the arrows do, and notify even when the position is already at
        // its limit.
        case plat::VK_PRIOR:
        case plat::VK_UP:
            SetPos(pos_ - 1);
            Notify();
            return;
        case plat::VK_NEXT:
        case plat::VK_DOWN:
            SetPos(pos_ + 1);
            Notify();
            return;
        default:
            if (parent_ != nullptr) parent_->OnKeyDown(key);
            return;
    }
}

void ScrollBar::OnSetFocus() {
    if (IsEnabled()) Paint();
}

void ScrollBar::OnLooseFocus(int) {
    StopRepeat();
    Paint();
}

bool ScrollBar::LoadThumbTGA(int resourceId, const char* who) {
    // On failure the previous thumb and its size are kept.
    ImageFile picture(resourceId);
    std::unique_ptr<Canvas> canvas = PictureInScreenFormat(picture);
    if (canvas == nullptr) {
        DebugPrint(1, "%s::SetThumbTGA: no picture resource %d\n", who, resourceId);
        return false;
    }
    // Records the picture's size in its screen form.
    thumbWidth_ = canvas->width;
    thumbHeight_ = canvas->height;
    thumb_.Set(std::move(canvas));
    return true;
}
