/*
 * A clickable window that draws itself in one of three ways: it asks its owner (owner-draw style),
 * plays frames from a sprite strip, or paints a gradient face with caption or picture faces and
 * bevelled edges. The mouse, key, hot-key and timer handlers turn input into Draw calls carrying
 * press or release actions, and report results to the parent through Notify. Notify checks a
 * shared alive flag, so a handler can tell when the parent destroyed the button during the call.
 * Frame animation needs LoadGraphic or LendGraphic, then SetupGraphic, before DrawBtn is used.
 * SetTGAUp builds picture faces, and for shaded faces it builds the down face as well. Auto-repeat
 * runs on a window-manager timer that counts down slowly and then fires faster, and the help
 * balloon saves the screen under itself and puts it back when hidden.
 */
#include "windows/button.h"

#include <cstring>

#include "core/app_active.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/image_file.h"
#include "graphics/ink_key.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

#ifdef WARDHALL_PLANTED
#include "core/planted_faults.h"
#endif

namespace {

// Timer period while counting down repeatDelay_ ticks before repeating begins. With repeatDelay_
// 2, ticks at 250 and 500 ms count down to 0, the tick at 750 ms switches the timer to kRepeatMs,
// and the first repeat click comes at about 850 ms.
constexpr int kRepeatStartMs = 250;
constexpr int kRepeatMs = 100;

// Gives 0 when there is no canvas or no anti-aliased font, so callers lay out nothing rather than
// read a null font.
int FontHeight(const Canvas* canvas) {
    return canvas != nullptr && canvas->aaFont != nullptr ? canvas->aaFont->LineHeight() : 0;
}

// The high bit of the async key state marks a button that is down now; either the left or the
// right button counts as held.
bool MouseButtonHeld() {
    return (plat::GetAsyncKeyState(plat::VK_LBUTTON) & 0x8000) != 0 ||
           (plat::GetAsyncKeyState(plat::VK_RBUTTON) & 0x8000) != 0;
}

}  // namespace

// The graphic is loaded only when both the library and the sprite names are non-empty.
// SetupGraphic runs in every case, so the frame layout is set even before a strip is loaded or
// lent.
Button::Button(const char* text, int x, int y, int width, int height, Window* parent, int id,
               unsigned long flags, const char* library, const char* sprite, int frames,
               const int8_t* order, int delay, int o, int i, int j)
    : Window(text, x, y, width, height, parent, id, flags) {
    if (library != nullptr && library[0] != '\0' && sprite != nullptr && sprite[0] != '\0')
        (void)LoadGraphic(library, sprite);
    SetupGraphic(frames, order, delay, o, i, j);
}

// Clearing the shared flag lets any Draw or Notify still on the stack, which holds its own copy of
// the pointer, see that the button is gone. The repeat timer is killed so no OnTimer reaches a
// freed button.
Button::~Button() {
    *alive_ = false;
    if (repeatTimerOn_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
}

// ---- set-up ----------------------------------------------------------------------------------

void Button::SetDefault(int on) {
    // Setting the same value again does not redraw.
    if (on == defaultMark_) return;
    defaultMark_ = on;
    // Plain faces never show the default mark, so they skip the redraw.
    if (!(pictureMode_ & kFacePlain)) Draw(kDrawRedraw);
}

// Only mode 1 lets StartRepeat run. The delay is a count of kRepeatStartMs ticks, not
// milliseconds.
void Button::SetRepeat(int mode, int delay) {
    repeatMode_ = static_cast<uint8_t>(mode);
    repeatDelay_ = delay;
}

void Button::SetHelpText(const char* text) {
    // The old text is dropped first, so a null or empty text leaves the button with no help. Any
    // capture the button holds is released as well.
    helpText_.reset();
    if (focusCaptured_) ReleaseCapture();
    if (text == nullptr || text[0] == '\0') return;
    const size_t length = std::strlen(text);
    // The copy includes the terminating zero.
    helpText_ = std::make_unique<char[]>(length + 1);
    std::memcpy(helpText_.get(), text, length + 1);
}

// Any owned or lent strip is dropped before the read, so a failure (-1) leaves no strip and Draw
// falls back to DrawItem. The picture is converted to match the screen canvas, and the library
// file is closed whether or not the member was read.
int Button::LoadGraphic(const char* library, const char* member) {
    frameGraphic_.reset();
    lentGraphic_ = nullptr;
    if (library == nullptr || member == nullptr || pgFileManager == nullptr) return -1;
    FileEntry* file = pgFileManager->Open(library, plat::OF_READ);
    if (file == nullptr) {
        DebugPrint(1, "Button::LoadGraphic: library %s does not open\n", library);
        return -1;
    }
    // Falls back to pgScreenCanvas when the window manager has no screen. With neither, nothing is
    // read and -1 is returned.
    Canvas* screen =
        pgWinMan != nullptr && pgWinMan->Screen() != nullptr ? pgWinMan->Screen() : pgScreenCanvas;
    if (screen != nullptr) {
        ImageFile picture(file, member, 0);
        frameGraphic_ = PictureLike(screen, picture);
    }
    (void)pgFileManager->Close(file);
    if (frameGraphic_ == nullptr) {
        DebugPrint(1, "Button::LoadGraphic: %s:%s not read\n", library, member);
        return -1;
    }
    Canvas* strip = frameGraphic_.get();
    // SetColorRGB changes the strip's drawing colour as well as giving the pixel value for RGB
    // 252,0,252, so the colour is saved here and put back after.
    const uint32_t colour = strip->color;
    strip->keyColor = strip->SetColorRGB(252, 0, 252);
    strip->color = colour;
    (void)strip->SetKeySkip(1);
    return 0;
}

// Only the pointer is kept. The caller keeps ownership and must keep the strip alive while the
// button uses it, and any owned strip is freed.
void Button::LendGraphic(Canvas* strip) {
    frameGraphic_.reset();
    lentGraphic_ = strip;
}

// A nonzero o lays the frames along one row and zero lays them down one column, unless i and j
// give an explicit grid. For example, 4 frames with o=1 give 4 columns and 1 row.
void Button::SetupGraphic(int frames, const int8_t* order, int delay, int o, int i, int j) {
    frameCount_ = frames;
    layout_ = o;
    if (i != 0 || j != 0) {
        columns_ = i;
        rows_ = j;
    } else {
        columns_ = o ? frames : 1;
        rows_ = o ? 1 : frames;
    }
    frameDelay_ = delay;
    SetAnim(order);
    // Without an order list, downUp_ and track_ keep their old values. With one, downUp_=1 lets a
    // press play on past frame 0 into a click, and track_=0 stops OnMouseMove from pressing or
    // releasing by dragging.
    if (order == nullptr) return;
    downUp_ = 1;
    track_ = 0;
}

void Button::SetAnim(const int8_t* order) {
    // A null order leaves an empty list, and DrawBtn then only shows the end frames.
    frameOrder_[0] = -1;
    if (order == nullptr) return;
    int n = 0;
    for (; n < kOrderSize - 1 && order[n] != -1; ++n)
        frameOrder_[n] = order[n];
    frameOrder_[n] = -1;
    frameOrder_[kOrderSize - 1] = -1;
}

void Button::SetFrame(int k) {
    // An out-of-range frame shows frame 0.
    if (k < 0 || k >= frameCount_) k = 0;
    const Canvas* strip = Strip();
    if (strip == nullptr) return;
    // A zero (or negative) count of columns or rows, which a template can give when only one of
    // the two is set, means the single row or column the layout implies.
    const int along = frameCount_ > 0 ? frameCount_ : 1;
    const int columns = columns_ > 0 ? columns_ : (layout_ ? along : 1);
    const int rows = rows_ > 0 ? rows_ : (layout_ ? 1 : along);
    // Integer division, so leftover pixels at the right or bottom of the strip are never shown.
    // For example, a 200x50 strip with 4 frames in a row gives fw=50 and fh=50, and k=2 gives row
    // 0, column 2 and the rect 100,0 to 149,49.
    const int fw = strip->width / columns;
    const int fh = strip->height / rows;
    // A row layout counts across the columns first, and a column layout counts down the rows
    // first.
    const int row = layout_ ? k / columns : k % rows;
    const int column = layout_ ? k % columns : k / rows;
    frameRect_ = Rect(column * fw, row * fh, column * fw + fw - 1, row * fh + fh - 1, 0);
}

// The button takes ownership of both faces, and a plain face also disables the button.
void Button::AdoptFaces(std::unique_ptr<Canvas> up, std::unique_ptr<Canvas> down, int mode) {
    upFace_ = std::move(up);
    downFace_ = std::move(down);
    pictureMode_ = static_cast<uint8_t>(mode);
    if (mode & kFacePlain) Disable();
}

// ---- drawing ---------------------------------------------------------------------------------

bool Button::HasFocus() const {
    return pgWinMan != nullptr && pgWinMan->InFocus() == this;
}

// The owner may rewrite the action, and only its low byte is kept for the pressed and released
// bits below. If the owner or the animation destroyed the button, the method returns before
// touching any member.
void Button::Draw(int action) {
    if (style_ & kStyleOwnerDraw) {
        odstruct od = OwnerDrawRequest(kOwnerDrawButton, rect_, OwnerDrawState(HasFocus()));
        od.action = action;
        const std::shared_ptr<bool> alive = alive_;
        if (AskOwner(od)) {
            if (!*alive) return;
            action = od.action & 0xFF;
        }
    } else if (Strip() != nullptr && frameCount_ != 0) {
        const std::shared_ptr<bool> alive = alive_;
        DrawBtn(action);
        if (!*alive) return;
    } else {
        DrawItem(action);
    }
    // DrawBtn can turn a press into kDrawReleased once the animation clicks, which leaves
    // depressed_ cleared. If both bits are set, pressed wins because it is applied last.
    if (action & kDrawReleased) depressed_ = 0;
    if (action & kDrawPressed) depressed_ = 1;
}

void Button::DrawCaption(Canvas* screen, int l, int t, int r, int b, bool pressed) {
    AAFont* font = screen->aaFont;
    if (font == nullptr) return;
    const int w = r - l, h = b - t;
    screen->inkKey |= kInkKeySkip;
    // Centred on the hot-key text width. For example, l=10, r=90 and width 40 give x=10+40-20=30.
    // Left text sits 3 pixels in, and right text ends 5 pixels before the right edge.
    const int width = font->HotKeyTextWidth(text_);
    const int y = t + (h + 1) / 2 - font->LineHeight() / 2;
    int x = l + (w + 1) / 2 - width / 2;
    if (style_ & kStyleLeftText) x = l + 3;
    if (style_ & kStyleRightText) x = r - width - 5;
    // When GetDisplay(1) is nonzero, a second copy of the text in colour entry 6 is drawn one
    // pixel right and down (two when pressed), under the main text.
    if (pgWinMan->GetDisplay(1) != 0) {
        screen->SetColor(colors_.entry[6].Rgb());
        MoveTo(screen, x + (pressed ? 2 : 1), y + (pressed ? 2 : 1));
        screen->DrawText(text_, 1);
        screen->inkKey |= kInkKeySkip;
    }
    Color24 colour = IsEnabled() ? colors_.entry[3] : colors_.entry[9];
    // A focused, enabled button or a pressed one uses the shared control colour in place of the
    // button's own.
    if ((HasFocus() && IsEnabled()) || pressed) colour = gControlColors.entry[15];
#ifdef WARDHALL_PLANTED
    if (PlantedFault("caption-in-shadow-colour")) colour = colors_.entry[6];
#endif
    screen->SetColor(colour.Rgb());
    MoveTo(screen, x + (pressed ? 1 : 0), y + (pressed ? 1 : 0));
    screen->DrawText(text_, 1);
}

void Button::DrawFaces(Canvas* screen, int l, int t, int r, int b, bool pressed) {
    const int w = r - l, h = b - t;
    screen->SetInk(InkCopy, -1);
    // Blue-key faces let the screen show through their gBluePixel pixels; other faces are drawn
    // with every pixel.
    if (pictureMode_ & kFaceBlueKey) {
        screen->inkKey |= kInkKeySkip;
        screen->keyColor = gBluePixel;
    } else {
        screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
    }
    Canvas* up = upFace_.get();
    // The up face is centred in the button. A pressed button uses the down face at the top-left
    // corner, or else the up face moved one pixel right and down. Plain faces never look pressed.
    // The caller must have checked that upFace_ exists.
    const int ux = l + (w + 1) / 2 - up->width / 2;
    const int uy = t + (h + 1) / 2 - up->height / 2;
    if (!pressed || (pictureMode_ & kFacePlain)) {
        screen->Blit(ux, uy, up);
    } else if (downFace_ != nullptr) {
        screen->Blit(l, t, downFace_.get());
    } else {
        screen->Blit(ux + 1, uy + 1, up);
    }
    // Key skipping is cleared so that later drawing on the shared screen canvas is not keyed.
    screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
}

void Button::DrawItem(int action) {
    if (!visible_ || (style_ & kStyleHidden) || pgWinMan == nullptr) return;
#ifdef WARDHALL_PLANTED
    if (PlantedFault("undrawn-delete-game") && id_ == 2004) return;
#endif
    Canvas* screen = pgWinMan->BeginPaint(this);
    // EndPaint is called even when BeginPaint gave no canvas, so every BeginPaint is matched.
    if (screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    const bool pressed = (action & kDrawPressed) != 0;
    const bool plain = (pictureMode_ & kFacePlain) != 0;

    // Once grabbed, the saved image stands in for all unpressed drawing. A pressed draw still
    // paints fully.
    if (selfSave_ && savedDrawing_ != nullptr && !pressed) {
        screen->SetInk(InkCopy, -1);
        screen->Blit(l, t, savedDrawing_.get());
        pgWinMan->EndPaint();
        return;
    }
    if (!plain) {
        screen->SetInk(InkCopy, -1);
        screen->fillFlag = 1;
        // Shaded faces cover the whole button, so they get no gradient background.
        if (!(pictureMode_ & kFaceShaded))
            screen->GradientFill(l, t, r, b, gControlColors.entry[13].Rgb(),
                                 gControlColors.entry[14].Rgb(), 4);
    }
    // The caption is drawn only when there is no picture face.
    if (text_ != nullptr && upFace_ == nullptr) DrawCaption(screen, l, t, r, b, pressed);
    if (upFace_ != nullptr) DrawFaces(screen, l, t, r, b, pressed);
    // Shaded faces carry their own edge, so they get no border or bevel.
    if (pictureMode_ & kFaceShaded) {
        pgWinMan->EndPaint();
        return;
    }
    if (pressed && !plain) {
        screen->SetColor(colors_.entry[0].Rgb());
        MoveTo(screen, l + 2, b - 2);
        screen->LineTo(l + 2, t + 2);
        screen->LineTo(r - 2, t + 2);
    }
    if (!plain) {
        screen->SetColorRGB(1, 1, 1);
        screen->SetInk(InkCopy, -1);
        screen->fillFlag = 0;
        screen->Rectangle(l, t, r, b);
        // A focused or default button gets a second rectangle one pixel inside the first. The
        // coordinates are shrunk so that the bevel below moves in with it.
        if (HasFocus() || defaultMark_) {
            ++l, ++t, --r, --b;
            screen->Rectangle(l, t, r, b);
        }
        // The two bevel colours swap when pressed, so the lit and dark sides change places.
        screen->SetColor(colors_.entry[pressed ? 2 : 1].Rgb());
        MoveTo(screen, l + 1, b - 1);
        screen->LineTo(l + 1, t + 1);
        screen->LineTo(r - 1, t + 1);
        screen->SetColor(colors_.entry[pressed ? 1 : 2].Rgb());
        MoveTo(screen, r - 1, t + 1);
        screen->LineTo(r - 1, b - 1);
        screen->LineTo(l + 2, b - 1);
    }
    // The unpressed drawing is grabbed only once, after it has been painted fully, and is reused
    // from then on.
    if (selfSave_ && savedDrawing_ == nullptr && !pressed)
        savedDrawing_ = screen->Grab(rect_.left, rect_.top, rect_.right, rect_.bottom);
    pgWinMan->EndPaint();
}

// ---- frame graphics ---------------------------------------------------------------------------

void Button::DrawFrame(int k) {
    // SetFrame picks the frame's rectangle in the strip, and only that part is copied to the
    // button's top-left corner.
    if (pgWinMan == nullptr || Strip() == nullptr) return;
    SetFrame(k);
    Canvas* screen = pgWinMan->BeginPaint(this);
    if (screen != nullptr) {
        // Frames are opaque: the key belongs to what is drawn into the strip (its captions).
        screen->SetInk(InkCopy, -1);
        (void)screen->SetKeySkip(0);
        (void)screen->BlitPart(rect_.left, rect_.top, Strip(), frameRect_.left, frameRect_.top,
                               frameRect_.right, frameRect_.bottom);
    }
    pgWinMan->EndPaint();
}

void Button::WaitFrameDelay(uint32_t start) const {
    // The animation holds the interface thread on purpose: nothing else runs between frames.
    // A clock that stops moving (a frozen test clock) must not hold it for ever: a working one
    // moves long before a million reads.
    constexpr int kStillReads = 1000000;
    // A negative delay counts as 0. The loop spins until more than delay milliseconds have passed.
    // The unsigned subtraction survives the tick count wrapping: start 0xFFFFFFF0 and now 0x10
    // give 0x20, that is 32 ms.
    const uint32_t delay = frameDelay_ > 0 ? static_cast<uint32_t>(frameDelay_) : 0;
    uint32_t last = start;
    int still = 0;
    for (uint32_t now; static_cast<uint32_t>((now = plat::GetTickCount()) - start) <= delay;) {
        still = now == last ? still + 1 : 0;
        last = now;
        if (still >= kStillReads) {
            DebugPrint(1, "Button: the tick count does not move; frame delay cut short\n");
            return;
        }
    }
}

void Button::DrawBtn(int& action) {
    if (!visible_ || (style_ & kStyleHidden)) return;
    const bool press = (action & kDrawPressed) != 0;
    const bool release = (action & kDrawReleased) != 0;
    // A redraw, a press on an already pressed button, a release on a released one, or an empty
    // list shows a single end frame. Frame 0 is the pressed frame and the last frame is the up
    // frame; a redraw picks whichever matches depressed_.
    if ((action & kDrawRedraw) || (press && depressed_) || (release && !depressed_) ||
        frameOrder_[0] == -1) {
        const int last = frameCount_ - 1;
        const int k = press ? 0 : release ? last : depressed_ ? 0 : last;
        DrawFrame(k);
        return;
    }
    // A press plays the list up to its first 0; a release plays what follows that 0.
    int i = 0;
    if (!press) {
        while (i < kOrderSize && frameOrder_[i] != -1 && frameOrder_[i] != 0)
            ++i;
        // A list with no 0 gives i = kOrderSize, so a release plays nothing.
        i = i < kOrderSize && frameOrder_[i] == 0 ? i + 1 : kOrderSize;
    }
    bool clicked = false;
    for (; i < kOrderSize && frameOrder_[i] != -1; ++i) {
        const int k = frameOrder_[i];
        DrawFrame(k);
        const uint32_t drawnAt = plat::GetTickCount();
        if (k == 0) {
            // If the parent destroyed the button on kPressed, the method returns without touching
            // anything more.
            if ((style_ & kStyleNotifyPress) && !Notify(kPressed)) return;
            if (downUp_ == 0) break;
            // The action becomes a release, so Draw clears depressed_, and OnLBUp then sees no
            // pressed button and does not report a second click.
            action = kDrawReleased;
            clicked = true;
        }
        // There is no wait after the last frame.
        if (i + 1 < kOrderSize && frameOrder_[i + 1] != -1) WaitFrameDelay(drawnAt);
    }
    // Only a press that turned into a click reports it here; an ordinary release is reported
    // by OnLBUp, once, as for any button (and a pointer dragged off reports none).
    if (clicked) (void)Notify(kClicked);
}

// Writes the text into every frame of the strip, taken as frameCount_ frames stacked in one
// column. It starts in the bottom frame and moves up one frame each time, shifting by dx and dy.
// Frame k gets the offset (frameCount_-1-k) times (dx,dy), so frame 0, the pressed one, is shifted
// most.
void Button::PrintBtnText(const char* text, Color24 colour, int dx, int dy) {
    Canvas* strip = Strip();
    if (strip == nullptr || frameCount_ <= 0 || text == nullptr) return;
    const int W = strip->width;
    const int fh = strip->height / frameCount_;
    strip->SetColor(colour.Rgb());
    // The anti-aliased font is used only on strips over 14 bits per pixel; otherwise the bitmap
    // font is used. With neither font, nothing is written.
    if (strip->aaFont != nullptr && strip->bitsPerPixel > 14) {
        AAFont* font = strip->aaFont;
        int x = (W - font->TextWidth(text)) / 2;
        int y = (fh - font->LineHeight()) / 2 + (frameCount_ - 1) * fh;
        for (int n = 0; n < frameCount_; ++n) {
            MoveTo(strip, x, y);
            strip->DrawText(text, 0);
            x += dx;
            y += dy - fh;
        }
    } else if (strip->font != nullptr) {
        Font* font = strip->font;
        int x = (W - font->TextWidth(text)) / 2;
        int y = (fh - font->height) / 2 + (frameCount_ - 1) * fh;
        for (int n = 0; n < frameCount_; ++n) {
            strip->DrawFontText(x, y, text);
            x += dx;
            y += dy - fh;
        }
    }
}

// ---- picture faces -----------------------------------------------------------------------------

namespace {

// Bottom-up pictures are copied upright: the source rectangle is given bottom row first.
void CopyPicture(Canvas* face, int dx0, int dy0, int dx1, int dy1, Canvas* picture, bool bottomUp) {
    // The source is the picture's clip rectangle, stretched over the inclusive destination
    // rectangle.
    const Rect& from = picture->clip;
    face->SetInk(InkCopy, -1);
    (void)face->SetKeySkip(0);
    face->StretchBlit(dx0, dy0, dx1, dy1, picture, from.left, bottomUp ? from.bottom : from.top,
                      from.right, bottomUp ? from.top : from.bottom);
}

// The shaded edge: 'depth' lines per side, lit top and left, dark bottom and right, each
// side's lines blended from 'level' down towards 10. The lines lie 'offset' pixels right and
// down.
void DrawShadedEdge(Canvas* face, int w, int h, int depth, double level, int offset) {
    if (depth <= 0) return;
    // For example, depth 4 and level 160 give step 37.5, so the blend levels are 160, 122, 85 and
    // 47.
    const double step = (level - 10.0) / depth;
    const int o = offset;
    // The saver puts the face's drawing state back when the function returns, so the colour and
    // ink set here do not stay.
    CanvasStateSaver saved(face);
    auto side = [&](uint8_t grey, auto line) {
        face->SetColorRGB(grey, grey, grey);
        double l = level;
        for (int m = 0; m < depth; ++m) {
            face->SetInk(InkBlend, static_cast<int>(l));
            line(m);
            l -= step;
        }
    };
    auto segment = [&](int x0, int y0, int x1, int y1) {
        face->penX = x0 + o;
        face->penY = y0 + o;
        face->LineTo(x1 + o, y1 + o);
    };
    side(200, [&](int m) { segment(m, m, w - m, m); });
    side(200, [&](int m) { segment(m, m, m, h - m); });
    side(0, [&](int m) { segment(m, h - m, w - m, h - m); });
    side(0, [&](int m) { segment(w - m, m, w - m, h - m); });
}

}  // namespace

// A named file; no resource is used.
void Button::SetTGAUp(const char* name, int mode) {
    BuildUpFace(name, 0, mode);
}

// A resource; no name is used.
void Button::SetTGAUp(int resourceId, int mode) {
    BuildUpFace(nullptr, resourceId, mode);
}

void Button::BuildUpFace(const char* name, int resourceId, int mode) {
    // The old up face is dropped before anything is read, so a failure leaves no picture face.
    upFace_.reset();
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (mode & kFacePlain) Disable();
    int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    // A shadowed button keeps gnDlgYUnits at its right and bottom out of the face.
    if (shadow_) {
        r -= gnDlgYUnits;
        b -= gnDlgYUnits;
    }
    const int w = r - l, h = b - t;
    std::unique_ptr<ImageFile> file = name != nullptr ? std::make_unique<ImageFile>(name, 0)
                                                      : std::make_unique<ImageFile>(resourceId);
    // The picture is read at the screen's depth; without a screen there is no picture.
    Canvas* picture = screen != nullptr ? file->GetCanvas(screen->bitsPerPixel) : nullptr;
    const bool flip = file->BottomUp();
    if (picture == nullptr || picture->clip.IsEmpty()) {
        // No picture, no face: the button keeps its drawn face rather than an empty one.
        DebugPrint(1, "Button::SetTGAUp: picture %s not read\n",
                   name != nullptr ? name : "(resource)");
        // On failure only the plain and blue-key bits are kept, so DrawItem does not take the
        // shaded path for a face that does not exist.
        pictureMode_ = static_cast<uint8_t>(mode & (kFacePlain | kFaceBlueKey));
        pgWinMan->EndPaint();
        return;
    }
    const int pw = picture->clip.right - picture->clip.left + 1;
    const int ph = picture->clip.bottom - picture->clip.top + 1;
    // A shaded face is the size of the button, with the picture stretched or copied unscaled. An
    // own-size face is the size of the picture. In any other mode no face is built, though
    // pictureMode_ is still set.
    if ((mode & kFaceShaded) && w >= 0 && h >= 0) {
        upFace_ = CreateCanvas(w + 1, h + 1);
        if (upFace_ != nullptr) {
            if (mode & kFaceUnstretched)
                CopyPicture(upFace_.get(), 0, 0, pw - 1, ph - 1, picture, flip);
            else
                CopyPicture(upFace_.get(), 0, 0, w, h, picture, flip);
        }
    } else if ((mode & kFaceOwnSize) && !(mode & kFaceShaded)) {
        upFace_ = CreateCanvas(pw, ph);
        if (upFace_ != nullptr) CopyPicture(upFace_.get(), 0, 0, pw - 1, ph - 1, picture, flip);
    }
    file.reset();
    pictureMode_ = static_cast<uint8_t>(mode);
    if ((mode & kFaceShaded) && upFace_ != nullptr) {
        // The edge is 5% of the face's width deep (a face under 20 pixels has none).
        const int d = static_cast<int>((w + 1) * 0.1 / 2);
        DrawShadedEdge(upFace_.get(), w, h, d, 160.0, 0);
        pgWinMan->EndPaint();
        // A shaded face builds its down face straight away. For a shadowed button or a resource,
        // the empty name makes the down face a shifted copy of the up face.
        SetTGADn(shadow_ || name == nullptr ? "" : name, mode);
        return;
    }
    pgWinMan->EndPaint();
    // Only the non-shaded path repaints here.
    if (visible_) Paint();
}

void Button::SetTGADn(const char* name, int mode) {
    BuildDownFace(name, mode);
}

void Button::BuildDownFace(const char* name, int mode) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    downFace_.reset();
    int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    // Half a dialog Y unit: the shift of the pressed picture and the depth of its edge.
    const int a = gnDlgYUnits / 2;
    downFace_ = CreateCanvas(r - l + 1, b - t + 1);
    if (downFace_ == nullptr || screen == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    // The face starts as the background under the button.
    downFace_->SetInk(InkCopy, -1);
    (void)downFace_->SetKeySkip(0);
    (void)downFace_->BlitPart(0, 0, screen, l, t, r, b);
    if (name != nullptr && name[0] != '\0') {
        if (shadow_) {
            // Shadowed buttons shrink the picture's area by 2a at the left and top. The stretched
            // picture then sits a pixels right and down inside the face.
            l += 2 * a;
            t += 2 * a;
        }
        const int w = r - l, h = b - t;
        ImageFile file(name, 0);
        Canvas* picture = file.GetCanvas(screen->bitsPerPixel);
        if (picture != nullptr && !picture->clip.IsEmpty())
            CopyPicture(downFace_.get(), a, a, w + a, h + a, picture, file.BottomUp());
        else
            DebugPrint(1, "Button::SetTGADn: picture %s not read\n", name);
        // The mode is updated only on this branch; the copied-face branch keeps the up face's
        // mode.
        pictureMode_ = static_cast<uint8_t>(mode);
        if (mode & kFaceShaded) DrawShadedEdge(downFace_.get(), w, h, a, 80.0, a);
    } else if (upFace_ != nullptr) {
        const int w = r - l, h = b - t;
        (void)downFace_->BlitPart(a / 2, a / 2, upFace_.get(), 0, 0, w - 2 * a, h - 2 * a);
    }
    pgWinMan->EndPaint();
}

// The mode argument is not used. The button must be more than 3 pixels wide and high, or else it
// is left with no down face.
void Button::SetTGADn(int resourceId, int) {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    downFace_.reset();
    const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
    if (screen != nullptr && w > 3 && h > 3) {
        // A canvas of w-3 by h-3 pixels has inclusive coordinates 0 to w-4 and 0 to h-4, which the
        // stretch below fills.
        downFace_ = CreateCanvas(w - 3, h - 3);
        ImageFile file(resourceId);
        Canvas* picture = file.GetCanvas(screen->bitsPerPixel);
        // The picture is stretched over the whole face.
        if (downFace_ != nullptr && picture != nullptr && !picture->clip.IsEmpty())
            CopyPicture(downFace_.get(), 0, 0, w - 4, h - 4, picture, file.BottomUp());
        else
            DebugPrint(1, "Button::SetTGADn: resource %d not read\n", resourceId);
    }
    pgWinMan->EndPaint();
}

void Button::ChangeColor(Color24 colour) {
    Canvas* face = upFace_.get();
    // The face must be at least 3 by 3 for the sample pixel at 2,2 to exist.
    if (face == nullptr || face->width < 3 || face->height < 3) return;
    face->SetColor(colour.Rgb());
    face->SetInk(InkCopy, -1);
    // Only the low 24 bits are compared, so the top byte of a pixel is ignored. Every pixel
    // matching the sample becomes the new colour.
    const uint32_t match = face->GetPixel(2, 2) & 0xFFFFFFu;
    for (int y = 0; y < face->height; ++y)
        for (int x = 0; x < face->width; ++x)
            if ((face->GetPixel(x, y) & 0xFFFFFFu) == match) face->Plot(x, y);
}

void Button::DrawFocusRect(Canvas* canvas) {
    if (canvas == nullptr) return;
    // A dotted rectangle 2 pixels inside the button, with every other pixel set. For example, left
    // 0 and right 20 give dots at x = 3, 5, and so on up to 17.
    const int L = rect_.left + 2, T = rect_.top + 2, R = rect_.right - 2, B = rect_.bottom - 2;
    canvas->color = gBlackPixel;
    for (int x = L + 1; x < R; x += 2) {
        canvas->Plot(x, T);
        canvas->Plot(x, B);
    }
    for (int y = T + 1; y < B; y += 2) {
        canvas->Plot(R, y);
        canvas->Plot(L, y);
    }
}

// ---- notifications and capture -----------------------------------------------------------------

bool Button::Notify(int code) {
    // With no parent there is nothing to report, and the button counts as alive.
    if (parent_ == nullptr) return true;
    const std::shared_ptr<bool> alive = alive_;
    parent_->OnCommand(this, code);
    // False means OnCommand destroyed the button, and the caller must return without touching
    // members.
    return *alive;
}

void Button::TakeCapture() {
    // The flag records that the button asked for capture, so a release happens only while capture
    // is held.
    focusCaptured_ = 1;
    CaptureFocus(0);
}

void Button::ReleaseCapture() {
    ReleaseFocus();
    focusCaptured_ = 0;
}

void Button::StartRepeat() {
    // Runs only in repeat mode 1, and never starts a second timer.
    if (repeatMode_ != 1 || repeatTimerOn_) return;
    repeatStarting_ = 1;
    repeatTimerOn_ = 1;
    repeatCountdown_ = repeatDelay_;
    if (pgWinMan != nullptr) (void)pgWinMan->SetTimer(kRepeatStartMs, 0, this);
}

void Button::StopRepeat() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
    repeatTimerOn_ = 0;
    repeatStarting_ = 0;
}

bool Button::InHitArea(int x, int y) const {
    int right = rect_.right, bottom = rect_.bottom;
    // The shadow strip at the right and bottom is excluded only for picture faces. The bounds are
    // inclusive.
    if (upFace_ != nullptr && shadow_) {
        right -= gnDlgYUnits;
        bottom -= gnDlgYUnits;
    }
    return rect_.left <= x && x <= right && rect_.top <= y && y <= bottom;
}

// ---- mouse -----------------------------------------------------------------------------------

void Button::OnLBDown(int x, int y) {
    if (!visible_ || (pictureMode_ & kFacePlain) || !IsEnabled() || IsHidden() || readOnly_) return;
    if (!InHitArea(x, y)) return;
    // Capture comes before the pressed drawing, so the matching button-up reaches this button. A
    // frame animation may report its own click inside Draw.
    TakeCapture();
    Draw(kDrawPressed);
    // Marking the press and starting the repeat happen only if the button survived the kPressed
    // report.
    if ((style_ & kStyleNotifyPress) && !Notify(kPressed)) return;
    pressMarker_ = 1;
    StartRepeat();
}

void Button::OnLBDblClick(int x, int y) {
    if (!visible_ || (pictureMode_ & kFacePlain) || !IsEnabled() || IsHidden() || readOnly_) return;
    if (!InHitArea(x, y)) return;
    TakeCapture();
    // A double click draws nothing, and is reported only for buttons that report presses.
    if ((style_ & kStyleNotifyPress) && !Notify(kDoubleClicked)) return;
    pressMarker_ = 1;
    StartRepeat();
}

void Button::OnLBUp(int, int) {
    if (pictureMode_ & kFacePlain) return;
    if (repeatTimerOn_) StopRepeat();
    if (helpShown_) {
        HideHelpText();
        helpShown_ = 0;
    }
    if (IsHidden() || !IsEnabled() || readOnly_) {
        // Hidden, disabled or made read-only while held: the press ends here all the same, so
        // the button does not keep every mouse message.
        if (focusCaptured_) ReleaseCapture();
        depressed_ = 0;
        pressMarker_ = 0;
        return;
    }
    // Only a button still drawn pressed is clicked. One dragged off, or one whose animation has
    // already clicked, reports nothing more.
    const bool wasDepressed = depressed_ != 0;
    if (wasDepressed) {
        Draw(kDrawReleased);
        if ((style_ & kStyleNotifyPress) && !Notify(kReleased)) return;
    }
    // Capture is released before the click is reported, so the parent reacts with the button no
    // longer holding the pointer.
    if (focusCaptured_) ReleaseCapture();
    // If the click handler destroyed the button, pressMarker_ is left alone.
    if (wasDepressed && !Notify(kClicked)) return;
    pressMarker_ = 0;
}

void Button::OnMouseMove(int x, int y) {
    if (!visible_ || (pictureMode_ & kFacePlain) || !IsEnabled()) return;
    if (parent_ != nullptr) {
        const std::shared_ptr<bool> alive = alive_;
        // The parent sees every move first, and may destroy the button.
        parent_->OnMouseMove(x, y);
        if (!*alive) return;
    }
    const bool inside = InHitArea(x, y);
    if (!inside && helpShown_) {
        HideHelpText();
        helpShown_ = 0;
        if (focusCaptured_) ReleaseCapture();
    }
    // Entering with help text shows the balloon and captures the pointer, so that leaving is seen
    // and the balloon is hidden.
    if (inside && helpText_ != nullptr && !helpShown_) {
        ShowHelpText();
        helpShown_ = 1;
        if (!focusCaptured_) TakeCapture();
    }
    // Press tracking while dragging happens only when track_ is set and a mouse button is held.
    if (!track_ || !MouseButtonHeld()) return;
    // Dragging off a pressed button shows it released and stops the repeat. Dragging back on
    // presses it again.
    if (!inside && depressed_) {
        Draw(kDrawReleased);
        if (repeatTimerOn_) {
            if (pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
            repeatTimerOn_ = 0;
        }
        if (focusCaptured_) ReleaseCapture();
        if (style_ & kStyleNotifyPress) (void)Notify(kReleased);
    } else if (inside && !depressed_) {
        Draw(kDrawPressed);
        if (!focusCaptured_) TakeCapture();
        if (style_ & kStyleNotifyPress) (void)Notify(kPressed);
    }
}

void Button::OnTimer(int) {
    if (pgWinMan == nullptr) return;
    // In the first phase, each tick counts down repeatDelay_. At zero, the slow timer is replaced
    // with the kRepeatMs one.
    if (repeatStarting_) {
        if (repeatCountdown_ > 0) {
            --repeatCountdown_;
            return;
        }
        pgWinMan->KillTimer(this, 0);
        repeatStarting_ = 0;
        (void)pgWinMan->SetTimer(kRepeatMs, 0, this);
        return;
    }
    plat::POINT p{};
    plat::GetCursorPos(&p);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    // A repeat fires only while the cursor is within the button's rectangle. It flashes released,
    // then pressed, then reports a click.
    if (x < rect_.left || x > rect_.right || y < rect_.top || y > rect_.bottom) return;
    pgWinMan->BeginPaint(this);
    Draw(kDrawReleased);
    Draw(kDrawPressed);
    pgWinMan->EndPaint();
    (void)Notify(kClicked);
}

// ---- keys and focus ----------------------------------------------------------------------------

void Button::OnKeyDown(int key) {
    if (key == plat::VK_SPACE || key == plat::VK_RETURN) {
        // The Enter character is carriage return (13) and the Space character is a space. The one
        // remembered here is swallowed by the next OnChar.
        pressedByKey_ = key == plat::VK_RETURN ? 13 : ' ';
        (void)Notify(kClicked);
    } else if (parent_ != nullptr) {
        parent_->OnKeyDown(key);
    }
}

void Button::OnChar(int ch) {
    // The character of the Enter or Space that pressed this button: passed on, the dialog would
    // press its default button as well.
    if (ch == pressedByKey_) {
        pressedByKey_ = 0;
        return;
    }
    // Any other character clears the memory before being passed on.
    pressedByKey_ = 0;
    if (parent_ != nullptr) parent_->OnChar(ch);
}

// A hot key clicks without drawing a press.
void Button::OnHotKey() {
    (void)Notify(kClicked);
}

void Button::OnSetFocus() {
    // Focus changes are ignored while gAppActive is 0.
    if (gAppActive.load(std::memory_order_relaxed) == 0) return;
    if (parent_ != nullptr) parent_->ClearEnterKeyDefault();
    if (visible_ || (pictureMode_ & kFacePlain)) {
        // The redraw shows the focus border. It is skipped while the button is held, since a
        // redraw would paint it unpressed.
        if (!depressed_) Draw(kDrawRedraw);
        if (parent_ != nullptr) parent_->ClearEnterKeyDefault();
    }
}

void Button::OnLooseFocus(int notButton) {
    if (gAppActive.load(std::memory_order_relaxed) == 0) return;
    // The redraw removes the focus border.
    if (!(pictureMode_ & kFacePlain)) Draw(kDrawRedraw);
    if (notButton == 0 || parent_ == nullptr) return;
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    // When notButton is nonzero, Enter goes back to the dialog's default button, unless the new
    // focus window wants Enter itself.
    if (focus == nullptr || !focus->WantEnterKey()) parent_->SetEnterKeyToDefault();
}

// ---- help balloon ----------------------------------------------------------------------------

void Button::ShowHelpText() {
    if (helpText_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen == nullptr || screen->aaFont == nullptr) {
        pgWinMan->EndPaint();
        return;
    }
    AAFont* font = screen->aaFont;
    const int F = FontHeight(screen);
    // The balloon is the text width plus two spaces wide and one and a half lines high. For
    // example, a line height F of 16 gives a height of 24.
    const int width = font->TextWidth(helpText_.get()) + font->TextWidth("  ");
    const int height = F + F / 2;
    const int l = rect_.left, t = rect_.top, w = rect_.right - rect_.left,
              h = rect_.bottom - rect_.top;
    int x, y;
    // Place 0 puts the balloon gnDlgXUnits to the right of the button, centred vertically. Any
    // other place puts it above the button, centred.
    if (helpPlace_ == 0) {
        x = rect_.right + gnDlgXUnits;
        y = t + (h + 1) / 2 - height / 2;
    } else {
        x = l + (w + 1) / 2 - width / 2;
        y = t - gnDlgYUnits / 2 - height;
        // Shifted left until it fits the root's width.
        const Window* root = pgWinMan->Root();
        const int rootWidth = root != nullptr ? root->Right() - root->Left() : screen->width;
        if (x + width > rootWidth) x = rootWidth - width;
    }
    // The balloon's position is kept in helpX_ and helpY_.
    helpX_ = x;
    helpY_ = y;
    // The save-under covers the part of the balloon on the screen, and goes back there.
    const Rect onScreen = Rect(x, y, x + width - 1, y + height - 1, 0).Intersect(screen->clip);
    helpSaveUnder_.reset();
    if (!onScreen.IsEmpty()) {
        helpSaveUnder_ = screen->Grab(onScreen.left, onScreen.top, onScreen.right, onScreen.bottom);
        saveX_ = onScreen.left;
        saveY_ = onScreen.top;
    }
    screen->SetInk(InkCopy, -1);
    screen->fillFlag = 1;
    screen->GradientFill(x, y, x + width - 1, y + height - 1, gControlColors.entry[13].Rgb(),
                         gControlColors.entry[14].Rgb(), 4);
    screen->SetColor(colors_.entry[1].Rgb());
    MoveTo(screen, x, y + height - 1);
    screen->LineTo(x, y);
    screen->LineTo(x + width - 1, y);
    screen->SetColor(colors_.entry[2].Rgb());
    MoveTo(screen, x, y + height - 1);
    screen->LineTo(x + width - 1, y + height - 1);
    screen->LineTo(x + width - 1, y);
    screen->SetColorRGB(5, 5, 5);
    screen->inkKey |= kInkKeySkip;
    MoveTo(screen, x + width / 2 - font->TextWidth(helpText_.get()) / 2, y + height / 2 - F / 2);
    screen->DrawText(helpText_.get(), 0);
    pgWinMan->EndPaint();
}

void Button::HideHelpText() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr && helpSaveUnder_ != nullptr) {
        screen->SetInk(InkCopy, -1);
        // Key skipping is cleared so every saved pixel is restored.
        screen->inkKey &= static_cast<uint16_t>(~kInkKeySkip);
        screen->Blit(saveX_, saveY_, helpSaveUnder_.get());
    }
    // Freed even when there was no screen to restore it to.
    helpSaveUnder_.reset();
    pgWinMan->EndPaint();
}

// ---- pointer ---------------------------------------------------------------------------------

void Button::SetMouse() {
    MouseMan* mouse = Mouse();
    if (mouse == nullptr) return;
    const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
    // The pointer is hidden while it is moved to the centre of the button.
    mouse->HideMouse(1);
    mouse->SetMousePos(rect_.left + (w + 1) / 2, rect_.top + (h + 1) / 2);
    mouse->ShowMouse();
}

void Button::AutoChoose() {
    SetMouse();
    Draw(kDrawPressed);
    // The press stays on screen for 200 ms, then the release is drawn and the click reported.
    plat::Sleep(200);
    Draw(kDrawReleased);
    (void)Notify(kClicked);
}
