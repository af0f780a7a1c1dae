// The AVI player over declared streams (and over a movie file FFmpeg wrote): opening, the play
// loop's clock and skipped frames, the wave-output ring, and a player destroyed while it plays.
#include "media/avi_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_host.h"
#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/direct_draw.h"
#include "platform/display_surfaces.h"
#include "platform/gdi.h"
#include "platform/global_memory.h"
#include "platform/headless_backend.h"
#include "platform/video_for_windows.h"
#include "platform/wave_out.h"
#include "testkit/movie_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/dd_video.h"

namespace {

using namespace plat;

// A fixed handle value passed wherever the player needs a window; no real window is created.
HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

// The tests run on the headless backend, whose virtual clock moves only when a test advances it.
VirtualClock& Time() {
    return static_cast<HeadlessBackend&>(GetBackend()).Time();
}

// Every pump moves the virtual clock on by the next step (the last one repeats) and then runs
// the test's action, if any.
class ClockHost : public GameHost {
public:
    // Milliseconds to add on each pump, clamped to the last entry once pumps pass the list's end.
    // onPump receives the pump count after the increment, so the first pump passes 1.
    std::vector<uint32_t> steps{100};
    std::function<void(int)> onPump;
    int pumps = 0;
    void PumpPendingMessages() override {
        const size_t i = std::min(static_cast<size_t>(pumps), steps.size() - 1);
        ++pumps;
        Time().Advance(steps[i]);
        if (onPump) onPump(pumps);
    }
};

// Frames per second are dwRate / dwScale, 10 by default, so each frame lasts 100 ms and the
// default clock step moves one frame per pump.
AviScriptStream VideoStream(int frames, int width = 64, int height = 48, DWORD rate = 10) {
    AviScriptStream s;
    s.info.fccType = streamtypeVIDEO;
    s.info.dwScale = 1;
    s.info.dwRate = rate;
    s.info.dwLength = static_cast<DWORD>(frames);
    s.info.rcFrame = RECT{0, 0, width, height};
    return s;
}

// 16-bit mono at 11,025 Hz, each sample its own index.
AviScriptStream SoundStream(int samples) {
    // Each sample is stored low byte first, so the stream holds 2 * samples bytes, and the values
    // wrap at 65536.
    AviScriptStream s;
    s.info.fccType = streamtypeAUDIO;
    s.info.dwScale = 1;
    s.info.dwRate = 11025;
    s.info.dwSampleSize = 2;
    s.info.dwLength = static_cast<DWORD>(samples);
    s.wave.formatTag = WAVE_FORMAT_PCM;
    s.wave.channels = 1;
    s.wave.samplesPerSec = 11025;
    s.wave.bitsPerSample = 16;
    s.wave.blockAlign = 2;
    s.wave.avgBytesPerSec = 22050;
    for (int i = 0; i < samples; ++i) {
        s.sound.push_back(static_cast<uint8_t>(i & 0xFF));
        s.sound.push_back(static_cast<uint8_t>((i >> 8) & 0xFF));
    }
    return s;
}

// Shifts red and green up one bit and leaves blue, so the new low green bit is 0. For example,
// 0x7FFF becomes 0xFFDF.
uint16_t To565(uint16_t p555) {
    return static_cast<uint16_t>(((p555 & 0x7FE0) << 1) | (p555 & 0x1F));
}

class AviPlayerTest : public testing::Test {
protected:
    // The counts are taken after the primary surface exists, so the tests measure only what the
    // player creates and frees.
    void SetUp() override {
        ResetVideoForWindows();
        ResetWaveOutLog();
        ASSERT_EQ(video_.Init(FakeWindow(), nullptr, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, 3),
                  DD_OK);
        ASSERT_EQ(video_.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
        ASSERT_EQ(video_.CreatePrimarySurface(nullptr, 0x11), DD_OK);
        objectsBefore_ = LiveVfwObjects();
        blocksBefore_ = LiveGlobalBlocks();
    }
    void TearDown() override {
        // Each -1 lifts a limit, so a test that fails while a limit is set does not carry it into
        // the next test.
        SetWaveOutPrepareLimit(-1);
        SetGlobalAllocLimit(-1);
        ResetVideoForWindows();
    }
    void Declare(const char* name, std::vector<AviScriptStream> streams) {
        drive_.Put(name, "declared");
        AviScriptFile file;
        file.streams = std::move(streams);
        RegisterAviFile(std::string("C:\\") + name, std::move(file));
    }
    // Locks the primary surface for each read and indexes the row by its pitch, since rows may be
    // wider than 640 pixels.
    uint16_t ScreenPixel(int x, int y) {
        DDSURFACEDESC desc;
        EXPECT_EQ(video_.primarySurface->Lock(&desc, DDLOCK_WAIT), DD_OK);
        const auto* row = static_cast<const uint8_t*>(desc.surface) + y * desc.pitch;
        const uint16_t p = reinterpret_cast<const uint16_t*>(row)[x];
        video_.primarySurface->Unlock(nullptr);
        return p;
    }
    // The screen's top-left shows the text as the dialog font draws it into a bitmap: black on
    // white, pixel by pixel.
    void ExpectTextAtTopLeft(const std::string& text) {
        // Draws the same text with the platform's own GDI into a bitmap, then compares each pixel
        // with both the primary surface and the frame the backend last showed.
        SIZE size;
        ASSERT_TRUE(
            GetTextExtentPoint32(nullptr, text.c_str(), static_cast<int>(text.size()), &size));
        HBITMAP bitmap = CreateCompatibleBitmap(nullptr, size.cx, size.cy);
        HDC dc = CreateBitmapDC(bitmap, 0, 0, RECT{0, 0, size.cx, size.cy});
        ASSERT_TRUE(TextOut(dc, 0, 0, text.c_str(), static_cast<int>(text.size())));
        DeleteDC(dc);
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(GetBitmapPixels(bitmap, w, h, pixels));
        DeleteObject(bitmap);
        // Drawn after the last frame, and shown at once.
        const HeadlessBackend::Frame shown =
            static_cast<HeadlessBackend&>(GetBackend()).LastFrame();
        ASSERT_GE(shown.width, w);
        int ink = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool black = pixels[static_cast<size_t>(y) * w + x] == 0;
                ink += black;
                ASSERT_EQ(ScreenPixel(x, y), black ? 0x0000 : 0xFFFF) << x << "," << y;
                ASSERT_EQ(shown.At(x, y), black ? 0x0000 : 0xFFFF) << x << "," << y;
            }
        }
        // A minimum amount of black ink keeps empty or blank text rendering from passing.
        EXPECT_GT(ink, 50);
    }
    // rfind(prefix, 0) == 0 is true only when the line starts with the prefix.
    static std::vector<std::string> Matching(const std::vector<std::string>& log,
                                             const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    testkit::TempDrive drive_;
    DDVideo video_;
    testkit::ScopedInstall<DDVideo> installVideo_{pgDDVideo, &video_};
    ClockHost host_;
    // The player's message pumping goes through this host, so every pump advances the clock the
    // player reads.
    ScopedGameHost installHost_{host_};
    int objectsBefore_ = 0;
    int blocksBefore_ = 0;
};

// A missing file, a file with only sound, and a video stream whose decompressor fails to open all
// make Open return 0. After the failed NODEC.AVI open, no VfW objects are left alive. The
// lower-case path still opens GOOD.AVI. The init count is 1 while a player exists and 0 once it is
// gone.
TEST_F(AviPlayerTest, OpeningNeedsAFileWithAVideoStreamThatDecompresses) {
    Declare("SOUND.AVI", {SoundStream(100)});
    AviScriptStream noDecoder = VideoStream(5);
    noDecoder.failFrameOpen = true;
    Declare("NODEC.AVI", {noDecoder});
    Declare("GOOD.AVI", {SoundStream(100), VideoStream(5)});
    {
        AVI avi(FakeWindow());
        EXPECT_EQ(AviFileInitCount(), 1);
        ScopedDebugCapture debug;
        EXPECT_EQ(avi.Open("C:\\MISSING.AVI", 7), 0);
        EXPECT_EQ(debug.Text(), "AVI::Could not open specified AVI\n");
        EXPECT_FALSE(avi.IsValid());
        EXPECT_EQ(avi.Open("C:\\SOUND.AVI", 7), 0);
        EXPECT_FALSE(avi.IsValid());
        EXPECT_EQ(avi.Open("C:\\NODEC.AVI", 7), 0);
        EXPECT_EQ(LiveVfwObjects(), objectsBefore_);
        EXPECT_EQ(avi.Play(0), 0);
        ASSERT_EQ(avi.Open("c:\\good.avi", 7), 1);
        EXPECT_TRUE(avi.IsValid());
        EXPECT_EQ(avi.StreamCount(), 2);
        EXPECT_TRUE(avi.HasAudio());
    }
    EXPECT_EQ(LiveVfwObjects(), objectsBefore_);
    EXPECT_EQ(AviFileInitCount(), 0);
}

TEST_F(AviPlayerTest, FramesAreDrawnCentredInTheirTimeAndTheSkipCountIsShownAtTheEnd) {
    Declare("TEN.AVI", {VideoStream(10)});
    AVI avi(FakeWindow());
    ASSERT_EQ(avi.Open("C:\\TEN.AVI", 0), 1);
    // The frame is centred on 640 x 480: 320 - 64 / 2 = 288 and 240 - 48 / 2 = 216. right and
    // bottom are inclusive, so right is 288 + 63 = 351.
    const RECT d = avi.Destination();
    EXPECT_EQ(d.left, 320 - 32);
    EXPECT_EQ(d.top, 240 - 24);
    EXPECT_EQ(d.right, 320 - 32 + 63);
    EXPECT_EQ(d.bottom, 240 - 24 + 47);
    ClearVfwCallLog();
    EXPECT_EQ(avi.Play(0), 1);
    EXPECT_EQ(avi.SkippedFrames(), 0);
    const std::vector<std::string> log = VfwCallLog();
    EXPECT_EQ(Matching(log, "getframe "),
              (std::vector<std::string>{"getframe 1", "getframe 2", "getframe 3", "getframe 4",
                                        "getframe 5", "getframe 6", "getframe 7", "getframe 8",
                                        "getframe 9"}));
    EXPECT_EQ(Matching(log, "drawdib ").front(), "drawdib 288 216 64 48");
    EXPECT_EQ(Matching(log, "text "), (std::vector<std::string>{"text 0 0 Skipped 0 frames"}));
    ExpectTextAtTopLeft("Skipped 0 frames");
    // The last frame fills the destination and nothing around it.
    const uint16_t last = To565(ScriptedFrameColour(9));
    EXPECT_EQ(ScreenPixel(d.left, d.top), last);
    EXPECT_EQ(ScreenPixel(d.right, d.bottom), last);
    EXPECT_NE(ScreenPixel(d.left - 1, d.top), last);
    EXPECT_NE(ScreenPixel(d.right + 1, d.bottom), last);
    // While the player is alive it still holds these four objects.
    EXPECT_EQ(LiveVfwObjects(), objectsBefore_ + 4);  // file, stream, decompressor, DrawDib
}

TEST_F(AviPlayerTest, FallingBehindByNSamplesCountsNMinusOneSkipped) {
    Declare("TEN.AVI", {VideoStream(10)});
    struct Case {
        std::vector<uint32_t> steps;
        int skipped;
        std::vector<std::string> frames;
    };
    // In the first case the clock reads 100, 500, 600 ms and so on. Sample 1 jumps to 5, so 3
    // frames are skipped. In the second case, jumps of 2, 3, 2 and 3 from sample 0 skip 1 + 2 + 1
    // + 2 = 6. In the third, at 50 ms the sample never moves by more than one, so 0 are skipped.
    const std::vector<Case> cases = {
        {{100, 400, 100},
         3,
         {"getframe 1", "getframe 5", "getframe 6", "getframe 7", "getframe 8", "getframe 9"}},
        // 250, 500, 750 and 1000 ms: samples 2, 5, 7 and the end, 10.
        {{250}, 6, {"getframe 2", "getframe 5", "getframe 7"}},
        {{50},
         0,
         {"getframe 1", "getframe 2", "getframe 3", "getframe 4", "getframe 5", "getframe 6",
          "getframe 7", "getframe 8", "getframe 9"}},
    };
    for (const Case& c : cases) {
        AVI avi(FakeWindow());
        ASSERT_EQ(avi.Open("C:\\TEN.AVI", 0), 1);
        host_.steps = c.steps;
        host_.pumps = 0;
        ClearVfwCallLog();
        EXPECT_EQ(avi.Play(0), 1);
        EXPECT_EQ(avi.SkippedFrames(), c.skipped);
        EXPECT_EQ(Matching(VfwCallLog(), "getframe "), c.frames);
        EXPECT_EQ(Matching(VfwCallLog(), "text "),
                  (std::vector<std::string>{"text 0 0 Skipped " + std::to_string(c.skipped) +
                                            " frames"}));
        ExpectTextAtTopLeft("Skipped " + std::to_string(c.skipped) + " frames");
    }
}

TEST_F(AviPlayerTest, SoundIsFedThroughTheRingAndEveryBufferComesBack) {
    // Two seconds of sound under two seconds of pictures.
    Declare("TALK.AVI", {VideoStream(20), SoundStream(22050)});
    AVI avi(FakeWindow());
    ASSERT_EQ(avi.Open("C:\\TALK.AVI", 0), 1);
    host_.steps = {20};
    EXPECT_EQ(avi.Play(0), 1);
    EXPECT_EQ(avi.WaveBufferCount(), kAviMaxWaveBuffers);
    EXPECT_EQ(avi.QueuedBuffers(), 0);
    const std::vector<std::string> log = WaveOutLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "open 11025 Hz 1 ch 16 bit");
    EXPECT_EQ(Matching(log, "write "),
              (std::vector<std::string>{"write 16384", "write 16384", "write 11332"}));
    EXPECT_EQ(Matching(log, "pause").size(), 1u);
    EXPECT_EQ(Matching(log, "restart").size(), 1u);
    EXPECT_EQ(log.back(), "reset");
    // What was played is the sound from its start, nearly all of it by the end of the pictures.
    const std::vector<uint8_t> played = WaveOutPlayed();
    const std::vector<uint8_t> sound = SoundStream(22050).sound;
    // Allows the played sound to fall short of the end by 2 * 22050 / 10 = 4410 bytes, which is
    // 0.2 s. It must still be the sound from its first byte on, never more than the stream.
    EXPECT_GE(played.size(), sound.size() - 2 * 22050 / 10);
    ASSERT_LE(played.size(), sound.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), sound.begin()));
    avi.Close();
    // Close closes the wave device and frees every global block the ring took.
    EXPECT_EQ(OpenWaveOutDevices(), 0);
    EXPECT_EQ(LiveGlobalBlocks(), blocksBefore_);
}

TEST_F(AviPlayerTest, FewerThanTwoWaveBuffersMeanNoPlay) {
    Declare("TALK.AVI", {VideoStream(20), SoundStream(22050)});
    struct Case {
        int prepareLimit;
        int allocLimit;
    };
    // Prepare limits of 1 and 0 leave fewer than two buffers prepared. An alloc limit of 2 leaves
    // only one block for buffers, since the format takes one. In each case Play returns 0 before
    // fetching any frame and leaves nothing allocated.
    for (const Case& c : {Case{1, -1}, Case{0, -1}, Case{-1, 2}}) {
        AVI avi(FakeWindow());
        ASSERT_EQ(avi.Open("C:\\TALK.AVI", 0), 1);
        SetWaveOutPrepareLimit(c.prepareLimit);
        SetGlobalAllocLimit(c.allocLimit);  // the format's block takes one
        ClearVfwCallLog();
        EXPECT_EQ(avi.Play(0), 0);
        SetWaveOutPrepareLimit(-1);
        SetGlobalAllocLimit(-1);
        EXPECT_TRUE(Matching(VfwCallLog(), "getframe ").empty());
        EXPECT_EQ(OpenWaveOutDevices(), 0);
        EXPECT_EQ(LiveGlobalBlocks(), blocksBefore_);
    }
}

TEST_F(AviPlayerTest, StopEndsTheLoopWithoutTheSkipCount) {
    Declare("TEN.AVI", {VideoStream(10)});
    AVI avi(FakeWindow());
    ASSERT_EQ(avi.Open("C:\\TEN.AVI", 0), 1);
    // The third pump requests the stop, at which point the clock has passed two samples.
    host_.onPump = [&](int pumps) {
        if (pumps == 3) avi.Stop();
    };
    ClearVfwCallLog();
    EXPECT_EQ(avi.Play(0), 1);
    EXPECT_EQ(avi.CurrentSample(), 2);
    EXPECT_TRUE(Matching(VfwCallLog(), "text ").empty());
    // The stop flag is lowered again when Play returns.
    EXPECT_FALSE(AVI::StopRequested());
}

TEST_F(AviPlayerTest, APlayerDestroyedWhileItPlaysEndsThePlayAtOnce) {
    Declare("TALK.AVI", {VideoStream(20), SoundStream(22050)});
    auto* avi = new AVI(FakeWindow());
    ASSERT_EQ(avi->Open("C:\\TALK.AVI", 0), 1);
    // The player is deleted from inside its own Play, during the fourth pump.
    host_.onPump = [&](int pumps) {
        if (pumps == 4) delete avi;
    };
    ClearVfwCallLog();
    EXPECT_EQ(avi->Play(0), 0);
    // The flag is static, so it can be read after the object is gone. The end text is not drawn,
    // and every VfW object, wave device and block is released.
    EXPECT_TRUE(AVI::StopRequested());
    EXPECT_TRUE(Matching(VfwCallLog(), "text ").empty());
    EXPECT_EQ(LiveVfwObjects(), objectsBefore_);
    EXPECT_EQ(OpenWaveOutDevices(), 0);
    EXPECT_EQ(LiveGlobalBlocks(), blocksBefore_);
    // A new player starts with the flag down.
    AVI next(FakeWindow());
    EXPECT_FALSE(AVI::StopRequested());
}

TEST_F(AviPlayerTest, AMovieFileWrittenByFfmpegPlaysWithItsSound) {
    testkit::TestMovieOptions options;
    options.container = "avi";
    options.frames = 25;
    options.framesPerSecond = 25;
    options.width = 160;
    options.height = 120;
    // When the encoders are missing, the test is skipped rather than failed.
    if (!testkit::WriteTestMovie(drive_.Host("REAL.AVI"), options))
        GTEST_SKIP() << "FFmpeg's encoders are not built in";
    AVI avi(FakeWindow());
    ASSERT_EQ(avi.Open("C:\\REAL.AVI", 0), 1);
    EXPECT_TRUE(avi.HasAudio());
    // At 20 ms steps and 25 frames per second, each 40 ms frame takes two pumps, and frames 1 to
    // 24 are fetched.
    host_.steps = {20};
    ClearVfwCallLog();
    EXPECT_EQ(avi.Play(0), 1);
    EXPECT_EQ(Matching(VfwCallLog(), "getframe ").size(), 24u);
    // 22050 * 4 / 2 = 44100 bytes, taken as half a second of 16-bit stereo at 22050 Hz.
    EXPECT_GT(WaveOutPlayedBytes(), 22050u * 4 / 2);  // over half a second of 16-bit stereo
    // The last frame's colour, within what the encoder and 5-5-5 keep of it.
    const RECT d = avi.Destination();
    const uint16_t got = ScreenPixel((d.left + d.right) / 2, (d.top + d.bottom) / 2);
    const uint16_t want = testkit::TestMovieFrameColour(24);
    // Red and blue are 5 bits each, compared within 3. Green is 6 bits, compared within 6.
    EXPECT_LE(std::abs((got >> 11) - (want >> 11)), 3) << std::hex << got << " " << want;
    EXPECT_LE(std::abs(((got >> 5) & 63) - ((want >> 5) & 63)), 6) << std::hex << got;
    EXPECT_LE(std::abs((got & 31) - (want & 31)), 3) << std::hex << got;
}

}  // namespace
