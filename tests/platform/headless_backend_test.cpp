#include "platform/headless_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::HeadlessBackend;
using plat::InputEvent;
using plat::InputKind;

InputEvent KeyAt(uint32_t time, int key) {
    InputEvent event;
    event.kind = InputKind::KeyDown;
    event.timeMs = time;
    event.key = key;
    return event;
}

TEST(HeadlessBackendTest, InputArrivesAtItsTimeInOrder) {
    HeadlessBackend backend;
    backend.Inject(KeyAt(20, 'B'));
    backend.Inject(KeyAt(10, 'A'));
    backend.Inject(KeyAt(20, 'C'));  // same time as B: keeps injection order
    InputEvent event;
    EXPECT_FALSE(backend.PollInput(event));
    backend.Time().Advance(10);
    ASSERT_TRUE(backend.PollInput(event));
    EXPECT_EQ(event.key, 'A');
    EXPECT_FALSE(backend.PollInput(event));
    backend.Time().Advance(15);
    ASSERT_TRUE(backend.PollInput(event));
    EXPECT_EQ(event.key, 'B');
    ASSERT_TRUE(backend.PollInput(event));
    EXPECT_EQ(event.key, 'C');
    EXPECT_FALSE(backend.PollInput(event));
    EXPECT_EQ(backend.PendingInput(), 0u);
}

TEST(HeadlessBackendTest, PresentKeepsACopyOfTheFrame) {
    HeadlessBackend backend;
    // 3x2 frame with padding at the end of each row.
    std::vector<uint16_t> memory = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xBEEF};
    plat::FrameView view{memory.data(), 3, 2, 8, plat::PixelLayout::Rgb555};
    ASSERT_TRUE(backend.Present(view));
    memory[0] = 99;  // the copy must not follow the caller's memory
    HeadlessBackend::Frame frame = backend.LastFrame();
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.layout, plat::PixelLayout::Rgb555);
    EXPECT_EQ(frame.pixels, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(frame.At(2, 1), 6);
    EXPECT_EQ(backend.PresentCount(), 1);
}

TEST(HeadlessBackendTest, PresentRefusesBadFrames) {
    HeadlessBackend backend;
    uint16_t pixel = 0;
    const plat::FrameView bad[] = {
        {nullptr, 1, 1, 2, plat::PixelLayout::Rgb565},
        {&pixel, 0, 1, 2, plat::PixelLayout::Rgb565},
        {&pixel, 1, -1, 2, plat::PixelLayout::Rgb565},
        {&pixel, 2, 1, 2, plat::PixelLayout::Rgb565},  // pitch shorter than a row
    };
    for (const auto& view : bad)
        EXPECT_FALSE(backend.Present(view));
    EXPECT_EQ(backend.PresentCount(), 0);
}

TEST(BackendSelectionTest, EnvironmentChoosesHeadless) {
    setenv("WARDHALL_BACKEND", "headless", 1);
    auto backend = plat::CreateBackendFromEnvironment();
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->Kind(), plat::BackendKind::Headless);
    // A whole-program run must not hang in a busy wait: reads move the clock.
    const uint32_t first = backend->GetClock().NowMs();
    EXPECT_NE(backend->GetClock().NowMs(), first);
}

TEST(BackendSelectionTest, ScopedBackendRestoresThePrevious) {
    auto outer = std::make_unique<HeadlessBackend>(HeadlessBackend::Options{7, 0});
    plat::Backend* outerPtr = outer.get();
    plat::ScopedBackend a(std::move(outer));
    {
        plat::ScopedBackend b(std::make_unique<HeadlessBackend>(HeadlessBackend::Options{9, 0}));
        EXPECT_EQ(plat::GetTickCount(), 9u);
    }
    EXPECT_EQ(&plat::GetBackend(), outerPtr);
    EXPECT_EQ(plat::GetTickCount(), 7u);
}

}  // namespace
