#include "platform/headless_backend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "testkit/scoped_temp_dir.h"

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

// A scripted "frame" writes the frame last shown into the current folder, as a top-first 16-bit
// TGA in 5-5-5 (a 5-6-5 frame converted), each under the next free name; the game never sees it.
TEST(HeadlessBackendTest, ASavedFrameIsWrittenAndNotPassedOn) {
    testkit::ScopedTempDir dir;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    HeadlessBackend backend;
    std::vector<uint16_t> memory = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green, blue, white
    ASSERT_TRUE(
        backend.Present(plat::FrameView{memory.data(), 2, 2, 4, plat::PixelLayout::Rgb565}));
    InputEvent save;
    save.kind = InputKind::SaveFrame;
    backend.Inject(save);
    backend.Inject(save);
    backend.Inject(KeyAt(0, 'A'));
    InputEvent event;
    ASSERT_TRUE(backend.PollInput(event));
    EXPECT_EQ(event.key, 'A');
    EXPECT_FALSE(backend.PollInput(event));
    const std::string first = testkit::ReadTextFile(dir.File("FRAM0000.TGA"));
    const std::string second = testkit::ReadTextFile(dir.File("FRAM0001.TGA"));
    ASSERT_EQ(chdir(previous), 0);
    const std::string header("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x10\x20", 18);
    const std::string pixels("\x00\x7C\xE0\x03\x1F\x00\xFF\x7F", 8);
    EXPECT_EQ(first, header + pixels);
    EXPECT_EQ(second, first);
}

// A wait for still frames holds back what comes after it until no frame shown has differed from
// the one before for the quiet time (or the limit has passed), then moves it on by as long as
// the wait lasted; a frame to write is written with what was shown at its time.
TEST(HeadlessBackendTest, AWaitForStillFramesHoldsBackWhatComesAfter) {
    testkit::ScopedTempDir dir;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    HeadlessBackend backend;
    std::vector<uint16_t> pixel = {1};
    const plat::FrameView view{pixel.data(), 1, 1, 2, plat::PixelLayout::Rgb555};
    const auto showAt = [&](uint32_t ms, uint16_t value) {
        backend.Time().Set(ms);
        pixel[0] = value;
        ASSERT_TRUE(backend.Present(view));
    };
    InputEvent still;
    still.kind = InputKind::WaitStill;
    still.timeMs = 100;
    still.stillMs = 50;
    still.stillLimitMs = 400;
    backend.Inject(still);
    InputEvent save;
    save.kind = InputKind::SaveFrame;
    save.timeMs = 110;
    backend.Inject(save);
    backend.Inject(KeyAt(120, 'A'));
    InputEvent event;
    showAt(100, 1);
    showAt(130, 2);  // changes: still for 50 ms from here, so the wait lasts 80 ms
    showAt(170, 2);  // the same frame again changes nothing
    backend.Time().Set(179);
    EXPECT_FALSE(backend.PollInput(event));
    showAt(195, 3);  // the frame to write (at 190) is the one shown then, not this one
    EXPECT_FALSE(backend.PollInput(event));  // the key comes at 200
    backend.Time().Set(200);
    ASSERT_TRUE(backend.PollInput(event));
    EXPECT_EQ(event.key, 'A');
    const std::string frame = testkit::ReadTextFile(dir.File("FRAM0000.TGA"));
    EXPECT_EQ(frame.substr(18), std::string("\x02\x00", 2));
    // Frames that never stand still: the limit ends the wait.
    still.timeMs = 300;
    backend.Inject(still);
    backend.Inject(KeyAt(310, 'B'));
    for (uint32_t ms = 300; ms <= 700; ms += 20)
        showAt(ms, static_cast<uint16_t>(ms));
    backend.Time().Set(709);
    EXPECT_FALSE(backend.PollInput(event));
    backend.Time().Set(710);
    ASSERT_TRUE(backend.PollInput(event));
    EXPECT_EQ(event.key, 'B');
    ASSERT_EQ(chdir(previous), 0);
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
