// A panel of the game screen docked to one screen edge: closed, it is a one- or two-pixel line
// along the edge; when the pointer pushes against the edge a small tab shows, and after a short
// hover (or at once on a click) the panel's picture slides in; it slides out again, optionally
// leaving a strip visible (peek mode). The base keeps the geometry, the states, the hover and
// auto-close timers (which open and close the panel), the slide animation, the drawing by state
// and the hit test by state, which starts and ends the hover and the auto-close; derived panels
// compose the picture, place their buttons and answer that hit test's hooks (where the edge, the
// open panel and the strip take the pointer, whether leaving starts the auto-close). The movement
// and travel panels put checks of their own before it (a held item, a drag); the notebook, which
// only the game opens, has a hit test of its own, its hot areas.
//
// The saved background is the window's save-under picture, always taken under the open
// rectangle; the save-under flag says whether the panel keeps one.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/rect.h"
#include "interface/panel_host.h"
#include "windows/window.h"

// One row of a panel's static button table: the button's id, its place on the open panel, its
// picture and its hit shape (four corners relative to the button, clockwise from the top-left).
struct PanelButtonRow {
    int id;
    const char* picture;
    int x, y;
    int32_t shape[8];
};

class SlidePanel : public Window {
public:
    // Dock edges.
    static constexpr int kDockBottom = 0;
    static constexpr int kDockRight = 1;
    static constexpr int kDockLeft = 2;
    static constexpr int kDockTop = 4;

    enum class PanelState {
        kConstructing,
        kClosed,
        kHover,
        kOpening,
        kOpen,
        kLockedOpen,  // Open and Close refuse; the owners lock and unlock
        kAutoClosePending,
        kClosing,
        kPeeking,
    };
    using enum PanelState;

    // A pointer this far past the open panel closes one waiting to close at once.
    static constexpr int kLeaveDistance = 60;

    // Window-system timers, asked for at 100 ms (one tick), and their countdowns in ticks.
    static constexpr int kHoverTimer = 2560;
    static constexpr int kAutoCloseTimer = 2561;
    static constexpr int kHoverTicks = 4;
    static constexpr int kAutoCloseTicks = 2;
    static constexpr int kTimerMs = 100;
    // Each animation step lasts at least this long.
    static constexpr int kStepMs = 10;

    // The picture is a plain file (or a member of the main picture library) named 'picture'.
    SlidePanel(Window* parent, int dock, const char* picture);
    ~SlidePanel() override;

    void OnLBDown(int, int) override {}
    void OnLBUp(int, int) override {}
    void OnMouseMove(int, int) override {}
    // The panels' hit test, by state: closed, a hit on the edge starts the hover; hovering, a
    // miss ends it; open, a miss starts the auto-close, which a hit cancels and a pointer far off
    // (kLeaveDistance past the open panel, away from its edge) hurries; peeking, the strip. A hit
    // that brings the pointer in sets the arrow and makes the screen ask the view again on the
    // next move over it. The hooks below say what differs between panels.
    int OnHitTest(int x, int y) override;
    void OnRefresh(int repaint) override;
    void OnTimer(int id) override;

    // The hooks derived panels override.
    // Chooses or composes the picture that slides in; the base slides its background picture.
    virtual void PreparePicture();
    virtual void SlideIn(int animate);
    virtual void OnOpened() {}
    virtual void OnPeek() {}
    virtual void SlideOut(int animate);
    virtual void OnClosing() {}
    virtual void OnClosed() {}
    virtual void ComputeRects();
    // Children take hits again / let them pass to the panel (style 0x80).
    virtual void EnableItems();
    virtual void DisableItems();
    // Not called by the game: a spare hook that no panel overrides; empty.
    virtual void SpareHook(int) {}

    // Refused while constructing, open or locked open.
    void Open(int enableItems, int animate);
    // Only while open or waiting to close.
    void Close(int animate);
    void BeginHover();
    void EndHover(int restore);
    void StartAutoClose();
    void CancelAutoClose();
    void SetPeekMode(int on);
    void SetPeekSize(int n);
    void HideAndDisable(int restore);
    void ShowAndEnable(int repaint);
    // Unlocked and closed where it stands: no slide drawn and nothing repainted.
    void CloseAtOnce();
    // The children that lie over 'area' (screen coordinates) drawn again, where the panel shows
    // them: for an owner that copied part of the panel's picture to the screen over them.
    void RefreshItemsOver(const Rect& area);
    // A fresh copy of the screen under the window becomes the saved background.
    void GrabBackground();
    // Handed to WorldView::RenderFrame while sliding out: the background under the panel is
    // taken from the frame just drawn. 1, or 0 without a panel.
    static int RenderCallback(void* panel);

    // The screen the panel lies on (not owned; null for a panel on its own).
    void SetHost(PanelHost* host) { host_ = host; }
    PanelHost* Owner() const { return host_; }

    // Whether the screen has the 800-pixel layout (else the 640-pixel one).
    static bool WideScreen();

    PanelState State() const { return state_; }
    // The owners lock an open panel (Open and Close then refuse) and unlock it again; either is
    // refused in any other state.
    void Lock() {
        if (state_ == kOpen) state_ = kLockedOpen;
    }
    void Unlock() {
        if (state_ == kLockedOpen) state_ = kOpen;
    }
    bool Shown() const { return state_ == kOpen || state_ == kLockedOpen; }
    bool Hidden() const { return IsHidden() != 0; }
    bool Enabled() const { return IsEnabled() != 0; }
    // The save-under flag; switching it off keeps a picture already saved.
    void SetSaveUnder(bool on) { restore_ = on ? 1 : 0; }
    int Dock() const { return dock_; }
    int PeekMode() const { return peekMode_; }
    int PeekSize() const { return peekSize_; }
    int PointerInside() const { return pointerInside_; }
    int Countdown() const { return countdown_; }
    const Rect& ClosedRect() const { return closed_; }
    const Rect& HoverRect() const { return hover_; }
    const Rect& PeekRect() const { return peek_; }
    const Rect& OpenRect() const { return open_; }
    Canvas* Background() const { return background_.get(); }
    Canvas* Picture() const { return picture_; }

protected:
    // ---- the hit test's hooks ----
    // Whether the edge takes the pointer, closed or hovering: the window's rectangle (the hover
    // tab while hovering).
    virtual bool EdgeHit(int x, int y) { return Window::OnHitTest(x, y) != 0; }
    // Whether the open panel takes the pointer: its open rectangle.
    virtual bool OpenHit(int x, int y) { return open_.Contains(x, y); }
    // Whether the peeking panel takes the pointer, doing what a pointer on the strip starts:
    // as the edge by default.
    virtual bool PeekHit(int x, int y) { return EdgeHit(x, y); }
    // A drag that keeps the pointer: every point hits.
    virtual bool HoldsPointer() const { return false; }
    // Whether the open panel starts to close when the pointer leaves it, and what else leaving
    // it ends.
    virtual bool AutoCloses() const { return true; }
    virtual void OnAutoCloseStarted() {}
    // Whether every hit sets the arrow again, not only the one that brings the pointer in.
    virtual bool ClaimsEveryHit() const { return false; }

    // The window's rectangle, without hiding or repainting anything.
    void PlaceWindow(const Rect& r) { WindowRect(r); }
    // Right and bottom edges of the root window (inclusive).
    static int RootRight();
    static int RootBottom();
    // The part of the current picture that shows at depth v, drawn on 'target' whose top-left is
    // at screen (originX, originY).
    void DrawInner(Canvas* target, int originX, int originY, int v);
    // The strip of peek mode at its place on the screen.
    void DrawPeekStrip(Canvas* screen);
    // The saved background goes back to the screen at the open rectangle and is freed.
    void RestoreBackground();
    void FreeBackground() { saveUnder_.reset(); }
    // The depth of a whole slide: the background picture's width or height.
    int SlideDepth() const;
    bool SideDock() const { return dock_ == kDockLeft || dock_ == kDockRight; }

    std::unique_ptr<Canvas> background_;
    Canvas* picture_ = nullptr;
    int dock_ = kDockBottom;
    int peekMode_ = 0;
    int pointerInside_ = 0;
    int peekSize_ = 0;
    Rect closed_;
    Rect hover_;
    Rect peek_;
    Rect open_;
    int steps_ = 20;
    int countdown_ = 0;
    // The screen the panel lies on; null for a panel on its own, which asks nothing of a screen.
    PanelHost* host_ = nullptr;

private:
    // Tests start a panel in a state its own run reaches only by a long way round.
    friend struct PanelProbe;
    void SetState(PanelState state) { state_ = state; }
    bool InModalTravel() const { return host_ != nullptr && host_->ModalTravel(); }
    // The pointer is kLeaveDistance past the open panel on the side away from the edge.
    bool FarFromOpen(int x, int y) const;

    PanelState state_ = PanelState::kConstructing;
};
