// The back end for play: a real window through SDL2 that shows the game's 16-bit frame
// scaled to fit, with keyboard and mouse input and wall-clock time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat {

class SdlBackend final : public Backend {
public:
    struct Options {
        std::string title = "Wardhall";
        int windowWidth = 640;
        int windowHeight = 480;
    };

    // Null, with a debug line, when SDL's video cannot start.
    static std::unique_ptr<SdlBackend> Create(const Options& options);
    ~SdlBackend() override;

    BackendKind Kind() const override { return BackendKind::Sdl; }
    Clock& GetClock() override { return clock_; }
    bool Present(const FrameView& frame) override;
    bool PollInput(InputEvent& out) override;
    int ShowMessageBox(const MessageBoxRequest& request) override;  // sdl_message_box.cpp
    // Waits for an SDL event without taking it.
    void WaitForInput(uint32_t ms) override;
    void SetTitle(const std::string& title) override;

    // The window's pixels as last shown (0xAARRGGBB, rows packed); false when they cannot be
    // read. For tests.
    bool ReadShownPixels(std::vector<uint32_t>& pixels, int& width, int& height);
    // The window's top-left corner on the desktop; a move to (x, y) as the player's would be.
    // For tests.
    void WindowPosition(int& x, int& y) const;
    void MoveWindow(int x, int y);
    // How often an expose or resize showed the last frame again.
    int Reshows() const { return reshows_; }

    // The SDL key to the virtual-key code the game expects; 0 for keys it does not know.
    static int VirtualKeyFromSdl(int sdlKey);

private:
    SdlBackend() = default;
    bool EnsureTexture(int width, int height, PixelLayout layout);
    // The last frame drawn to the whole window again and presented.
    void ShowTexture();

    RealClock clock_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    PixelLayout textureLayout_ = PixelLayout::Rgb565;
    int reshows_ = 0;
};

}  // namespace plat
