#include "windows/mouse_man.h"

#include <algorithm>

#include "core/app_active.h"
#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "platform/cursor.h"
#include "platform/direct_draw_surface.h"
#include "platform/keyboard.h"
#include "platform/timers.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"
#include "windows/win_man.h"

namespace {

constexpr plat::UINT kStepMs = 50;
constexpr plat::UINT kStepResolutionMs = 10;
// The timer runs only where the system timer is at least this fine.
constexpr plat::UINT kFinestPeriodNeeded = 8;

constexpr int kStandardShapes[5] = {plat::IDC_ARROW, plat::IDC_WAIT, plat::IDC_SIZENS,
                                    plat::IDC_SIZENWSE, plat::IDC_SIZEWE};

int ScreenWidth(const Canvas* canvas) {
    return canvas != nullptr ? canvas->width : 640;
}

int ScreenHeight(const Canvas* canvas) {
    return canvas != nullptr ? canvas->height : 480;
}

// The virtual key of button 0 (primary) or 1 (secondary) under the swap setting.
int ButtonKey(int button) {
    const bool swapped = plat::GetSystemMetrics(plat::SM_SWAPBUTTON) != 0;
    const bool left = (button == 0) != swapped;
    return left ? plat::VK_LBUTTON : plat::VK_RBUTTON;
}

// Raises the cursor-change guard unless an outer call holds it, and lowers it only if it raised
// it.
class GuardScope {
public:
    explicit GuardScope(std::atomic<int>& guard) : guard_(guard) {
        raised_ = guard_.exchange(1) == 0;
    }
    ~GuardScope() {
        if (raised_) guard_.store(0);
    }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

private:
    std::atomic<int>& guard_;
    bool raised_ = false;
};

}  // namespace

// A flag raised for the length of an interface operation; lowered on every return.
class MouseMan::FlagScope {
public:
    explicit FlagScope(std::atomic<int>& flag) : flag_(flag) { flag_.store(1); }
    ~FlagScope() { flag_.store(0); }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::atomic<int>& flag_;
};

MouseMan::MouseMan(Canvas* screen) : current_(plat::GetCursor()) {
    current_.kind = MouseCursor::kCurrentWindows;
    if (screen != nullptr) {
        drawCanvas_ = screen->CreateAlias();
        if (drawCanvas_ != nullptr) {
            // The alias starts with the screen's drawing state; the pointer copies pixels as they
            // are and has no pattern of its own.
            drawCanvas_->SetPattern(nullptr);
            drawCanvas_->SetKeySkip(0);
            drawCanvas_->SetInk(InkCopy, -1);
        }
    }
    ResetConfinement();

    plat::TIMECAPS caps;
    if (plat::timeGetDevCaps(&caps, sizeof caps) == plat::TIMERR_NOERROR &&
        caps.wPeriodMin <= kFinestPeriodNeeded) {
        periodBegun_ = plat::timeBeginPeriod(kStepMs) == plat::TIMERR_NOERROR;
        timerId_ = plat::timeSetEvent(kStepMs, kStepResolutionMs, MouseTimerProc,
                                      reinterpret_cast<plat::DWORD_PTR>(this), plat::TIME_PERIODIC);
        if (timerId_ == 0) DebugPrint(1, "MouseMan: no pointer timer\n");
    }
}

MouseMan::~MouseMan() {
    // Waits for a step in progress, so that no step sees the canvases go.
    if (timerId_ != 0) plat::timeKillEvent(timerId_);
    timerId_ = 0;
    if (periodBegun_) plat::timeEndPeriod(kStepMs);
    plat::ClipCursor(nullptr);
}

void MouseMan::MouseTimerProc(plat::UINT, plat::UINT, plat::DWORD_PTR user, plat::DWORD_PTR,
                              plat::DWORD_PTR) {
    // The manager comes with the tick rather than from the window manager, which the interface
    // thread may be building or tearing down meanwhile.
    auto* self = reinterpret_cast<MouseMan*>(user);
    if (self != nullptr && gWindowActive.load() != 0) self->AnimateCursor();
}

// ---- drawing steps -----------------------------------------------------------------------------

bool MouseMan::BeginDrawing() {
    if (drawCanvas_ == nullptr) return false;
    const int locked = drawCanvas_->Lock(nullptr);
    savedClip_ = drawCanvas_->clip;
    savedOriginX_ = drawCanvas_->originX;
    savedOriginY_ = drawCanvas_->originY;
    drawCanvas_->clip = Rect(0, 0, drawCanvas_->width - 1, drawCanvas_->height - 1, 0);
    drawCanvas_->originX = 0;
    drawCanvas_->originY = 0;
    return locked != 0;
}

void MouseMan::EndDrawing() {
    if (drawCanvas_ == nullptr) return;
    screenChanges_.fetch_add(1, std::memory_order_relaxed);
    drawCanvas_->clip = savedClip_;
    drawCanvas_->originX = savedOriginX_;
    drawCanvas_->originY = savedOriginY_;
    drawCanvas_->Unlock(drawCanvas_->PixelBytes().data());
}

void MouseMan::Erase(int x, int y) {
    if (drawn_ == 0 || current_.valid == 0 || saveUnder_ == nullptr) return;
    drawCanvas_->BlitPart(x - current_.hotspotX, y - current_.hotspotY, saveUnder_.get(), 0, 0,
                          current_.frameWidth - 1, current_.frameHeight - 1);
}

void MouseMan::Save(int x, int y) {
    const int w = current_.frameWidth;
    const int h = current_.frameHeight;
    if (current_.valid == 0 || saveUnder_ == nullptr || w < 1 || h < 1) {
        drawn_ = 0;
        return;
    }
    const int left = x - current_.hotspotX;
    const int top = y - current_.hotspotY;
    saveUnder_->BlitPart(0, 0, drawCanvas_.get(), left, top, left + w - 1, top + h - 1);
    drawn_ = 1;
}

void MouseMan::Draw(int x, int y) {
    current_.Draw(drawCanvas_.get(), x, y);
}

void MouseMan::TakeDownForChange() {
    if (current_.kind == MouseCursor::kCurrentWindows) {
        plat::ShowCursor(0);
        return;
    }
    if (!IsSoftware()) return;
    FlagScope busy(busy_);
    if (drawn_ != 0) {
        if (BeginDrawing()) Erase(x_, y_);
        EndDrawing();
    }
    drawn_ = 0;
}

void MouseMan::GrowSaveUnder(int width, int height) {
    if (saveUnder_ != nullptr && width <= saveWidth_ && height <= saveHeight_) return;
    if (drawCanvas_ == nullptr) return;
    saveWidth_ = std::max(saveWidth_, width);
    saveHeight_ = std::max(saveHeight_, height);
    saveUnder_ = drawCanvas_->CreateCompatible(saveWidth_, saveHeight_);
    if (saveUnder_ == nullptr) DebugPrint(1, "MouseMan: no save-under canvas\n");
    drawn_ = 0;
}

// ---- cursors -----------------------------------------------------------------------------------

void MouseMan::ApplyDescription(const MouseCursor& description) {
    current_.CopyFrom(description);
    if (current_.IsWindows()) {
        current_.kind = MouseCursor::kCurrentWindows;
        plat::SetCursor(current_.handle);
        if (showCount_.load() > 0) plat::ShowCursor(1);
        return;
    }
    current_.kind = MouseCursor::kCurrentPicture;
    GrowSaveUnder(current_.frameWidth, current_.frameHeight);
    if (showCount_.load() <= 0) return;
    FlagScope busy(busy_);
    plat::POINT at;
    plat::GetCursorPos(&at);
    if (BeginDrawing()) {
        x_ = at.x;
        y_ = at.y;
        Save(x_, y_);
        Draw(x_, y_);
    }
    EndDrawing();
}

void MouseMan::SetCursor(const MouseCursor* description) {
    GuardScope guard(changing_);
    if (description == nullptr || description->kind == MouseCursor::kNone) return;
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    // The same picture again keeps its animation going; a platform cursor always applies.
    if (description->IsPicture() && description->canvas == current_.canvas) return;
    if (showCount_.load() > 0) TakeDownForChange();
    ApplyDescription(*description);
}

void MouseMan::SetCursor(plat::HCURSOR handle) {
    GuardScope guard(changing_);
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    const bool shown = showCount_.load() > 0;
    if (shown) TakeDownForChange();
    current_.SetWindowsCursor(handle);
    current_.kind = MouseCursor::kCurrentWindows;
    plat::SetCursor(handle);
    if (shown) plat::ShowCursor(1);
}

void MouseMan::SetCursor(int number) {
    GuardScope guard(changing_);
    if (number >= 0 && number < 5) {
        SetCursor(plat::LoadCursor(nullptr, kStandardShapes[number]));
        return;
    }
    if (number != 5 && number != 6) return;
    std::unique_ptr<MouseCursor>& cached = number == 5 ? arrow_ : wait_;
    if (cached == nullptr) {
        auto built = std::make_unique<MouseCursor>();
        built->SetCursor(number, nullptr);
        if (built->valid == 0) return;
        cached = std::move(built);
    }
    SetCursor(cached.get());
}

int MouseMan::CursorNumber() {
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    if (current_.IsPicture()) {
        if (arrow_ != nullptr && current_.canvas == arrow_->canvas) return 5;
        if (wait_ != nullptr && current_.canvas == wait_->canvas) return 6;
        return -1;
    }
    for (int number = 0; number < 5; ++number) {
        if (current_.handle == plat::LoadCursor(nullptr, kStandardShapes[number])) return number;
    }
    return -1;
}

void MouseMan::GetCursor(MouseCursor* out) {
    if (out == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    out->CopyFrom(current_);
}

// ---- showing and hiding ------------------------------------------------------------------------

void MouseMan::ShowMouse() {
    FlagScope busy(busy_);
    // The count changes under the lock: a step that saw the new count before the pointer was
    // drawn would draw it first, and the save below would then take the pointer for the screen.
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    const int count = ++showCount_;
    if (gAppActive.load() == 0 || count != 1) return;
    if (current_.kind == MouseCursor::kCurrentWindows) {
        plat::ShowCursor(1);
        return;
    }
    if (!IsSoftware()) return;
    plat::POINT at;
    plat::GetCursorPos(&at);
    if (BeginDrawing()) {
        x_ = at.x;
        y_ = at.y;
        Save(x_, y_);
        Draw(x_, y_);
    }
    EndDrawing();
}

void MouseMan::HideMouse(int erase) {
    FlagScope hiding(hiding_);
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    const int count = --showCount_;
    if (gAppActive.load() == 0 || count != 0) return;
    if (current_.kind == MouseCursor::kCurrentWindows) {
        plat::ShowCursor(0);
        return;
    }
    if (!IsSoftware()) return;
    if (drawn_ != 0 && erase != 0) {
        if (BeginDrawing()) Erase(x_, y_);
        EndDrawing();
    }
    drawn_ = 0;
}

void MouseMan::ForceShow(int count) {
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    if (showCount_.load() <= 0) {
        showCount_.store(0);
        ShowMouse();
    }
    if (count > 0) showCount_.store(count);
}

void MouseMan::ForceHide(int count, int erase) {
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    if (showCount_.load() > 0) {
        showCount_.store(1);
        HideMouse(erase);
    }
    if (count <= 0) showCount_.store(count);
}

// ---- position ----------------------------------------------------------------------------------

void MouseMan::KeepPlaceWhileInactive(int x, int y) {
    // Nothing reaches the screen while the application is inactive (and reactivation moves the
    // pointer before it is live again): a drawn picture keeps its recorded place, to be taken
    // down there by the next paint bracket or move; one not drawn just follows.
    if (drawn_ == 0) {
        x_ = x;
        y_ = y;
    }
}

void MouseMan::MouseMoved(int x, int y) {
    FlagScope moving(moving_);
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    if (gAppActive.load() == 0) {
        KeepPlaceWhileInactive(x, y);
        return;
    }
    if (IsSoftware() && (x != x_ || y != y_) && showCount_.load() > 0) {
        if (BeginDrawing()) {
            Erase(x_, y_);
            Save(x, y);
            Draw(x, y);
        } else {
            // The save-under belongs to the old place; put back at the new one it would paint
            // wrong pixels there.
            drawn_ = 0;
        }
        EndDrawing();
    }
    x_ = x;
    y_ = y;
}

void MouseMan::SetMousePos(int x, int y) {
    plat::SetCursorPos(x, y);
    FlagScope moving(moving_);
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    if (!IsSoftware() || showCount_.load() < 1) return;
    if (gAppActive.load() == 0) {
        KeepPlaceWhileInactive(x, y);
        return;
    }
    if (BeginDrawing()) {
        Erase(x_, y_);
        x_ = x;
        y_ = y;
        Save(x_, y_);
        Draw(x_, y_);
    }
    EndDrawing();
}

void MouseMan::GetMousePos(int* x, int* y) const {
    plat::POINT point;
    plat::GetCursorPos(&point);
    if (x != nullptr) *x = point.x;
    if (y != nullptr) *y = point.y;
}

Point MouseMan::Position() {
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    return Point(x_, y_);
}

// ---- animation ---------------------------------------------------------------------------------

void MouseMan::AnimateCursor() {
    // One step at a time: a step that finds another running gives up its tick.
    int idle = 0;
    if (!animating_.compare_exchange_strong(idle, 1)) return;
    struct Lower {
        std::atomic<int>& flag;
        ~Lower() { flag.store(0); }
    } lower{animating_};
    if (changing_.load() || busy_.load() || hiding_.load() || moving_.load()) return;
    // Never waits: a paint or an interface operation holding the lock keeps its screen.
    std::unique_lock<std::recursive_mutex> hold(screenLock_, std::try_to_lock);
    if (!hold.owns_lock()) return;
    if (!IsSoftware() || showCount_.load() <= 0) return;
    MouseCursor& c = current_;
    if (c.mode == MouseCursor::kStay && c.frame == 0) return;  // a played-once strip at rest
    if (--c.countdown > 0) return;
    c.countdown = c.delay;
    const int next = c.frame + 1;
    if (next < c.frameCount) {
        c.frame = next;
    } else {
        // Back and forth runs the negative indices down to 0 again.
        c.frame = c.mode == MouseCursor::kBackAndForth ? 2 - c.frameCount : 0;
    }
    plat::POINT at;
    plat::GetCursorPos(&at);
    if (BeginDrawing()) {
        Erase(x_, y_);
        x_ = at.x;
        y_ = at.y;
        Save(x_, y_);
        Draw(x_, y_);
    }
    EndDrawing();
}

// ---- buttons -----------------------------------------------------------------------------------

int MouseMan::IsButtonDown(int button, int clear) {
    const int down = (plat::GetAsyncKeyState(ButtonKey(button)) & 0x8000) != 0 ? 1 : 0;
    if (clear != 0 && pgWinMan != nullptr) pgWinMan->ClearMouseMessages(nullptr);
    return down;
}

int MouseMan::WasButtonPressed(int button) {
    return (plat::GetAsyncKeyState(ButtonKey(button)) & 1) != 0 ? 1 : 0;
}

int MouseMan::LeftButtonDown() {
    return (plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0x8000) != 0 ? 1 : 0;
}

int MouseMan::LeftButtonUp() {
    return LeftButtonDown() ? 0 : 1;
}

// ---- confinement and questions -----------------------------------------------------------------

void MouseMan::ConfineMouse(int left, int top, int right, int bottom) {
    plat::RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right + 1;  // the system's rectangles leave right and bottom out
    rect.bottom = bottom + 1;
    plat::ClipCursor(&rect);
}

void MouseMan::ConfineToScreen() {
    ConfineMouse(0, 0, ScreenWidth(drawCanvas_.get()) - 1, ScreenHeight(drawCanvas_.get()) - 1);
}

void MouseMan::SetConfinement(const Rect& rect) {
    confinement_ = rect;
    ConfineMouse(rect.left, rect.top, rect.right, rect.bottom);
}

void MouseMan::ResetConfinement() {
    SetConfinement(
        Rect(0, 0, ScreenWidth(drawCanvas_.get()) - 1, ScreenHeight(drawCanvas_.get()) - 1, 0));
}

Window* MouseMan::MouseWindow(int x, int y) {
    return pgWinMan != nullptr ? pgWinMan->MouseWindow(x, y) : nullptr;
}

void MouseMan::CursorRect(Rect* out) {
    if (out == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    const int left = x_ - current_.hotspotX;
    const int top = y_ - current_.hotspotY;
    *out = Rect(left, top, left + current_.frameWidth, top + current_.frameHeight, 0);
}

void MouseMan::SaveUnder() {
    std::lock_guard<std::recursive_mutex> hold(screenLock_);
    if (drawn_ == 0 || current_.valid == 0 || drawCanvas_ == nullptr) return;
    const int savedDrawn = drawn_;
    BeginDrawing();
    Save(x_, y_);
    EndDrawing();
    drawn_ = savedDrawn;
}
