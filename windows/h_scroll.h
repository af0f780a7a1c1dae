// The horizontal scroll bar: the vertical bar's twin with the axes exchanged. It has no picture
// mode and always owns its thumb picture; its SetRange never notifies; an owner-drawn bar leaves
// its track and thumb to the parent (OnOwnerDraw with control type 132) and has no track zones.
#pragma once

#include "windows/scroll_picture.h"
#include "windows/v_scroll.h"
#include "windows/window.h"

class HScroll : public Window {
public:
    static constexpr int kRepeatTimer = 0;
    static constexpr int kThickness = 13;
    static constexpr int kMargin = 5;

    // width wide and 13 high at (x, y); a non-zero height sets the bottom to y + height - 1.
    HScroll(int x, int y, int width, int height, Window* parent, int id, unsigned long flags);
    ~HScroll() override;

    void OnKeyDown(int key) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void OnTimer(int id) override;
    int Type() override { return kTypeHScroll; }
    void Paint() override;

    // Range and position as on the vertical bar; SetRange repaints on any change, silently.
    void SetRange(int first, int last, int page);
    int SetPos(int pos);
    int GetPos() const { return pos_; }
    void SetThumbTGA(int resourceId);
    int ParseMouse(int x, int y);

    int Min() const { return min_; }
    int End() const { return end_; }
    int Page() const { return page_; }
    int ThumbLeft() const { return thumbLeft_; }
    int ThumbRight() const { return thumbRight_; }
    int PressZone() const { return pressZone_; }
    int IsRepeating() const { return timerRunning_; }

private:
    int Thickness() const;  // W
    int Length() const;
    void ComputeThumb();
    void DrawLeftArrow(Canvas* canvas, int x, int y, int normal);
    void DrawRightArrow(Canvas* canvas, int x, int y, int normal);
    void ShowArrow(int zone, int normal);
    bool Step(int zone);
    void StopRepeat();
    void Notify();

    int min_ = 0;
    int end_ = 0;
    int page_ = 0;
    int pos_ = 0;
    int thumbLeft_ = -1;
    int thumbRight_ = -1;
    int pressZone_ = kZoneNone;
    int dragStart_ = 0;
    int timerRunning_ = 0;
    int firstTick_ = 0;
    ScrollPicture thumb_;
    int thumbWidth_ = 0;
    int thumbHeight_ = 0;
};
