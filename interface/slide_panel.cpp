/*
 * Drives a panel docked to one screen edge through its states: a thin closed line, a hover tab, a
 * timed open with a slide-in, an auto-close countdown once the pointer leaves, and a slide-out
 * that closes fully or leaves a peek strip. OnHitTest moves the states on from pointer positions,
 * and the window manager's timers end the hover and the auto-close through OnTimer. Open and Close
 * call the derived hooks in a fixed order around the slide. The screen under the open rectangle is
 * saved before the panel covers it, then put back or freed as the panel closes; while a room is
 * showing, it is taken from a rendered frame instead.
 */
#include "interface/slide_panel.h"

#include <algorithm>

#include "core/debug_log.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "platform/clock.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

namespace {

// The software arrow.
constexpr int kArrowPointer = 5;

// Prefers the window manager's screen canvas and falls back to the global one; the result may
// still be null.
Canvas* Screen() {
    if (pgWinMan != nullptr && pgWinMan->Screen() != nullptr) return pgWinMan->Screen();
    return pgScreenCanvas;
}

// Columns sx0..sx1 and rows sy0..sy1 of the picture at (x, y), cut to the picture and skipping
// its magenta; a range that leaves the picture moves the drawing with it.
void DrawPart(Canvas* target, int x, int y, Canvas* picture, int sx0, int sy0, int sx1, int sy1) {
    if (target == nullptr || picture == nullptr) return;
    // Clipping moves the drawing with the range. For example, with sx0 = -2 the drawing starts at
    // column 0 of the picture and lands at x + 2, so each column stays where the full range would
    // have put it.
    const int cx0 = std::max(sx0, 0), cy0 = std::max(sy0, 0);
    const int cx1 = std::min(sx1, picture->width - 1), cy1 = std::min(sy1, picture->height - 1);
    if (cx0 > cx1 || cy0 > cy1) return;
    BlitKeyed(target, x + cx0 - sx0, y + cy0 - sy0, picture, Rect(cx0, cy0, cx1, cy1, 0), 252, 0,
              252);
}

// Busy-waits until 'ms' have passed since 'start', pumping nothing; the yield lets a virtual
// clock move on.
void WaitSince(uint32_t start, uint32_t ms) {
    // Sleep(0) only yields, so each call blocks the caller for the whole interval.
    while (!plat::TicksElapsed(start, plat::GetTickCount(), ms))
        plat::Sleep(0);
}

// A room of a running game is on the screen, so a 3-D frame can be drawn under the panel.
bool RoomShowing() {
    // Only then can SlideOut render a 3-D frame and take the background under the panel from it.
    return pgWorldView != nullptr && gGameState.gameActive != 0 &&
           gGameState.Word(kRoomOffset) != 0 && gGameState.Byte(kSceneActiveOffset) == 0;
}

}  // namespace

SlidePanel::SlidePanel(Window* parent, int dock, const char* picture)
    : Window(0, 0, 1, 1, parent, 0, 0), dock_(dock) {
    // A null or unreadable picture leaves the panel with no picture: its rectangles collapse to
    // the screen edge and nothing is drawn.
    if (picture != nullptr) {
        background_ = LoadPicture(nullptr, picture);
        if (background_ == nullptr) DebugPrint(1, "SlidePanel: picture %s not read\n", picture);
    }
    picture_ = background_.get();
    ComputeRects();
    PlaceWindow(closed_);
    Show();
    // The state becomes kClosed only at the end, so Open refuses while the constructor is still
    // running.
    state_ = kClosed;
}

// The window's own close kills its timers.
SlidePanel::~SlidePanel() = default;

bool SlidePanel::WideScreen() {
    constexpr int kWideScreen = 800;
    const Window* root = pgWinMan != nullptr ? pgWinMan->Root() : nullptr;
    // The larger of left and right is taken, then one is added for the width: a root whose right
    // edge is 799 counts as wide.
    if (root != nullptr) return std::max(root->Left(), root->Right()) + 1 == kWideScreen;
    const Canvas* screen = WinScreen();
    return screen != nullptr && screen->width == kWideScreen;
}

int SlidePanel::RootRight() {
    // Inclusive edge: the root window's larger horizontal extent, or one less than the screen
    // width (639 without any screen).
    if (pgWinMan != nullptr && pgWinMan->Root() != nullptr)
        return std::max(pgWinMan->Root()->Left(), pgWinMan->Root()->Right());
    const Canvas* screen = Screen();
    return (screen != nullptr ? screen->width : 640) - 1;
}

int SlidePanel::RootBottom() {
    if (pgWinMan != nullptr && pgWinMan->Root() != nullptr)
        return std::max(pgWinMan->Root()->Top(), pgWinMan->Root()->Bottom());
    const Canvas* screen = Screen();
    return (screen != nullptr ? screen->height : 480) - 1;
}

int SlidePanel::SlideDepth() const {
    // Zero without a background picture; SlideIn and SlideOut then draw at depth zero.
    if (background_ == nullptr) return 0;
    return SideDock() ? background_->width : background_->height;
}

// ---- geometry ----------------------------------------------------------------------------------

void SlidePanel::ComputeRects() {
    const int R = RootRight(), B = RootBottom();
    const int W = background_ != nullptr ? background_->width : 0;
    const int H = background_ != nullptr ? background_->height : 0;
    if (dock_ == kDockLeft || dock_ == kDockRight) {
        // Side docks centre the panel vertically. For a right dock with R = 639, B = 479, W = 100
        // and H = 200: y0 = 140, closed spans columns 638..639, hover starts at column 633 and
        // open at 540, with rows 140..339.
        const int y0 = (B + 1 - H) / 2;
        closed_ =
            dock_ == kDockLeft ? Rect(0, y0, 0, y0 + H - 1, 0) : Rect(R - 1, y0, R, y0 + H - 1, 0);
        hover_ = open_ = closed_;
        if (dock_ == kDockLeft) {
            hover_.right = 6;
            open_.right = W - 1;
        } else {
            hover_.left = R - 6;
            open_.left = R + 1 - W;
        }
    } else {
        // Top and bottom docks centre the panel horizontally in the same way, with x0 = (R + 1 -
        // W) / 2.
        const int x0 = (R + 1 - W) / 2;
        closed_ =
            dock_ == kDockTop ? Rect(x0, 0, x0 + W - 1, 0, 0) : Rect(x0, B - 1, x0 + W - 1, B, 0);
        hover_ = open_ = closed_;
        if (dock_ == kDockTop) {
            hover_.bottom = 6;
            open_.bottom = H - 1;
        } else {
            hover_.top = B - 7;
            open_.top = B + 1 - H;
        }
    }
    // The peek rectangle is derived from open_, so it is recomputed each time the rectangles are.
    SetPeekSize(peekSize_);
}

void SlidePanel::SetPeekSize(int n) {
    peekSize_ = n;
    const int W = background_ != nullptr ? background_->width : 0;
    const int H = background_ != nullptr ? background_->height : 0;
    // The peek rectangle has the picture's full size, shifted so that only n pixels of it stay on
    // screen. For a right dock with R = 639 and n = 20 it spans 620..719; for a left dock with W =
    // 100 it spans -80..20.
    peek_ = open_;
    switch (dock_) {
        case kDockTop:
            peek_.bottom = peek_.top + n;
            peek_.top = peek_.bottom - H;
            break;
        case kDockLeft:
            peek_.right = peek_.left + n;
            peek_.left = peek_.right - W;
            break;
        case kDockRight:
            peek_.left = peek_.right - n + 1;
            peek_.right = peek_.left + W - 1;
            break;
        default:
            peek_.top = peek_.bottom - n;
            peek_.bottom = peek_.top + H;
            break;
    }
}

// ---- opening and closing -----------------------------------------------------------------------

void SlidePanel::Open(int enableItems, int animate) {
    // A second Open while open is ignored, so a timer and a click arriving together open the panel
    // only once.
    if (state_ == kConstructing || state_ == kOpen || state_ == kLockedOpen) return;
    // Ends a pending hover: kills the hover timer and leaves the saved background in place for the
    // slide.
    EndHover(0);
    if (pgWinMan != nullptr) pgWinMan->SetCursor(kArrowPointer);
    // kOpening keeps the hit test in its default branch while the picture is prepared and slid in.
    state_ = kOpening;
    PreparePicture();
    SlideIn(animate);
    if (enableItems) EnableItems();
    OnOpened();
    state_ = kOpen;
}

void SlidePanel::Close(int animate) {
    if (state_ != kOpen && state_ != kAutoClosePending) return;
    // Cancelling first turns a pending auto-close back into kOpen and kills its timer, so the
    // timer cannot fire a second Close.
    CancelAutoClose();
    OnClosing();
    state_ = kClosing;
    if (pgWinMan != nullptr) pgWinMan->SetCursor(kArrowPointer);
    // Outside peek mode the items stop taking hits and the saved background is dropped. In peek
    // mode the window shrinks to the strip and the items stay enabled.
    if (!peekMode_) {
        DisableItems();
        SlideOut(animate);
        PlaceWindow(closed_);
        state_ = kClosed;
        FreeBackground();
        restore_ = 0;
    } else {
        OnPeek();
        SlideOut(animate);
        PlaceWindow(peek_);
        state_ = kPeeking;
    }
    if (parent_ != nullptr) parent_->SetFocus();
    OnClosed();
    gFrameAbandoned = 1;
}

void SlidePanel::PreparePicture() {
    picture_ = background_.get();
}

void SlidePanel::DrawInner(Canvas* target, int originX, int originY, int v) {
    Canvas* pic = picture_;
    if (target == nullptr || pic == nullptr) return;
    const int W = pic->width, H = pic->height;
    const int R = RootRight(), B = RootBottom();
    switch (dock_) {
        case kDockRight:
            DrawPart(target, R + 1 - v - originX, open_.top - originY, pic, 0, 0, v, H - 1);
            break;
        case kDockLeft:
            DrawPart(target, -originX, open_.top - originY, pic, W - v, 0, W, H - 1);
            break;
        case kDockTop:
            DrawPart(target, open_.left - originX, -originY, pic, 0, H - v, W - 1, H);
            break;
        default:
            DrawPart(target, open_.left - originX, B + 1 - v - originY, pic, 0, 0, W - 1, v);
            break;
    }
}

void SlidePanel::SlideIn(int animate) {
    // The window already takes the open rectangle before any slide frame is drawn.
    PlaceWindow(open_);
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
    if (screen == nullptr) {
        if (pgWinMan != nullptr) pgWinMan->EndPaint();
        visible_ = 1;
        return;
    }
    // The background is saved only on the first showing, while no picture is saved yet and the
    // save-under flag is on.
    if (!visible_ && saveUnder_ == nullptr && restore_) {
        saveUnder_ = screen->Grab(open_.left, open_.top, open_.right, open_.bottom);
        saveUnderX_ = open_.left;
        saveUnderY_ = open_.top;
    }
    if (animate) {
        const int depth = SlideDepth();
        // Fixed point in 1/256 pixel. With depth 200 and 20 steps, step = 2560 and v grows by 10
        // each step. Steps at or under the peek strip are skipped, and the last step forces the
        // full depth.
        const int step = depth * 256 / steps_;
        const int start = peekMode_ ? peekSize_ : 0;
        const int full = picture_ == nullptr ? 0 : SideDock() ? picture_->width : picture_->height;
        int accumulated = 0;
        for (int i = 1; i <= steps_; ++i) {
            const uint32_t began = plat::GetTickCount();
            accumulated += step;
            int v = accumulated / 256;
            if (v <= start) continue;
            if (i == steps_) v = full;
            DrawInner(screen, 0, 0, v);
            WaitSince(began, kStepMs);
        }
    } else {
        DrawPart(screen, open_.left, open_.top, picture_, 0, 0, picture_ ? picture_->width - 1 : -1,
                 picture_ ? picture_->height - 1 : -1);
    }
    // A non-null screen can only come from the window manager, so pgWinMan is set here.
    pgWinMan->EndPaint();
    visible_ = 1;
}

void SlidePanel::SlideOut(int animate) {
    // A hidden panel draws nothing and keeps its visible flag and saved background.
    if (IsHidden()) return;
    if (animate && pgWinMan != nullptr) {
        bool framed = false;
        if (RoomShowing()) {
            (void)pgWorldView->RenderFrame(&SlidePanel::RenderCallback, this);
            // RenderCallback sets kAutoClosePending, so the state is put back to kClosing once the
            // frame is rendered.
            state_ = kClosing;
            framed = true;
        }
        // With nothing saved under it there is nothing to slide over: the panel's owner repaints
        // the screen instead.
        if (saveUnder_ != nullptr) {
            Canvas* screen = pgWinMan->BeginPaint(nullptr);
            // Each frame is built on this work canvas (saved background, then the picture at depth
            // v) and reaches the screen in one blit.
            std::unique_ptr<Canvas> work =
                screen != nullptr ? screen->Grab(open_.left, open_.top, open_.right, open_.bottom)
                                  : nullptr;
            if (work != nullptr) {
                const int depth = SlideDepth();
                // With 20 steps the slide-out takes 11 frames. For depth 200, step = 4654 and v
                // goes 181, 163, and so on down to the stop depth.
                const int count = steps_ / 2 + 1;
                const int step = depth * 256 / count;
                const int stop = peekMode_ ? peekSize_ : 0;
                int remaining = depth * 256;
                uint32_t deadline = plat::GetTickCount();
                for (int i = 1; i <= count; ++i) {
                    // The signed difference keeps the wait right across tick-counter wraparound;
                    // the first frame does not wait.
                    while (static_cast<int32_t>(plat::GetTickCount() - deadline) < 0)
                        plat::Sleep(0);
                    deadline = plat::GetTickCount() + kStepMs;
                    remaining -= step;
                    int v = remaining / 256;
                    bool last = i == count;
                    if (last || v <= stop) {
                        v = stop;
                        last = true;
                    }
                    work->SetInk(InkCopy, -1);
                    work->SetKeySkip(0);
                    work->Blit(saveUnderX_ - open_.left, saveUnderY_ - open_.top, saveUnder_.get());
                    DrawInner(work.get(), open_.left, open_.top, v);
                    screen->SetKeySkip(0);
                    screen->Blit(open_.left, open_.top, work.get());
                    if (last) break;
                }
            }
            pgWinMan->EndPaint();
        }
        // A background grabbed from the rendered frame serves this slide only and is dropped at
        // once.
        if (framed) FreeBackground();
    } else if (peekMode_ && pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        DrawPeekStrip(screen);
        pgWinMan->EndPaint();
    }
    // In peek mode the panel stays visible and keeps its saved background, so SetPeekMode can
    // restore it later.
    if (!peekMode_) {
        visible_ = 0;
        FreeBackground();
    }
}

// ---- hover, auto-close, peek -------------------------------------------------------------------

void SlidePanel::BeginHover() {
    if (state_ == kHover) return;
    // Where no 3-D frame will give the background under the panel, it is taken now, before
    // the tab covers part of it.
    if ((gGameState.Byte(kSceneActiveOffset) != 0 || InModalTravel()) && pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            saveUnder_ = screen->Grab(open_.left, open_.top, open_.right, open_.bottom);
            saveUnderX_ = open_.left;
            saveUnderY_ = open_.top;
        }
        pgWinMan->EndPaint();
        // Set so that EndHover or SetPeekMode put this grab back later.
        restore_ = 1;
    }
    if (state_ == kClosed) PlaceWindow(peekMode_ ? peek_ : hover_);
    state_ = kHover;
    // Four ticks of the 100 ms timer: OnTimer opens the panel on the fourth tick, about 400 ms
    // after the hover starts.
    countdown_ = kHoverTicks;
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kHoverTimer, kTimerMs);
    OnRefresh(1);
}

void SlidePanel::EndHover(int restore) {
    if (state_ != kHover) return;
    if (peekMode_) {
        state_ = kPeeking;
    } else {
        // Without peek mode the window goes back to the edge line; the saved background is
        // restored only when 'restore' is set.
        PlaceWindow(closed_);
        state_ = kClosed;
        if (restore) {
            RestoreBackground();
            restore_ = 0;
        }
    }
    countdown_ = 0;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kHoverTimer);
}

void SlidePanel::StartAutoClose() {
    if (state_ == kAutoClosePending) return;
    state_ = kAutoClosePending;
    // Two ticks: the panel closes about 200 ms after the pointer leaves, unless a hit cancels the
    // countdown first.
    countdown_ = kAutoCloseTicks;
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kAutoCloseTimer, kTimerMs);
}

void SlidePanel::CancelAutoClose() {
    if (state_ != kAutoClosePending) return;
    state_ = kOpen;
    countdown_ = 0;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kAutoCloseTimer);
}

void SlidePanel::SetPeekMode(int on) {
    // Switching off while peeking closes the panel at once, with no slide. Switching on changes
    // nothing until the next hover or Close.
    if (!on && state_ == kPeeking) {
        PlaceWindow(closed_);
        DisableItems();
        if (restore_) RestoreBackground();
        FreeBackground();
        restore_ = 0;
        if (parent_ != nullptr) parent_->SetFocus();
        state_ = kClosed;
    }
    peekMode_ = on;
}

void SlidePanel::RestoreBackground() {
    if (saveUnder_ != nullptr && pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        if (screen != nullptr) {
            screen->SetKeySkip(0);
            screen->SetInk(InkCopy, -1);
            // The picture always goes back at the open rectangle's corner, whatever corner it was
            // saved from.
            screen->Blit(open_.left, open_.top, saveUnder_.get());
        }
        pgWinMan->EndPaint();
    }
    // The saved picture is freed even when nothing could be drawn.
    FreeBackground();
}

void SlidePanel::GrabBackground() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        const Rect r = rect_;
        // Uses the window's current rectangle; during SlideOut this is still the open one, since
        // Close places the closed rectangle only afterwards.
        saveUnder_ = screen->Grab(r.left, r.top, r.right, r.bottom);
        saveUnderX_ = r.left;
        saveUnderY_ = r.top;
    }
    pgWinMan->EndPaint();
}

int SlidePanel::RenderCallback(void* panel) {
    if (panel == nullptr) return 0;
    auto* p = static_cast<SlidePanel*>(panel);
    p->GrabBackground();
    p->state_ = kAutoClosePending;
    // SlideOut ignores this return value.
    return 1;
}

// ---- showing -----------------------------------------------------------------------------------

void SlidePanel::HideAndDisable(int restore) {
    Hide(restore);
    MakeHidden();
    Disable();
}

void SlidePanel::ShowAndEnable(int repaint) {
    Enable();
    MakeUnhidden();
    if (repaint) OnRefresh(1);
}

void SlidePanel::CloseAtOnce() {
    // Unlocking first lets Close act on a locked panel. Hiding it makes SlideOut return before
    // drawing, and the panel is shown again without a repaint.
    Unlock();
    HideAndDisable(0);
    Close(0);
    ShowAndEnable(0);
}

void SlidePanel::RefreshItemsOver(const Rect& area) {
    // Children show only in the open, locked-open, auto-close-pending and peeking states.
    if (IsHidden()) return;
    if (state_ != kOpen && state_ != kLockedOpen && state_ != kAutoClosePending &&
        state_ != kPeeking)
        return;
    for (Window* c = firstChild_; c != nullptr;) {
        // The next sibling is read before the child is refreshed; the overlap test includes the
        // edges.
        Window* next = c->NextSibling();
        if (c->Left() <= area.right && area.left <= c->Right() && c->Top() <= area.bottom &&
            area.top <= c->Bottom())
            c->OnRefresh(1);
        c = next;
    }
}

void SlidePanel::EnableItems() {
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling())
        c->SetStyle(c->GetStyle() & ~static_cast<unsigned long>(kStyleNoHitTest));
}

void SlidePanel::DisableItems() {
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling())
        c->SetStyle(c->GetStyle() | kStyleNoHitTest);
}

int SlidePanel::OnHitTest(int x, int y) {
    if (!Enabled()) return 0;
    // Remembered so that the arrow is set and the host's pointer target is dropped only when the
    // pointer enters.
    const bool wasInside = pointerInside_ != 0;
    bool hit = false;
    if (HoldsPointer()) {
        hit = true;
    } else {
        switch (state_) {
            case kClosed:
                hit = EdgeHit(x, y);
                if (hit) BeginHover();
                break;
            case kHover:
                hit = EdgeHit(x, y);
                if (!hit) EndHover(1);
                break;
            case kOpen:
            case kLockedOpen:
                hit = OpenHit(x, y);
                // A locked panel never starts the auto-close, and neither does a panel whose
                // AutoCloses is false.
                if (!hit && state_ == kOpen && AutoCloses()) {
                    StartAutoClose();
                    OnAutoCloseStarted();
                }
                break;
            case kAutoClosePending:
                if (!AutoCloses()) {
                    // A panel that does not auto-close treats this state like the edge.
                    hit = EdgeHit(x, y);
                    break;
                }
                hit = OpenHit(x, y);
                if (hit)
                    CancelAutoClose();
                else if (FarFromOpen(x, y))
                    Close(1);
                break;
            case kPeeking:
                hit = PeekHit(x, y);
                break;
            default:
                hit = EdgeHit(x, y);
                break;
        }
    }
    if (hit && (!wasInside || ClaimsEveryHit())) {
        if (pgWinMan != nullptr) pgWinMan->SetCursor(kArrowPointer);
        if (host_ != nullptr) host_->ForgetPointerTarget();
    }
    pointerInside_ = hit ? 1 : 0;
    return hit ? 1 : 0;
}

bool SlidePanel::FarFromOpen(int x, int y) const {
    switch (dock_) {
        case kDockLeft:
            // For a left dock whose open right edge is 99, only x > 159 counts as far.
            return x > open_.right + kLeaveDistance;
        case kDockRight:
            return x < open_.left - kLeaveDistance;
        case kDockTop:
            return y > open_.bottom + kLeaveDistance;
        default:
            return y < open_.top - kLeaveDistance;
    }
}

void SlidePanel::DrawPeekStrip(Canvas* screen) {
    Canvas* pic = picture_;
    if (screen == nullptr || pic == nullptr) return;
    const int W = pic->width, H = pic->height, n = peekSize_;
    switch (dock_) {
        case kDockLeft:
            // Left and top docks draw the picture's last n columns or rows at the open corner;
            // right and bottom docks draw the first ones at the window's peek rectangle.
            DrawPart(screen, open_.left, open_.top, pic, W - n, 0, W - 1, H - 1);
            break;
        case kDockTop:
            DrawPart(screen, open_.left, open_.top, pic, 0, H - n, W - 1, H - 1);
            break;
        case kDockRight:
            DrawPart(screen, rect_.left, rect_.top, pic, 0, 0, n, H - 1);
            break;
        default:
            DrawPart(screen, rect_.left, rect_.top, pic, 0, 0, W - 1, n);
            break;
    }
}

void SlidePanel::OnRefresh(int repaint) {
    if (IsHidden() || !repaint || pgWinMan == nullptr) return;
    Canvas* pic = picture_;
    const int W = pic != nullptr ? pic->width : 0, H = pic != nullptr ? pic->height : 0;
    // The hover tab outside peek mode is the part of the picture that leads the slide-in, about
    // six pixels deep, drawn at the window's hover position.
    if (state_ == kHover && !peekMode_) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        switch (dock_) {
            case kDockLeft:
                DrawPart(screen, hover_.left, hover_.top, pic, W - 6, 0, W - 1, H - 1);
                break;
            case kDockRight:
                DrawPart(screen, rect_.left, rect_.top, pic, 0, 0, 6, H - 1);
                break;
            case kDockTop:
                DrawPart(screen, hover_.left, hover_.top, pic, 0, H - 6, W - 1, H - 1);
                break;
            default:
                DrawPart(screen, rect_.left, rect_.top, pic, 0, 0, W - 1, 6);
                break;
        }
        pgWinMan->EndPaint();
        visible_ = 1;
        return;
    }
    if (state_ == kHover || state_ == kPeeking) {
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        DrawPeekStrip(screen);
        pgWinMan->EndPaint();
        visible_ = 1;
        // A hovering peek panel redraws only the strip; a peeking panel goes on to refresh its
        // children.
        if (state_ == kHover) return;
    } else if (state_ == kOpen || state_ == kLockedOpen || state_ == kAutoClosePending) {
        const int R = RootRight(), B = RootBottom();
        // Side docks sit flush with their edge; the other axis uses the open rectangle.
        const int x = dock_ == kDockRight ? R + 1 - W : dock_ == kDockLeft ? 0 : open_.left;
        const int y = dock_ == kDockTop ? 0 : dock_ == kDockBottom ? B + 1 - H : open_.top;
        Canvas* screen = pgWinMan->BeginPaint(nullptr);
        DrawPart(screen, x, y, pic, 0, 0, W - 1, H - 1);
        pgWinMan->EndPaint();
        visible_ = 1;
    } else {
        // Closed, opening and closing panels draw nothing on refresh.
        return;
    }
    for (Window* c = firstChild_; c != nullptr;) {
        Window* next = c->NextSibling();
        c->OnRefresh(repaint);
        c = next;
    }
}

void SlidePanel::OnTimer(int id) {
    if (id != kHoverTimer && id != kAutoCloseTimer) return;
    // Each timer tick counts down; the action comes only when the countdown reaches zero.
    if (--countdown_ > 0) return;
    countdown_ = 0;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, id);
    // The action is skipped if the state has changed since the timer was set, for example a hover
    // already ended by a miss.
    if (id == kHoverTimer && state_ == kHover) Open(1, 1);
    if (id == kAutoCloseTimer && state_ == kAutoClosePending) Close(1);
}
