// The platform's Smacker library over kit-written movies: opening, frame timing, decoding into a
// buffer of each surface type at a place, cutting to the buffer, jumps, the call log.
#include "platform/smacker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "testkit/smacker_writer.h"
#include "testkit/temp_drive.h"

#ifdef WARDHALL_HAVE_FFMPEG

namespace {

using testkit::SmackerColor;

uint16_t Rgb565(SmackerColor c) {
    const uint32_t r = testkit::SmackerComponent(c.red), g = testkit::SmackerComponent(c.green),
                   b = testkit::SmackerComponent(c.blue);
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

class SmackerTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ClearSmackCallLog();
        const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, 50, colours);
        drive_.Put("MOVIE.SMK", std::string(movie.begin(), movie.end()));
    }
    plat::VirtualClock& Clock() {
        return static_cast<plat::HeadlessBackend&>(backend_.Get()).Time();
    }

    const std::vector<SmackerColor> colours = {{63, 0, 0}, {0, 63, 0}, {10, 20, 30}};
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_{'C'};
};

TEST_F(SmackerTest, AKitMovieOpensWithItsSizeFramesAndTiming) {
    plat::Smack* movie = plat::SmackOpen("c:\\movie.smk", 0x1FE040, -1);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->width, 16u);
    EXPECT_EQ(movie->height, 8u);
    EXPECT_EQ(movie->frames, 3u);
    EXPECT_EQ(movie->msPerFrame, 50u);
    EXPECT_EQ(movie->frameNum, 0u);
    EXPECT_EQ(plat::OpenSmackCount(), 1);
    plat::SmackClose(movie);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
    EXPECT_EQ(plat::SmackCallLog().front(), "SmackOpen c:\\movie.smk 0x1FE040 -1");
}

TEST_F(SmackerTest, FilesThatAreNotSmackerMoviesDoNotOpen) {
    drive_.Put("TEXT.SMK", "SMK2 but nothing else");
    EXPECT_EQ(plat::SmackOpen("C:\\TEXT.SMK", 0, -1), nullptr);
    EXPECT_EQ(plat::SmackOpen("C:\\MISSING.SMK", 0, -1), nullptr);
    EXPECT_EQ(plat::SmackOpen(nullptr, 0, -1), nullptr);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
}

TEST_F(SmackerTest, EveryFrameIsDecodedAtItsPlaceInTheBuffersFormat) {
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    plat::MemorySurface surface(40, 20, 16);
    plat::DDSURFACEDESC desc;
    ASSERT_EQ(surface.Lock(&desc, 0), plat::DD_OK);
    auto* pixels = static_cast<uint16_t*>(desc.surface);
    const int rowPixels = desc.pitch / 2;
    for (uint32_t f = 0; f < 3; ++f) {
        plat::SmackToBuffer(movie, 5, 3, static_cast<uint32_t>(desc.pitch), desc.height,
                            desc.surface, plat::kSmackSurface565);
        ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 5 && x < 21 && y >= 3 && y < 11;
                ASSERT_EQ(pixels[y * rowPixels + x], inside ? Rgb565(colours[f]) : 0)
                    << f << " " << x << "," << y;
            }
        plat::SmackNextFrame(movie);
    }
    EXPECT_EQ(movie->frameNum, 0u);  // after the last, the first again
    surface.Unlock(nullptr);
    plat::SmackClose(movie);
}

TEST_F(SmackerTest, TheOtherSurfaceTypes) {
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    plat::SmackGoto(movie, 2);
    std::vector<uint32_t> wide(16 * 8, 0);
    plat::SmackToBuffer(movie, 0, 0, 16 * 4, 8, wide.data(), plat::kSmackSurface8888);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    EXPECT_EQ(wide[0], 0x285179u);
    std::vector<uint16_t> narrow(16 * 8, 0);
    plat::SmackToBuffer(movie, 0, 0, 16 * 2, 8, narrow.data(), plat::kSmackSurface555);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    EXPECT_EQ(narrow[127], (0x28 >> 3) << 10 | (0x51 >> 3) << 5 | (0x79 >> 3));
    plat::SmackClose(movie);
}

// A buffer narrower and shorter than the movie at its place takes only what fits; the bytes
// around it stay as they were.
TEST_F(SmackerTest, FramesAreCutToTheBuffer) {
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    std::vector<uint16_t> memory(2 + 10 * 5 + 2, 0xABCD);
    uint16_t* buffer = memory.data() + 2;
    for (int i = 0; i < 50; ++i)
        buffer[i] = 0;
    plat::SmackToBuffer(movie, 4, 2, 10 * 2, 5, buffer, plat::kSmackSurface565);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(buffer[y * 10 + x], x >= 4 && y >= 2 ? Rgb565(colours[0]) : 0) << x << y;
    EXPECT_EQ(memory[0], 0xABCD);
    EXPECT_EQ(memory[1], 0xABCD);
    EXPECT_EQ(memory[52], 0xABCD);
    EXPECT_EQ(memory[53], 0xABCD);
    // Entirely outside: nothing written.
    plat::SmackToBuffer(movie, 10, 0, 10 * 2, 5, buffer, plat::kSmackSurface565);
    plat::SmackGoto(movie, 1);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    EXPECT_EQ(buffer[0], 0);
    plat::SmackClose(movie);
}

TEST_F(SmackerTest, WaitHoldsEachFrameUntilItsTimeAndGotoIsCut) {
    Clock().Set(1000);
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    plat::SmackNextFrame(movie);
    int waits = 0;
    while (plat::SmackWait(movie) != 0)
        ++waits;
    EXPECT_EQ(Clock().Peek(), 1050u);  // each wait rests a millisecond
    EXPECT_EQ(waits, 50);
    plat::SmackGoto(movie, 99);
    EXPECT_EQ(movie->frameNum, 2u);
    // Sound on restarts the frame clock from now.
    plat::SmackNextFrame(movie);
    Clock().Advance(500);
    EXPECT_EQ(plat::SmackSoundOnOff(movie, 1), 1u);
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    plat::SmackClose(movie);
}

TEST_F(SmackerTest, SurfaceTypesFromThePixelFormat) {
    plat::MemorySurface s565(8, 8, 16), s555(8, 8, 15), s32(8, 8, 32), s24(8, 8, 24);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s565), plat::kSmackSurface565);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s555), plat::kSmackSurface555);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s32), plat::kSmackSurface8888);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s24), 0u);
    EXPECT_EQ(plat::SmackDDSurfaceType(nullptr), 0u);
}

TEST_F(SmackerTest, CallsWithoutAMovieDoNothing) {
    EXPECT_EQ(plat::SmackDoFrame(nullptr), 1u);
    EXPECT_EQ(plat::SmackWait(nullptr), 0u);
    EXPECT_EQ(plat::SmackSoundOnOff(nullptr, 1), 0u);
    plat::SmackNextFrame(nullptr);
    plat::SmackGoto(nullptr, 3);
    plat::SmackVolumePan(nullptr, 0xFE000, 0, 0x8000);
    plat::SmackToBuffer(nullptr, 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(plat::SmackToBufferRect(nullptr, 2), 0u);
    plat::SmackClose(nullptr);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
}

}  // namespace

#endif  // WARDHALL_HAVE_FFMPEG
