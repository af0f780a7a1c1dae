/*
 * Drives the sliding travel panel. It picks one of two geometry tables by screen width, builds the
 * five image buttons from that table, and keeps a composition canvas that starts as a copy of the
 * background. The strip and the slider thumb both draw into that composition. The slider position
 * lives in the game state's first-shown word, so PreparePicture, Scroll and Drag write it back
 * before the strip redraws from it. Thumb moves always erase from the background at the old thumb_
 * and then draw at the new place. Each move paints the composition and, while the panel shows, the
 * screen inside one BeginPaint/EndPaint pair.
 */
#include "interface/travel_panel.h"

#include <algorithm>
#include <cstdint>

#include "core/debug_log.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "interface/held_item_cursor.h"
#include "interface/image_button.h"
#include "interface/travel_strip.h"
#include "media/movie_player.h"
#include "media/sound_3d.h"
#include "platform/virtual_keys.h"
#include "windows/hot_quad.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/scroll_picture.h"
#include "windows/tip_window.h"
#include "windows/win_man.h"

namespace {

// A width of exactly 800 picks the wide tables; any other width gets the narrow ones.
constexpr int kWideScreen = 800;
constexpr int kButtonFrames = 2;
// Room for 60 characters and the terminating zero.
constexpr int kTipTextSize = 61;

// Per-width layout in pixels from the open panel's top left: the slider column, the thumb size and
// its travel, the two see-through quads, and the button rows.
struct TravelGeometry {
    int peekWidth;
    int sliderX;
    int sliderTop;
    int thumbWidth;
    int thumbHeight;
    // Pixels between the top and bottom thumb places; with 283 and 7 positions, position 3 sits at
    // 3*283/6 = 141.
    int thumbTravel;
    // Four x,y corner pairs each, turned into HotQuads by QuadOf.
    int32_t openShape[8];
    int32_t peekShape[8];
    PanelButtonRow buttons[TravelPanel::kButtonCount];
};

const TravelGeometry kWide = {
    122,
    362,
    197,
    25,
    38,
    283,
    {88, 0, 399, 0, 399, 134, 222, 134},
    {0, 0, 134, 0, 134, 107, 0, 134},
    {
        {TravelPanel::kExpand, "travex.gif", 356, 565, {8, 8, 29, 9, 29, 30, 8, 30}},
        {TravelPanel::kGo, "travgo.gif", 0, 506, {16, 18, 38, 38, 59, 60, 16, 60}},
        {TravelPanel::kLock, "travlk.gif", 300, 565, {25, 5, 47, 5, 47, 30, 25, 30}},
        {TravelPanel::kDown, "travdn.gif", 351, 483, {13, 28, 35, 49, 35, 73, 13, 73}},
        {TravelPanel::kUp, "travup.gif", 348, 143, {16, 19, 37, 19, 37, 61, 16, 41}},
    },
};

const TravelGeometry kNarrow = {
    110,
    289,
    159,
    23,
    33,
    223,
    {70, 0, 320, 0, 320, 107, 178, 107},
    {0, 0, 108, 0, 108, 107, 0, 107},
    {
        {TravelPanel::kExpand, "travex.gif", 285, 449, {6, 10, 21, 10, 21, 26, 5, 26}},
        {TravelPanel::kGo, "travgo.gif", 0, 401, {10, 15, 30, 36, 49, 54, 10, 54}},
        {TravelPanel::kLock, "travlk.gif", 255, 444, {4, 12, 21, 12, 21, 32, 4, 32}},
        {TravelPanel::kDown, "travdn.gif", 285, 397, {4, 10, 22, 28, 22, 48, 4, 48}},
        {TravelPanel::kUp, "travup.gif", 276, 108, {14, 21, 31, 21, 31, 58, 14, 39}},
    },
};

const TravelGeometry& Geometry() {
    return ScreenWidth() == kWideScreen ? kWide : kNarrow;
}

// Linear search of the current geometry's rows; null when no row has the id.
const PanelButtonRow* RowOf(int id) {
    for (const PanelButtonRow& row : Geometry().buttons)
        if (row.id == id) return &row;
    return nullptr;
}

HotQuad QuadOf(const int32_t (&q)[8]) {
    return HotQuad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
}

// Signed 16-bit word in the game state, read by the strip as well, so the strip shows what the
// slider points at.
int FirstShown() {
    return static_cast<int16_t>(gGameState.Word(kDestinationListOffset + kListFirstShown));
}

void SetFirstShown(int position) {
    gGameState.SetWord(kDestinationListOffset + kListFirstShown, static_cast<uint16_t>(position));
}

// With no strip, the layout for the current width still gives the slot count, so positions match
// what a strip would show.
int MainSlots(const TravelStrip* strip) {
    return strip != nullptr ? strip->Layout().mainSlots : TravelLayoutFor(ScreenWidth()).mainSlots;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

TravelPanel::TravelPanel(Window* parent, TravelStrip* strip)
    : SlidePanel(parent, kDockLeft, "trav.gif"), strip_(strip) {
    const TravelGeometry& g = Geometry();
    openShape_ = QuadOf(g.openShape);
    peekShape_ = QuadOf(g.peekShape);
    // The buttons sit where they are on the open panel; the window starts closed.
    const int dx = open_.left - Left(), dy = open_.top - Top();
    for (const PanelButtonRow& row : g.buttons) {
        auto* button = new ImageButton(this, row.id, row.x + dx, row.y + dy, row.picture,
                                       kButtonFrames, row.shape);
        // Each button's face is painted through OnOwnerDraw.
        button->SetOwnerDraw();
        // Go is remembered so ShowTip can keep tips off it.
        if (row.id == kGo) go_ = button;
        // Lock stays down between clicks; OnCommand reads its pressed state to switch peek mode.
        if (row.id == kLock) button->SetToggle(true);
    }
    SetPeekSize(g.peekWidth);
    // A missing thumb picture is only logged; DrawThumb then draws nothing.
    thumbPicture_ = LoadPicture(nullptr, "travsl.gif");
    if (thumbPicture_ == nullptr) DebugPrint(1, "TravelPanel: travsl.gif not read\n");
    // The composition is a full copy of the background, with keying off and copy ink, so the
    // background stays untouched for erasing.
    if (background_ != nullptr) {
        composition_ = background_->CreateCompatible(background_->width, background_->height);
        if (composition_ != nullptr) {
            composition_->SetKeySkip(0);
            composition_->SetInk(InkCopy, -1);
            composition_->Blit(0, 0, background_.get());
        }
    }
    // Must follow the composition's creation: AttachPanel draws the score label into both
    // canvases.
    if (strip_ != nullptr) strip_->AttachPanel(this, composition_.get(), background_.get());
    SetDblClick();
}

TravelPanel::~TravelPanel() {
    CancelTip();
    // Detaches only when the strip still points here, so another panel attached since is left
    // alone.
    if (strip_ != nullptr && strip_->Panel() == this)
        strip_->AttachPanel(nullptr, nullptr, nullptr);
}

ImageButton* TravelPanel::Button(int id) const {
    // The tip is also a child window and could carry the same id, so it is skipped.
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling())
        if (c->GetID() == id && c != tip_.get()) return static_cast<ImageButton*>(c);
    return nullptr;
}

// With fewer than two positions the only valid position is 0, which gives offset 0; otherwise the
// last position lands on the full travel.
int TravelPanel::OffsetOf(int position, int count, int travel) {
    if (count < 2) return position * travel;
    return position * travel / (count - 1);
}

// Peek mode counts as showing, so thumb and strip repaints reach the screen while peeking.
bool TravelPanel::ShowsOnScreen() const {
    return State() == kOpen || State() == kLockedOpen || peekMode_;
}

void TravelPanel::ComposeStrip() {
    if (strip_ != nullptr) strip_->Refresh(0, -1);
}

void TravelPanel::RefreshStrip() {
    if (strip_ != nullptr) strip_->Refresh(ShowsOnScreen() ? 1 : 0, -1);
}

// ---- the slider --------------------------------------------------------------------------------

void TravelPanel::PreparePicture() {
    if (pgMoviePlayer != nullptr) (void)pgMoviePlayer->CloseMciDevice(1);
    const int count = gGameState.ListCount(kDestinationList);
    // Positions are the first-shown values that still fill every main slot: 12 destinations in 6
    // slots give 7, numbered 0 to 6. 4 destinations give -1, which means no positions and no
    // scrolling.
    positions_ = count - MainSlots(strip_) + 1;
    if (positions_ <= 0) {
        positions_ = 0;
        position_ = 0;
    } else {
        // A stored value left out of range, for example after the list shrank, is pulled back in
        // and then written back.
        position_ = std::clamp(FirstShown(), 0, positions_ - 1);
    }
    SetFirstShown(position_);
    // The old thumb is erased from the composition only, before the offset changes.
    EraseThumb(nullptr);
    thumbOffset_ = OffsetOf(position_, positions_, Geometry().thumbTravel);
    picture_ = composition_ != nullptr ? composition_.get() : background_.get();
    RefreshStrip();
    // PlaceThumb must run before DrawThumb, whose screen copy uses thumb_.
    PlaceThumb();
    DrawThumb(nullptr);
}

void TravelPanel::PlaceThumb() {
    const TravelGeometry& g = Geometry();
    // While closing, the thumb follows the peek rectangle's left edge instead of the window's
    // current place.
    const int x = State() == kClosing ? peek_.left : Left();
    const int y = Top() + g.sliderTop + thumbOffset_;
    // thumb_ is in screen coordinates, for hit tests and screen copies; the composition uses
    // slider coordinates directly.
    thumb_ = Rect(x + g.sliderX, y, x + g.sliderX + g.thumbWidth, y + g.thumbHeight, 0);
}

void TravelPanel::EraseThumb(Canvas* screen) {
    const TravelGeometry& g = Geometry();
    if (background_ == nullptr) return;
    // Inclusive panel coordinates; in the wide layout at offset 0 that is x 362..386, y 197..234.
    const int x0 = g.sliderX, y0 = g.sliderTop + thumbOffset_;
    const int x1 = x0 + g.thumbWidth - 1, y1 = y0 + g.thumbHeight - 1;
    if (composition_ != nullptr) {
        composition_->SetKeySkip(0);
        composition_->SetInk(InkCopy, -1);
        composition_->BlitPart(x0, y0, background_.get(), x0, y0, x1, y1);
    }
    // The screen copy goes to thumb_, so callers erase before PlaceThumb moves it.
    if (screen != nullptr && ShowsOnScreen()) {
        screen->SetKeySkip(0);
        screen->SetInk(InkCopy, -1);
        screen->BlitPart(thumb_.left, thumb_.top, background_.get(), x0, y0, x1, y1);
    }
}

void TravelPanel::DrawThumb(Canvas* screen) {
    const TravelGeometry& g = Geometry();
    if (thumbPicture_ == nullptr) return;
    // The whole thumb picture is copied with 252,0,252 as the see-through key.
    const Rect whole(0, 0, thumbPicture_->width - 1, thumbPicture_->height - 1, 0);
    BlitKeyed(composition_.get(), g.sliderX, g.sliderTop + thumbOffset_, thumbPicture_.get(), whole,
              252, 0, 252);
    if (screen != nullptr && ShowsOnScreen())
        BlitKeyed(screen, thumb_.left, thumb_.top, thumbPicture_.get(), whole, 252, 0, 252);
}

void TravelPanel::Scroll(int step) {
    const int next = position_ + step;
    // A step past either end, or no window manager, leaves everything unchanged; stepping up from
    // 0 does nothing.
    if (next < 0 || next >= positions_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    EraseThumb(screen);
    position_ = next;
    SetFirstShown(position_);
    thumbOffset_ = OffsetOf(position_, positions_, Geometry().thumbTravel);
    PlaceThumb();
    if (step > 0) DrawThumb(screen);
    RefreshStrip();
    if (step < 0) DrawThumb(screen);
    pgWinMan->EndPaint();
}

// The pointer is captured so moves and the release reach the panel even outside it; later moves
// are measured from this press.
void TravelPanel::StartDrag(int y) {
    CaptureFocus(1);
    dragStartY_ = y;
    dragStartOffset_ = thumbOffset_;
    dragging_ = 1;
}

void TravelPanel::Drag(int y) {
    const int travel = Geometry().thumbTravel;
    // Pressing at offset 100 and moving 50 pixels up gives 50; the result is clamped to 0..travel.
    const int offset = std::clamp(dragStartOffset_ + y - dragStartY_, 0, travel);
    if (offset == thumbOffset_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    // The offset is mapped back to a position in proportion: 141 of 283 with 7 positions gives
    // 987/283 = 3. Full travel gives 7, which is capped to 6 next.
    int position = travel > 0 ? offset * positions_ / travel : 0;
    if (position >= positions_) position = positions_ - 1;
    // The thumb follows every pixel, but the strip is redrawn only when the position changes.
    const bool moved = position != position_;
    position_ = position;
    SetFirstShown(position_);
    EraseThumb(screen);
    thumbOffset_ = offset;
    PlaceThumb();
    DrawThumb(screen);
    if (moved) RefreshStrip();
    pgWinMan->EndPaint();
}

void TravelPanel::EndDrag() {
    ReleaseFocus();
    if (pgWinMan != nullptr) {
        Canvas* screen = pgWinMan->BeginPaint(this);
        EraseThumb(screen);
        // On release the free drag offset snaps to its position's offset.
        thumbOffset_ =
            positions_ == 1 ? 0 : OffsetOf(position_, positions_, Geometry().thumbTravel);
        PlaceThumb();
        DrawThumb(screen);
        pgWinMan->EndPaint();
    }
    dragging_ = 0;
}

// ---- opening and closing -----------------------------------------------------------------------

void TravelPanel::PlaceButtons(int panelX) {
    for (const PanelButtonRow& row : Geometry().buttons)
        if (ImageButton* button = Button(row.id))
            button->ChangePosition(panelX + row.x, open_.top + row.y);
}

void TravelPanel::OnOpened() {
    openShape_.PlaceAt(open_.left, open_.top);
    PlaceButtons(open_.left);
    PlaceThumb();
}

// The panel slides left so that only its right edge shows: the buttons go with it, the scroll,
// lock and expand buttons into the strip and Go off the screen.
void TravelPanel::OnPeek() {
    // The peek quad is anchored at the open corner, like the open quad, while the buttons follow
    // the peeking panel's left edge.
    peekShape_.PlaceAt(open_.left, open_.top);
    PlaceButtons(peek_.left);
    PlaceThumb();
}

void TravelPanel::OnClosing() {
    CancelTip();
    // The drag ends before the close, releasing the capture and snapping the thumb.
    if (dragging_) EndDrag();
}

// ---- buttons -----------------------------------------------------------------------------------

void TravelPanel::StopSpeech() {
    if (pgScriptVM == nullptr) return;
    if (pgSound3D != nullptr) pgSound3D->Stop(pgScriptVM->speechChannel);
    // -1 marks the speech channel unused after it is stopped.
    pgScriptVM->speechChannel = -1;
}

void TravelPanel::OnCommand(Window* sender, int code) {
    if (sender == nullptr || code != ImageButton::kClicked) return;
    switch (sender->GetID()) {
        case kUp:
            Scroll(-1);
            break;
        case kDown:
            Scroll(1);
            break;
        case kLock: {
            auto* lock = static_cast<ImageButton*>(sender);
            // The lock face is also drawn into the composition at its open-panel place, so later
            // copies of the picture show its current state.
            const int on = lock->Pressed() ? 1 : 0;
            SetPeekMode(on);
            if (const PanelButtonRow* row = RowOf(kLock))
                lock->DrawInto(on ? ImageButton::kStatePressed : ImageButton::kStateNormal,
                               composition_.get(), row->x, row->y);
            break;
        }
        case kExpand:
            Open(1, 1);
            break;
        case kGo:
            // Speech stops first; flag 0 makes the strip check the disc before travelling.
            if (permitted_ && strip_ != nullptr) {
                StopSpeech();
                (void)strip_->Travel(0);
            }
            break;
        default:
            break;
    }
}

void TravelPanel::OnOwnerDraw(odstruct* od) {
    // Only owner-draw button requests are handled; the constructor makes every owner-draw child an
    // ImageButton.
    if (od == nullptr || od->window == nullptr || od->controlType != kOwnerDrawButton) return;
    static_cast<ImageButton*>(od->window)->DrawFace(od->action);
}

// ---- the pointer -------------------------------------------------------------------------------

void TravelPanel::FollowTravelBlock() {
    // Travel is permitted while the block byte is 0; every change clears the selection.
    const int permitted = gGameState.Byte(kTravelBlockOffset) == 0 ? 1 : 0;
    // The selection is cleared only when permission actually changes.
    if (permitted == permitted_) return;
    permitted_ = permitted;
    if (strip_ != nullptr) strip_->ClearSelection();
}

int TravelPanel::OnHitTest(int x, int y) {
    if (!Enabled()) return 0;
    // This runs on every hit test, so a change of the block byte is picked up as soon as the
    // pointer moves.
    FollowTravelBlock();
    // A drag of the thumb keeps the pointer, and the arrow it has.
    if (dragging_) return 1;
    return SlidePanel::OnHitTest(x, y);
}

bool TravelPanel::EdgeHit(int x, int y) {
    return closed_.Contains(x, y);
}

bool TravelPanel::OpenHit(int x, int y) {
    return open_.Contains(x, y) && !openShape_.Contains(x, y);
}

bool TravelPanel::PeekHit(int x, int y) {
    const bool hit = peek_.Contains(x, y) && !peekShape_.Contains(x, y);
    // Over the closed edge while peeking, the panel starts hovering.
    if (hit && closed_.Contains(x, y)) BeginHover();
    if (!hit && tip_ != nullptr) CancelTip();
    return hit;
}

void TravelPanel::OnMouseMove(int x, int y) {
    // An item held on the cursor is hidden and dropped when the pointer moves over the panel.
    if (HeldItemCursor::held) {
        HeldItemCursor::Hide();
        HeldItemCursor::Drop();
    }
    if (dragging_) {
        Drag(y);
        return;
    }
    if (strip_ == nullptr) return;
    const int id = strip_->SlotAt(x, y);
    // Moving within one destination keeps the pending timer or the shown tip.
    if (id == tipDestination_) return;
    tipDestination_ = id;
    CancelTip();
    if (id >= 0 && pgWinMan != nullptr) {
        // The tip appears kTipMs after the pointer settles, through OnTimer and ShowTip.
        pgWinMan->SetTimer(this, kTipTimer, kTipMs);
        tipTimer_ = 1;
    }
}

void TravelPanel::OnLBDown(int x, int y) {
    CancelTip();
    // A press on the hovering edge only opens the panel.
    if (State() == kHover) {
        Open(1, 1);
        return;
    }
    // Only a point strictly inside the thumb, and only when there is something to scroll, starts a
    // drag.
    if (positions_ > 0 && thumb_.left < x && x < thumb_.right && thumb_.top < y &&
        y < thumb_.bottom) {
        StartDrag(y);
        return;
    }
    if (strip_ == nullptr) return;
    // The press itself names the slot, also when no move came before it.
    (void)strip_->SlotAt(x, y);
    strip_->ClickAt(x, y);
}

void TravelPanel::OnLBUp(int, int) {
    CancelTip();
    if (dragging_) EndDrag();
}

void TravelPanel::OnLBDblClick(int x, int y) {
    if (State() == kHover) {
        Open(1, 1);
        return;
    }
    CancelTip();
    // Travel starts only if it is permitted and the double click hit a filled slot.
    if (!permitted_ || strip_ == nullptr || !strip_->SelectAt(x, y)) return;
    StopSpeech();
    // The new selection is put on screen before the journey starts.
    strip_->Refresh(1, -1);
    (void)strip_->Travel(0);
}

// ---- tips --------------------------------------------------------------------------------------

void TravelPanel::CancelTip() {
    if (tipTimer_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, kTipTimer);
    tipTimer_ = 0;
    tip_.reset();
}

void TravelPanel::ShowTip() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kTipTimer);
    tipTimer_ = 0;
    int x = 0, y = 0;
    if (MouseMan* mouse = Mouse()) mouse->GetMousePos(&x, &y);
    char text[kTipTextSize] = {};
    // The name is string kNameStringBase plus the destination id, so id 12 reads string 5012;
    // empty text shows no tip.
    if (pgRes != nullptr) pgRes->GetString(kNameStringBase + tipDestination_, text, sizeof text);
    tip_.reset();
    if (tipDestination_ < 0 || text[0] == '\0') return;
    // Kept off the go button: a tip just above it moves to the button's right.
    if (go_ != nullptr && go_->Top() - y < 51 && go_->Right() - x >= 16) x = go_->Right() - 12;
    // With Go's right edge at 60 and the pointer at x 30 just above it, x becomes 48, and the tip
    // spans 40..64, 24 pixels below the pointer.
    tip_ = std::make_unique<TipWindow>(this, x - 8, y + 24, x + 16, y + 24, text);
}

void TravelPanel::OnTimer(int id) {
    if (id == kTipTimer) {
        ShowTip();
        return;
    }
    SlidePanel::OnTimer(id);
}

// ---- keys --------------------------------------------------------------------------------------

void TravelPanel::OnKeyDown(int key) {
    // F1 opens help; every other key goes to the parent.
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}

void TravelPanel::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHelpTopic);
}

void TravelPanel::OnCancel() {
    // In modal travel, cancel travels with flag 1: to the current room or scene, without a disc
    // check, which ends the wait.
    if (permitted_ && busy_ && strip_ != nullptr) {
        StopSpeech();
        (void)strip_->Travel(1);
        return;
    }
    Window::OnCancel();
}

// ---- modal travel ------------------------------------------------------------------------------

void TravelPanel::RunTravel(int animate) {
    // busy_ is set first; the loop runs until EndModalTravel, a journey or this panel's cancel
    // clears it.
    busy_ = 1;
    if (host_ != nullptr) host_->ClearForModalTravel();
    // Travel is permitted at the start; the next hit test sets it again from the block byte.
    permitted_ = 1;
    SetSaveUnder(true);
    // The strip is composed before the panel shows, so the first frame already contains it.
    ComposeStrip();
    ShowAndEnable(1);
    Open(1, animate);
    Lock();
    // The slide draws the picture alone, and no 3-D frame's refresh comes while the player
    // chooses: the buttons are drawn now.
    OnRefresh(1);
    // A quit request ends the wait too: closing the window must not leave the loop spinning.
    while (busy_) {
        // Each pass pumps messages once; a nonzero result or no window manager ends the wait.
        if (pgWinMan == nullptr || pgWinMan->ModalPass() != 0) break;
    }
    busy_ = 0;
}
