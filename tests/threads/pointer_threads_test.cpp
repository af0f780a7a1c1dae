// The pointer manager with its real 50 ms timer thread and a second thread stepping it as fast as
// it can, while the interface thread moves the pointer, paints, hides and shows it and changes
// cursors. The pointer keeps to the left of the screen and the paints to the right, so after the
// pointer is hidden the screen must be exactly what the paints left. Built alone under
// ThreadSanitizer by scripts/test --tsan; it links the window layer only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/app_active.h"
#include "graphics/canvas16.h"
#include "platform/backend.h"
#include "platform/cursor.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "windows/mouse_cursor.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

// Wall time, so that the multimedia timer runs on its own thread by its own clock.
class RealTimeBackend final : public plat::Backend {
public:
    plat::BackendKind Kind() const override { return plat::BackendKind::Headless; }
    plat::Clock& GetClock() override { return clock_; }
    bool Present(const plat::FrameView&) override { return false; }
    bool PollInput(plat::InputEvent&) override { return false; }

private:
    plat::RealClock clock_;
};

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPaintLeft = 330;  // paints stay right of here, the pointer left of 320

uint32_t Background(int x, int y) {
    return static_cast<uint32_t>((x * 5 + y * 11) & 0xFFFF);
}

std::unique_ptr<MouseCursor> Strip(int frames, int mode) {
    auto canvas = std::make_unique<Canvas16>(frames * 12, 10);
    for (int x = 0; x < frames * 12; ++x)
        for (int y = 0; y < 10; ++y) {
            canvas->color = (x % 12 == 0 && y == 0) ? 0xF81F : 0x0841u * (x / 12 + 1);
            canvas->Plot(x, y);
        }
    return std::make_unique<MouseCursor>(std::move(canvas), frames, 3, 3, 1, mode);
}

class PointerThreads : public testing::Test {
protected:
    PointerThreads()
        : backend_(std::make_unique<RealTimeBackend>()), surface_(kWidth, kHeight, 16) {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        gWindowActive.store(getenv("NOSTEP") ? 0 : 1);
    }
    ~PointerThreads() override { plat::ResetMessageSystem(); }

    // One manager's life: the interface thread works for 'ms' milliseconds against both
    // stepping threads, then everything is checked and the manager destroyed while ticking.
    void RunRound(unsigned seed, int ms) {
        auto* screen = new Canvas16(&surface_);
        screen->lockBlock->enable = 1;  // real surface locks, counted on both threads
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                screen->color = Background(x, y);
                screen->Plot(x, y);
            }
        std::vector<uint32_t> expected(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected[y * kWidth + x] = Background(x, y);

        auto winMan = std::make_unique<WinMan>(screen, nullptr);
        MouseMan* mouse = winMan->GetMouseMan();
        ASSERT_NE(mouse->TimerId(), 0u);
        auto loop = Strip(6, MouseCursor::kLoop);
        auto bounce = Strip(4, MouseCursor::kBackAndForth);

        std::atomic<bool> stop{false};
        std::thread stepper([&] {
            while (!stop.load()) {
                MouseMan::MouseTimerProc(0, 0, reinterpret_cast<plat::DWORD_PTR>(mouse), 0, 0);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });

        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (int i = 0; i < 200000 && std::chrono::steady_clock::now() < end; ++i) {
            switch (pick(9)) {
                case 0:
                case 1: {
                    const int x = pick(316), y = pick(kHeight);
                    plat::SetCursorPos(x, y);
                    mouse->MouseMoved(x, y);
                    break;
                }
                case 2: {
                    // A paint; sometimes with the pointer left shown through it.
                    const bool forced = pick(3) == 0;
                    if (forced) mouse->ForceShow(2);
                    const int x0 = kPaintLeft + pick(200), y0 = pick(400);
                    const int x1 = x0 + pick(100), y1 = y0 + pick(70);
                    const uint32_t colour = static_cast<uint32_t>(random() & 0xFFFF);
                    Canvas* s = winMan->BeginPaint(nullptr);
                    s->fillFlag = 1;
                    s->color = colour;
                    s->Rectangle(x0, y0, x1, y1);
                    winMan->EndPaint();
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x)
                            expected[y * kWidth + x] = colour;
                    if (forced) mouse->ForceShow(1);
                    break;
                }
                case 3:
                    mouse->HideMouse(1);
                    mouse->ShowMouse();
                    break;
                case 4:
                    mouse->SetCursor(pick(2) ? loop.get() : bounce.get());
                    break;
                case 5:
                    mouse->SetCursor(pick(5));
                    mouse->SetCursor(loop.get());
                    break;
                case 6:
                    mouse->AnimateCursor();
                    break;
                case 7: {
                    const int x = pick(316), y = pick(kHeight);
                    mouse->SetMousePos(x, y);
                    break;
                }
                default: {
                    MouseCursor saved;
                    mouse->GetCursor(&saved);
                    mouse->SetCursor(bounce.get());
                    mouse->SetCursor(&saved);
                    break;
                }
            }
            if (pick(50) == 0) std::this_thread::yield();
        }
        stop.store(true);
        stepper.join();

        mouse->ForceHide(0, 1);
        const int wrong = [&] {
            int n = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (screen->GetPixel(x, y) != expected[y * kWidth + x] && ++n < 5)
                        printf("wrong %d,%d\n", x, y);
            return n;
        }();
        EXPECT_EQ(wrong, 0) << "seed " << seed;
        mouse->ForceShow(1);
        // Destroyed with the timer running: the destructor waits out a step in progress.
        winMan.reset();
    }

    plat::ScopedBackend backend_;
    plat::MemorySurface surface_;
};

TEST_F(PointerThreads, InterfaceAndTimerThreadsKeepTheScreenTrue) {
    for (unsigned seed = 1; seed <= 3; ++seed)
        RunRound(seed, 300);
}

}  // namespace
