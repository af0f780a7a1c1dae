#ifdef WARDHALL_HAVE_SDL
#include "platform/sdl_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/virtual_keys.h"

namespace {

class SdlBackendTest : public testing::Test {
protected:
    void SetUp() override {
        // No real display in tests: SDL's dummy driver still runs the whole path.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        backend_ = plat::SdlBackend::Create(plat::SdlBackend::Options{});
        if (!backend_) GTEST_SKIP() << "SDL video could not start here";
    }
    std::unique_ptr<plat::SdlBackend> backend_;
};

TEST_F(SdlBackendTest, PresentsBothLayoutsAndResizes) {
    std::vector<uint16_t> frame(640 * 480, 0xF800);
    EXPECT_TRUE(backend_->Present({frame.data(), 640, 480, 640 * 2, plat::PixelLayout::Rgb565}));
    std::vector<uint16_t> large(800 * 600, 0x7C00);
    EXPECT_TRUE(backend_->Present({large.data(), 800, 600, 800 * 2, plat::PixelLayout::Rgb555}));
    EXPECT_FALSE(backend_->Present({large.data(), 800, 600, 10, plat::PixelLayout::Rgb555}));
}

// A frame of another size comes of a change of display mode: the window takes the mode's size
// and shows the frame pixel for pixel, an 800 x 600 screen not shrunk into a 640 x 480 window.
TEST_F(SdlBackendTest, AFrameOfAnotherSizeSizesTheWindowToIt) {
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{800, 600}, Case{640, 480}}) {
        std::vector<uint16_t> frame(static_cast<size_t>(c.width) * c.height, 0x7C00);
        ASSERT_TRUE(backend_->Present(
            {frame.data(), c.width, c.height, c.width * 2, plat::PixelLayout::Rgb555}));
        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        ASSERT_TRUE(backend_->ReadShownPixels(shown, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// After a change of display mode the window stands centred on its display again, wherever the
// player had moved it; a frame of the same size leaves it where the player put it.
TEST_F(SdlBackendTest, AChangeOfDisplayModeCentresTheWindowAgain) {
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    std::vector<uint16_t> first(640 * 480, 0x7C00);
    ASSERT_TRUE(backend_->Present({first.data(), 640, 480, 640 * 2, plat::PixelLayout::Rgb555}));
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{800, 600}, Case{640, 480}, Case{800, 600}}) {
        SCOPED_TRACE(c.width);
        backend_->MoveWindow(display.x + 3, display.y + 5);
        std::vector<uint16_t> frame(static_cast<size_t>(c.width) * c.height, 0x7C00);
        ASSERT_TRUE(backend_->Present(
            {frame.data(), c.width, c.height, c.width * 2, plat::PixelLayout::Rgb555}));
        int x = 0, y = 0;
        backend_->WindowPosition(x, y);
        EXPECT_EQ(x, display.x + (display.w - c.width) / 2);
        EXPECT_EQ(y, display.y + (display.h - c.height) / 2);
        // The same mode again: the player's place is kept.
        backend_->MoveWindow(display.x + 7, display.y + 9);
        ASSERT_TRUE(backend_->Present(
            {frame.data(), c.width, c.height, c.width * 2, plat::PixelLayout::Rgb555}));
        backend_->WindowPosition(x, y);
        EXPECT_EQ(x, display.x + 7);
        EXPECT_EQ(y, display.y + 9);
    }
}

TEST_F(SdlBackendTest, TurnsSdlEventsIntoInput) {
    plat::InputEvent drained;
    while (backend_->PollInput(drained)) {
    }
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 12;
    click.button.y = 34;
    SDL_PushEvent(&click);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    plat::InputEvent event;
    ASSERT_TRUE(backend_->PollInput(event));
    EXPECT_EQ(event.kind, plat::InputKind::KeyDown);
    EXPECT_EQ(event.key, plat::VK_ESCAPE);
    ASSERT_TRUE(backend_->PollInput(event));
    EXPECT_EQ(event.kind, plat::InputKind::MouseDown);
    EXPECT_EQ(event.button, 1);
    EXPECT_EQ(event.x, 12);
    EXPECT_EQ(event.y, 34);
    ASSERT_TRUE(backend_->PollInput(event));
    EXPECT_EQ(event.kind, plat::InputKind::Close);
    EXPECT_FALSE(backend_->PollInput(event));
}

TEST(SdlKeyMapTest, MapsLettersDigitsAndSpecials) {
    struct Case {
        int sdl, vk;
    };
    const Case cases[] = {{SDLK_a, 'A'},
                          {SDLK_z, 'Z'},
                          {SDLK_0, '0'},
                          {SDLK_F4, plat::VK_F4},
                          {SDLK_LEFT, plat::VK_LEFT},
                          {SDLK_RETURN, plat::VK_RETURN},
                          {SDLK_RSHIFT, plat::VK_SHIFT},
                          {SDLK_KP_5, plat::VK_NUMPAD5},
                          {SDLK_UNDO, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(plat::SdlBackend::VirtualKeyFromSdl(c.sdl), c.vk) << c.sdl;
}

}  // namespace
#endif
