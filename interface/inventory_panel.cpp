/*
 * The inventory slide panel, docked on the right. It builds its buttons from the wide or narrow
 * table and keeps a composition canvas, copied from its background, that both it and the inventory
 * draw into. It tracks a scroll position over columns of the item list, and the first shown index
 * lives in the game state. Clicks take an item onto HeldItemCursor, put it back, combine it with
 * another slot or examine it through the magnifier; drags move the scroll thumb; resting on an
 * item or the magnifier starts a tip timer. The SlidePanel hooks compact and re-lay the list and
 * hide or show the held item picture around each slide.
 */
#include "interface/inventory_panel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/picture_helpers.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "media/sound_3d.h"
#include "platform/virtual_keys.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/scroll_picture.h"
#include "windows/string_ids.h"
#include "windows/tip_window.h"
#include "windows/win_man.h"

namespace {

// The pointer shape set when the magnifier or an examine ends.
constexpr int kArrowPointer = 5;
// Each button picture is a strip of two frames: the pressed face first, the released face last.
constexpr int kButtonFrames = 2;

// Table order is the order the buttons are made in.
constexpr PanelButtonRow kWideButtons[InventoryPanel::kButtonCount] = {
    {InventoryPanel::kExpand, "invexp.gif", 4, 564, {10, 8, 31, 8, 31, 30, 10, 30}},
    {InventoryPanel::kLock, "invlock.gif", 46, 554, {7, 16, 29, 16, 29, 41, 7, 41}},
    {InventoryPanel::kOn, "invdn.gif", 4, 489, {10, 45, 31, 22, 31, 67, 10, 67}},
    {InventoryPanel::kBack, "invup.gif", 3, 155, {11, 6, 31, 6, 31, 27, 11, 47}},
};

// The same four buttons for the narrow layout: id, picture, position on the open panel and eight
// shape values relative to the button.
constexpr PanelButtonRow kNarrowButtons[InventoryPanel::kButtonCount] = {
    {InventoryPanel::kExpand, "invexp.gif", 9, 450, {4, 9, 20, 9, 20, 25, 4, 25}},
    {InventoryPanel::kLock, "invlock.gif", 40, 450, {4, 6, 20, 6, 20, 24, 4, 24}},
    {InventoryPanel::kOn, "invdn.gif", 9, 397, {4, 30, 20, 14, 20, 48, 4, 48}},
    {InventoryPanel::kBack, "invup.gif", 10, 124, {3, 5, 19, 5, 19, 22, 3, 38}},
};

HotQuad QuadOf(const int32_t (&q)[8]) {
    return HotQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
}

Canvas* BeginScreen() {
    return pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
}

void EndScreen() {
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

void SetPointer(int shape) {
    if (pgWinMan != nullptr) pgWinMan->SetCursor(shape);
}

// Copies columns x0..x1, rows y0..y1 of 'source' to (x, y) of 'target', key colour included.
void CopyPart(Canvas* target, int x, int y, Canvas* source, int x0, int y0, int x1, int y1) {
    if (target == nullptr || source == nullptr) return;
    // The end is clipped to the source, and an empty or inverted range copies nothing.
    x1 = std::min(x1, source->width - 1);
    y1 = std::min(y1, source->height - 1);
    if (x0 > x1 || y0 > y1) return;
    CopyCanvasRect(target, x, y, source, Rect(x0, y0, x1, y1, 0));
}

// The script's current speech ends before an examine shows its own.
void StopSpeech() {
    // The channel is left at -1 once its sound is stopped.
    if (pgScriptVM == nullptr) return;
    if (pgSound3D != nullptr) pgSound3D->Stop(pgScriptVM->speechChannel);
    pgScriptVM->speechChannel = -1;
}

// Rounds up; e.g. CeilDiv(7, 5) is 2. A divisor of 0 or less gives 0.
int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

}  // namespace

// The layout used when WideScreen() holds; kNarrow gives the same fields for the narrow screen.
const InventoryPanelGeometry InventoryPanel::kWide = {6,
                                                      30,
                                                      197,
                                                      25,
                                                      38,
                                                      283,
                                                      Rect(577, 0, 799, 135, 0),
                                                      Point(320, 95),
                                                      135,
                                                      {0, 0, 310, 0, 176, 134, 0, 134},
                                                      {0, 0, 400, 0, 400, 134, 0, 134}};
const InventoryPanelGeometry InventoryPanel::kNarrow = {5,
                                                        20,
                                                        159,
                                                        23,
                                                        33,
                                                        223,
                                                        Rect(462, 0, 639, 108, 0),
                                                        Point(259, 74),
                                                        108,
                                                        {0, 0, 249, 0, 142, 107, 0, 107},
                                                        {0, 0, 320, 0, 320, 107, 0, 107}};

// The layout and the button table are both chosen by WideScreen(), once, for the panel's life.
InventoryPanel::InventoryPanel(Window* parent)
    : SlidePanel(parent, kDockRight, "inv.gif"), geometry_(WideScreen() ? &kWide : &kNarrow) {
    openShape_ = QuadOf(geometry_->openShape);
    peekShape_ = QuadOf(geometry_->peekShape);
    // The buttons are placed where they sit on the open panel; the window starts closed.
    const int dx = open_.left - Left(), dy = open_.top - Top();
    for (const PanelButtonRow& row : WideScreen() ? kWideButtons : kNarrowButtons) {
        auto* button = new ImageButton(this, row.id, row.x + dx, row.y + dy, row.picture,
                                       kButtonFrames, row.shape);
        // Only the lock is a toggle.
        if (row.id == kLock) button->SetToggle(true);
        buttons_[static_cast<size_t>(row.id)] = button;
        // buttonAt_ keeps the panel-relative place, used by PlaceButtons and by the lock's
        // DrawInto.
        buttonAt_[static_cast<size_t>(row.id)] = Point(row.x, row.y);
    }
    SetPeekSize(kPeekSize);
    thumb_ = LoadPicture(nullptr, "invslide.gif");
    if (thumb_ == nullptr) DebugPrint(1, "InventoryPanel: invslide.gif not read\n");
    std::unique_ptr<Canvas> glass = LoadPicture("Graphics.ls", "InvGlass.gif");
    if (glass == nullptr) DebugPrint(1, "InventoryPanel: InvGlass.gif not read\n");
    // The magnifier pointer is made even without its picture; DrawMagnifier checks its canvas
    // before drawing.
    magnifier_ = std::make_unique<MouseCursor>(std::move(glass), 1, 12, 12, 1, MouseCursor::kLoop);
    // composition_ starts as a full copy of the background, and picture_ points at it so the panel
    // shows what is drawn there; background_ stays the clean source that erasing copies from.
    if (background_ != nullptr) {
        composition_ = CreateCanvas(background_->width, background_->height);
        CopyPart(composition_.get(), 0, 0, background_.get(), 0, 0, background_->width - 1,
                 background_->height - 1);
        picture_ = composition_.get();
    }
    // The inventory gets both canvases, and the destructor takes them away again.
    if (pgInventory != nullptr)
        pgInventory->AttachPanel(this, composition_.get(), background_.get());
    DrawMagnifier();
    RefreshSlots();
    // No held item has a slot yet.
    HeldItemCursor::heldPosition = -1;
    SetDblClick();
}

InventoryPanel::~InventoryPanel() {
    // Stops the tip timer and removes any tip window before the panel goes.
    CancelTip();
    // The inventory must not draw into a canvas that goes with this panel.
    if (pgInventory != nullptr) pgInventory->AttachPanel(nullptr, nullptr, nullptr);
}

ImageButton* InventoryPanel::Button(int id) const {
    return id >= 0 && id < kButtonCount ? buttons_[static_cast<size_t>(id)] : nullptr;
}

// ---- scrolling ---------------------------------------------------------------------------------

int InventoryPanel::FirstShown() {
    // The first shown index sits in the game state as a 16-bit word beside the item list, read
    // back as signed.
    return static_cast<int16_t>(gGameState.Word(kItemList.offset + kListFirstShown));
}

void InventoryPanel::SetFirstShown(int first) {
    gGameState.SetWord(kItemList.offset + kListFirstShown, static_cast<uint16_t>(first));
}

// Spreads the travel over positions - 1 gaps: with a travel of 100 and 3 positions, positions 0, 1
// and 2 give 0, 50 and 100. A position out of range is clamped first.
int InventoryPanel::OffsetOf(int position) const {
    // One position (or none) has nowhere to go; the scroll buttons of a peeking panel reach
    // here with one position too.
    if (positions_ < 2) return 0;
    const int p = std::clamp(position, 0, positions_ - 1);
    return p * geometry_->travel / (positions_ - 1);
}

// While closing, the peek rectangle's left is used instead of the window's current left.
int InventoryPanel::PanelX() const {
    return State() == kClosing ? peek_.left : Left();
}

// Peek mode counts as on the screen even when the panel is not Shown, so slots and the thumb still
// draw to the screen.
bool InventoryPanel::OnScreen() const {
    return Shown() || peekMode_ != 0;
}

void InventoryPanel::RefreshSlots() {
    if (pgInventory != nullptr) pgInventory->Refresh(OnScreen() ? 1 : 0);
}

// thumbRect_ is in screen coordinates; its right and bottom lie one past the thumb, and OnLBDown
// tests strictly inside them.
void InventoryPanel::PlaceThumb() {
    const InventoryPanelGeometry& g = *geometry_;
    const int left = PanelX() + kSliderX;
    const int top = open_.top + g.sliderTop + thumbOffset_;
    thumbRect_ = Rect(left, top, left + g.thumbWidth, top + g.thumbHeight, 0);
}

// Copies the background under the thumb into the composition, and onto the screen when the panel
// is on it. It must run before thumbOffset_ changes, because the rows it erases come from the old
// offset.
void InventoryPanel::EraseThumb(Canvas* screen) {
    const InventoryPanelGeometry& g = *geometry_;
    const int top = g.sliderTop + thumbOffset_;
    const int x1 = kSliderX + g.thumbWidth - 1, y1 = top + g.thumbHeight - 1;
    CopyPart(composition_.get(), kSliderX, top, background_.get(), kSliderX, top, x1, y1);
    if (screen != nullptr && OnScreen())
        CopyPart(screen, thumbRect_.left, thumbRect_.top, background_.get(), kSliderX, top, x1, y1);
}

// Draws into the composition, which the panel repaints from, and onto the screen when one is given
// and the panel is on it.
void InventoryPanel::DrawThumb(Canvas* screen) {
    if (thumb_ == nullptr) return;
    const int top = geometry_->sliderTop + thumbOffset_;
    const Rect whole(0, 0, thumb_->width - 1, thumb_->height - 1, 0);
    if (composition_ != nullptr)
        BlitKeyed(composition_.get(), kSliderX, top, thumb_.get(), whole, 252, 0, 252);
    if (screen != nullptr && OnScreen())
        BlitKeyed(screen, thumbRect_.left, thumbRect_.top, thumb_.get(), whole, 252, 0, 252);
}

// Positions are column steps past the first screenful. With 5 rows, 20 slots and 27 items, extra
// is 7, so positions_ is CeilDiv(7, 5) + 1 = 3 and position_ is FirstShown / 5 clamped to 0..2.
// While peeking only one column is compared. With no extra items scrolling is off and position_ is
// 0.
void InventoryPanel::Relayout(Canvas* screen) {
    EraseThumb(screen);
    const int rows = geometry_->rowsPerColumn;
    const int count = gGameState.ListCount(kItemList);
    const int extra = count - (State() == kPeeking ? rows : geometry_->slots);
    if (extra > 0) {
        positions_ = CeilDiv(extra, rows) + 1;
        position_ = std::clamp(FirstShown() / rows, 0, positions_ - 1);
    } else {
        positions_ = 0;
        position_ = 0;
    }
    // Snaps the first shown index to a column start; e.g. 12 with 5 rows gives position 2 and a
    // first shown of 10.
    SetFirstShown(rows * position_);
    thumbOffset_ = OffsetOf(position_);
    PlaceThumb();
    picture_ = composition_.get();
    RefreshSlots();
    DrawThumb(screen);
}

// refreshAfterThumb chooses whether the slots are refreshed before or after the thumb is drawn.
// The held picture is hidden around both so that its saved screen stays current.
void InventoryPanel::ScrollTo(int position, bool refreshAfterThumb) {
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(this) : nullptr;
    EraseThumb(screen);
    position_ = position;
    SetFirstShown(geometry_->rowsPerColumn * position_);
    thumbOffset_ = OffsetOf(position_);
    PlaceThumb();
    HeldItemCursor::Hide();
    if (!refreshAfterThumb) RefreshSlots();
    DrawThumb(screen);
    if (refreshAfterThumb) RefreshSlots();
    HeldItemCursor::Show();
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

// The thumb follows the pointer from where the drag began, clamped to the travel.
void InventoryPanel::DragTo(int y) {
    const int travel = geometry_->travel;
    const int offset = std::clamp(y + dragStartOffset_ - dragStartY_, 0, travel);
    if (offset == thumbOffset_) return;
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(this) : nullptr;
    // Scales the offset to positions; e.g. a travel of 100, 3 positions and offset 60 give 3 * 60
    // / 100 = 1. Offset 100 gives 3, which is clamped to 2.
    int position = travel > 0 ? positions_ * offset / travel : 0;
    position = std::clamp(position, 0, std::max(positions_ - 1, 0));
    const bool changed = position != position_;
    position_ = position;
    SetFirstShown(geometry_->rowsPerColumn * position_);
    HeldItemCursor::Hide();
    EraseThumb(screen);
    thumbOffset_ = offset;
    PlaceThumb();
    DrawThumb(screen);
    // The thumb moves on every pixel, but the slots refresh only when the position changes.
    if (changed) RefreshSlots();
    HeldItemCursor::Show();
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

// Lets go of the capture taken in OnLBDown, and snaps the thumb from the dragged offset to its
// position's offset.
void InventoryPanel::EndDrag() {
    if (pgWinMan != nullptr) pgWinMan->ReleaseFocusCapture(this);
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(this) : nullptr;
    HeldItemCursor::Hide();
    EraseThumb(screen);
    thumbOffset_ = OffsetOf(position_);
    PlaceThumb();
    DrawThumb(screen);
    RefreshSlots();
    HeldItemCursor::Show();
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
    dragging_ = 0;
}

// ---- the buttons -------------------------------------------------------------------------------

void InventoryPanel::PlaceButtons(int panelX) {
    for (int id = 0; id < kButtonCount; ++id) {
        ImageButton* button = buttons_[static_cast<size_t>(id)];
        const Point at = buttonAt_[static_cast<size_t>(id)];
        if (button != nullptr) button->ChangePosition(panelX + at.x, open_.top + at.y);
    }
}

void InventoryPanel::OnCommand(Window* sender, int) {
    if (sender == nullptr) return;
    switch (sender->GetID()) {
        case kBack:
            // Back stops at position 0 and On at positions_ - 1; with no positions On does
            // nothing.
            if (position_ - 1 >= 0) ScrollTo(position_ - 1, false);
            break;
        case kOn:
            if (position_ + 1 < positions_) ScrollTo(position_ + 1, true);
            break;
        case kLock: {
            ImageButton* lock = Button(kLock);
            const Point at = buttonAt_[kLock];
            // The lock switches peek mode and paints its own face into the composition at its
            // panel place, so the face survives repaints drawn from the composition.
            if (peekMode_) {
                SetPeekMode(0);
                if (lock != nullptr)
                    lock->DrawInto(ImageButton::kStateNormal, composition_.get(), at.x, at.y);
            } else {
                SetPeekMode(1);
                if (lock != nullptr)
                    lock->DrawInto(ImageButton::kStatePressed, composition_.get(), at.x, at.y);
            }
            break;
        }
        case kExpand:
            Open(1, 1);
            break;
        default:
            break;
    }
}

// ---- hit testing -------------------------------------------------------------------------------

bool InventoryPanel::OpenHit(int x, int y) {
    // A hit must fall inside the rectangle but outside the shape; the shape cuts out the part that
    // does not count as the panel.
    return open_.Contains(x, y) && !openShape_.Contains(x, y);
}

bool InventoryPanel::PeekHit(int x, int y) {
    // The test has side effects: over the closed strip hovering begins, and off the peek area any
    // tip is cancelled.
    const bool hit = peek_.Contains(x, y) && !peekShape_.Contains(x, y);
    if (closed_.Contains(x, y))
        BeginHover();
    else if (!hit)
        CancelTip();
    return hit;
}

void InventoryPanel::OnAutoCloseStarted() {
    // Only the tip timer is stopped; a tip already shown stays.
    if (tipTimer_ && pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, kTipTimer);
        tipTimer_ = 0;
    }
}

// ---- tips --------------------------------------------------------------------------------------

bool InventoryPanel::IsOverMagnifier(int x, int y) const {
    // Inclusive on all four edges.
    const Rect& z = geometry_->magnifierZone;
    return z.left <= x && x <= z.right && z.top <= y && y <= z.bottom;
}

void InventoryPanel::CancelTip() {
    if (tipTimer_) {
        if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kTipTimer);
        tipTimer_ = 0;
    }
    tip_.reset();
}

void InventoryPanel::StartTipTimer(int ms) {
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kTipTimer, ms);
    // tipTimer_ is the flag that CancelTip and OnAutoCloseStarted check before killing the timer.
    tipTimer_ = 1;
}

// Runs when the tip timer fires. Over the magnifier the tip is the examine string; otherwise it is
// the name string at kItemNameStringBase plus tipItem_; with neither, nothing shows. The tip is
// placed from the pointer position at that moment.
void InventoryPanel::ShowTip() {
    CancelTip();
    int x = 0, y = 0;
    if (MouseMan* mouse = Mouse()) mouse->GetMousePos(&x, &y);
    char text[kTipTextMax + 1] = {};
    if (IsOverMagnifier(x, y)) {
        const char* s = pgRes != nullptr ? pgRes->GetString(kStrExamine) : nullptr;
        // strncpy into a zeroed buffer one longer than kTipTextMax keeps truncated text
        // terminated.
        std::strncpy(text, s != nullptr ? s : "", kTipTextMax);
    } else if (tipItem_ != -1) {
        const char* s =
            pgRes != nullptr ? pgRes->GetString(kItemNameStringBase + tipItem_) : nullptr;
        std::strncpy(text, s != nullptr ? s : "", kTipTextMax);
    } else {
        return;
    }
    tip_ = std::make_unique<TipWindow>(this, x - 8, y + 24, x + 16, y + 24, text);
}

// ---- the pointer -------------------------------------------------------------------------------

void InventoryPanel::OnMouseMove(int x, int y) {
    // The order matters: a thumb drag takes every move, then a held item follows the pointer, and
    // only after those are tips tracked.
    if (dragging_) {
        DragTo(y);
        return;
    }
    if (HeldItemCursor::held) {
        HeldItemCursor::Move(x, y);
        return;
    }
    if (magnifierInUse_ || pgInventory == nullptr) return;
    // Off the screen nothing is tracked, except while an auto-close is pending.
    if (!OnScreen() && State() != kAutoClosePending) return;
    if (IsOverMagnifier(x, y)) {
        // Moving from an item onto the magnifier cancels the item's tip; the magnifier's timer
        // starts only when no tip or timer is active.
        if (tipItem_ != -1) CancelTip();
        if (tip_ == nullptr && !tipTimer_) {
            StartTipTimer(kTipOverMagnifierMs);
            tipItem_ = -1;
        }
        return;
    }
    // Panel-relative coordinates. A new item restarts the timer and the same item leaves it
    // running, so a tip appears only after the pointer rests on one item.
    const int item = pgInventory->ItemAt(x - Left(), y - Top(), nullptr);
    if (item < 0) {
        CancelTip();
    } else if (item != tipItem_) {
        CancelTip();
        StartTipTimer(kTipOverItemMs);
    }
    tipItem_ = item < 0 ? -1 : item;
}

void InventoryPanel::OnTimer(int id) {
    // Every other timer belongs to SlidePanel.
    if (id != kTipTimer) {
        SlidePanel::OnTimer(id);
        return;
    }
    ShowTip();
}

// A click on a hovering panel only opens it and is consumed.
bool InventoryPanel::OpenFromHover() {
    CancelTip();
    if (State() != kHover) return false;
    Open(1, 1);
    return true;
}

void InventoryPanel::OnLBDown(int x, int y) {
    if (OpenFromHover()) return;
    // Dragging starts only when scrolling is possible and the press falls strictly inside the
    // thumb; the start y and offset make DragTo move relative to them.
    if (positions_ > 0 && thumbRect_.left < x && x < thumbRect_.right && thumbRect_.top < y &&
        y < thumbRect_.bottom) {
        dragging_ = 1;
        if (pgWinMan != nullptr) pgWinMan->SetFocusCapture(this, 1);
        dragStartY_ = y;
        dragStartOffset_ = thumbOffset_;
        return;
    }
    if (pgInventory == nullptr) return;
    int position = -1;
    const int item = pgInventory->ItemAt(x - Left(), y - Top(), &position);
    // While an item is held, a press does something only on that item's own slot; other slots are
    // handled on the release in OnLBUp.
    if (HeldItemCursor::held) {
        // Its own slot, which looks empty: back into the list.
        if (item >= 0 && item == HeldItemCursor::heldItem) {
            HeldItemCursor::Drop();
            RefreshSlots();
        }
        return;
    }
    // The slot is recorded and refreshed so it shows empty. Move runs before Show so the picture
    // first appears at the pointer rather than at the origin Take set.
    if (item >= 0) {
        HeldItemCursor::Take(item);
        HeldItemCursor::heldPosition = position;
        RefreshSlots();
        HeldItemCursor::Move(x, y);
        HeldItemCursor::Show();
    } else if (IsOverMagnifier(x, y)) {
        // DrawMagnifier leaves out the resting magnifier while it is in use, and the magnifier
        // becomes the pointer.
        magnifierInUse_ = 1;
        DrawMagnifier();
        if (pgWinMan != nullptr && magnifier_ != nullptr) pgWinMan->SetCursor(magnifier_.get());
    }
}

// Stops the speech, restores the arrow and lets the inventory examine the item. It then re-lays
// the panel in the composition only, and the host repaints the whole screen.
void InventoryPanel::Examine(int item) {
    StopSpeech();
    SetPointer(kArrowPointer);
    if (pgInventory != nullptr) pgInventory->ExamineItem(item);
    Relayout(nullptr);
    if (host_ != nullptr) host_->RefreshScreen();
    RefreshSlots();
}

// The release is handled in order: a magnifier drop, then the end of a drag, then a held item.
void InventoryPanel::OnLBUp(int x, int y) {
    CancelTip();
    if (magnifierInUse_) {
        magnifierInUse_ = 0;
        const int item =
            pgInventory != nullptr ? pgInventory->ItemAt(x - Left(), y - Top(), nullptr) : -1;
        // The magnifier let go over an item examines it; anywhere else it only brings the arrow
        // back.
        if (item >= 0)
            Examine(item);
        else
            SetPointer(kArrowPointer);
        DrawMagnifier();
        return;
    }
    if (dragging_) {
        EndDrag();
        return;
    }
    if (!HeldItemCursor::held) return;
    if (State() == kAutoClosePending) {
        // The pointer left the panel with the item: it is used where it was let go.
        Close(0);
        if (host_ != nullptr) host_->UseHeldItemAt(x, y);
        return;
    }
    int position = -1;
    const int item =
        pgInventory != nullptr ? pgInventory->ItemAt(x - Left(), y - Top(), &position) : -1;
    // The held id and slot are copied first, because Drop resets them to -1.
    const int held = HeldItemCursor::heldItem;
    const int heldPosition = HeldItemCursor::heldPosition;
    if (item >= 0 && item == held) return;  // a click takes; the next click acts
    HeldItemCursor::Drop();
    if (item >= 0) {
        if (pgInventory != nullptr) pgInventory->Combine(held, heldPosition, item, position);
    } else if (Shown() && IsOverMagnifier(x, y)) {
        Examine(held);
        return;
    }
    RefreshSlots();
}

// Examines the item under the pointer. Holding a different item blocks this, while the held item
// itself is dropped first.
void InventoryPanel::OnLBDblClick(int x, int y) {
    if (OpenFromHover()) return;
    if (pgInventory == nullptr) return;
    const int item = pgInventory->ItemAt(x - Left(), y - Top(), nullptr);
    if (item < 0) return;
    if (HeldItemCursor::held && item != HeldItemCursor::heldItem) return;
    HeldItemCursor::Drop();
    Examine(item);
}

// ---- keys and focus ----------------------------------------------------------------------------

void InventoryPanel::OnKeyDown(int key) {
    // F1 opens this panel's help; other keys pass to the parent.
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void InventoryPanel::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHelpTopic);
}

// Nothing happens unless the magnifier is in use; otherwise its picture goes back on the panel and
// the arrow returns.
void InventoryPanel::PutMagnifierBack() {
    if (!magnifierInUse_) return;
    magnifierInUse_ = 0;
    DrawMagnifier();
    SetPointer(kArrowPointer);
}

void InventoryPanel::OnLoseAppFocus() {
    // Losing the app focus drops any held item and the magnifier, so neither stays on the pointer.
    HeldItemCursor::Drop();
    PutMagnifierBack();
    SlidePanel::OnLoseAppFocus();
}

// ---- the magnifier -----------------------------------------------------------------------------

void InventoryPanel::DrawMagnifier() {
    // The top bandHeight rows are copied back from the background to wipe the magnifier, the
    // resting magnifier is drawn unless it is in use, and the band is copied to the screen when
    // the panel is shown.
    Canvas* picture = composition_.get();
    if (picture == nullptr) return;
    const int rows = geometry_->bandHeight;
    CopyPart(picture, 0, 0, background_.get(), 0, 0, picture->width - 1, rows - 1);
    if (!magnifierInUse_ && magnifier_ != nullptr && magnifier_->canvas != nullptr) {
        // Pointer pictures keep 255, 0, 255 as their see-through colour in the panel.
        const uint32_t key = magnifier_->keyColor;
        // The key colour is swapped only for this draw and restored after it.
        magnifier_->keyColor = magnifier_->canvas->SetColorRGB(255, 0, 255);
        magnifier_->Draw(picture, geometry_->magnifierRest.x, geometry_->magnifierRest.y);
        magnifier_->keyColor = key;
    }
    if (Shown()) {
        Canvas* screen = BeginScreen();
        // The held picture is hidden around the screen copy, so its saved screen is not
        // overwritten under it.
        HeldItemCursor::Hide();
        CopyPart(screen, Left(), Top(), picture, 0, 0, picture->width - 1, rows - 1);
        HeldItemCursor::Show();
        EndScreen();
    }
}

// ---- slide hooks -------------------------------------------------------------------------------

void InventoryPanel::PreparePicture() {
    // Gaps in the first shown column keep their places while the panel opens.
    if (pgInventory != nullptr) pgInventory->Compact(geometry_->rowsPerColumn);
    // Re-lays the positions and the thumb in the composition only, resets the magnifier, and hides
    // the held picture before the panel moves under it.
    Relayout(nullptr);
    magnifierInUse_ = 0;
    DrawMagnifier();
    HeldItemCursor::Hide();
}

void InventoryPanel::OnOpened() {
    // The shape, the buttons and the thumb are placed at the open position, and the held picture
    // is shown again.
    openShape_.PlaceAt(open_.left, open_.top);
    PlaceButtons(open_.left);
    PlaceThumb();
    HeldItemCursor::Show();
}

void InventoryPanel::OnPeek() {
    peekShape_.PlaceAt(peek_.left, peek_.top);
    PlaceButtons(peek_.left);
    // In peek one column shows, so each column is a position; e.g. 12 items in 5 rows give 3
    // positions, and position_ is kept within them. The thumb is erased before its offset changes.
    const int count = gGameState.ListCount(kItemList);
    positions_ = CeilDiv(count, geometry_->rowsPerColumn);
    position_ = std::clamp(position_, 0, std::max(positions_ - 1, 0));
    EraseThumb(nullptr);
    thumbOffset_ = OffsetOf(position_);
    RefreshSlots();
    PlaceThumb();
    DrawThumb(nullptr);
    HeldItemCursor::Hide();
}

void InventoryPanel::OnClosing() {
    // The held picture is hidden and any tip removed before the panel slides away.
    HeldItemCursor::Hide();
    CancelTip();
}

void InventoryPanel::OnClosed() {
    HeldItemCursor::Show();
    // Compacts by one column while peek mode is on, else with 0. A panel ending in the peek state
    // is re-laid with the screen, so its thumb shows at once.
    if (pgInventory != nullptr) pgInventory->Compact(peekMode_ ? geometry_->rowsPerColumn : 0);
    if (State() == kPeeking) {
        Canvas* screen = BeginScreen();
        Relayout(screen);
        EndScreen();
    }
}
