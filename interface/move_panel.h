// The movement panel at the bottom edge of the game screen: twelve hold buttons move the viewer
// one step on a short click and continuously while held, a close button, and a drag pad that
// steers continuously, faster the further the pointer is from the pad's centre. The Run,
// RunFast and WalkSlow keys scale the speed. Everything ends in the world view's motion calls.
#pragma once

#include "graphics/rect.h"
#include "interface/slide_panel.h"
#include "windows/hot_quad.h"

class MovePanel : public SlidePanel {
public:
    // Button ids.
    enum ButtonId : int {
        kLookUp = 0,
        kLevelView = 1,
        kLookDown = 2,
        kClose = 3,
        kRise = 4,
        kLevelHeight = 5,
        kLower = 6,
        kSlideLeft = 7,
        kSlideRight = 8,
        kForward = 9,
        kTurnRight = 10,
        kBackward = 11,
        kTurnLeft = 12,
    };
    static constexpr int kButtonCount = 13;
    // The one-shot timer that tells a short click from a hold, and its delay.
    static constexpr int kClickTimer = 80;
    static constexpr int kClickMs = 80;
    static constexpr int kHelpTopic = 90;
    // Speed factors while RunFast, Run or WalkSlow is down (the last of them down wins).
    static constexpr float kRunFastFactor = 2.0f;
    static constexpr float kRunFactor = 1.5f;
    static constexpr float kWalkSlowFactor = 0.25f;

    // On the game screen (null: the root).
    explicit MovePanel(Window* parent = nullptr);
    ~MovePanel() override;

    // Ends a drag of the pad: the viewer stops, the pointer shows and is free again.
    virtual void StopMotion();

    void OnCommand(Window* sender, int code) override;
    void OnTimer(int id) override;
    int OnHitTest(int x, int y) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnRBDown(int x, int y) override;
    void OnRBUp(int x, int y) override;
    void OnKeyDown(int key) override;
    void OnHelp() override;
    void OnRefresh(int repaint) override;

    void SlideIn(int animate) override;
    void OnOpened() override;
    void OnClosing() override;

    // The player's speed keys as the panel reads them.
    static float SpeedFactor();

    int Dragging() const { return dragging_; }
    int ClickPending() const { return clickPending_; }
    int PressedId() const { return pressedId_; }
    // In screen coordinates once the panel has opened.
    const Rect& PadRect() const { return pad_; }
    Point PadCentre() const { return centre_; }
    Point FullRate() const { return fullRate_; }
    Point LastDrag() const { return last_; }
    const HotQuad& Shape() const { return shape_; }

protected:
    // Open, the panel's outline takes the pointer; leaving it changes nothing (no auto-close);
    // every hit sets the arrow again.
    bool OpenHit(int x, int y) override;
    bool AutoCloses() const override { return false; }
    bool ClaimsEveryHit() const override { return true; }

private:
    // The pad's rectangle and centre at the open position, and the full-rate offsets.
    void PlacePad();
    // The game screen's radar picture with its hot spot on (x, y).
    void DrawMarker(Canvas* screen, int x, int y);

    HotQuad shape_;
    int dragging_ = 0;
    Rect pad_;
    Point centre_;
    Point fullRate_;
    Point last_;
    int clickPending_ = 0;
    int pressedId_ = 0;
};
