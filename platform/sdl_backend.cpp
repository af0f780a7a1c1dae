/*
 * Runs play through SDL: Create opens a window and a renderer, Present uploads each 16-bit frame
 * into one streaming texture and shows it scaled, and PollInput turns SDL events into the game's
 * input events and virtual-key codes. EnsureTexture keeps the texture's size and layout.
 * ShowTexture and ReadShownPixels both redraw that texture, so an expose or a test read always
 * shows the last frame. ReadShownPixels clears the renderer's logical size for its read and then
 * puts back the one EnsureTexture set.
 */
#include "platform/sdl_backend.h"

#include <SDL.h>

#include <string>

#include "platform/debug_output.h"
#include "platform/virtual_keys.h"

namespace plat {
namespace {

// Writes the failed call's name and SDL's last error message as one line of debug output.
void SdlFailure(const char* what) {
    OutputDebugString(std::string(what) + ": " + SDL_GetError() + "\n");
}

// The right button is 1 and the middle is 2; the left button and any other button (X1, X2) are all
// 0.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// On each failure after the subsystem starts, the half-made backend is destroyed as it goes out of
// scope, and its destructor quits the subsystems this call started.
std::unique_ptr<SdlBackend> SdlBackend::Create(const Options& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SdlFailure("SDL_InitSubSystem");
        return nullptr;
    }
    std::unique_ptr<SdlBackend> backend(new SdlBackend());
    backend->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.windowWidth, options.windowHeight, SDL_WINDOW_RESIZABLE);
    if (!backend->window_) {
        SdlFailure("SDL_CreateWindow");
        return nullptr;
    }
    // An accelerated renderer is tried first; where none can be made, the software renderer is
    // tried before giving up.
    backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, 0);
    if (!backend->renderer_) {
        backend->renderer_ = SDL_CreateRenderer(backend->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!backend->renderer_) {
        SdlFailure("SDL_CreateRenderer");
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so the textures EnsureTexture makes later are
    // scaled with linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The game draws its own pointer; the system one is hidden over the window.
    SDL_ShowCursor(SDL_DISABLE);
    return backend;
}

// Each object is destroyed before the one that made it: the texture, then the renderer, then the
// window.
SdlBackend::~SdlBackend() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The texture is kept when the size and the layout both match; a change of layout alone at the
// same size (Rgb565 to Rgb555 at 640x480) remakes the texture without moving the window. If
// creation fails, texture_ is left null and the recorded size stays the old one.
bool SdlBackend::EnsureTexture(int width, int height, PixelLayout layout) {
    if (texture_ && width == textureWidth_ && height == textureHeight_ &&
        layout == textureLayout_) {
        return true;
    }
    if (texture_) SDL_DestroyTexture(texture_);
    // A frame of another size comes of a change of display mode, which fills the screen: the
    // window takes the mode's size (the player may resize it afterwards) and is centred again,
    // as it was made, rather than growing or shrinking from its old top-left corner.
    if (width != textureWidth_ || height != textureHeight_) {
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // Any layout other than Rgb565 is taken as RGB555.
    const Uint32 format =
        layout == PixelLayout::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        SdlFailure("SDL_CreateTexture");
        return false;
    }
    textureWidth_ = width;
    textureHeight_ = height;
    textureLayout_ = layout;
    // Keeps the picture's proportions and maps pointer coordinates back to frame pixels.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    return true;
}

bool SdlBackend::Present(const FrameView& frame) {
    // Both layouts use two bytes a pixel, so each row must hold width * 2 bytes: a width of 640
    // needs a pitch of at least 1280. A negative pitch is rejected by the same test.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
    if (frame.pitch < static_cast<std::ptrdiff_t>(frame.width) * 2) return false;
    if (!EnsureTexture(frame.width, frame.height, frame.layout)) return false;
    // A null rectangle updates the whole texture, reading 'height' rows 'pitch' bytes apart.
    if (SDL_UpdateTexture(texture_, nullptr, frame.pixels, static_cast<int>(frame.pitch)) != 0) {
        SdlFailure("SDL_UpdateTexture");
        return false;
    }
    ShowTexture();
    return true;
}

// Clearing to black fills the bars the logical size leaves around a frame of other proportions.
void SdlBackend::ShowTexture() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Before the first frame the window is black rather than whatever the screen held.
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

// A null event argument leaves the event in the queue for PollInput to take; the return value is
// ignored, so a timeout and an event look the same to the caller.
void SdlBackend::WaitForInput(uint32_t ms) {
    (void)SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void SdlBackend::WindowPosition(int& x, int& y) const {
    SDL_GetWindowPosition(window_, &x, &y);
}

void SdlBackend::MoveWindow(int x, int y) {
    SDL_SetWindowPosition(window_, x, y);
}

void SdlBackend::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}

// The size is the renderer's real output in pixels, not the frame's size. The vector is filled
// with 0xAARRGGBB values, 'width' of them to a row.
bool SdlBackend::ReadShownPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // Read straight after a present: the shown frame is drawn once more first, since a
    // presented back buffer need not keep its contents.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    // With the logical size cleared, the read covers the whole output, bars included, and not only
    // the frame's letterboxed area.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                          pixels.data(), width * 4);
    // The logical size is put back only once a texture has been made; before that none was ever
    // set.
    if (textureWidth_ > 0) SDL_RenderSetLogicalSize(renderer_, textureWidth_, textureHeight_);
    return read == 0;
}

// The ranges come first. A letter becomes its upper-case character (SDLK_c gives 'C'), and a digit
// becomes its character. F5 gives VK_F1 + 4, and keypad 1 to 9 map by their offset from
// VK_NUMPAD1. Keypad 0 is handled in the switch.
int SdlBackend::VirtualKeyFromSdl(int sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return VK_F1 + (sdlKey - SDLK_F1);
    if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return VK_NUMPAD1 + (sdlKey - SDLK_KP_1);
    switch (sdlKey) {
        case SDLK_KP_0:
            return VK_NUMPAD0;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        // Both Enter keys give VK_RETURN, and the left and right Shift, Ctrl and Alt keys give one
        // code each, so the game cannot tell the two sides apart.
        case SDLK_RETURN:
            return VK_RETURN;
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        case SDLK_KP_DIVIDE:
            return VK_DIVIDE;
        case SDLK_NUMLOCKCLEAR:
            return VK_NUMLOCK;
        case SDLK_SCROLLLOCK:
            return VK_SCROLL;
        case SDLK_SEMICOLON:
            return VK_OEM_1;
        case SDLK_EQUALS:
            return VK_OEM_PLUS;
        case SDLK_COMMA:
            return VK_OEM_COMMA;
        case SDLK_MINUS:
            return VK_OEM_MINUS;
        case SDLK_PERIOD:
            return VK_OEM_PERIOD;
        case SDLK_SLASH:
            return VK_OEM_2;
        case SDLK_BACKQUOTE:
            return VK_OEM_3;
        case SDLK_LEFTBRACKET:
            return VK_OEM_4;
        case SDLK_BACKSLASH:
            return VK_OEM_5;
        case SDLK_RIGHTBRACKET:
            return VK_OEM_6;
        case SDLK_QUOTE:
            return VK_OEM_7;
        default:
            return 0;
    }
}

// Events are taken until one gives the game an input event; the ones it ignores are used up and
// dropped. False means the queue is empty. 'out' is reset for each event so that no field of a
// dropped event is left behind, and its time is the clock's at the poll, not SDL's event
// timestamp.
bool SdlBackend::PollInput(InputEvent& out) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        out = InputEvent{};
        out.timeMs = clock_.NowMs();
        switch (event.type) {
            case SDL_QUIT:
                out.kind = InputKind::Close;
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.kind = InputKind::Activate;
                    return true;
                }
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.kind = InputKind::Deactivate;
                    return true;
                }
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    out.kind = InputKind::Close;
                    return true;
                }
                // The window never shows what was under it: the last frame is shown again.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    event.window.event == SDL_WINDOWEVENT_RESTORED ||
                    event.window.event == SDL_WINDOWEVENT_SHOWN) {
                    ShowTexture();
                    // Counted for tests through Reshows().
                    ++reshows_;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.key = VirtualKeyFromSdl(event.key.keysym.sym);
                // A key the game does not know is dropped and the loop goes on to the next event.
                if (out.key == 0) break;
                out.kind = event.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
                out.repeat = event.key.repeat != 0;
                return true;
            case SDL_TEXTINPUT: {
                // Only single-byte characters reach the game, whose text is 8-bit.
                const auto first = static_cast<unsigned char>(event.text.text[0]);
                // Only the first byte is read. A character of more than one byte in UTF-8 starts
                // at 0x80 or above, so it is dropped whole (the lead byte of "é" is 0xC3).
                if (first == 0 || first >= 0x80) break;
                out.kind = InputKind::Text;
                out.text = static_cast<char>(first);
                return true;
            }
            case SDL_MOUSEMOTION:
                out.kind = InputKind::MouseMove;
                out.x = event.motion.x;
                out.y = event.motion.y;
                return true;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                out.kind =
                    event.type == SDL_MOUSEBUTTONDOWN ? InputKind::MouseDown : InputKind::MouseUp;
                out.button = ButtonIndex(event.button.button);
                out.x = event.button.x;
                out.y = event.button.y;
                return true;
            case SDL_MOUSEWHEEL: {
                out.kind = InputKind::MouseWheel;
                out.wheel = event.wheel.y;
                // A wheel event carries no position, so the pointer's current position is read
                // from SDL's mouse state instead.
                SDL_GetMouseState(&out.x, &out.y);
                return true;
            }
            default:
                break;
        }
    }
    return false;
}

}  // namespace plat
