// The inventory panel at the right edge of the game screen: the items the player carries, drawn
// into the panel's picture by the Inventory, a slider and two buttons that scroll them a column
// at a time, a lock button that keeps a strip of the panel in view when it closes, and a
// magnifier that examines the item dropped on it. An item is taken onto the pointer by a click
// (or a press and drag), put back by a click on its own slot, combined by a release on another
// item, or carried out of the panel to be used in the view.
#pragma once

#include <array>
#include <memory>

#include "graphics/rect.h"
#include "interface/slide_panel.h"
#include "windows/hot_quad.h"
#include "windows/string_ids.h"

class ImageButton;
class MouseCursor;
class TipWindow;

// What differs between the two screen widths.
struct InventoryPanelGeometry {
    int rowsPerColumn;
    int slots;
    int sliderTop;  // panel y of the thumb at offset 0
    int thumbWidth;
    int thumbHeight;
    int travel;          // the thumb's largest offset
    Rect magnifierZone;  // screen, inclusive
    Point magnifierRest;
    int bandHeight;
    int32_t openShape[8];
    int32_t peekShape[8];
};

class InventoryPanel : public SlidePanel {
public:
    enum ButtonId : int { kBack = 0, kOn = 1, kLock = 2, kExpand = 3 };
    static constexpr int kButtonCount = 4;
    static constexpr int kPeekSize = 109;
    static constexpr int kSliderX = 11;
    static constexpr int kTipTimer = 20;
    static constexpr int kTipOverItemMs = 100;
    static constexpr int kTipOverMagnifierMs = 200;
    static constexpr int kItemNameStringBase = 4000;
    static constexpr int kTipTextMax = 60;
    static constexpr int kHelpTopic = 110;

    static const InventoryPanelGeometry kWide;
    static const InventoryPanelGeometry kNarrow;

    // On the game screen (null: the root).
    explicit InventoryPanel(Window* parent = nullptr);
    ~InventoryPanel() override;

    void OnCommand(Window* sender, int code) override;
    void OnMouseMove(int x, int y) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnLBDblClick(int x, int y) override;
    void OnTimer(int id) override;
    void OnKeyDown(int key) override;
    void OnHelp() override;
    void OnLoseAppFocus() override;

    void PreparePicture() override;
    void OnOpened() override;
    void OnPeek() override;
    void OnClosing() override;
    void OnClosed() override;

    // Brings the scroll fields up to date with the item list and redraws slots and thumb; with
    // a screen canvas the thumb is also erased and drawn there.
    void Relayout(Canvas* screen);
    void PlaceThumb();
    void DrawThumb(Canvas* screen);
    void EraseThumb(Canvas* screen);
    bool IsOverMagnifier(int x, int y) const;
    void DrawMagnifier();
    void CancelTip();

    const InventoryPanelGeometry& Geometry() const { return *geometry_; }
    int PositionCount() const { return positions_; }
    int Position() const { return position_; }
    int ThumbOffset() const { return thumbOffset_; }
    const Rect& ThumbRect() const { return thumbRect_; }
    int Dragging() const { return dragging_; }
    int MagnifierInUse() const { return magnifierInUse_; }
    int TipItem() const { return tipItem_; }
    int TipTimerRunning() const { return tipTimer_; }
    const TipWindow* Tip() const { return tip_.get(); }
    Canvas* Composition() const { return composition_.get(); }
    const MouseCursor* Magnifier() const { return magnifier_.get(); }
    ImageButton* Button(int id) const;
    const HotQuad& OpenShape() const { return openShape_; }
    const HotQuad& PeekShape() const { return peekShape_; }

protected:
    // Open and peeking, the panel's picture but for its see-through corner takes the pointer; a
    // drag of the thumb keeps it; leaving the open panel also ends a tip's wait.
    bool OpenHit(int x, int y) override;
    bool PeekHit(int x, int y) override;
    bool HoldsPointer() const override { return dragging_ != 0; }
    void OnAutoCloseStarted() override;

private:
    // The first shown entry of the item list, kept in the game state.
    static int FirstShown();
    static void SetFirstShown(int first);
    // The offset of the thumb for the current position.
    int OffsetOf(int position) const;
    // The panel's left edge as the thumb sees it.
    int PanelX() const;
    // The slots and the thumb follow the screen while the panel shows or peeks.
    bool OnScreen() const;
    void RefreshSlots();
    void ScrollTo(int position, bool refreshAfterThumb);
    void DragTo(int y);
    void EndDrag();
    // Every press and double click first cancels the tip; in the hover it opens the panel.
    bool OpenFromHover();
    void Examine(int item);
    void PutMagnifierBack();
    void StartTipTimer(int ms);
    void ShowTip();
    // The buttons follow the panel between its open and peek places.
    void PlaceButtons(int panelX);

    const InventoryPanelGeometry* geometry_;
    HotQuad openShape_;
    HotQuad peekShape_;
    std::unique_ptr<Canvas> composition_;
    std::unique_ptr<Canvas> thumb_;
    std::array<ImageButton*, kButtonCount> buttons_{};
    std::array<Point, kButtonCount> buttonAt_{};
    int positions_ = 0;
    int position_ = 0;
    int thumbOffset_ = 0;
    int dragStartY_ = 0;
    int dragStartOffset_ = 0;
    int dragging_ = 0;
    int tipItem_ = -1;
    int tipTimer_ = 0;
    std::unique_ptr<TipWindow> tip_;
    Rect thumbRect_;
    int magnifierInUse_ = 0;
    std::unique_ptr<MouseCursor> magnifier_;
};
