/*
 * The movement panel docked at the bottom of the game screen turns button and pointer input into
 * motion of the world view. Its buttons come from one of two tables chosen by screen width. A
 * short click on a motion button applies one step, while a press still held when the click timer
 * fires sets a continuous rate until release. A press inside the pad starts a drag that hides and
 * confines the pointer and sets turn and move rates from its distance to the pad's centre. Every
 * step and rate is scaled by the speed keys held at that moment, and StopMotion ends a drag on
 * release, on a missed release or on closing.
 */
#include "interface/move_panel.h"

#include <algorithm>
#include <cstdint>

#include "core/game_settings.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "interface/key_bindings.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

namespace {

// The slide-in is drawn in this many frames, each lasting at least kStepMs.
constexpr int kSlideSteps = 20;

// Table order is also the order the buttons are made in.
constexpr PanelButtonRow kWideButtons[MovePanel::kButtonCount] = {
    {MovePanel::kClose, "vclose.gif", 0, 73, {10, 0, 57, 0, 66, 19, 0, 19}},
    {MovePanel::kLookUp, "vlookup.gif", 74, 16, {13, 0, 28, 0, 28, 24, 0, 24}},
    {MovePanel::kLevelView, "vlook.gif", 74, 41, {0, 0, 28, 0, 28, 22, 0, 22}},
    {MovePanel::kLookDown, "vlookdn.gif", 74, 64, {0, 0, 28, 0, 28, 23, 12, 23}},
    {MovePanel::kRise, "velevup.gif", 257, 16, {0, 0, 16, 0, 29, 23, 0, 23}},
    {MovePanel::kLevelHeight, "velev.gif", 257, 41, {0, 0, 29, 0, 29, 22, 0, 22}},
    {MovePanel::kLower, "velevdn.gif", 257, 64, {0, 0, 29, 0, 16, 23, 0, 23}},
    {MovePanel::kSlideLeft, "vslidlf.gif", 294, 73, {9, 0, 32, 0, 32, 19, 0, 19}},
    {MovePanel::kSlideRight, "vslidrt.gif", 327, 73, {0, 0, 22, 0, 32, 19, 0, 19}},
    {MovePanel::kForward, "vmovefo.gif", 175, 0, {0, 0, 8, 0, 8, 9, 0, 9}},
    {MovePanel::kTurnRight, "vmovert.gif", 227, 40, {0, 0, 9, 0, 9, 9, 0, 9}},
    {MovePanel::kBackward, "vmovebk.gif", 175, 81, {0, 0, 8, 0, 8, 9, 0, 9}},
    {MovePanel::kTurnLeft, "vmovelf.gif", 123, 41, {0, 0, 9, 0, 9, 8, 0, 8}},
};

// Each row's x and y are offsets from the open panel's top-left corner; the constructor shifts
// them onto the window, which starts closed.
constexpr PanelButtonRow kNarrowButtons[MovePanel::kButtonCount] = {
    {MovePanel::kClose, "vclose.gif", 0, 58, {8, 0, 46, 0, 53, 14, 0, 14}},
    {MovePanel::kLookUp, "vlookup.gif", 59, 13, {10, 0, 23, 0, 23, 19, 0, 19}},
    {MovePanel::kLevelView, "vlook.gif", 59, 32, {0, 0, 23, 0, 23, 18, 0, 18}},
    {MovePanel::kLookDown, "vlookdn.gif", 59, 51, {0, 0, 23, 0, 23, 19, 10, 19}},
    {MovePanel::kRise, "velevup.gif", 206, 13, {0, 0, 13, 0, 23, 18, 0, 18}},
    {MovePanel::kLevelHeight, "velev.gif", 206, 32, {0, 0, 23, 0, 23, 18, 0, 18}},
    {MovePanel::kLower, "velevdn.gif", 206, 51, {0, 0, 23, 0, 13, 18, 0, 18}},
    {MovePanel::kSlideLeft, "vslidlf.gif", 235, 58, {8, 0, 25, 0, 25, 15, 0, 15}},
    {MovePanel::kSlideRight, "vslidrt.gif", 261, 58, {0, 0, 18, 0, 27, 15, 0, 15}},
    {MovePanel::kForward, "vmovefo.gif", 141, 0, {0, 0, 6, 0, 6, 7, 0, 7}},
    {MovePanel::kTurnRight, "vmovert.gif", 182, 32, {0, 0, 7, 0, 7, 7, 0, 7}},
    {MovePanel::kBackward, "vmovebk.gif", 140, 64, {0, 0, 7, 0, 7, 7, 0, 7}},
    {MovePanel::kTurnLeft, "vmovelf.gif", 99, 32, {0, 0, 7, 0, 7, 7, 0, 7}},
};

// The pad's edges and centre are in open-panel coordinates, and fullX and fullY are the pointer
// distances from the centre at which a rate reaches full strength. The shape gives the panel's hit
// quad.
struct PadGeometry {
    int left, top, right, bottom;
    int centreX, centreY;
    int fullX, fullY;
    int32_t shape[8];
};

constexpr PadGeometry kWidePad = {
    145, 22, 215, 69, 179, 45, 48, 45, {74, 0, 286, 0, 356, 93, 0, 93}};
constexpr PadGeometry kNarrowPad = {
    117, 18, 172, 54, 144, 35, 27, 20, {60, 0, 230, 0, 288, 83, 0, 83}};

const PadGeometry& Pad() {
    return SlidePanel::WideScreen() ? kWidePad : kNarrowPad;
}

// The high bit of the async state means the key is held now, and a binding of 0 is never reported
// as down.
bool KeyDown(int vk) {
    return vk != 0 && (plat::GetAsyncKeyState(vk) & 0x8000) != 0;
}

// The top 'rows' rows of the picture at (x, y), its magenta left out.
void DrawPicture(Canvas* target, int x, int y, Canvas* picture, int rows) {
    // The source rectangle is inclusive, so rows - 1 is its last row and an empty strip draws
    // nothing.
    if (rows <= 0) return;
    BlitKeyed(target, x, y, picture, Rect(0, 0, picture->width - 1, rows - 1, 0), 252, 0, 252);
}

// Keeps a drag rate within full speed however far the pointer is from the pad's centre.
float Clamp1(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

using Motion = void (WorldView::*)(float);

// What a button does: its one step on a short click, its continuous rate and the rate's sign
// while held. Ids without either (level view, level height, close) act on press or release.
struct ButtonAction {
    Motion step;
    Motion rate;
    float sign;
};

// The signs agree with the pad: turning right is negative there as well, because a pointer right
// of the centre gives a negative turn rate.
ButtonAction ActionOf(int id) {
    switch (id) {
        case MovePanel::kLookUp:
            return {&WorldView::StepLookUp, &WorldView::SetLookRate, 1.0f};
        case MovePanel::kLookDown:
            return {&WorldView::StepLookDown, &WorldView::SetLookRate, -1.0f};
        case MovePanel::kRise:
            return {&WorldView::StepRise, &WorldView::SetRiseRate, 1.0f};
        case MovePanel::kLower:
            return {&WorldView::StepLower, &WorldView::SetRiseRate, -1.0f};
        case MovePanel::kSlideLeft:
            return {&WorldView::StepSlideLeft, &WorldView::SetSlideRate, -1.0f};
        case MovePanel::kSlideRight:
            return {&WorldView::StepSlideRight, &WorldView::SetSlideRate, 1.0f};
        case MovePanel::kForward:
            return {&WorldView::StepForward, &WorldView::SetMoveRate, 1.0f};
        case MovePanel::kTurnRight:
            return {&WorldView::StepTurnRight, &WorldView::SetTurnRate, -1.0f};
        case MovePanel::kBackward:
            return {&WorldView::StepBackward, &WorldView::SetMoveRate, -1.0f};
        case MovePanel::kTurnLeft:
            return {&WorldView::StepTurnLeft, &WorldView::SetTurnRate, 1.0f};
        // Close, level view and level height get neither a step nor a rate, so a release or a
        // timer does nothing with them here.
        default:
            return {nullptr, nullptr, 0.0f};
    }
}

}  // namespace

MovePanel::MovePanel(Window* parent) : SlidePanel(parent, kDockBottom, "vpanel.gif") {
    const PadGeometry& pad = Pad();
    const int32_t* q = pad.shape;
    // The quad is built in panel coordinates; OnOpened moves it to the open corner.
    shape_ = HotQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
    // The buttons are placed where they sit on the open panel; the window starts closed.
    const int dx = open_.left - Left(), dy = open_.top - Top();
    for (const PanelButtonRow& row : WideScreen() ? kWideButtons : kNarrowButtons)
        new HoldButton(this, row.id, row.x + dx, row.y + dy, row.picture, 2, row.shape);
    dragging_ = 0;
}

// The buttons are child windows, closed with the panel.
MovePanel::~MovePanel() = default;

// A later check overrides an earlier one, so walk-slow beats run and run beats run-fast. With run
// and walk-slow both held the result is kWalkSlowFactor, and with no speed key held it is 1.
float MovePanel::SpeedFactor() {
    uint8_t keys[kKeyBindingBytes];
    gGameState.GetKeyBindings(keys);
    float f = 1.0f;
    if (KeyDown(keys[kBindRunFast])) f = kRunFastFactor;
    if (KeyDown(keys[kBindRun])) f = kRunFactor;
    if (KeyDown(keys[kBindWalkSlow])) f = kWalkSlowFactor;
    return f;
}

// ---- opening -----------------------------------------------------------------------------------

void MovePanel::PlacePad() {
    // The pad and its centre move to screen coordinates with the open corner; for example, with
    // open_.left 100 the wide pad's left edge is 245. fullRate stays a distance.
    const PadGeometry& pad = Pad();
    pad_ = Rect(open_.left + pad.left, open_.top + pad.top, open_.left + pad.right,
                open_.top + pad.bottom, 0);
    centre_ = Point(open_.left + pad.centreX, open_.top + pad.centreY);
    fullRate_ = Point(pad.fullX, pad.fullY);
}

void MovePanel::OnOpened() {
    // The hit quad is only placed once the panel is open, so OpenHit tests it at the open
    // position.
    shape_.PlaceAt(open_.left, open_.top);
    PlacePad();
    ReleaseFocus();
}

void MovePanel::DrawMarker(Canvas* screen, int x, int y) {
    if (screen == nullptr || host_ == nullptr) return;
    // The marker is the host's radar cursor; nothing is drawn without a screen, a host or that
    // cursor.
    if (const MouseCursor* radar = host_->GetRadarCursor()) radar->Draw(screen, x, y);
}

void MovePanel::SlideIn(int animate) {
    // The marker sits at the pad's centre of the open panel, also before the first opening.
    PlacePad();
    // Without a screen canvas or a picture the window is only placed and marked visible.
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
    if (screen == nullptr || picture_ == nullptr) {
        PlaceWindow(open_);
        if (pgWinMan != nullptr) pgWinMan->EndPaint();
        visible_ = 1;
        return;
    }
    if (!animate) {
        PlaceWindow(open_);
        DrawPicture(screen, open_.left, open_.top, picture_, picture_->height);
        DrawMarker(screen, centre_.x, centre_.y);
        pgWinMan->EndPaint();
        visible_ = 1;
        return;
    }
    // A background grabbed here is freed after the slide; one that already existed is left for its
    // owner.
    const bool savedForSlide = saveUnder_ == nullptr;
    if (savedForSlide) {
        saveUnder_ = screen->Grab(open_.left, open_.top, open_.right, open_.bottom);
        saveUnderX_ = open_.left;
        saveUnderY_ = open_.top;
    }
    PlaceWindow(open_);
    const int full = picture_->height;
    // Heights are kept in 1/256 pixel steps. With a picture 94 rows high the step is 1203, frame 1
    // shows 4 rows, and twenty steps reach only 93 rows, which is why the last frame is forced to
    // the full height.
    const int step = full * 256 / kSlideSteps;
    int shown = 0;
    for (int i = 1; i <= kSlideSteps; ++i) {
        const uint32_t began = plat::GetTickCount();
        shown += step;
        const int v = i == kSlideSteps ? full : shown / 256;
        if (saveUnder_ != nullptr) {
            screen->SetKeySkip(0);
            screen->SetInk(InkCopy, -1);
            // Each frame restores the saved background before drawing the next, taller strip, so
            // earlier frames leave no trace.
            screen->Blit(saveUnderX_, saveUnderY_, saveUnder_.get());
        }
        // The strip's bottom stays at open_.bottom, so the panel rises from the screen's lower
        // edge.
        DrawPicture(screen, open_.left, open_.bottom + 1 - v, picture_, v);
        // The wait is counted from the start of the frame, so drawing time is part of each frame's
        // kStepMs.
        while (!plat::TicksElapsed(began, plat::GetTickCount(), kStepMs))
            plat::Sleep(0);
    }
    DrawMarker(screen, centre_.x, centre_.y);
    if (savedForSlide) FreeBackground();
    pgWinMan->EndPaint();
    visible_ = 1;
}

void MovePanel::OnClosing() {
    // StopMotion only acts during a pad drag; a rate set by a held button is not stopped here.
    StopMotion();
}

void MovePanel::OnRefresh(int repaint) {
    if (!repaint) return;
    SlidePanel::OnRefresh(1);
    if (IsHidden() || !Shown() || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    // During a drag the marker follows the last pointer position; otherwise it rests at the pad's
    // centre.
    const Point at = dragging_ ? last_ : centre_;
    DrawMarker(screen, at.x, at.y);
    pgWinMan->EndPaint();
}

// ---- the buttons -------------------------------------------------------------------------------

void MovePanel::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    WorldView* view = pgWorldView;
    // On press, level view and level height act at once, close waits for its release, and every
    // other button starts the click timer that separates a click from a hold.
    if (code == HoldButton::kPressedCode) {
        pressedId_ = id;
        clickPending_ = 0;
        if (id == kLevelView) {
            if (view != nullptr) view->LevelView();
        } else if (id == kLevelHeight) {
            if (view != nullptr) view->LevelHeight();
        } else if (id != kClose) {
            clickPending_ = 1;
            if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kClickTimer, kClickMs);
        }
        return;
    }
    if (code != HoldButton::kReleasedCode) return;
    if (id == kClose) {
        // Released elsewhere, the press is abandoned.
        MouseMan* mouse = Mouse();
        int x = 0, y = 0;
        if (mouse != nullptr) mouse->GetMousePos(&x, &y);
        if (sender->OnHitTest(x, y)) Close(1);
        return;
    }
    // Released before the timer fired, the press counts as a click: the timer is killed and one
    // step is taken. For example, a click on forward with no speed key held calls StepForward(1).
    if (clickPending_) {
        clickPending_ = 0;
        if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kClickTimer);
        const ButtonAction action = ActionOf(id);
        if (view != nullptr && action.step != nullptr) (view->*action.step)(SpeedFactor());
    } else if (view != nullptr) {
        view->StopMotion();
    }
}

void MovePanel::OnTimer(int id) {
    // Other timers belong to the base panel.
    if (id != kClickTimer) {
        SlidePanel::OnTimer(id);
        return;
    }
    // A release may already have cleared the click, so a late timer tick does nothing.
    if (!clickPending_) return;
    clickPending_ = 0;
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kClickTimer);
    const ButtonAction action = ActionOf(pressedId_);
    if (pgWorldView != nullptr && action.rate != nullptr)
        (pgWorldView->*action.rate)(action.sign * SpeedFactor());
    pressedId_ = 0;
}

// ---- the pointer -------------------------------------------------------------------------------

int MovePanel::OnHitTest(int x, int y) {
    // A held item goes over the panel to the view.
    if (HeldItemCursor::held != 0) return 0;
    return SlidePanel::OnHitTest(x, y);
}

bool MovePanel::OpenHit(int x, int y) {
    // Only the quad set in OnOpened counts as the open panel for hits.
    return shape_.Contains(x, y);
}

void MovePanel::OnLBDown(int x, int y) {
    // A press on the hovering panel opens it, and the same press may then begin a drag if it lands
    // in the pad.
    if (State() == kHover) Open(1, 1);
    if (!Shown() || dragging_ || !pad_.Contains(x, y)) return;
    // The pointer is hidden and confined to the pad for the drag; StopMotion undoes both.
    CaptureFocus(0);
    if (MouseMan* mouse = Mouse()) {
        mouse->HideMouse(1);
        mouse->ConfineMouse(pad_.left, pad_.top, pad_.right, pad_.bottom);
    }
    last_ = Point(x, y);
    dragging_ = 1;
}

void MovePanel::OnMouseMove(int x, int y) {
    if (!Shown()) {
        SlidePanel::OnMouseMove(x, y);
        return;
    }
    if (!dragging_) return;
    // A release that never reached the panel still ends the drag.
    MouseMan* mouse = Mouse();
    // A release outside the panel sends no button-up here, so the button state is checked on each
    // move.
    if (mouse != nullptr && mouse->IsButtonDown(0, 0) == 0) {
        OnLBUp(x, y);
        return;
    }
    const float f = SpeedFactor();
    // The signs are flipped so that right of the centre turns right and above it moves forward. On
    // the wide pad a pointer 24 pixels right of the centre gives -24/48 = -0.5, so the turn rate
    // is -0.5 times the speed factor.
    const float tx = Clamp1(-static_cast<float>(x - centre_.x) / static_cast<float>(fullRate_.x));
    const float ty = Clamp1(-static_cast<float>(y - centre_.y) / static_cast<float>(fullRate_.y));
    if (pgWorldView != nullptr) {
        pgWorldView->SetTurnRate(f * tx);
        pgWorldView->SetMoveRate(f * ty);
    }
    last_ = Point(x, y);
}

void MovePanel::OnLBUp(int, int) {
    if (dragging_) StopMotion();
}

void MovePanel::StopMotion() {
    // This is reached on release, on a missed release and on closing, so it must do nothing when
    // no drag is running.
    if (!dragging_) return;
    dragging_ = 0;
    // This stops all view motion, including a rate started by a held button.
    if (pgWorldView != nullptr) pgWorldView->StopMotion();
    if (MouseMan* mouse = Mouse()) {
        mouse->ShowMouse();
        mouse->ConfineToScreen();
    }
    ReleaseFocus();
}

// The right button steers by mouse-look on the game screen, except during a drag.
void MovePanel::OnRBDown(int x, int y) {
    if (!dragging_ && host_ != nullptr) host_->RightButtonDown(x, y);
}

void MovePanel::OnRBUp(int x, int y) {
    if (!dragging_ && host_ != nullptr) host_->RightButtonUp(x, y);
}

// ---- keys --------------------------------------------------------------------------------------

void MovePanel::OnKeyDown(int key) {
    // The host rereads the movement keys on every key press, before F1 or passing the key on.
    if (host_ != nullptr) host_->PollMovementKeys();
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    // Keys other than F1 go to the parent window.
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void MovePanel::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHelpTopic);
}
