/*
 * Under SDL's dummy video driver, with the SDL back end installed, SDL events pushed by the test
 * come out of the Windows-style message queue as window messages in the order they were pushed.
 * SetUp installs the back end, resets the message system, registers a window class, creates a
 * visible window and drains the queue. TearDown resets the message system before releasing the
 * back end.
 */
#ifdef WARDHALL_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/sdl_backend.h"
#include "platform/virtual_keys.h"
#include "platform/windows_api.h"

namespace {

using namespace plat;

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class SdlMessagesTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto sdl = SdlBackend::Create(SdlBackend::Options{});
        if (!sdl) GTEST_SKIP() << "SDL video could not start here";
        // The back end is held through a pointer so SetUp can skip before one exists, and so
        // TearDown can release it only after the message system has been reset.
        scoped_ = std::make_unique<ScopedBackend>(std::move(sdl));
        ResetMessageSystem();
        WNDCLASS wc;
        // The second left press is expected to arrive as WM_LBUTTONDBLCLK, so the class asks for
        // double clicks.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "SdlTest";
        RegisterClass(&wc);
        hwnd_ = CreateWindow("SdlTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                             nullptr, nullptr, nullptr);
        UpdateWindow(hwnd_);
        // Creating and updating the window queues messages of its own; draining them here means
        // the test counts only the events it pushes.
        MSG drain;
        while (PeekMessage(&drain, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        ResetMessageSystem();
        scoped_.reset();
    }

    static void PushButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<ScopedBackend> scoped_;
    HWND hwnd_ = nullptr;
};

TEST_F(SdlMessagesTest, SdlEventsArriveAsMessages) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_q;
    SDL_PushEvent(&key);
    // Two clicks in quick succession: the second is a double click.
    PushButton(SDL_MOUSEBUTTONDOWN, 30, 40);
    PushButton(SDL_MOUSEBUTTONUP, 30, 40);
    PushButton(SDL_MOUSEBUTTONDOWN, 30, 40);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    std::vector<MSG> taken;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // TranslateMessage turns the key down into the WM_CHAR that is expected right after it.
        // WM_PAINT is left out of the list because it is not one of the pushed events.
        TranslateMessage(&msg);
        if (msg.message != WM_PAINT) taken.push_back(msg);
    }
    std::vector<UINT> numbers;
    for (const MSG& m : taken)
        numbers.push_back(m.message);
    EXPECT_EQ(numbers, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                          WM_LBUTTONDBLCLK, WM_ACTIVATEAPP, WM_CLOSE}));
    ASSERT_EQ(taken.size(), 7u);
    // The key down carries the upper-case virtual key, while the character carries the unshifted
    // 'q'.
    EXPECT_EQ(taken[0].wParam, static_cast<WPARAM>('Q'));
    EXPECT_EQ(taken[1].wParam, static_cast<WPARAM>('q'));
    // MAKELPARAM packs x into the low word and y into the high word, as the pushed press had them.
    EXPECT_EQ(taken[4].lParam, MAKELPARAM(30, 40));
    // A wParam of 0 means the application was deactivated, which is how the lost focus arrives.
    EXPECT_EQ(taken[5].wParam, 0u);
    // No key up was pushed, so Q still counts as held, which GetKeyState reports as a negative
    // value.
    EXPECT_LT(GetKeyState('Q'), 0);
}

}  // namespace
#endif
