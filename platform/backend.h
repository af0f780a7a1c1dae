// The back end under the platform layer: where frames are shown, input comes from and time
// is kept. One is chosen at start-up; tests install a headless one of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/message_box.h"

namespace plat {

enum class BackendKind { Headless, Sdl };

// The 16-bit layouts a frame can be shown in.
enum class PixelLayout { Rgb565, Rgb555 };

// A frame in memory, borrowed for the length of one Present call.
struct FrameView {
    const void* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;  // bytes from one row to the next
    PixelLayout layout = PixelLayout::Rgb565;
};

// Raw input as a back end sees it; the message layer turns it into window messages.
enum class InputKind {
    KeyDown,        // key: virtual-key code; repeat: auto-repeat
    KeyUp,          // key: virtual-key code
    Text,           // text: one character the keyboard produced (8-bit)
    MouseMove,      // x, y in frame pixels
    MouseDown,      // button 0 left, 1 right, 2 middle; x, y
    MouseUp,        // button, x, y
    MouseWheel,     // wheel: positive away from the user; x, y
    Activate,       // the application gained the focus
    Deactivate,     // the application lost the focus
    Close,          // the user asked to close the window
    Power,          // code: a power event (the WM_POWERBROADCAST number)
    SystemCommand,  // code: a system command such as the task list or the screen saver
    SaveFrame,      // headless only: the last presented frame is written as FRAMnnnn.TGA
    WaitStill,      // headless only: later input waits until the frames shown stand still
};

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    uint32_t timeMs = 0;  // when it happens; headless holds it back until then
    int key = 0;
    bool repeat = false;
    int x = 0;
    int y = 0;
    int button = 0;
    int wheel = 0;
    char text = 0;
    int code = 0;
    // WaitStill: how long the frames shown must stay the same, and the longest wait, in ms.
    uint32_t stillMs = 0;
    uint32_t stillLimitMs = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual BackendKind Kind() const = 0;
    virtual Clock& GetClock() = 0;

    // Shows a frame; false when it cannot be shown (bad size or layout, no window).
    virtual bool Present(const FrameView& frame) = 0;

    // Takes the next input that is due; false when there is none.
    virtual bool PollInput(InputEvent& out) = 0;

    // Rests until input may be there, 'ms' milliseconds at most. Without an override it sleeps
    // the whole time on the back end's clock.
    virtual void WaitForInput(uint32_t ms) { GetClock().SleepMs(ms); }

    // The title of the window frames are shown in; nothing without a window.
    virtual void SetTitle(const std::string& title) { (void)title; }

    // Shows a modal system message box; the id of the button that ended it, 0 on failure.
    // Without an override the default button answers.
    virtual int ShowMessageBox(const MessageBoxRequest& request);
};

const char* BackendName(BackendKind kind);

// The back end WARDHALL_BACKEND names ("headless" or "sdl"); without it SDL when a display is
// there and SDL was built in, else headless. Falls back to headless when SDL cannot start.
std::unique_ptr<Backend> CreateBackendFromEnvironment();

// Installs the process-wide back end (null removes it) and returns the previous one.
std::unique_ptr<Backend> SetBackend(std::unique_ptr<Backend> backend);

// The current back end; a headless one is made on first use when none is installed, so code
// that only reads the clock works in any test.
Backend& GetBackend();

// Installs a back end for a scope and puts the previous one back, for tests.
class ScopedBackend {
public:
    explicit ScopedBackend(std::unique_ptr<Backend> backend);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

    Backend& Get() { return *current_; }

private:
    Backend* current_;
    std::unique_ptr<Backend> previous_;
};

}  // namespace plat
