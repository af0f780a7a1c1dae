/*
 * Picture buttons for the panels. Load reads the picture, sizes the window to one frame and marks
 * the button ready. DrawState sends a state through the parent's owner draw or through DrawFace,
 * and DrawFaceAt chooses among the strip's first frame, the background's part and the last frame.
 * A plain button captures the pointer on press and reports kClicked to its parent on a release
 * over itself; a toggle reports on each press without capturing; HoldButton reports its own press
 * and release codes. A button whose picture fails to load stays not ready and ignores clicks.
 */
#include "interface/image_button.h"

#include <algorithm>

#include "core/debug_log.h"
#include "graphics/picture_helpers.h"
#include "interface/held_item_cursor.h"
#include "windows/mouse_man.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

namespace {

// A keyed copy of the w by h part at (sx, sy) of 'picture'; an empty size draws nothing.
void DrawRows(Canvas* target, int x, int y, Canvas* picture, int sx, int sy, int w, int h) {
    if (target == nullptr || picture == nullptr || w <= 0 || h <= 0) return;
    BlitKeyed(target, x, y, picture, Rect(sx, sy, sx + w - 1, sy + h - 1, 0), 252, 0, 252);
}

}  // namespace

// The window starts at the parent-relative (x, y) moved by the parent's top-left, with no size
// until Load gives it one.
ImageButton::ImageButton(Window* parent, int id, Canvas* background, int x, int y,
                         const char* picture, const int32_t* shape)
    : Window(parent != nullptr ? parent->Left() + x : x, parent != nullptr ? parent->Top() + y : y,
             0, 0, parent, id, 0),
      background_(background) {
    Load(x, y, picture, shape);
}

// A frame count below 1 is raised to 1, so ButtonHeight never divides by zero.
ImageButton::ImageButton(Window* parent, int id, int x, int y, const char* picture, int frames,
                         const int32_t* shape)
    : Window(parent != nullptr ? parent->Left() + x : x, parent != nullptr ? parent->Top() + y : y,
             0, 0, parent, id, 0),
      x_(x),
      y_(y),
      frames_(std::max(frames, 1)) {
    Load(x, y, picture, shape);
}

ImageButton::~ImageButton() = default;

// A picture shorter than its frame count gives a ButtonHeight of 0 and counts as not read. On
// success the window becomes the picture's width by one frame's height.
void ImageButton::Load(int, int, const char* picture, const int32_t* shape) {
    pictureName_ = picture != nullptr ? picture : "";
    picture_ = picture != nullptr ? LoadPicture(nullptr, picture) : nullptr;
    if (picture_ == nullptr || ButtonHeight() <= 0) {
        DebugPrint(1, "ImageButton: picture %s not read\n", picture != nullptr ? picture : "");
        picture_.reset();
        return;
    }
    WindowRect(Rect(rect_.left, rect_.top, rect_.left + picture_->width - 1,
                    rect_.top + ButtonHeight() - 1, 0));
    // The eight values go to HotQuad in order; OnHitTest compares them with points relative to the
    // button's top-left.
    if (shape != nullptr)
        shape_ = std::make_unique<HotQuad>(shape[0], shape[1], shape[2], shape[3], shape[4],
                                           shape[5], shape[6], shape[7]);
    toggle_ = 0;
    ready_ = 1;
    style_ |= kStyleNoHitTest;
}

// ---- drawing
// -------------------------------------------------------------------------------------

void ImageButton::DrawState(int state) {
    // With owner draw the parent may change the state in od.action, and the value it returns is
    // what pressed_ records.
    if (IsOwnerDraw() && parent_ != nullptr) {
        odstruct od =
            OwnerDrawRequest(kOwnerDrawButton, rect_,
                             OwnerDrawState(pgWinMan != nullptr && pgWinMan->InFocus() == this));
        od.action = state;
        AskOwner(od);
        state = od.action;
    } else {
        DrawFace(state);
    }
    // pressed_ keeps only the pressed bit of the drawn state, so any state carrying kStatePressed
    // counts as pressed.
    pressed_ = state & kStatePressed;
}

void ImageButton::DrawFaceAt(Canvas* target, int state, int x, int y, Point backgroundAt) {
    if (target == nullptr || picture_ == nullptr) return;
    const int w = picture_->width, h = ButtonHeight();
    // Only exactly kStatePressed and kStateNormal draw; any other value leaves the target alone.
    // Normal with neither a background nor a second frame draws nothing, so the panel's own
    // picture shows through.
    if (state == kStatePressed) {
        DrawRows(target, x, y, picture_.get(), 0, 0, w, h);
    } else if (state == kStateNormal) {
        if (background_ != nullptr) {
            DrawRows(target, x, y, background_, backgroundAt.x, backgroundAt.y, w, h);
        } else if (frames_ > 1) {
            DrawRows(target, x, y, picture_.get(), 0, (frames_ - 1) * h, w, h);
        }
    }
}

void ImageButton::DrawFace(int state) {
    if (!ready_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    // The background's part is taken at the button's offset within its parent, so the background
    // must be laid out like the parent; with no parent the screen position is used.
    const Point under = parent_ != nullptr
                            ? Point(rect_.left - parent_->Left(), rect_.top - parent_->Top())
                            : Point(rect_.left, rect_.top);
    DrawFaceAt(screen, state, rect_.left, rect_.top, under);
    pgWinMan->EndPaint();
    // The screen draw may have covered the held item picture; Show draws it only while it is held
    // and not drawn.
    if (HeldItemCursor::held) HeldItemCursor::Show();
}

// Composed faces take the background's part from its top-left corner.
void ImageButton::DrawInto(int state, Canvas* canvas, int x, int y) {
    if (!ready_) return;
    DrawFaceAt(canvas, state, x, y, Point(0, 0));
}

void ImageButton::OnRefresh(int repaint) {
    // Panels refresh all their children; a hidden one must not show.
    if (repaint && !IsHidden()) DrawState(pressed_ ? kStatePressed : kStateNormal);
}

// ---- the pointer
// ----------------------------------------------------------------------------------

int ImageButton::OnHitTest(int x, int y) {
    // A point must fall inside the window rectangle first and then, when there is a shape, inside
    // the quad in button-relative coordinates.
    if (!Window::OnHitTest(x, y)) return 0;
    if (shape_ != nullptr && !shape_->Contains(x - rect_.left, y - rect_.top)) return 0;
    return 1;
}

void ImageButton::OnLBDown(int, int) {
    if (!ready_) return;
    // A toggle flips its face and reports kClicked on the press alone; it captures nothing, and
    // OnLBUp ignores toggles.
    if (toggle_) {
        DrawState(pressed_ ? kStateNormal : kStatePressed);
        if (parent_ != nullptr) parent_->OnCommand(this, kClicked);
        return;
    }
    // A second press while pressed is ignored; the capture keeps the release coming here even when
    // it falls outside the button.
    if (pressed_) return;
    CaptureFocus(0);
    DrawState(kStatePressed);
}

void ImageButton::OnLBUp(int x, int y) {
    if (!ready_ || toggle_ || !pressed_) return;
    ReleaseFocus();
    DrawState(kStateNormal);
    // A release outside the button draws it released but reports nothing.
    if (OnHitTest(x, y) && parent_ != nullptr) parent_->OnCommand(this, kClicked);
}

void ImageButton::OnMouseMove(int x, int y) {
    // A toggle changes on the press alone: a move with the button held would switch it back,
    // and an item carried across it would switch it.
    if (!ready_ || toggle_) return;
    // Dragged out while pressed, the button is released without a report; entered while button 0
    // is down, it is pressed.
    if (pressed_) {
        if (!OnHitTest(x, y)) OnLBUp(x, y);
        return;
    }
    MouseMan* mouse = Mouse();
    if (mouse != nullptr && mouse->IsButtonDown(0, 0)) OnLBDown(x, y);
}

// ---- the hold button
// ------------------------------------------------------------------------------

HoldButton::~HoldButton() = default;

// pressed_ is not checked: each press captures, draws pressed and reports kPressedCode.
void HoldButton::OnLBDown(int, int) {
    if (!ready_) return;
    CaptureFocus(0);
    DrawState(kStatePressed);
    if (parent_ != nullptr) parent_->OnCommand(this, kPressedCode);
}

// The release is reported wherever the pointer is, before the face is redrawn and the capture let
// go.
void HoldButton::OnLBUp(int, int) {
    if (!ready_) return;
    if (parent_ != nullptr) parent_->OnCommand(this, kReleasedCode);
    DrawState(kStateNormal);
    ReleaseFocus();
}

// Keys pass on to the parent, so the panel still gets them.
void HoldButton::OnKeyDown(int key) {
    if (parent_ != nullptr) parent_->OnKeyDown(key);
}
