// What the vertical and horizontal scroll bars share: a range of integer positions with a page
// size, the press zones, the arrow and track repeats on window timer 0, the keys and the focus.
// Each bar supplies its own geometry (zones, arrows, thumb drag) and painting.
#pragma once

#include "windows/scroll_picture.h"
#include "windows/window.h"

enum : int {
    kScrollChanged = 400,
};

// Zones of a press on a scroll bar.
enum : int {
    kZoneNone = 0,  // outside the bar and its 5-pixel margin
    kZoneBack = 1,  // up (left) arrow
    kZoneOn = 2,    // down (right) arrow
    kZoneThumb = 3,
    kZonePageBack = 4,  // track above (left of) the thumb
    kZonePageOn = 5,    // track below (right of) the thumb
};

class ScrollBar : public Window {
public:
    static constexpr int kRepeatTimer = 0;
    static constexpr int kFirstRepeatMs = 250;
    static constexpr int kRepeatMs = 100;
    static constexpr int kThickness = 13;
    static constexpr int kMargin = 5;

    ~ScrollBar() override;

    void OnKeyDown(int key) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void OnTimer(int id) override;

    // Clamped to min .. end - page; returns the position stored.
    int SetPos(int pos);
    int GetPos() const { return pos_; }
    // The zone under (x, y), screen coordinates.
    virtual int ParseMouse(int x, int y) = 0;

    int Min() const { return min_; }
    int End() const { return end_; }
    int Page() const { return page_; }
    int PressZone() const { return pressZone_; }
    int IsRepeating() const { return timerRunning_; }

protected:
    explicit ScrollBar(bool vertical) : vertical_(vertical) {}

    int Thickness() const;  // across the bar
    int Length() const;     // along the bar
    // Moves the position as a release in the zone does; true when it changed.
    bool Step(int zone);
    void StopRepeat();
    void Notify();
    // The arrow of the zone drawn pressed or normal in a paint bracket of its own.
    virtual void ShowArrow(int zone, int normal) = 0;
    // Follows a dragged thumb to (x, y): sets the position and paints.
    virtual void DragThumb(int x, int y) = 0;
    // The thumb from a "TGA" resource of the program; false (and nothing changed) when missing.
    bool LoadThumbTGA(int resourceId, const char* who);

    int min_ = 0;
    int end_ = 0;
    int page_ = 0;
    int pos_ = 0;
    int pressZone_ = kZoneNone;
    int dragStart_ = 0;
    int timerRunning_ = 0;
    int firstTick_ = 0;
    ScrollPicture thumb_;
    int thumbWidth_ = 0;
    int thumbHeight_ = 0;

private:
    bool vertical_;
};
