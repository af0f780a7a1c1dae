// The travel panel: the sliding panel at the left edge of the game screen through which the
// player travels. Its picture holds the travel strip (destination pictures, sub-destinations, the
// large picture of the selection and the score); the panel adds the slider that scrolls the
// destination list, five buttons (up, down, lock for peek mode, expand, go), tips with the
// location names, and the input that selects a destination and starts the journey. A script can
// run it modally: the interface is locked until a destination is chosen.
#pragma once

#include <memory>

#include "graphics/rect.h"
#include "interface/slide_panel.h"
#include "windows/hot_quad.h"

class ImageButton;
class TipWindow;
class TravelStrip;

class TravelPanel : public SlidePanel {
public:
    enum ButtonId : int { kUp = 0, kDown = 1, kLock = 2, kExpand = 3, kGo = 4 };
    static constexpr int kButtonCount = 5;
    static constexpr int kTipTimer = 21;
    static constexpr int kTipMs = 100;
    static constexpr int kHelpTopic = 270;
    static constexpr int kNameStringBase = 5000;
    // The game state's travel-block byte: travel is permitted while it is 0.
    static constexpr int kTravelBlockOffset = 808;

    // On the game screen (null: the root), showing and travelling through 'strip' (none: a
    // panel without destinations).
    TravelPanel(Window* parent, TravelStrip* strip);
    ~TravelPanel() override;

    // Modal travel: the other panels locked away, this one opened locked, messages pumped until
    // a journey starts, the modal flag is cleared otherwise, or the program is asked to quit.
    virtual void RunTravel(int animate);

    void OnCommand(Window* sender, int code) override;
    int OnHitTest(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnLBDblClick(int x, int y) override;
    void OnTimer(int id) override;
    void OnKeyDown(int key) override;
    void OnHelp() override;
    void OnCancel() override;
    void OnOwnerDraw(odstruct* od) override;

    void PreparePicture() override;
    void OnOpened() override;
    void OnPeek() override;
    void OnClosing() override;

    void PlaceThumb();
    // In the composition picture and, given a canvas, on the screen while the panel shows.
    void DrawThumb(Canvas* screen);
    void EraseThumb(Canvas* screen);
    void CancelTip();
    // The strip drawn again into the panel's picture, the screen left alone.
    void ComposeStrip();
    // Whether modal travel waits for a journey, and its end: the screen asks and ends it for the
    // console's new-game, load and exit paths and for the strip when a journey starts.
    bool InModalTravel() const { return busy_ != 0; }
    void EndModalTravel() { busy_ = 0; }

    // Opened by the script's travel choice (its closing moves the viewer).
    int openedByScript = 0;

    int TravelPermitted() const { return permitted_; }
    int PositionCount() const { return positions_; }
    int Position() const { return position_; }
    int ThumbOffset() const { return thumbOffset_; }
    int Dragging() const { return dragging_; }
    int TipDestination() const { return tipDestination_; }
    TipWindow* Tip() const { return tip_.get(); }
    const Rect& ThumbRect() const { return thumb_; }
    Canvas* Composition() const { return composition_.get(); }
    ImageButton* Button(int id) const;
    const HotQuad& OpenShape() const { return openShape_; }
    const HotQuad& PeekShape() const { return peekShape_; }

    // Thumb offset of a position with 'count' positions and a slider of 'travel' pixels.
    static int OffsetOf(int position, int count, int travel);

protected:
    // Closed and hovering the edge line alone takes the pointer; open and peeking, the panel's
    // picture but for its see-through corner; every hit sets the arrow again.
    bool EdgeHit(int x, int y) override;
    bool OpenHit(int x, int y) override;
    bool PeekHit(int x, int y) override;
    bool ClaimsEveryHit() const override { return true; }

private:
    friend struct PanelProbe;
    bool ShowsOnScreen() const;
    void FollowTravelBlock();
    // Refreshes the strip, repainting when the panel shows.
    void RefreshStrip();
    // The buttons at their places on the panel whose left edge is at 'panelX'.
    void PlaceButtons(int panelX);
    void Scroll(int step);
    void StopSpeech();
    void StartDrag(int y);
    void Drag(int y);
    void EndDrag();
    void ShowTip();

    TravelStrip* strip_;
    // Modal travel is running.
    int busy_ = 0;
    std::unique_ptr<Canvas> composition_;
    std::unique_ptr<Canvas> thumbPicture_;
    HotQuad openShape_;
    HotQuad peekShape_;
    ImageButton* go_ = nullptr;
    int permitted_ = 0;
    int positions_ = 0;
    int position_ = 0;
    int thumbOffset_ = 0;
    int dragStartY_ = 0;
    int dragStartOffset_ = 0;
    int dragging_ = 0;
    int tipDestination_ = -1;
    int tipTimer_ = 0;
    std::unique_ptr<TipWindow> tip_;
    Rect thumb_;
};
