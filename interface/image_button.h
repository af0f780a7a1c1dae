// The panels' picture buttons. An ImageButton shows the first frame of a picture strip while
// pressed and, released, the part of a background picture under it, the strip's last frame, or
// nothing (the panel's own picture shows through). Its clickable area may be narrowed to a
// four-point shape. A click is reported to the parent with code 100. A HoldButton reports the
// press (101) and the release (102) instead, so that its parent acts while it is held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/canvas.h"
#include "windows/hot_quad.h"
#include "windows/window.h"

class ImageButton : public Window {
public:
    static constexpr int kClicked = 100;
    static constexpr int kStateNormal = 2;
    static constexpr int kStatePressed = 4;

    // One frame; released, the button shows the part of 'background' (not owned) under it.
    // 'shape' is eight values x0, y0, ... x3, y3 relative to the button, or null.
    ImageButton(Window* parent, int id, Canvas* background, int x, int y, const char* picture,
                const int32_t* shape);
    // A strip of 'frames' frames, without a background picture.
    ImageButton(Window* parent, int id, int x, int y, const char* picture, int frames,
                const int32_t* shape);
    ~ImageButton() override;

    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    int OnHitTest(int x, int y) override;
    void OnRefresh(int repaint) override;

    // Through the parent's owner draw when the button has that style, else DrawFace.
    void DrawState(int state);
    void DrawFace(int state);
    // The face of 'state' drawn into another canvas at (x, y), for owners that compose it.
    void DrawInto(int state, Canvas* canvas, int x, int y);

    int Ready() const { return ready_; }
    int Pressed() const { return pressed_; }
    void SetToggle(bool on) { toggle_ = on ? 1 : 0; }
    int FrameCount() const { return frames_; }
    const HotQuad* Shape() const { return shape_.get(); }
    // The picture's name as the panel gave it (empty for none).
    const std::string& PictureName() const { return pictureName_; }

protected:
    // The picture, the window's size from it and the shape; not ready when it does not load.
    void Load(int x, int y, const char* picture, const int32_t* shape);
    // Draws 'state' with its top-left at (x, y) of 'target'; the background's part is the one
    // at 'backgroundAt' of the background picture.
    void DrawFaceAt(Canvas* target, int state, int x, int y, Point backgroundAt);
    int ButtonHeight() const { return picture_ != nullptr ? picture_->height / frames_ : 0; }

    int ready_ = 0;
    int pressed_ = 0;
    std::unique_ptr<Canvas> picture_;
    Canvas* background_ = nullptr;
    int x_ = 0;
    int y_ = 0;
    int frames_ = 1;
    uint8_t toggle_ = 0;
    std::unique_ptr<HotQuad> shape_;
    std::string pictureName_;
};

class HoldButton : public ImageButton {
public:
    static constexpr int kPressedCode = 101;
    static constexpr int kReleasedCode = 102;

    using ImageButton::ImageButton;
    ~HoldButton() override;

    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    // Stays pressed wherever the pointer wanders until the release.
    void OnMouseMove(int, int) override {}
    void OnKeyDown(int key) override;
};
