// A mouse pointer image: a platform cursor (a handle the system draws) or a picture cursor, a
// horizontal strip of equally wide frames in the screen's format that the pointer manager draws
// itself, with a hotspot, a frame delay, an animation mode and a key colour left undrawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win_types.h"

class Canvas;

class MouseCursor {
public:
    // Kinds. The pointer manager marks its own current cursor 129 or 130 in place of 1 or 2.
    enum : int32_t {
        kNone = 0,
        kWindows = 1,
        kPicture = 2,
        kCurrentWindows = 129,
        kCurrentPicture = 130,
    };
    // Animation modes.
    enum : int32_t { kStay = 0, kLoop = 1, kBackAndForth = 2 };
    static constexpr size_t kLibraryNameMax = 259;

    // Kind 0, nothing, not valid.
    MouseCursor();
    // A picture cursor over the canvas, which it takes; the key colour is the canvas's value of
    // red 252, green 0, blue 252. Fewer than 1 frame: the canvas is kept, the cursor not valid.
    MouseCursor(std::unique_ptr<Canvas> canvas, int frames, int hotspotX, int hotspotY, int delay,
                int mode);
    // A picture cursor from a picture file (TGA, GIF or JPEG by its name), in the screen's format
    // with the same key; not valid with fewer than 1 frame or when the picture cannot be read.
    MouseCursor(const char* fileName, int frames, int hotspotX, int hotspotY, int delay, int mode);
    // A platform cursor.
    explicit MouseCursor(plat::HCURSOR handle);
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // Builds standard cursor 0-6 (0-4 platform shapes, 5 "ARROW.TGA", 6 "WAIT.GIF") from the
    // library (null or empty: plain files). A picture that cannot be read gives the platform
    // arrow (5) or hourglass (6); any other number leaves the cursor not valid.
    void SetCursor(int number, const char* library);
    // A picture strip: frame width = canvas width / frames. A null canvas or fewer than 1 frame
    // leaves the cursor not valid (kind 0); one frame always has mode 0.
    void SetImage(std::unique_ptr<Canvas> canvas, int frames, int hotspotX, int hotspotY, int delay,
                  int mode, uint32_t key);
    void SetWindowsCursor(plat::HCURSOR handle);
    // Copies the description (not the library name) and restarts the animation state (countdown
    // 0, frame -1). The copy shares the picture, which stays with the cursor that owns it.
    void CopyFrom(const MouseCursor& other);
    // Draws the current frame with the hotspot at (x, y), skipping key-colour pixels. A negative
    // frame index draws the frame of its absolute value; one past the strip draws frame 0.
    void Draw(Canvas* target, int x, int y) const;

    // The frame Draw shows for the current frame index.
    int FrameToDraw() const;
    bool IsPicture() const { return kind == kPicture || kind == kCurrentPicture; }
    bool IsWindows() const { return kind == kWindows || kind == kCurrentWindows; }
    // Whether this cursor deletes its picture.
    bool OwnsPicture() const { return owned_ != nullptr; }

    int32_t kind = kNone;
    plat::HCURSOR handle = nullptr;
    int32_t frameCount = 0;
    Canvas* canvas = nullptr;  // the strip; owned only when OwnsPicture()
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t delay = 0;  // animation steps per frame
    int32_t valid = 0;
    int32_t mode = kStay;
    uint32_t keyColor = 0;  // a pixel value of the strip's format
    std::string library;    // at most kLibraryNameMax characters
    int32_t countdown = 0;
    int32_t frame = 0;

private:
    // Builds the strip of a picture file as the standard hourglass is built: 0 when the picture
    // file is missing, -1 when it was read but could not be decoded, 1 when made.
    int ReadStrip(const char* library, const char* name, std::unique_ptr<Canvas>& out);
    void SetLibrary(const char* name);
    void Forget();

    std::unique_ptr<Canvas> owned_;
};
