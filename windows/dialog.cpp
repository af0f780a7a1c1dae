/*
 * Builds a window from a dialog template in the resources, makes one child control per template
 * item, and runs it until EndDialog marks it ended. DoModal and DoModeless both use SaveLook to
 * swap in the dialog's font and cursor, then LoadTemplate, then Init, then the first paint, then a
 * ModalPass loop, then RestoreLook. LoadTemplate turns dialog units into screen pixels, and
 * CreateControl maps template styles to control flags. Dragging by the caption runs from OnLBDown
 * through OnMouseMove to OnLBUp, drawing an XOR band. Paint fills the face and draws the border
 * and the caption bar, which the drag hit test reads.
 */
#include "windows/dialog.h"

#include <cstdlib>
#include <cstring>

#include "core/debug_log.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "platform/virtual_keys.h"
#include "windows/button.h"
#include "windows/checkbox.h"
#include "windows/combo_box.h"
#include "windows/dialog_template.h"
#include "windows/entry.h"
#include "windows/frame.h"
#include "windows/h_scroll.h"
#include "windows/list_box.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/radio.h"
#include "windows/resource32.h"
#include "windows/static_text.h"
#include "windows/v_scroll.h"
#include "windows/win_man.h"

#ifdef WARDHALL_PLANTED
#include "core/planted_faults.h"
#endif

// One buffer shared by every dialog: each CreateControl call parses the item's title into it,
// overwriting the previous item's.
char Dialog::szCaption[kCaptionBufferSize];

namespace {

// Template window styles and the control flags they become.
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;

constexpr int kMissingTemplateBox = 2;

// Set while the missing-template box runs: the box is a dialog too, and its own template missing
// would report itself again without end.
int gReportingMissing = 0;

// Keeps only the low 8 bits, so an overflow wraps: 250 + 10 gives 4 and 5 - 30 gives 231.
uint8_t Wrap(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Packs the colour as 0xRRGGBB with each channel moved by delta and wrapped separately; Paint uses
// it for the two ends of the gradient.
uint32_t Shifted(const Color24& c, int delta) {
    return (uint32_t{Wrap(c.red + delta)} << 16) | (uint32_t{Wrap(c.green + delta)} << 8) |
           Wrap(c.blue + delta);
}

}  // namespace

// Only records settings; no window is opened until LoadTemplate. The units start from the global
// dialog units, and Customize may replace them before loading.
Dialog::Dialog(int templateId, Resource32* source, Window* parent)
    : Window(parent, templateId, 0),
      templateId_(templateId),
      source_(source != nullptr ? source : pgRes),
      xUnit_(gnDlgXUnits),
      yUnit_(gnDlgYUnits) {
    // Without a window manager, texture and font stay null, and Paint then falls back to the
    // gradient fill.
    if (pgWinMan != nullptr) {
        texture_ = pgWinMan->GetDlgTexture();
        font_ = pgWinMan->GetDlgFont();
    }
    restore_ = 1;
    // Keys typed before the dialog exists do not reach it.
    if (pgWinMan != nullptr) pgWinMan->ClearKeyboardMessages(nullptr);
}

Dialog::~Dialog() = default;

void Dialog::Customize(Canvas* texture, int tile, AAFont* font, int xUnit, int yUnit, int x, int y,
                       int width, int height) {
    if (texture != nullptr) texture_ = texture;
    tile_ = tile;
    border_ = tile != 0 ? 5 : 0;
    if (font != nullptr) font_ = font;
    if (xUnit > 0) xUnit_ = xUnit;
    if (yUnit > 0) yUnit_ = yUnit;
    if (x >= 0) x_ = x;
    if (y >= 0) y_ = y;
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
}

AAFont* Dialog::CaptionFont() const {
    // Without a caption font of its own the window manager's dialog font serves.
    AAFont* font = pgWinMan != nullptr ? pgWinMan->GetCaptionFont() : nullptr;
    return font != nullptr ? font : font_;
}

// ---- the template ------------------------------------------------------------------------------

int Dialog::LoadTemplate() {
    int size = 0;
    // The size goes with the bytes into the parser; a missing source or template both end as a
    // null pointer.
    const uint8_t* bytes = source_ != nullptr ? source_->GetDialog(templateId_, &size) : nullptr;
    if (bytes == nullptr) {
        // A failed load leaves result -1, the same value a dialog that never called EndDialog
        // returns.
        result_ = -1;
        if (gReportingMissing) {
            DebugPrint(1, "Dialog: template %d is missing, and so is the error box's\n",
                       templateId_);
            return 0;
        }
        // Set before the box opens and cleared after it closes, so only the nested attempt is
        // suppressed and a later missing template is reported again.
        gReportingMissing = 1;
        {
            MsgBox box("Could not find dialog resource", "Error", kMissingTemplateBox);
            (void)box.DoModal();
        }
        gReportingMissing = 0;
        return 0;
    }
    DialogTemplate t;
    if (!ParseDialogTemplate(std::span<const uint8_t>(bytes, static_cast<size_t>(size)), t)) {
        DebugPrint(1, "Dialog: template %d is damaged\n", templateId_);
        result_ = -1;
        return 0;
    }
    AAFont* captionFont = CaptionFont();
    // The caption takes the caption font's line height plus the border, e.g. 14 + 5 = 19. It is 0
    // when the template style has no caption bits, and then Paint draws no bar.
    captionHeight_ =
        (t.style & kWsCaptionBits) ? (captionFont ? captionFont->LineHeight() : 0) + border_ : 0;
    // Width and height left at 0 become dialog units scaled by xUnit/4 and yUnit/8, plus both
    // borders: cx 100 with xUnit 8 and border 5 gives 200 + 10 = 210.
    if (width_ <= 0) width_ = (t.cx * xUnit_) / 4 + 2 * border_;
    if (height_ <= 0) height_ = (t.cy * yUnit_) / 8 + 2 * border_ + captionHeight_;
    const Canvas* screen = WinScreen();
    const int screenW = screen != nullptr ? screen->width : 0;
    const int screenH = screen != nullptr ? screen->height : 0;
    // x or y left at -1 means centred on the screen: a 640-wide screen and a 210-wide dialog give
    // x = 320 - 105 = 215. Without a screen, the size counts as 0.
    if (x_ == -1) x_ = screenW / 2 - width_ / 2;
    if (y_ == -1) y_ = screenH / 2 - height_ / 2;
    // The window has to exist before the loop, because every control is created with this dialog
    // as its parent.
    OpenWindow(t.title.c_str(), x_, y_, width_, height_, parent_, templateId_, 0);
    // Each item is a copy, so the parsed template keeps its dialog units. x 10 with xUnit 8,
    // border 5 and dialog x 215 becomes 20 + 5 + 215 = 240; y also adds the caption height. The
    // results are cut to 16 bits.
    for (DialogTemplateItem item : t.items) {
#ifdef WARDHALL_PLANTED
        if (PlantedFault("uncreated-delete-game") && item.id == 2004) continue;
#endif
        item.x = static_cast<int16_t>((item.x * xUnit_) / 4 + border_ + x_);
        item.y = static_cast<int16_t>((item.y * yUnit_) / 8 + border_ + captionHeight_ + y_);
        item.cx = static_cast<int16_t>((item.cx * xUnit_) / 4);
        item.cy = static_cast<int16_t>((item.cy * yUnit_) / 8);
        CreateControl(item);
    }
    return 1;
}

void Dialog::CreateControl(const DialogTemplateItem& source) {
    // The four template bits become control flags; a missing visible bit makes the control hidden.
    unsigned long flags = 0;
    if (source.style & kWsGroup) flags |= kStyleGroupStart;
    if (!(source.style & kWsVisible)) flags |= kStyleHidden;
    if (source.style & kWsDisabled) flags |= kStyleDisabled;
    if (source.style & kWsTabStop) flags |= kStyleTabStop;
    // Items whose class is given by name get no control at all.
    if (source.classByName) return;

    CaptionAttributes a;
    a.x = source.x;
    a.y = source.y;
    a.w = source.cx;
    a.h = source.cy;
    // ParseCaption may change the item's position and size and fill the sprite, order and timing
    // fields that only Button uses, so the geometry below comes from it, not from source.
    const char* text = ParseCaption(source.title.c_str(), a, szCaption);
    // An empty title is "no text" for the controls.
    if (text != nullptr && text[0] == '\0') text = nullptr;
    DialogTemplateItem item = source;
    item.x = a.x;
    item.y = a.y;
    item.cx = a.w;
    item.cy = a.h;
    // An order whose first entry is kOrderNone is passed as null.
    const int8_t* order = a.order[0] == CaptionAttributes::kOrderNone ? nullptr : a.order;
    const int x = item.x, y = item.y, w = item.cx, h = item.cy, id = item.id;
    const uint32_t style = item.style;

    switch (item.classOrdinal) {
        case kClassButton: {
            // The low four style bits pick the button kind: 2 or 3 a Checkbox, 4 or 9 a Radio
            // (which is given no size), 7 a group Frame, 1 the default button that Enter presses,
            // 11 owner-drawn, and anything else a plain Button.
            const uint32_t type = style & 0xF;
            if (type == 2 || type == 3) {
                new Checkbox(text, x, y, w, h, this, id, flags | kStyleCheckOrRadio);
            } else if (type == 4 || type == 9) {
                new Radio(text, x, y, this, id, flags | kStyleCheckOrRadio);
            } else if (type == 7) {
                new Frame(text, x, y, w, h, this, id, flags | kStyleGroupBox | kStyleNoHitTest);
            } else {
                if (type == 1) flags |= kStyleDefaultButton | kStyleWantsEnter;
                if (type == 11) flags |= kStyleOwnerDraw;
                new Button(text, x, y, w, h, this, id, flags, a.library, a.sprite, a.frames, order,
                           a.delay, a.o, a.i, a.j);
            }
            return;
        }
        case kClassEdit:
            if (style & 0x8) flags |= 0x100000;
            if (style & 0x800) flags |= 0x200000;
            new Entry(x, y, w, h, this, id, flags);
            return;
        case kClassStatic: {
            // The frame types are the style's low type bits, so that a visible frame static
            // (style 0x50000007) is drawn as a frame.
            const uint32_t type = style & 0x1F;
            if (type == 7) {
                new Frame(nullptr, x, y, w, h, this, id,
                          flags | kStyleInnerBevel | kStyleNoHitTest);
            } else if (type == 8) {
                new Frame(nullptr, x, y, w, h, this, id, flags | kStyleNoHitTest);
            } else {
                flags |= kStyleNoHitTest;
                // Low two bits both clear give left-aligned text and bit 1 gives right-aligned; a
                // value of 1 sets neither flag.
                if ((style & 3) == 0) {
                    flags |= kStyleLeftText;
                } else if (style & 2) {
                    flags |= kStyleRightText;
                }
                auto* s = new StaticText(text, x, y, w, h, this, id, flags);
                if (restore_) s->SetRestore();
            }
            return;
        }
        case kClassListBox:
            if (style & 0x1) flags |= 0x1;
            if (style & 0x2) flags |= 0x4;
            if (style & 0x8) flags |= 0x40000000;
            if (style & 0x10) flags |= kStyleOwnerDraw;
            new ListBox(x, y, w, h, this, id, flags);
            return;
        case kClassScrollBar:
            if (style & 0x1) {
                new VScroll(x, y, w, h, this, id, flags);
            } else {
                new HScroll(x, y, w, h, this, id, flags);
            }
            return;
        case kClassComboBox:
            if (style & 0x100) flags |= 0x4;
            if (style & 0x10) flags |= kStyleOwnerDraw;
            new ComboBox(x, y, w, h, this, id, flags);
            return;
        default:
            // An unknown class ordinal still gets a visible placeholder with the item's id and
            // place.
            new StaticText("Unsupported", x, y, w, h, this, id, flags);
            return;
    }
}

Window* Dialog::GetDlgItem(int id) {
    // Searches direct children only, in sibling order, and returns the first id match;
    // grandchildren are not searched.
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling())
        if (c->GetID() == id) return c;
    return nullptr;
}

// ---- running -----------------------------------------------------------------------------------

void Dialog::SaveLook() {
    // Every SaveLook must be matched by RestoreLook: savedFont_ and savedCursor_ hold only one
    // level, so a second SaveLook would overwrite them.
    if (pgWinMan == nullptr) return;
    if (Canvas* screen = pgWinMan->Screen()) {
        savedFont_ = screen->aaFont;
        screen->aaFont = font_;
    }
    pgWinMan->GetCursor(&savedCursor_);
    pgWinMan->SetCursor(5);
}

void Dialog::RestoreLook() {
    if (pgWinMan == nullptr) return;
    if (Canvas* screen = pgWinMan->Screen()) screen->aaFont = savedFont_;
    pgWinMan->SetCursor(&savedCursor_);
}

int Dialog::DoModal() {
    if (pgWinMan == nullptr) return 0;
    SaveLook();
    if (!LoadTemplate()) {
        RestoreLook();
        return 0;
    }
    // The focus is taken before the dialog captures it, so that it can be handed back after the
    // loop.
    Window* previousFocus = pgWinMan->InFocus();
    CaptureFocus(0);
    SetEnterKeyToDefault();
    // Focus goes to the first tab-stop child in sibling order; if there is none, it stays where
    // CaptureFocus put it.
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling()) {
        if (c->GetStyle() & kStyleTabStop) {
            c->SetFocus();
            break;
        }
    }
    // Init runs with the controls in place. If it calls EndDialog, the dialog is never shown and
    // the loop below does not run, so its result comes back at once.
    Init();
    if (!ended_ && !visible_) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    // The quit and user-exit flags end the loop too: the dialog then answers what it holds.
    while (!ended_ && pgWinMan->ModalPass() == 0) {
    }
    ReleaseFocus();
    Hide(1);
    // The window that had the focus may have closed while the dialog ran.
    if (pgWinMan->IsLive(previousFocus)) previousFocus->SetFocus();
    RestoreLook();
    return result_;
}

// Like DoModal, but without saving or restoring the focus and without the default-button setup.
int Dialog::DoModeless(int wait) {
    if (pgWinMan == nullptr) return 0;
    SaveLook();
    if (!LoadTemplate()) {
        RestoreLook();
        return 0;
    }
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling()) {
        if (c->GetStyle() & kStyleTabStop) {
            c->SetFocus();
            break;
        }
    }
    Init();
    if (!ended_ && !visible_) {
        pgWinMan->BeginPaint(nullptr);
        if (!IsHidden()) Show();
        pgWinMan->EndPaint();
    }
    // Returning here leaves the window open and the dialog's font on the screen; a later EndDialog
    // has no loop of this call to end.
    if (wait == 0) {
        // The dialog's font stays the screen's while the dialog is open.
        pgWinMan->SetCursor(&savedCursor_);
        return 0;
    }
    // Only the waiting form clears the focus capture before its loop.
    pgWinMan->SetFocusCapture(nullptr, 0);
    while (!ended_ && pgWinMan->ModalPass() == 0) {
    }
    Hide(1);
    RestoreLook();
    return result_;
}

void Dialog::EndDialog(int result) {
    // Only marks the dialog; the running loop sees ended_ before its next pass. Result 2 is what
    // OnCancel and an outside click pass.
    result_ = result;
    ended_ = 1;
}

void Dialog::Show() {
    // A dialog already ended, or one opened while the user exit key is set, is not drawn.
    if (ended_ || (pgWinMan != nullptr && pgWinMan->UserExitKey())) return;
    Window::Show();
}

// ---- keys --------------------------------------------------------------------------------------

void Dialog::OnKeyDown(int key) {
    // Only F1 is handled here; it acts only when a child with the help id exists.
    if (key != plat::VK_F1) return;
    if (Window* help = GetDlgItem(kIdHelp)) OnCommand(help, Button::kClicked);
}

void Dialog::OnChar(int ch) {
    // Tab while the dialog window itself has the focus moves it to the first child, then the base
    // class still handles the Tab.
    if (ch == 9 && pgWinMan != nullptr && pgWinMan->InFocus() == this) {
        if (firstChild_ != nullptr) firstChild_->SetFocus();
        Window::OnChar(ch);
        return;
    }
    // Enter clicks the first default button that is enabled and visible. Enter is swallowed when
    // there is none, and the base class never sees it.
    if (ch == 13) {
        for (Window* c = firstChild_; c != nullptr; c = c->NextSibling()) {
            if ((c->GetStyle() & kStyleDefaultButton) && c->IsEnabled() && c->IsVisible()) {
                OnCommand(c, Button::kClicked);
                return;
            }
        }
        return;
    }
    Window::OnChar(ch);
}

void Dialog::OnHelp() {
    // Window::OnCommand turns id 9 back into OnHelp: a class that does not handle id 9 itself
    // would go round without end.
    if (inHelp_) return;
    inHelp_ = 1;
    {
        Window temporary(static_cast<const char*>(nullptr), 0, 0, 1, 1, this, kIdHelp, 0);
        OnCommand(&temporary, Button::kClicked);
    }
    inHelp_ = 0;
}

void Dialog::SetEnterKeyToDefault() {
    // Only the first child carrying the default-button style is marked; ClearEnterKeyDefault
    // unmarks the same one.
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling()) {
        if (c->GetStyle() & kStyleDefaultButton) {
            c->SetDefault(1);
            return;
        }
    }
}

void Dialog::ClearEnterKeyDefault() {
    for (Window* c = firstChild_; c != nullptr; c = c->NextSibling()) {
        if (c->GetStyle() & kStyleDefaultButton) {
            c->SetDefault(0);
            return;
        }
    }
}

// ---- dragging ----------------------------------------------------------------------------------

void Dialog::OnLBDown(int x, int y) {
    // With Monkey set, a press outside the dialog's rectangle ends it with 2, the same result as
    // cancel.
    if (pgWinMan != nullptr && pgWinMan->Monkey() &&
        (x < rect_.left || x > rect_.right || y < rect_.top || y > rect_.bottom)) {
        EndDialog(2);
        return;
    }
    if (notMoveable_ || pgWinMan == nullptr) return;
    const Rect& c = captionBar_;
    // The press must be strictly inside captionBar_, which Paint sets; before the first paint the
    // bar is whatever the default Rect holds.
    if (!(c.left < x && x < c.right && c.top < y && y < c.bottom)) return;
    dragging_ = 1;
    // Records whether the dialog held the capture, so that OnLBUp gives it back only in that case.
    heldCapture_ = pgWinMan->FocusCapture() == this ? 1 : 0;
    if (heldCapture_) ReleaseFocus();
    CaptureFocus(1);
    grabX_ = x;
    grabY_ = y;
    dragBand_ = rect_;
    // The first XOR draw; every later draw of the same band erases it.
    DrawSelRect(dragBand_);
}

void Dialog::MoveBandTo(int x, int y) {
    const Window* root = pgWinMan != nullptr ? pgWinMan->Root() : nullptr;
    Rect band = rect_;
    // The offset is cut so the band stays on the root at full size: left 10, dx -20 and root left
    // 0 give dx = -10.
    int dx = x - grabX_, dy = y - grabY_;
    if (root != nullptr) {
        const Rect r = root->WindowRect();
        // The band keeps its size and stays on the root.
        if (band.left + dx < r.left) dx = r.left - band.left;
        if (band.right + dx > r.right) dx = r.right - band.right;
        if (band.top + dy < r.top) dy = r.top - band.top;
        if (band.bottom + dy > r.bottom) dy = r.bottom - band.bottom;
    }
    band.left += dx;
    band.right += dx;
    band.top += dy;
    band.bottom += dy;
    dragBand_ = band;
}

void Dialog::OnMouseMove(int x, int y) {
    if (!dragging_) return;
    // The old band is erased before the new one is drawn; with XOR ink, skipping the erase would
    // leave trails.
    DrawSelRect(dragBand_);
    MoveBandTo(x, y);
    DrawSelRect(dragBand_);
}

void Dialog::OnLBUp(int x, int y) {
    if (!dragging_) return;
    // The final move draws the band at the release point, and the draw below erases it before the
    // dialog moves there.
    OnMouseMove(x, y);
    dragging_ = 0;
    ReleaseFocus();
    if (heldCapture_) CaptureFocus(0);
    DrawSelRect(dragBand_);
    Move(dragBand_.left, dragBand_.top);
}

void Dialog::DrawSelRect(const Rect& band) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        // The band may leave the dialog: clipped to the root within the screen.
        const Window* root = pgWinMan->Root();
        // The clip starts as the whole screen and is narrowed to the root.
        Rect clip(0, 0, screen->width - 1, screen->height - 1, 0);
        if (root != nullptr) clip = clip.Intersect(root->WindowRect());
        screen->clip = clip;  // the paint bracket puts the clip and the ink back
        screen->SetInk(InkXor, -1);
        screen->color = gWhitePixel;
        // Plots every second pixel for a dotted outline. Because of XOR, a second call with the
        // same band restores every pixel it touched.
        for (int x = band.left + 1; x < band.right; x += 2) {
            screen->Plot(x, band.top);
            screen->Plot(x, band.bottom);
        }
        for (int y = band.top + 1; y < band.bottom; y += 2) {
            screen->Plot(band.right, y);
            screen->Plot(band.left, y);
        }
    }
    pgWinMan->EndPaint();
}

void Dialog::MovePosition(Window* w, int dx, int dy) {
    if (w == nullptr) return;
    // Recurses through every descendant, because child positions are held in screen coordinates
    // like the dialog's own.
    w->ChangePosition(w->Left() + dx, w->Top() + dy);
    for (Window* c = w->FirstChild(); c != nullptr; c = c->NextSibling())
        MovePosition(c, dx, dy);
}

// ---- painting ----------------------------------------------------------------------------------

void Dialog::Paint() {
    if (!visible_ || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    const Rect r = rect_;
    AAFont* captionFont = CaptionFont();
    const int captionLine = captionFont != nullptr ? captionFont->LineHeight() : 0;
    // The caption bar is recomputed on each paint, and the drag hit test uses the bar from the
    // most recent paint.
    if (captionHeight_ != 0) {
        captionBar_.left = r.left + border_;
        captionBar_.right = r.right - border_;
        captionBar_.top = r.top + border_;
        captionBar_.bottom = captionBar_.top + captionLine + border_;
    }
    screen->fillFlag = 1;
    const Color24 face = colors_.entry[0];
    screen->SetColor(face.Rgb());
    // Half blending only on screens of more than 15 bits per pixel; otherwise a transparent dialog
    // is painted opaque.
    if (transparent_ && screen->bitsPerPixel > 15) {
        screen->SetInk(InkBlend, 128);
    } else {
        screen->SetInk(InkCopy, -1);
    }
    // Without a texture, the face colour is shaded from 10 above to 30 below.
    if (texture_ == nullptr) {
        screen->GradientFill(r.left, r.top, r.right, r.bottom, Shifted(face, 10),
                             Shifted(face, -30), 8);
    } else if (texture_->width > 0 && texture_->height > 0) {
        const int tw = texture_->width, th = texture_->height;
        // When tiled, enough copies to pass the edges: width 300 with a 64-wide texture gives 300
        // / 64 + 1 = 5 columns, covering 320.
        const int columns = tile_ ? Width() / tw + 1 : 1;
        const int rows = tile_ ? Height() / th + 1 : 1;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                screen->BlitPart(r.left + tw * column, r.top + th * row, texture_, 0, 0, tw - 1,
                                 th - 1);
    }
    if (border_ != 0) {
        ShadeRect(screen, r, border_, 1);
        // A one-pixel lowered line under the caption bar separates it from the body.
        if (captionHeight_ != 0)
            LowerRect(screen, Rect(captionBar_.left, captionBar_.bottom, captionBar_.right,
                                   captionBar_.bottom + 1, 0));
    }
    screen->color = gBlackPixel;
    MoveTo(screen, r.left, r.top);
    screen->LineTo(r.right, r.top);
    screen->LineTo(r.right, r.bottom);
    screen->LineTo(r.left, r.bottom);
    screen->LineTo(r.left, r.top);
    if (captionHeight_ != 0 && text_ != nullptr && captionFont != nullptr) {
        const int captionWidth = captionBar_.right - captionBar_.left;
        // Centres the title: bar left 10, width 200 and text width 60 give 10 + 100 - 30 = 80.
        const int x = captionBar_.left + (captionWidth + 1) / 2 - captionFont->TextWidth(text_) / 2;
        const int y = captionBar_.top + border_ / 2 + 3;
        screen->SetInk(InkCopy, -1);
        // When that display setting is on, a shadow copy is drawn first, one pixel down and right,
        // in colour 6.
        if (pgWinMan->GetDisplay(1) != 0) {
            screen->SetColor(colors_.entry[6].Rgb());
            MoveTo(screen, x + 1, y + 1);
            captionFont->DrawText(screen, text_, 0);
        }
        screen->SetColor(colors_.entry[3].Rgb());
        MoveTo(screen, x, y);
        captionFont->DrawText(screen, text_, 0);
    }
    pgWinMan->EndPaint();
}

// Repaints only the caption: it does nothing while hidden or captionless.
void Dialog::OnSetText() {
    if (!visible_ || captionHeight_ == 0 || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        const Rect oldExtent = screen->extent;
        const Rect oldClip = screen->clip;
        // Extent and clip are narrowed to the bar within the screen, so that Paint's drawing lands
        // only there. Both are restored afterwards.
        const Rect bar =
            captionBar_.Intersect(Rect(0, 0, screen->width - 1, screen->height - 1, 0));
        screen->extent = bar;
        screen->clip = bar;
        Paint();
        screen->extent = oldExtent;
        screen->clip = oldClip;
    }
    pgWinMan->EndPaint();
}
