/*
 * Builds and draws mouse pointers of two kinds: a platform cursor handle, or a picture strip split
 * into equally wide frames. The constructors and SetCursor end in SetImage or SetWindowsCursor,
 * and each of those first calls Forget to drop the old description and any picture it owned.
 * Picture files are read by name, optionally from a library, and converted to the screen's format,
 * and the key colour is that format's pixel value for a fixed colour. CopyFrom lets another cursor
 * share a picture without owning it. Draw blits the frame FrameToDraw picks, offset by the
 * hotspot, and skips key pixels.
 */
#include "windows/mouse_cursor.h"

#include <cstdlib>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "platform/cursor.h"

namespace {

// Platform shapes of the standard cursors 0-4.
constexpr int kStandardShapes[5] = {plat::IDC_ARROW, plat::IDC_WAIT, plat::IDC_SIZENS,
                                    plat::IDC_SIZENWSE, plat::IDC_SIZEWE};

// The canvas's pixel value for a colour, its drawing colour left as it was.
uint32_t PixelOf(Canvas& canvas, uint8_t red, uint8_t green, uint8_t blue) {
    // SetColorRGB both returns the pixel value and changes the canvas's drawing colour, so the old
    // colour is put back.
    const uint32_t saved = canvas.color;
    const uint32_t value = canvas.SetColorRGB(red, green, blue);
    canvas.color = saved;
    return value;
}

}  // namespace

MouseCursor::MouseCursor() = default;

MouseCursor::MouseCursor(std::unique_ptr<Canvas> picture, int frames, int hotX, int hotY,
                         int frameDelay, int animation) {
    if (picture == nullptr) return;
    if (frames < 1) {
        // Recorded only; kept so that it is freed with the cursor.
        canvas = picture.get();
        owned_ = std::move(picture);
        return;
    }
    const uint32_t key = PixelOf(*picture, 252, 0, 252);
    SetImage(std::move(picture), frames, hotX, hotY, frameDelay, animation, key);
}

MouseCursor::MouseCursor(const char* fileName, int frames, int hotX, int hotY, int frameDelay,
                         int animation) {
    // With no frames the file is never read and the cursor keeps its default, kind 0 and not
    // valid.
    if (frames < 1) return;
    std::unique_ptr<Canvas> strip;
    if (ReadStrip(nullptr, fileName, strip) != 1) return;
    const uint32_t key = PixelOf(*strip, 252, 0, 252);
    SetImage(std::move(strip), frames, hotX, hotY, frameDelay, animation, key);
}

MouseCursor::MouseCursor(plat::HCURSOR cursorHandle) {
    frame = 0;
    SetWindowsCursor(cursorHandle);
}

MouseCursor::~MouseCursor() = default;

// Clears the description only; countdown, frame and the library name survive, so callers set those
// themselves.
void MouseCursor::Forget() {
    owned_.reset();
    canvas = nullptr;
    kind = kNone;
    handle = nullptr;
    frameCount = 0;
    hotspotX = hotspotY = 0;
    frameWidth = frameHeight = 0;
    delay = 0;
    valid = 0;
    mode = kStay;
    keyColor = 0;
}

void MouseCursor::SetLibrary(const char* name) {
    library.assign(name != nullptr ? name : "");
    // Longer names are cut to kLibraryNameMax characters.
    if (library.size() > kLibraryNameMax) library.resize(kLibraryNameMax);
}

int MouseCursor::ReadStrip(const char* lib, const char* name, std::unique_ptr<Canvas>& out) {
    if (name == nullptr) return 0;
    ImageFile picture =
        lib != nullptr && lib[0] != '\0' ? ImageFile(lib, name, 0) : ImageFile(name, 0);
    // The reader keeps nothing of a picture it could not read (or whose GIF coding is broken).
    if (!picture.HasPicture()) return 0;
    out = PictureInScreenFormat(picture);
    // A picture that was read but could not be converted gives -1, which the callers keep apart
    // from a missing file.
    return out != nullptr ? 1 : -1;
}

void MouseCursor::SetCursor(int number, const char* lib) {
    // The library name is recorded even for the platform shapes, which do not use it.
    Forget();
    frame = 0;
    SetLibrary(lib);
    const char* fromLibrary = library.empty() ? nullptr : library.c_str();
    if (number >= 0 && number < 5) {
        SetWindowsCursor(plat::LoadCursor(nullptr, kStandardShapes[number]));
        return;
    }
    if (number == 5) {
        std::unique_ptr<Canvas> strip = LoadPicture(fromLibrary, "ARROW.TGA");
        if (strip == nullptr) {
            DebugPrint(1, "MouseCursor::SetCursor(int) - Could not read file\r\n");
            SetWindowsCursor(plat::LoadCursor(nullptr, plat::IDC_ARROW));
            return;
        }
        const uint32_t key = PixelOf(*strip, 255, 0, 255);
        // Two frames with hotspot (0, 0), looping with a delay of 1000000 animation steps per
        // frame, keyed on 255, 0, 255 rather than the 252, 0, 252 of the other pictures.
        SetImage(std::move(strip), 2, 0, 0, 1000000, kLoop, key);
        return;
    }
    if (number == 6) {
        std::unique_ptr<Canvas> strip;
        const int read = ReadStrip(fromLibrary, "WAIT.GIF", strip);
        if (read == 0) {
            DebugPrint(1, "MouseCursor::SetCursor(int) - Could not read file \r\n");
            SetWindowsCursor(plat::LoadCursor(nullptr, plat::IDC_WAIT));
            return;
        }
        if (read < 0) return;  // read but not decoded: stays not valid
        const uint32_t key = PixelOf(*strip, 252, 0, 252);
        // Fifteen frames with hotspot (10, 10), advancing every animation step and looping.
        SetImage(std::move(strip), 15, 10, 10, 1, kLoop, key);
        return;
    }
    // Forget has already run, so an unknown number leaves kind 0 and valid 0.
    DebugPrint(1, "MouseCursor::SetCursor(int) - Unknown Cursor number %d \r\n", number);
}

void MouseCursor::SetImage(std::unique_ptr<Canvas> picture, int frames, int hotX, int hotY,
                           int frameDelay, int animation, uint32_t key) {
    Forget();
    if (picture == nullptr) return;
    canvas = picture.get();
    owned_ = std::move(picture);
    // No frames would divide by zero; the picture is kept (and freed) but never drawn.
    if (frames < 1) return;
    frameCount = frames;
    // Integer division: a 300-pixel strip of 15 frames gives 20-pixel frames, and a strip narrower
    // than its frame count gives width 0, which Draw refuses.
    frameWidth = canvas->width / frames;
    frameHeight = canvas->height;
    hotspotX = hotX;
    hotspotY = hotY;
    delay = frameDelay;
    mode = frames == 1 ? kStay : animation;
    keyColor = key;
    kind = kPicture;
    handle = nullptr;
    valid = 1;
}

void MouseCursor::SetWindowsCursor(plat::HCURSOR cursorHandle) {
    Forget();
    kind = kWindows;
    handle = cursorHandle;
    valid = 1;
    countdown = 0;
    // A fresh platform cursor starts its animation state afresh, like a copy.
    frame = -1;
}

void MouseCursor::CopyFrom(const MouseCursor& other) {
    // Copying onto itself only restarts the animation; resetting owned_ first would delete the
    // picture both sides point at.
    if (&other == this) {
        countdown = 0;
        frame = -1;
        return;
    }
    // The picture now comes from the other cursor; one this cursor owned goes.
    owned_.reset();
    kind = other.kind;
    handle = other.handle;
    frameCount = other.frameCount;
    // The copy points at the other cursor's picture, so it must not outlive that cursor or its
    // next change of picture.
    canvas = other.canvas;
    hotspotX = other.hotspotX;
    hotspotY = other.hotspotY;
    frameWidth = other.frameWidth;
    frameHeight = other.frameHeight;
    delay = other.delay;
    valid = other.valid;
    mode = other.mode;
    keyColor = other.keyColor;
    countdown = 0;
    frame = -1;
}

int MouseCursor::FrameToDraw() const {
    // Negative indices come from back-and-forth play: with 15 frames, -13 draws frame 13.
    const int index = std::abs(frame);
    // A fresh copy's -1 is frame 1, which a one-frame strip does not have.
    return index < frameCount ? index : 0;
}

void MouseCursor::Draw(Canvas* target, int x, int y) const {
    if (target == nullptr || valid == 0 || canvas == nullptr || !IsPicture()) return;
    if (frameWidth < 1 || frameHeight < 1) return;  // a strip narrower than its frame count
    // Frame 3 of 20-pixel frames takes columns 60 to 79 of the strip.
    const int left = FrameToDraw() * frameWidth;
    const uint32_t savedKey = target->keyColor;
    // The cursor's own key: the hourglass's 252, 0, 252 stays undrawn on every screen format.
    target->keyColor = keyColor;
    {
        CanvasStateSaver saved(target);
        target->SetKeySkip(1);
        target->BlitPart(x - hotspotX, y - hotspotY, canvas, left, 0, left + frameWidth - 1,
                         frameHeight - 1);
    }
    // The target's key colour is restored only after the state saver's scope has closed.
    target->keyColor = savedKey;
}
