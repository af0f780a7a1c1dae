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
    StopRepeat();
}

int ScrollBar::Thickness() const {
    return vertical_ ? std::abs(rect_.right - rect_.left) + 1
                     : std::abs(rect_.bottom - rect_.top) + 1;
}

int ScrollBar::Length() const {
    return vertical_ ? std::abs(rect_.bottom - rect_.top) + 1
                     : std::abs(rect_.right - rect_.left) + 1;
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
    pos_ = std::max(min_, std::min(pos_ + delta, end_ - page_));
    return pos_ != old;
}

// ---- mouse -------------------------------------------------------------------------------------

void ScrollBar::OnLBDown(int x, int y) {
    if (!IsEnabled()) return;
    CaptureFocus(0);
    pressZone_ = ParseMouse(x, y);
    switch (pressZone_) {
        case kZoneBack:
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
        timerRunning_ =
            pgWinMan != nullptr ? pgWinMan->SetTimer(kFirstRepeatMs, kRepeatTimer, this) : 0;
        firstTick_ = 1;
    }
}

void ScrollBar::OnMouseMove(int x, int y) {
    if (pressZone_ == kZoneNone) return;
    int zone = ParseMouse(x, y);
    if (zone == kZoneNone) zone = pressZone_;
    if (zone != pressZone_) {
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
        timerRunning_ = pgWinMan->SetTimer(kRepeatMs, kRepeatTimer, this);
        firstTick_ = 0;
    }
    plat::POINT at;
    plat::GetCursorPos(&at);
    if (pressZone_ == kZoneNone || ParseMouse(at.x, at.y) != pressZone_) return;
    const bool changed = Step(pressZone_);
    if (changed) Paint();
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
    ImageFile picture(resourceId);
    std::unique_ptr<Canvas> canvas = PictureInScreenFormat(picture);
    if (canvas == nullptr) {
        DebugPrint(1, "%s::SetThumbTGA: no picture resource %d\n", who, resourceId);
        return false;
    }
    thumbWidth_ = canvas->width;
    thumbHeight_ = canvas->height;
    thumb_.Set(std::move(canvas));
    return true;
}
