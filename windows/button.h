// The push button (type 4): a text face (diagonal gradient, black outline, two-colour bevel and
// a centred caption), picture faces, or a face its parent draws (owner draw, 0x200). It tracks
// the pointer while pressed and tells its parent through OnCommand:
//   100 clicked (released over it, each repeat tick, Space, Enter, its hot key);
//   101 drawn pressed, 102 drawn released, 103 double click (these three only with 0x1000).
// The parent may delete the button inside any notification: the handlers find out through a
// liveness token kept outside the object and return without touching it again.
#pragma once

#include <cstdint>
#include <memory>

#include "windows/window.h"

class Canvas;

class Button : public Window {
public:
    // Button::Draw actions.
    enum : int { kDrawRedraw = 1, kDrawReleased = 2, kDrawPressed = 4 };
    // Notification codes.
    enum : int { kClicked = 100, kPressed = 101, kReleased = 102, kDoubleClicked = 103 };
    // Picture mode bits of the faces.
    enum : int {
        kFaceOwnSize = 0x01,
        kFaceShaded = 0x02,
        kFaceUnstretched = 0x08,
        kFacePlain = 0x10,  // disabled, drawn as its bare face, takes no presses
        kFaceBlueKey = 0x20,
    };
    static constexpr int kOrderSize = 20;

    // The last eight arguments describe a frame-graphic button (library member, frames, order
    // ended by -1, delay in ms, layout, columns, rows); empty names give a text button.
    Button(const char* text, int x, int y, int width, int height, Window* parent, int id,
           unsigned long flags, const char* library = nullptr, const char* sprite = nullptr,
           int frames = 0, const int8_t* order = nullptr, int delay = 150, int o = 0, int i = 0,
           int j = 0);
    ~Button() override;

    // action: kDrawRedraw in the current state, kDrawReleased, kDrawPressed.
    void Draw(int action);
    void Paint() override { Draw(kDrawRedraw); }

    void SetDefault(int on) override;
    int GetDefault() const { return defaultMark_; }
    void SetReadOnly() { readOnly_ = 1; }
    // mode 1: the click repeats while held, after 'delay' ticks of 250 ms.
    void SetRepeat(int mode, int delay);
    void SetDepressNotify(int) { style_ |= kStyleNotifyPress; }
    // Picture faces leave a band of gnDlgYUnits pixels right and below outside the hit area.
    void SetShadow(uint8_t on) { shadow_ = on; }
    // The first released drawing is kept and shown for every later released drawing.
    void SetSelfSave() { selfSave_ = 1; }
    int GetDepressed() const { return depressed_; }
    int GetFocusCaptured() const { return focusCaptured_; }
    int MouseMoveDraw() const { return track_; }
    void MouseMoveDraw(uint8_t on) { track_ = on; }
    // A copy of a non-empty text; null or empty removes it.
    void SetHelpText(const char* text);
    const char* GetHelpText() const { return helpText_.get(); }
    // 0 right of the button, 1 above it.
    void SetHelpPos(uint8_t place) { helpPlace_ = place; }
    void ShowHelpText();
    void HideHelpText();
    int HelpShown() const { return helpShown_; }
    // Top-left of the balloon last shown.
    int HelpX() const { return helpX_; }
    int HelpY() const { return helpY_; }
    // Moves the pointer to the button's centre.
    void SetMouse();
    // Clicks by program: pointer to the centre, pressed for 200 ms, released, 100.
    void AutoChoose();
    // Not called by the game: a dotted black rectangle two pixels inside the button.
    void DrawFocusRect(Canvas* canvas);

    // ---- frame graphics and picture faces ----
    // The strip of frames from a library member, keyed on (252, 0, 252); -1 when a name is
    // null, the library does not open or the member cannot be read (no strip is kept then).
    int LoadGraphic(const char* library, const char* member);
    // Draws from a strip the caller keeps and outlives the button's use of it (null: none); the
    // button's own strip is dropped.
    void LendGraphic(Canvas* strip);
    // frames, order (ended by -1, at most 20 kept; null empties it), delay in ms, layout o
    // (frames along the rows when set), columns i, rows j (both 0: one row or one column).
    void SetupGraphic(int frames, const int8_t* order, int delay, int o, int i, int j);
    // Copies the order list as SetupGraphic does; the down-up and track flags are left alone.
    void SetAnim(const int8_t* order);
    int NumFrames() const { return frameCount_; }
    void SetNumFrames(int frames) { frameCount_ = frames; }
    int FrameDelay() const { return frameDelay_; }
    void SetFrameDelay(int ms) { frameDelay_ = ms; }
    // Down-up: a press plays the whole order list and clicks at once.
    int AnimDnUp() const { return downUp_; }
    void AnimDnUp(uint8_t on) { downUp_ = on; }
    // Selects frame k (out of range: frame 0) as the rectangle DrawBtn copies.
    void SetFrame(int k);
    const Rect& FrameRect() const { return frameRect_; }
    // Draws one frame, or plays the press or release part of the order list, waiting the frame
    // delay between frames; the action becomes kDrawReleased when a press turns into a click.
    void DrawBtn(int& action);
    // Prints the text into every frame (taken as one column), each frame's text (dx, dy)
    // further than in the frame below it.
    void PrintBtnText(const char* text, Color24 colour, int dx, int dy);
    // Lent: the strip, for callers that give it fonts before PrintBtnText.
    Canvas* FrameGraphic() const { return Strip(); }

    // Not called by the game: the picture faces and the colour change, from here to ChangeColor.
    // The up face from a picture file or from the program's TGA resource, with the picture
    // mode bits (kFaceShaded also makes the down face).
    void SetTGAUp(const char* name, int mode);
    void SetTGAUp(int resourceId, int mode);
    // The down face: the background under the button with the picture stretched in; an empty
    // name takes the up face instead.
    void SetTGADn(const char* name, int mode);
    void SetTGADn(int resourceId, int mode);
    // Every up-face pixel of the colour at (2, 2) becomes the colour.
    void ChangeColor(Color24 colour);
    // Takes the up and down faces (either may be null) with their picture mode bits.
    void AdoptFaces(std::unique_ptr<Canvas> up, std::unique_ptr<Canvas> down, int mode);
    int PictureMode() const { return pictureMode_; }
    const Canvas* UpFace() const { return upFace_.get(); }
    const Canvas* DownFace() const { return downFace_.get(); }

    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnHotKey() override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnLBDblClick(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnSetFocus() override;
    void OnLooseFocus(int notButton) override;
    void OnTimer(int id) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeButton;
    int Type() override { return kType; }

protected:
    void DrawItem(int action);
    // Sends code to the parent; false when the button did not survive it.
    [[nodiscard]] bool Notify(int code);

private:
    Canvas* Strip() const { return lentGraphic_ != nullptr ? lentGraphic_ : frameGraphic_.get(); }
    bool InHitArea(int x, int y) const;
    bool HasFocus() const;
    void StartRepeat();
    void StopRepeat();
    void ReleaseCapture();
    void TakeCapture();
    void DrawCaption(Canvas* screen, int l, int t, int r, int b, bool pressed);
    void DrawFaces(Canvas* screen, int l, int t, int r, int b, bool pressed);
    void DrawFrame(int k);
    // Waits, polling the tick count, until more than the frame delay has passed since start.
    void WaitFrameDelay(uint32_t start) const;
    void BuildUpFace(const char* name, int resourceId, int mode);
    void BuildDownFace(const char* name, int mode);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<Canvas> upFace_;
    std::unique_ptr<Canvas> downFace_;
    std::unique_ptr<Canvas> frameGraphic_;
    Canvas* lentGraphic_ = nullptr;  // not owned: LendGraphic
    std::unique_ptr<Canvas> savedDrawing_;
    std::unique_ptr<Canvas> helpSaveUnder_;
    std::unique_ptr<char[]> helpText_;
    uint8_t focusCaptured_ = 0;
    uint8_t helpShown_ = 0;
    uint8_t pictureMode_ = 0;
    uint8_t selfSave_ = 0;
    uint8_t shadow_ = 0;
    uint8_t repeatStarting_ = 0;
    uint8_t repeatTimerOn_ = 0;
    uint8_t readOnly_ = 0;
    uint8_t depressed_ = 0;
    uint8_t pressMarker_ = 0;
    uint8_t repeatMode_ = 0;
    int helpX_ = 0;
    int helpY_ = 0;
    int saveX_ = 0;  // where the balloon's save-under goes back
    int saveY_ = 0;
    int defaultMark_ = 0;
    uint8_t track_ = 1;
    uint8_t downUp_ = 0;
    uint8_t helpPlace_ = 0;
    int frameCount_ = 0;
    int frameDelay_ = 0;
    int layout_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int8_t frameOrder_[kOrderSize] = {-1};
    Rect frameRect_;
    int repeatDelay_ = 0;
    int repeatCountdown_ = 0;
    // The character (13 or ' ') of the key that has just pressed the button, whose character
    // message is then kept from the dialog.
    int pressedByKey_ = 0;
};
