// The platform's Smacker library over kit-written movies: opening, frame timing, decoding into a
// buffer of each surface type at a place, cutting to the buffer, jumps, the call log; the sound
// tracks of each kind decoded into the headless wave output in step with the frames, their
// pause, jump, volume, pan, choice and end.
#include "platform/smacker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/wave_out.h"
#include "testkit/smacker_writer.h"
#include "testkit/temp_drive.h"

#ifdef WARDHALL_HAVE_FFMPEG

namespace {

using testkit::SmackerColor;

// Packs a kit colour into 16-bit 5-6-5: each component from testkit::SmackerComponent drops its
// low 3 bits (green its low 2), then red goes to bits 11-15, green to 5-10 and blue to 0-4.
uint16_t Rgb565(SmackerColor c) {
    const uint32_t r = testkit::SmackerComponent(c.red), g = testkit::SmackerComponent(c.green),
                   b = testkit::SmackerComponent(c.blue);
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

class SmackerTest : public testing::Test {
protected:
    void SetUp() override {
        // Emptied first, so the call log holds only this test's calls and its front is the test's
        // first SmackOpen.
        plat::ClearSmackCallLog();
        // One 16x8 frame per entry of colours, each frame filled with that colour, 50 ms apart;
        // the tests below read back three frames and frame f as colours[f].
        const std::vector<uint8_t> movie = testkit::WriteSmackerFile(16, 8, 50, colours);
        drive_.Put("MOVIE.SMK", std::string(movie.begin(), movie.end()));
    }
    // The cast holds only because backend_ installs a HeadlessBackend; its virtual clock lets
    // tests set, advance and read time exactly.
    plat::VirtualClock& Clock() {
        return static_cast<plat::HeadlessBackend&>(backend_.Get()).Time();
    }

    // Frame f of MOVIE.SMK is filled with colours[f]; the third, {10,20,30}, is the one the
    // surface-type test checks in 8888 and 555.
    const std::vector<SmackerColor> colours = {{63, 0, 0}, {0, 63, 0}, {10, 20, 30}};
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    // Files put here open as C:\NAME; the tests open them in both upper and lower case.
    testkit::TempDrive drive_{'C'};
};

TEST_F(SmackerTest, AKitMovieOpensWithItsSizeFramesAndTiming) {
    // The flags and the -1 are recorded as passed: the log line below shows the flags in hex and
    // the last argument signed.
    plat::Smack* movie = plat::SmackOpen("c:\\movie.smk", 0x1FE040, -1);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->width, 16u);
    EXPECT_EQ(movie->height, 8u);
    EXPECT_EQ(movie->frames, 3u);
    EXPECT_EQ(movie->msPerFrame, 50u);
    EXPECT_EQ(movie->frameNum, 0u);
    // Counts movies open now, so a missed SmackClose shows up here and in the failure tests.
    EXPECT_EQ(plat::OpenSmackCount(), 1);
    plat::SmackClose(movie);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
    EXPECT_EQ(plat::SmackCallLog().front(), "SmackOpen c:\\movie.smk 0x1FE040 -1");
}

// The ring frame that closes a loop is not one of the movie's frames: it is neither counted nor
// decoded.
TEST_F(SmackerTest, TheRingFrameIsNeitherCountedNorPlayed) {
    // The trailing true adds the ring frame; {} means no sound tracks.
    const std::vector<uint8_t> ring = testkit::WriteSmackerFile(16, 8, 50, colours, {}, true);
    drive_.Put("RING.SMK", std::string(ring.begin(), ring.end()));
    for (const char* name : {"C:\\MOVIE.SMK", "C:\\RING.SMK"}) {
        SCOPED_TRACE(name);
        plat::Smack* movie = plat::SmackOpen(name, 0, -1);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->frames, 3u);
        // A 16-bit surface, the depth SmackDDSurfaceType maps to kSmackSurface565.
        plat::MemorySurface surface(16, 8, 16);
        plat::DDSURFACEDESC desc;
        ASSERT_EQ(surface.Lock(&desc, 0), plat::DD_OK);
        const auto* pixels = static_cast<const uint16_t*>(desc.surface);
        for (uint32_t f = 0; f < 3; ++f) {
            // The place and buffer are given again before each decode; the pitch passed is
            // desc.pitch in bytes.
            plat::SmackToBuffer(movie, 0, 0, static_cast<uint32_t>(desc.pitch), desc.height,
                                desc.surface, plat::kSmackSurface565);
            ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
            EXPECT_EQ(pixels[0], Rgb565(colours[f])) << f;
            plat::SmackNextFrame(movie);
        }
        EXPECT_EQ(movie->frameNum, 0u) << "the last counted frame leads back to the first";
        surface.Unlock(nullptr);
        plat::SmackClose(movie);
    }
}

// Each of the three bad inputs gives nullptr and leaves no movie counted: a file whose content is
// not a whole movie, a name not on the drive and a null name.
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
    // The surface is larger than the movie, so with the movie placed at (5,3) it covers x 5..20
    // and y 3..10; every other pixel must stay 0 from the freshly locked surface.
    plat::MemorySurface surface(40, 20, 16);
    plat::DDSURFACEDESC desc;
    ASSERT_EQ(surface.Lock(&desc, 0), plat::DD_OK);
    auto* pixels = static_cast<uint16_t*>(desc.surface);
    // desc.pitch is in bytes and may be more than 40 pixels, so rows are indexed by pitch / 2, not
    // by the width.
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

// A movie of one-colour blocks and blocks kept from the frame before: every frame decodes to the
// blocks it was written with, in its own palette, whatever runs of them the writer chose.
TEST_F(SmackerTest, ABlockMovieDecodesToEveryBlockOfEveryFrame) {
    // 4x4 blocks: 64x40 pixels make 16 columns and 10 rows, 160 blocks a frame.
    constexpr int kW = 64, kH = 40, kColumns = kW / 4, kRows = kH / 4;
    std::vector<testkit::SmackerBlockFrame> frames;
    for (int f = 0; f < 6; ++f) {
        testkit::SmackerBlockFrame frame;
        // The blue component depends on f, so each frame's 40-entry palette differs; a decoder
        // that kept an earlier palette would fail.
        for (int i = 0; i < 40; ++i)
            frame.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(63 - i),
                                     static_cast<uint8_t>((i * 7 + f) % 64)});
        // Index 3 everywhere by default, so most blocks match the previous frame and the writer
        // can keep them.
        frame.blocks.assign(kColumns * kRows, 3);
        for (int b = 0; b < kColumns * kRows; ++b) {
            // The row assignment comes second and wins. For f = 2, block 16 (row 1) takes index
            // 16, while block 37 is in row 2 and ends as 39.
            if (b % 7 == f) frame.blocks[static_cast<size_t>(b)] = static_cast<uint8_t>(b % 40);
            if (b / kColumns == f) frame.blocks[static_cast<size_t>(b)] = 39;  // a row that moves
        }
        frames.push_back(frame);
    }
    const std::vector<uint8_t> bytes = testkit::WriteSmackerBlockMovie(kW, kH, 50, frames);
    drive_.Put("BLOCKS.SMK", std::string(bytes.begin(), bytes.end()));
    plat::Smack* movie = plat::SmackOpen("C:\\BLOCKS.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->frames, 6u);
    plat::MemorySurface surface(kW, kH, 16);
    plat::DDSURFACEDESC desc;
    ASSERT_EQ(surface.Lock(&desc, 0), plat::DD_OK);
    const auto* pixels = static_cast<const uint16_t*>(desc.surface);
    const int rowPixels = desc.pitch / 2;
    for (size_t f = 0; f < frames.size(); ++f) {
        plat::SmackToBuffer(movie, 0, 0, static_cast<uint32_t>(desc.pitch), desc.height,
                            desc.surface, plat::kSmackSurface565);
        ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Each pixel takes the index of its block; pixel (13,9) reads block row 2, column
                // 3.
                const uint8_t index =
                    frames[f].blocks[static_cast<size_t>(y / 4 * kColumns + x / 4)];
                ASSERT_EQ(pixels[y * rowPixels + x], Rgb565(frames[f].palette[index]))
                    << f << " " << x << "," << y;
            }
        plat::SmackNextFrame(movie);
    }
    surface.Unlock(nullptr);
    plat::SmackClose(movie);
}

TEST_F(SmackerTest, TheOtherSurfaceTypes) {
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    // Frame 2 is filled with colours[2] = {10,20,30}, read in two formats below.
    plat::SmackGoto(movie, 2);
    std::vector<uint32_t> wide(16 * 8, 0);
    // For 32-bit pixels the pitch is 16 * 4 bytes.
    plat::SmackToBuffer(movie, 0, 0, 16 * 4, 8, wide.data(), plat::kSmackSurface8888);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    // 0x285179 puts the red component 0x28 in bits 16-23 and blue 0x79 in bits 0-7, with a zero
    // top byte.
    EXPECT_EQ(wide[0], 0x285179u);
    std::vector<uint16_t> narrow(16 * 8, 0);
    // No SmackNextFrame in between, so this second SmackDoFrame decodes frame 2 again, into a 555
    // buffer of 16 * 2 byte rows.
    plat::SmackToBuffer(movie, 0, 0, 16 * 2, 8, narrow.data(), plat::kSmackSurface555);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    // Pixel 127 is (15,7); with the components above it is 5 << 10 | 10 << 5 | 15 = 0x154F.
    EXPECT_EQ(narrow[127], (0x28 >> 3) << 10 | (0x51 >> 3) << 5 | (0x79 >> 3));
    plat::SmackClose(movie);
}

// A buffer narrower and shorter than the movie at its place takes only what fits; the bytes
// around it stay as they were.
TEST_F(SmackerTest, FramesAreCutToTheBuffer) {
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    // 54 values: two 0xABCD guards on each side of a 10x5 buffer that is zeroed next, so writes
    // outside the buffer show on the guards.
    std::vector<uint16_t> memory(2 + 10 * 5 + 2, 0xABCD);
    uint16_t* buffer = memory.data() + 2;
    for (int i = 0; i < 50; ++i)
        buffer[i] = 0;
    // Placed at (4,2), the 16x8 movie overlaps only x 4..9 and y 2..4 of the buffer; the rest of
    // it must stay 0.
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
    // Time starts at 1000 ms, so frame 1 is due at 1050.
    Clock().Set(1000);
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0, -1);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    plat::SmackNextFrame(movie);
    int waits = 0;
    // From 1000 to 1050, frame 1's due time, this takes 50 nonzero waits.
    while (plat::SmackWait(movie) != 0)
        ++waits;
    EXPECT_EQ(Clock().Peek(), 1050u);  // each wait rests a millisecond
    EXPECT_EQ(waits, 50);
    // 99 is past the end, and frameNum lands on the last frame, 2.
    plat::SmackGoto(movie, 99);
    EXPECT_EQ(movie->frameNum, 2u);
    // A jump's frame is due at once, the one after it a frame time later.
    Clock().Advance(500);
    // The clock is now 1550; frame 1 is due at once and frame 2 at 1600.
    plat::SmackGoto(movie, 1);
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    plat::SmackNextFrame(movie);
    Clock().Advance(49);
    // At 1599 the wait returns 1 and moves the clock to 1600, so the next wait returns 0.
    EXPECT_EQ(plat::SmackWait(movie), 1u);
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    EXPECT_EQ(Clock().Peek(), 1600u);
    plat::SmackClose(movie);
}

TEST_F(SmackerTest, SurfaceTypesFromThePixelFormat) {
    // 16, 15 and 32 bits map to the three buffer types; 24 bits and a null surface give 0.
    plat::MemorySurface s565(8, 8, 16), s555(8, 8, 15), s32(8, 8, 32), s24(8, 8, 24);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s565), plat::kSmackSurface565);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s555), plat::kSmackSurface555);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s32), plat::kSmackSurface8888);
    EXPECT_EQ(plat::SmackDDSurfaceType(&s24), 0u);
    EXPECT_EQ(plat::SmackDDSurfaceType(nullptr), 0u);
}

TEST_F(SmackerTest, CallsWithoutAMovieDoNothing) {
    // Without a movie SmackDoFrame returns 1, not the 0 a decoded frame gives; the other calls
    // return 0 or do nothing.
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

// ---- sound -----------------------------------------------------------------------------------

// 22,000 Hz and 50 ms frames: 1,100 sample frames of sound a picture.
constexpr uint32_t kRate = 22000;
constexpr int kFrameMs = 50;
// 22000 * 50 / 1000 = 1100; every picture frame of sound is kPerFrame samples per channel.
constexpr size_t kPerFrame = kRate * kFrameMs / 1000;

// A track of 'frames' frames whose samples run through a ramp, a wave and jumps, so that packed
// differences of every size and both byte trees are used.
testkit::SmackerTrack MakeTrack(int channels, int bits, bool packed, int frames, int index = 0) {
    testkit::SmackerTrack t;
    t.index = index;
    t.rate = kRate;
    t.channels = channels;
    t.bits = bits;
    t.packed = packed;
    // n counts sample frames over the whole track, so the signal runs on across frame boundaries.
    int n = 0;
    for (int f = 0; f < frames; ++f) {
        std::vector<int16_t> samples;
        for (size_t i = 0; i < kPerFrame; ++i, ++n)
            for (int c = 0; c < channels; ++c) {
                // v lies in -10000..9999. For n = 0 and c = 0 the spike gives 9000 - 10000 =
                // -1000: 8-bit 128 + (-10) = 118, 16-bit -3000 + index. Channel 1 is offset by
                // 1000.
                const int v = (n * 37 + c * 1000 + (n % 50 == 0 ? 9000 : 0)) % 20000 - 10000;
                // 8-bit samples are centred on 128; index is added only to 16-bit samples, so two
                // tracks made with different indexes differ.
                samples.push_back(bits == 8 ? static_cast<int16_t>(128 + v / 100)
                                            : static_cast<int16_t>(v * 3 + index));
            }
        t.frames.push_back(samples);
    }
    return t;
}

// What the wave output plays for a track's frames at full level and centre: 16-bit stereo
// bytes, 8-bit samples widened, mono on both sides.
std::vector<uint8_t> Heard(const testkit::SmackerTrack& t, size_t firstFrame = 0,
                           size_t frameCount = 99) {
    // Each sample frame becomes 4 bytes, left then right, each little-endian; a 1100-sample frame
    // makes 4400 bytes.
    std::vector<uint8_t> out;
    // frameCount is capped by the track's end, so the default 99 means every frame from firstFrame
    // on.
    for (size_t f = firstFrame; f < t.frames.size() && f < firstFrame + frameCount; ++f) {
        const std::vector<int16_t>& s = t.frames[f];
        for (size_t i = 0; i < s.size(); i += static_cast<size_t>(t.channels)) {
            for (int side = 0; side < 2; ++side) {
                int16_t v = s[i + (t.channels == 2 ? side : 0)];
                // Widened by recentring and shifting: 118 becomes (118 - 128) << 8 = -2560.
                if (t.bits == 8) v = static_cast<int16_t>((v - 128) << 8);
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
            }
        }
    }
    return out;
}

class SmackerSoundTest : public SmackerTest {
protected:
    // Also empties the wave-out log and starts time at 1000 ms for each test.
    void SetUp() override {
        SmackerTest::SetUp();
        plat::ResetWaveOutLog();
        Clock().Set(1000);
    }
    void PutMovie(const std::vector<testkit::SmackerTrack>& tracks, int frames = 3,
                  int frameTime = kFrameMs) {
        // This local colours shadows the fixture's: every frame of SOUND.SMK is {1,2,3}, one per
        // requested frame.
        const std::vector<SmackerColor> colours(static_cast<size_t>(frames), SmackerColor{1, 2, 3});
        // frameTime goes to the header as given; FrameTimesAreExact passes zero and negative
        // values.
        const std::vector<uint8_t> movie =
            testkit::WriteSmackerFile(16, 8, frameTime, colours, tracks);
        drive_.Put("SOUND.SMK", std::string(movie.begin(), movie.end()));
    }
    // The default flags open every track of the movie; the track-bits test opens with 0 and with a
    // single track bit.
    plat::Smack* Open(uint32_t flags = 0xFE040) {
        plat::Smack* movie = plat::SmackOpen("C:\\SOUND.SMK", flags, -1);
        // buffer_ is 16 uint16_t per row, so 32 bytes a row and 8 rows.
        if (movie != nullptr) plat::SmackToBuffer(movie, 0, 0, 32, 8, buffer_.data(), 2);
        return movie;
    }
    // Waits for the current frame as a player does, then decodes it and moves on.
    void PlayFrame(plat::Smack* movie) {
        // Each nonzero wait moves the virtual clock on, so this loop ends when the frame is due.
        // An ASSERT in this helper ends only the helper, not the calling test.
        while (plat::SmackWait(movie) != 0) {
        }
        ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
        plat::SmackNextFrame(movie);
    }

    std::vector<uint16_t> buffer_ = std::vector<uint16_t>(16 * 8);
};

struct SoundKind {
    int channels;
    int bits;
    bool packed;
};

// Every kind of track reaches the output whole, sample for sample; at each frame's time the
// output has played exactly the sound of the frames before it.
TEST_F(SmackerSoundTest, EveryKindOfTrackIsHeardInStepWithThePictures) {
    // Every pairing of mono or stereo, 8 or 16 bits and plain or packed.
    const SoundKind kinds[] = {{1, 8, false}, {2, 8, false}, {1, 16, false}, {2, 16, false},
                               {1, 8, true},  {2, 8, true},  {1, 16, true},  {2, 16, true}};
    for (const SoundKind& k : kinds) {
        SCOPED_TRACE(testing::Message() << k.channels << " ch " << k.bits << " bit "
                                        << (k.packed ? "packed" : "plain"));
        const testkit::SmackerTrack track = MakeTrack(k.channels, k.bits, k.packed, 3);
        PutMovie({track});
        // Reset for each kind, since each kind reopens the movie and its devices.
        plat::ResetWaveOutLog();
        Clock().Set(1000);
        plat::Smack* movie = Open();
        ASSERT_NE(movie, nullptr);
        // One wave-out device per track heard.
        EXPECT_EQ(plat::OpenWaveOutDevices(), 1);
        for (int f = 0; f < 3; ++f) {
            while (plat::SmackWait(movie) != 0) {
            }
            EXPECT_EQ(Clock().Peek(), 1000u + static_cast<uint32_t>(f * kFrameMs));
            // At frame f's due time, exactly f frames of sound have been played: for f = 2 that is
            // 1100 ms and 2 * 1100 * 4 = 8800 bytes.
            EXPECT_EQ(plat::WaveOutPlayedBytes(), static_cast<size_t>(f) * kPerFrame * 4);
            ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
            plat::SmackNextFrame(movie);
        }
        // After the last frame its sound plays out as the movie closes.
        plat::SmackClose(movie);
        // The close waited out the last frame: 50 ms beyond the last due time of 1100.
        EXPECT_EQ(Clock().Peek(), 1000u + 3 * kFrameMs);
        EXPECT_EQ(plat::WaveOutPlayed(), Heard(track));
        EXPECT_EQ(plat::OpenWaveOutDevices(), 0);
    }
}

TEST_F(SmackerSoundTest, PausedSoundHoldsTheFrameClockAndGoesOnWhereItStopped) {
    const testkit::SmackerTrack track = MakeTrack(2, 16, true, 3);
    PutMovie({track});
    plat::Smack* movie = Open();
    ASSERT_NE(movie, nullptr);
    PlayFrame(movie);
    Clock().Advance(20);
    (void)plat::timeGetTime();
    // 20 ms of 50 ms frames: 20 * 1100 / 50 * 4 = 1760 bytes.
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 20 * kPerFrame / kFrameMs * 4);
    EXPECT_EQ(plat::SmackSoundOnOff(movie, 0), 1u);
    Clock().Advance(1000);
    (void)plat::timeGetTime();
    // The 1000 ms paused added nothing to the bytes played.
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 20 * kPerFrame / kFrameMs * 4);
    EXPECT_EQ(plat::SmackSoundOnOff(movie, 1), 1u);
    // Frame 1 was due 30 ms after the pause began; it still is, 30 ms after the resume.
    Clock().Advance(29);
    EXPECT_EQ(plat::SmackWait(movie), 1u);  // rests 1 ms
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    // Exactly frame 0, 4400 bytes, has played when frame 1 is due.
    EXPECT_EQ(plat::WaveOutPlayedBytes(), kPerFrame * 4);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    plat::SmackNextFrame(movie);
    PlayFrame(movie);
    plat::SmackClose(movie);
    EXPECT_EQ(plat::WaveOutPlayed(), Heard(track));
}

TEST_F(SmackerSoundTest, AJumpDropsTheQueuedSoundAndPlaysTheNewFramesAtOnce) {
    const testkit::SmackerTrack track = MakeTrack(1, 16, false, 4);
    PutMovie({track}, 4);
    plat::Smack* movie = Open();
    ASSERT_NE(movie, nullptr);
    PlayFrame(movie);
    Clock().Advance(10);
    plat::SmackSoundOnOff(movie, 0);
    plat::SmackGoto(movie, 3);
    plat::SmackSoundOnOff(movie, 1);
    EXPECT_EQ(plat::SmackWait(movie), 0u);
    ASSERT_EQ(plat::SmackDoFrame(movie), 0u);
    plat::SmackNextFrame(movie);
    plat::SmackClose(movie);
    std::vector<uint8_t> expected = Heard(track, 0, 1);
    // Only the first 10 ms of frame 0 is kept, 10 * 1100 / 50 * 4 = 880 bytes; frames 1 and 2 are
    // never heard.
    expected.resize(10 * kPerFrame / kFrameMs * 4);
    const std::vector<uint8_t> last = Heard(track, 3, 1);
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_EQ(plat::WaveOutPlayed(), expected);
}

// Closed before its end (Esc), the movie's sound stops at once.
TEST_F(SmackerSoundTest, AMovieClosedBeforeItsEndIsSilentAtOnce) {
    PutMovie({MakeTrack(1, 16, true, 3)});
    plat::Smack* movie = Open();
    ASSERT_NE(movie, nullptr);
    PlayFrame(movie);
    Clock().Advance(10);
    plat::SmackClose(movie);
    // The close did not wait out the frame: the clock is still 1010.
    EXPECT_EQ(Clock().Peek(), 1010u);
    Clock().Advance(1000);
    (void)plat::timeGetTime();
    // Still only the 880 bytes of the 10 ms before the close, a second later.
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 10 * kPerFrame / kFrameMs * 4);
    EXPECT_EQ(plat::OpenWaveOutDevices(), 0);
}

TEST_F(SmackerSoundTest, VolumeAndPanScaleEachSide) {
    testkit::SmackerTrack track;
    track.rate = kRate;
    // Each frame holds kPerFrame samples of one constant value, positive then negative, so every
    // played left and right value shows the level and pan alone.
    track.frames = {std::vector<int16_t>(kPerFrame, 20000),
                    std::vector<int16_t>(kPerFrame, -20000)};
    PutMovie({track}, 2);
    struct Case {
        uint32_t level;
        uint32_t pan;
        int16_t left;
        int16_t right;
    };
    // Level 0xBFFF is the sound as recorded; 0x5FFF about half; pan 0 the left alone.
    const Case cases[] = {{0xBFFF, 0x8000, 20000, 20000}, {0xFFFF, 0x8000, 20000, 20000},
                          {0x5FFF, 0x8000, 9999, 9999},   {0, 0x8000, 0, 0},
                          {0xBFFF, 0, 20000, 0},          {0xBFFF, 0xFFFF, 0, 20000},
                          {0x5FFF, 0x4000, 9999, 4999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.level << " " << c.pan);
        plat::ResetWaveOutLog();
        plat::Smack* movie = Open();
        ASSERT_NE(movie, nullptr);
        plat::SmackVolumePan(movie, plat::kSmackAllTracks, c.level, c.pan);
        PlayFrame(movie);
        PlayFrame(movie);
        plat::SmackClose(movie);
        const std::vector<uint8_t> played = plat::WaveOutPlayed();
        // Two frames of 1100 samples, each played as 4 bytes.
        ASSERT_EQ(played.size(), 2 * kPerFrame * 4);
        // Reads the i-th little-endian 16-bit value; even i is left, odd i right, and 2 *
        // kPerFrame is the second frame's first left value.
        auto at = [&](size_t i) {
            return static_cast<int16_t>(played[2 * i] | (played[2 * i + 1] << 8));
        };
        EXPECT_EQ(at(0), c.left);
        EXPECT_EQ(at(1), c.right);
        // The second frame's negative samples come out alike.
        EXPECT_EQ(at(2 * kPerFrame), -c.left);
        EXPECT_EQ(at(2 * kPerFrame + 1), -c.right);
    }
}

// The open's track bits choose the tracks heard; the volume's track bits the tracks it sets.
TEST_F(SmackerSoundTest, TrackBitsChooseTheTracks) {
    const testkit::SmackerTrack first = MakeTrack(1, 16, false, 2, 0);
    const testkit::SmackerTrack second = MakeTrack(1, 16, true, 2, 1);
    PutMovie({first, second}, 2);
    // With no track bits no device opens and nothing plays.
    plat::Smack* movie = Open(0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(plat::OpenWaveOutDevices(), 0);
    PlayFrame(movie);
    plat::SmackClose(movie);
    EXPECT_EQ(plat::WaveOutPlayedBytes(), 0u);

    // The bit one above kSmackTrack0 picks the second track alone.
    movie = Open(plat::kSmackTrack0 << 1);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(plat::OpenWaveOutDevices(), 1);
    PlayFrame(movie);
    PlayFrame(movie);
    plat::SmackClose(movie);
    EXPECT_EQ(plat::WaveOutPlayed(), Heard(second));

    plat::ResetWaveOutLog();
    movie = Open();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(plat::OpenWaveOutDevices(), 2);
    plat::SmackVolumePan(movie, plat::kSmackTrack0, 0, 0x8000);  // the first track silent
    PlayFrame(movie);
    PlayFrame(movie);
    plat::SmackClose(movie);
    // Both devices played, in turns; without the first track's silence it is the second's.
    const std::vector<uint8_t> played = plat::WaveOutPlayed();
    ASSERT_EQ(played.size(), 2 * 2 * kPerFrame * 4);
    std::vector<uint8_t> heard;
    // Keeps only stereo frames with a nonzero byte. The second track's samples are v * 3 + 1,
    // never 0, so every one of its frames survives while the silenced first track's frames drop
    // out.
    for (size_t i = 0; i < played.size(); i += 4)
        if (played[i] | played[i + 1] | played[i + 2] | played[i + 3])
            heard.insert(heard.end(), played.begin() + static_cast<ptrdiff_t>(i),
                         played.begin() + static_cast<ptrdiff_t>(i + 4));
    EXPECT_EQ(heard, Heard(second));
}

// The header's frame time: milliseconds, hundredths of a millisecond when negative (not
// rounded: 30 frames of 66.67 ms end at 2000.1 ms, not 2010), 0 for ten frames a second.
TEST_F(SmackerSoundTest, FrameTimesAreExact) {
    struct Case {
        int field;
        uint32_t ms;
        uint32_t thirtyFramesDoneAt;
    };
    // -6667 reports 67 ms but counts 66.67 ms, so 30 frames end at 2001, not 30 * 67 = 2010; 0
    // gives 100 ms and 3000.
    const Case cases[] = {{50, 50, 1500}, {-6667, 67, 2001}, {0, 100, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // 31 frames, so 30 advances land on frame 30 instead of wrapping to 0; no sound tracks.
        PutMovie({}, 31, c.field);
        Clock().Set(1000);
        plat::Smack* movie = Open();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->msPerFrame, c.ms);
        // Advanced without waiting: frame 30's due time is counted from the open, 30 frame times
        // later.
        for (int i = 0; i < 30; ++i)
            plat::SmackNextFrame(movie);
        // One millisecond before that time the wait still returns 1, and at it, 0.
        Clock().Set(1000 + c.thirtyFramesDoneAt - 1);
        EXPECT_EQ(plat::SmackWait(movie), 1u);
        Clock().Set(1000 + c.thirtyFramesDoneAt);
        EXPECT_EQ(plat::SmackWait(movie), 0u);
        plat::SmackClose(movie);
    }
}

}  // namespace

#endif  // WARDHALL_HAVE_FFMPEG
