/*
 * Tests MCIMedia, which opens a media file on an MCI device, places its video in a parent window
 * and drives playback, against the platform MCI layer and a headless backend whose clock the tests
 * advance. Each test starts from ResetMci, registers media with a length, frame count, rate and
 * size, and clears the device name and display bits in an installed GameSettings that Open and
 * placing read. Most assertions compare the MCI command log, filtered by Commands or Lines, with
 * the object's state, lengths and rectangles. Placing is deferred: its window and put commands go
 * out before the first Play or Pause after an opening or a crop change.
 */
#include "media/mci_media.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/mci.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

using namespace plat;

// A fixed handle value that GetVideoWindow is later expected to return.
HWND Parent() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
}

class MCIMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the registrations, command log and injected failures left by earlier tests.
        ResetMci();
        for (const char* name : {"MOVIE.MPG", "CLIP.AVI", "SPEECH.WAV", "FILM.VOB"})
            drive_.Put(name, "declared below");
        MciMediaInfo video;
        // 100 frames over 4000 ms at 25 per second, so 1000 ms of play is frame 25.
        video.lengthMs = 4000;
        video.frames = 100;
        video.framesPerSecond = 25;
        video.width = 704;
        video.height = 480;
        for (const char* name : {"C:\\MOVIE.MPG", "C:\\CLIP.AVI", "C:\\FILM.VOB"})
            RegisterMciMedia(name, video);
        MciMediaInfo wave;
        wave.lengthMs = 1500;
        RegisterMciMedia("C:\\SPEECH.WAV", wave);
        // Starts each test with no device name and every display bit cleared.
        std::snprintf(settings_.mpeg2Device, sizeof(settings_.mpeg2Device), "%s", "");
        settings_.mciDisplay = 0;
    }
    void TearDown() override { ResetMci(); }

    // The command names of the log since the last clear, without their details.
    static std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& line : MciCommandLog()) {
            // Detail lines begin with two spaces and are skipped; rfind at position 0 is a prefix
            // test.
            if (line.rfind("  ", 0) == 0) continue;
            // Only the first word, the command name, is kept.
            out.push_back(line.substr(0, line.find(' ')));
        }
        return out;
    }
    // Keeps each command line whole, such as "put dev 1 flags 0x30000", without its detail lines.
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const std::string& line : MciCommandLog()) {
            if (line.rfind("  ", 0) == 0) continue;
            out.push_back(line);
        }
        return out;
    }

    // Installed for the fixture's lifetime; its clock drives the positions the device reports.
    ScopedBackend backend_{std::make_unique<HeadlessBackend>()};
    testkit::TempDrive drive_{'C'};
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> install_{pgUserSettings, &settings_};
};

// Only the last four characters count, in any case: "FILM.MPEG" gives 0 while "a.b.VOB" gives 6.
TEST_F(MCIMediaTest, KindsComeFromTheLastFourCharactersInAnyCase) {
    struct Case {
        const char* name;
        int kind;
    };
    for (const Case c :
         {Case{"FILM.VOB", 6}, Case{"film.vob", 6}, Case{"a.VoB", 6}, Case{"C:\\X\\CLIP.avi", 2},
          Case{"m.mpg", 3}, Case{"s.wav", 5}, Case{"t.mdi", 4}, Case{"track.cda", 7},
          Case{"VOB", 0}, Case{".VO", 0}, Case{"", 0}, Case{"FILMVOB", 0}, Case{"FILM.MPEG", 0},
          Case{"a.b.VOB", 6}, Case{"x.MP", 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MciKindFromName(c.name), c.kind);
    }
    MCIMedia media;
    // A name of kind 0 makes Open fail before any command is sent.
    EXPECT_EQ(media.Open(0, "VOB", Parent(), 0, 0, 640, 480, 0), 0);
    EXPECT_TRUE(MciCommandLog().empty());
}

TEST_F(MCIMediaTest, OpeningAVideoSetsBothFormatsReadsBothLengthsAndTheSource) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, -1, -1, 0), 1);
    // Open sets one time format and reads the length, sets the other and reads it again, then asks
    // where the source is.
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"open", "set", "status", "set", "status", "where"}));
    EXPECT_EQ(media.State(), kMciOpen);
    EXPECT_EQ(media.LengthMs(), 4000);
    EXPECT_EQ(media.LengthFrames(), 100);
    // The source size of 704 by 480 comes from the registered media.
    EXPECT_EQ(media.Destination().right, 704) << "a destination of -1 takes the source size";
    EXPECT_EQ(media.Destination().bottom, 480);
    EXPECT_EQ(MciCommandLog()[0].substr(0, 14), "open dev 0 fla");
    EXPECT_NE(MciCommandLog()[1].find("mpegvideo"), std::string::npos);
}

TEST_F(MCIMediaTest, AWaveFileHasNoFramesNoSourceAndNoRectangles) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\SPEECH.WAV", Parent(), 0, 0, 640, 480, 0), 1);
    // Sound gets one format and one length, with no source query.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"open", "set", "status"}));
    EXPECT_EQ(media.LengthMs(), 1500);
    EXPECT_EQ(media.LengthFrames(), -1);
    ClearMciCommandLog();
    EXPECT_EQ(media.PutDestination(0, 0, 10, 10), 0);
    EXPECT_EQ(media.PutWindow(0, 0, 10, 10), 0);
    EXPECT_EQ(media.Stop(nullptr), 0);
    media.CentreCrop();
    EXPECT_FALSE(media.CropSet());
    // Placing calls return 0 for sound, and Play sends nothing but play.
    EXPECT_EQ(media.Play(nullptr), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"play"})) << "no placing for sound";
}

TEST_F(MCIMediaTest, TheDvdKindTakesItsTypeFromTheSettingsAndOpensAsAChildWindow) {
    SetInstalledMciDevices({"mydvd", "dvdvideo"});
    std::snprintf(settings_.mpeg2Device, sizeof(settings_.mpeg2Device), "%s", "mydvd");
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\FILM.VOB", Parent(), 0, 0, 640, 480, 0), 1);
    // The device type named in the settings reaches the open command's detail line.
    EXPECT_NE(MciCommandLog()[1].find("mydvd"), std::string::npos);
    EXPECT_EQ(MciCommandLog()[0], "open dev 0 flags 0x32202");
}

// Made with a file name the object opens it at once, and its end closes the device; made
// without one it stays closed and sends nothing.
TEST_F(MCIMediaTest, MadeWithAFileNameItOpensAtOnce) {
    {
        MCIMedia media(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0);
        EXPECT_EQ(media.State(), kMciOpen);
        EXPECT_EQ(media.LengthMs(), 4000);
        EXPECT_EQ(media.LengthFrames(), 100);
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands()[0], "open");
        EXPECT_EQ(OpenMciDeviceCount(), 1);
    }
    // Leaving the scope closed the device.
    EXPECT_EQ(OpenMciDeviceCount(), 0);
    ClearMciCommandLog();
    MCIMedia none(0, nullptr, Parent(), 0, 0, 640, 480, 0);
    EXPECT_EQ(none.State(), kMciClosed);
    EXPECT_TRUE(MciCommandLog().empty());
}

// Resume continues a paused device only: MCI_RESUME, playing again from where it stopped.
TEST_F(MCIMediaTest, ResumeContinuesOnlyAPausedDevice) {
    // The backend is cast to reach its clock, which the device's positions follow.
    auto& clock = static_cast<HeadlessBackend&>(backend_.Get()).Time();
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    // Resume returns 0 unless the device is paused.
    EXPECT_EQ(media.Resume(nullptr), 0);  // open, not paused
    ASSERT_EQ(media.Play(nullptr), 1);
    EXPECT_EQ(media.Resume(nullptr), 0);  // already playing
    clock.Advance(1000);
    ASSERT_EQ(media.Pause(nullptr), 1);
    clock.Advance(500);
    ClearMciCommandLog();
    EXPECT_EQ(media.Resume(nullptr), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"resume"}));
    EXPECT_EQ(media.State(), kMciPlaying);
    clock.Advance(500);
    // 1000 ms of play plus 500 after resuming; the 500 ms spent paused does not count.
    EXPECT_EQ(media.GetTimePosition(nullptr), 1500);
    // A refused resume leaves the device paused.
    ASSERT_EQ(media.Pause(nullptr), 1);
    // A paused device reports kMciStopped, and the refused resume leaves it there.
    SetMciCommandFailure(MCI_RESUME, MCIERR_HARDWARE);
    EXPECT_EQ(media.Resume(nullptr), 0);
    EXPECT_EQ(media.State(), kMciStopped);
}

// A closed object returns 0, or -1 for a position, and logs nothing.
TEST_F(MCIMediaTest, PlayOnAClosedObjectSendsNothing) {
    MCIMedia media;
    EXPECT_EQ(media.Play(nullptr), 0);
    EXPECT_EQ(media.Pause(nullptr), 0);
    EXPECT_EQ(media.Rewind(nullptr), 0);
    EXPECT_EQ(media.GetTimePosition(nullptr), -1);
    EXPECT_TRUE(MciCommandLog().empty());
}

// With the centre option a DVD picture at 0,80 sized 720 by 320 gets the crop 10,80 to 700,320.
TEST_F(MCIMediaTest, CentreCropOfADvdPictureWithTheCentreOption) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\FILM.VOB", Parent(), 0, 80, 720, 320, 1), 1);
    media.CentreCrop();
    ASSERT_TRUE(media.CropSet());
    EXPECT_EQ(media.Crop().left, 10);
    EXPECT_EQ(media.Crop().top, 80);
    EXPECT_EQ(media.Crop().right, 700);
    EXPECT_EQ(media.Crop().bottom, 320);
    MCIMedia plain;
    ASSERT_EQ(plain.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 352, 240, 0), 1);
    plain.CentreCrop();
    // Without the option, left and top are half of the 352 by 240 destination.
    EXPECT_EQ(plain.Crop().left, 176);
    EXPECT_EQ(plain.Crop().top, 120);
    EXPECT_EQ(plain.Crop().right, 352);
}

TEST_F(MCIMediaTest, PlacingRunsOncePerOpeningWithTheCropAsSourceOrVideo) {
    struct Case {
        int32_t display;
        const char* cropFlags;
        const char* windowLine;
    };
    // Display 0 puts the crop with flags 0x30000, while display bits 0x40 or 0x1 put it with
    // 0x110000.
    for (const Case c : {Case{0, "0x30000", "window dev 1 flags 0x10000"},
                         Case{0x40, "0x110000", "window dev 1 flags 0x10000"},
                         Case{0x1, "0x110000", "window dev 1 flags 0x10000"}}) {
        SCOPED_TRACE(c.display);
        // ResetMci drops the registration too, so each case registers the film again.
        ResetMci();
        RegisterMciMedia("C:\\MOVIE.MPG", MciMediaInfo{4000, 100, 25, 704, 480});
        settings_.mciDisplay = c.display;
        MCIMedia media;
        ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 8, 48, 624, 356, 0), 1);
        media.CentreCrop();
        ClearMciCommandLog();
        ASSERT_EQ(media.Play(nullptr), 1);
        // The placing sequence: window, crop put, destination put, window again, then play.
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               c.windowLine, std::string("put dev 1 flags ") + c.cropFlags,
                               "put dev 1 flags 0x50000", c.windowLine, "play dev 1 flags 0"}));
        EXPECT_TRUE(media.IsPlaced());
        ClearMciCommandLog();
        EXPECT_EQ(media.Pause(nullptr), 1);
        EXPECT_EQ(media.Play(nullptr), 1);
        // Once placed, pause and play go out without placing again.
        EXPECT_EQ(Commands(), (std::vector<std::string>{"pause", "play"}));
    }
}

TEST_F(MCIMediaTest, PositionsAndStoppedComeFromTheDevice) {
    auto& clock = static_cast<HeadlessBackend&>(backend_.Get()).Time();
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(media.IsStopped(), 1);
    ASSERT_EQ(media.Play(nullptr), 1);
    EXPECT_EQ(media.IsStopped(), 0);
    clock.Advance(1000);
    EXPECT_EQ(media.GetTimePosition(nullptr), 1000);
    // 1000 ms at 25 frames per second is frame 25.
    EXPECT_EQ(media.GetFramePosition(nullptr), 25);
    EXPECT_EQ(media.SeekToFrame(50, nullptr), 1);
    EXPECT_EQ(media.State(), kMciStopped);
    // Seeking to frame 50 stops the device at 50 / 25 = 2 s.
    EXPECT_EQ(media.GetTimePosition(nullptr), 2000);
    EXPECT_EQ(media.Rewind(nullptr), 1);
    EXPECT_EQ(media.GetTimePosition(nullptr), 0);
    EXPECT_EQ(media.Play(nullptr), 1);
    clock.Advance(5000);
    // 5000 ms of play runs past the 4000 ms length, so the device reports stopped.
    EXPECT_EQ(media.IsStopped(), 1);
    SetMciCommandFailure(MCI_STATUS, MCIERR_HARDWARE);
    EXPECT_EQ(media.GetTimePosition(nullptr), -1);
    EXPECT_EQ(media.GetLastError(), MCIERR_HARDWARE);
    char text[128];
    EXPECT_EQ(media.GetErrorText(text, sizeof(text)), 1);
    EXPECT_EQ(media.Close(), 1);
    // A second close on a closed object returns 0.
    EXPECT_EQ(media.Close(), 0);
    EXPECT_EQ(media.State(), kMciClosed);
}

TEST_F(MCIMediaTest, AFailedLengthOrSourceQueryClosesTheDeviceAgain) {
    // A failed length or source query during Open closes the device and leaves the object closed.
    for (UINT failing : {MCI_STATUS, MCI_WHERE}) {
        ResetMci();
        RegisterMciMedia("C:\\MOVIE.MPG", MciMediaInfo{4000, 100, 25, 704, 480});
        SetMciCommandFailure(failing, MCIERR_HARDWARE);
        MCIMedia media;
        EXPECT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 0);
        EXPECT_EQ(OpenMciDeviceCount(), 0);
        EXPECT_EQ(media.DeviceId(), 0u);
        EXPECT_EQ(media.State(), kMciClosed);
    }
}

TEST_F(MCIMediaTest, ASecondOpenClosesTheFirstDeviceAndLongNamesAreCut) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    // The second Open closes the first device, leaving one open.
    ASSERT_EQ(media.Open(0, "C:\\CLIP.AVI", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(OpenMciDeviceCount(), 1);
    const std::string longName = "C:\\" + std::string(200, 'A') + ".MPG";
    EXPECT_EQ(media.Open(0, longName.c_str(), Parent(), 0, 0, 640, 480, 0), 0);
    // The long name is cut to 127 characters and the opening fails, leaving no device open.
    EXPECT_EQ(std::string(media.FileName()).size(), 127u);
    EXPECT_EQ(OpenMciDeviceCount(), 0);
}

TEST_F(MCIMediaTest, FreezingIsSkippedWithItsDisplayBit) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    ClearMciCommandLog();
    media.Freeze();
    media.Unfreeze();
    // With this display bit set, Freeze sends nothing, while Unfreeze above was still sent.
    settings_.mciDisplay = kMciDisplayNoFreeze;
    media.Freeze();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"freeze", "unfreeze"}));
}

TEST_F(MCIMediaTest, TheSurfaceGoesOnlyToADriverThatTakesIt) {
    ScopedDebugCapture capture;
    // A null surface returns 0 and logs the message.
    EXPECT_EQ(SetupMCISurface(nullptr, 0), 0);
    EXPECT_EQ(capture.Text(), "invalid surface in SetupMCISurface\n");
    ASSERT_EQ(gMciMedia.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    auto* surface = reinterpret_cast<IDirectDrawSurface*>(static_cast<uintptr_t>(0x10));
    // An MPEG device refuses the surface; the DVD kind below takes it.
    EXPECT_EQ(SetupMCISurface(surface, 0), 0);
    EXPECT_NE(capture.Text().find("MCI_SET SURFACE failed\n"), std::string::npos);
    ASSERT_EQ(gMciMedia.Open(0, "C:\\FILM.VOB", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(SetupMCISurface(surface, 0), 1);
    // gMciMedia is global, so the test closes it to leave nothing open.
    gMciMedia.Close();
}

TEST_F(MCIMediaTest, InstalledDevicesAreFoundByNameInAnyCase) {
    SetInstalledMciDevices({"avivideo", "MyDVD"});
    EXPECT_EQ(IsMciDeviceInstalled("mydvd"), 1);
    EXPECT_EQ(IsMciDeviceInstalled("dvdvideo"), 0);
}

TEST_F(MCIMediaTest, KindOneNeverOpens) {
    MCIMedia media;
    // The run-time kind needs a run-time device, and none is set here.
    EXPECT_EQ(media.Open(kMciKindRuntime, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 0);
    EXPECT_TRUE(MciCommandLog().empty());
}

TEST_F(MCIMediaTest, TheVideoDeviceWalkReturnsEachDigitalVideoDeviceThenStartsAgain) {
    SetMciDeviceTable({{"dvdone", MCI_DEVTYPE_DIGITAL_VIDEO},
                       {"midi2", MCI_DEVTYPE_SEQUENCER},
                       {"dvdtwo", MCI_DEVTYPE_DIGITAL_VIDEO}});
    MCIMedia media;
    EXPECT_EQ(media.FindFirstVideoDevice(), "dvdone");
    // One sysinfo asks for the number of devices, the next for the first name.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"sysinfo dev 65535 flags 0x100",
                                                 "sysinfo dev 65535 flags 0x400"}))
        << "the quantity, then the first name";
    EXPECT_EQ(media.FindNextVideoDevice(), "dvdtwo");
    // The sequencer is skipped, and an empty string marks the end before the walk restarts.
    EXPECT_EQ(media.FindNextVideoDevice(), "") << "none left";
    EXPECT_EQ(media.FindNextVideoDevice(), "dvdone") << "the walk starts again";
    EXPECT_EQ(media.FindFirstVideoDevice(), "dvdone");
    EXPECT_EQ(media.GetLastError(), 0u) << "the walk keeps no error";
    EXPECT_EQ(MCIMedia::IsMciDeviceInstalled("DVDTWO"), 1);
    EXPECT_EQ(media.IsMciDeviceInstalled("midi3"), 0);

    SetMciDeviceTable({{"waveaudio", MCI_DEVTYPE_WAVEFORM_AUDIO}});
    EXPECT_EQ(media.FindFirstVideoDevice(), "");
    // With this list, avivideo and mydvd are walked, while sequencer and cdaudio are not.
    SetInstalledMciDevices({"sequencer", "avivideo", "cdaudio", "mydvd"});
    EXPECT_EQ(media.FindFirstVideoDevice(), "avivideo");
    EXPECT_EQ(media.FindNextVideoDevice(), "mydvd");
    SetMciCommandFailure(MCI_SYSINFO, MCIERR_HARDWARE);
    EXPECT_EQ(media.FindFirstVideoDevice(), "");
}

// Video is formatted in frames, other media as milliseconds shown as seconds with three decimals,
// and a closed object writes a single space.
TEST_F(MCIMediaTest, TheFormattersWriteFramesForVideoSecondsOtherwiseAndABlankWhenClosed) {
    enum Which { kStart, kEnd, kBoth };
    struct Case {
        const char* file;  // none: closed
        Which which;
        int32_t first;
        int32_t second;
        size_t size;
        const char* text;
        int result;
    };
    for (const Case c : {
             Case{"C:\\MOVIE.MPG", kStart, 12, 0, 64, "Start: 12", 1},
             Case{"C:\\MOVIE.MPG", kEnd, 100, 0, 64, "End: 100", 1},
             Case{"C:\\MOVIE.MPG", kBoth, 12, 100, 64, "Start: 12  End: 100", 1},
             Case{"C:\\SPEECH.WAV", kStart, 1500, 0, 64, "Start: 1.500", 1},
             Case{"C:\\SPEECH.WAV", kEnd, 25, 0, 64, "End: 0.025", 1},
             Case{"C:\\SPEECH.WAV", kBoth, 0, 61234, 64, "Start: 0.000  End: 61.234", 1},
             Case{"C:\\SPEECH.WAV", kStart, -500, 0, 64, "Start: -0.500", 1},
             Case{"C:\\SPEECH.WAV", kEnd, INT32_MIN, 0, 64, "End: -2147483.648", 1},
             Case{nullptr, kStart, 12, 0, 64, " ", 1},
             Case{nullptr, kBoth, 12, 100, 64, " ", 1},
             // Too small: nothing of the text, never a byte past the buffer.
             Case{"C:\\MOVIE.MPG", kStart, 12, 0, 9, "", 0},
             Case{"C:\\MOVIE.MPG", kStart, 12, 0, 10, "Start: 12", 1},
             Case{"C:\\SPEECH.WAV", kBoth, 0, 1500, 20, "", 0},
             Case{nullptr, kEnd, 1, 0, 1, "", 0},
             Case{nullptr, kEnd, 1, 0, 0, nullptr, 0},
         }) {
        SCOPED_TRACE(std::string(c.file ? c.file : "closed") + " " + std::to_string(c.which) +
                     " size " + std::to_string(c.size));
        MCIMedia media;
        if (c.file) {
            ASSERT_EQ(media.Open(0, c.file, Parent(), 0, 0, 640, 480, 0), 1);
        }
        char buffer[80];
        // The buffer is filled with 'x' so that any byte written past the given size shows.
        std::memset(buffer, 'x', sizeof(buffer));
        const std::span<char> out(buffer, c.size);
        const int result = c.which == kStart ? media.FormatStart(c.first, out)
                           : c.which == kEnd ? media.FormatEnd(c.first, out)
                                             : media.FormatStartEnd(c.first, c.second, out);
        EXPECT_EQ(result, c.result);
        if (c.text) {
            EXPECT_STREQ(buffer, c.text);
        }
        for (size_t i = c.size; i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], 'x') << "written past the buffer at " << i;
    }
}

TEST_F(MCIMediaTest, SteppingPausesAPlayingDeviceAndStaysWithinTheLength) {
    auto& clock = static_cast<HeadlessBackend&>(backend_.Get()).Time();
    struct Case {
        bool frames;
        int32_t step;
        int32_t expected;  // in the step's unit, from 1000 ms = frame 25
    };
    // From frame 25 at 1000 ms: +10 gives 35, -50 clamps to 0, 500 clamps to 100, and the INT32
    // extremes clamp without overflowing.
    for (const Case c :
         {Case{true, 10, 35}, Case{true, -50, 0}, Case{true, 500, 100}, Case{true, INT32_MIN, 0},
          Case{true, INT32_MAX, 100}, Case{false, 500, 1500}, Case{false, -1500, 0},
          Case{false, 10000, 4000}, Case{false, INT32_MIN, 0}, Case{false, INT32_MAX, 4000}}) {
        SCOPED_TRACE(std::to_string(c.frames) + " " + std::to_string(c.step));
        MCIMedia media;
        ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
        ASSERT_EQ(media.Play(nullptr), 1);
        clock.Advance(1000);
        ClearMciCommandLog();
        EXPECT_EQ(c.frames ? media.StepFrames(c.step, nullptr) : media.StepTime(c.step, nullptr),
                  1);
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands().front(), "pause");
        EXPECT_EQ(Commands().back(), "seek");
        EXPECT_EQ(media.State(), kMciStopped);
        // The stepped device is stopped, so another second passes without moving the position.
        clock.Advance(1000);
        EXPECT_EQ(c.frames ? media.GetFramePosition(nullptr) : media.GetTimePosition(nullptr),
                  c.expected);
        // Stopped now: the next step seeks without a pause.
        ClearMciCommandLog();
        EXPECT_EQ(media.StepTime(0, nullptr), 1);
        // A stopped device is stepped with the format set, the position read, the format set again
        // and a seek, with no pause.
        EXPECT_EQ(Commands(), (std::vector<std::string>{"set", "status", "set", "seek"}));
    }

    MCIMedia wave;
    ClearMciCommandLog();
    EXPECT_EQ(wave.StepTime(100, nullptr), 0) << "closed";
    EXPECT_TRUE(MciCommandLog().empty());
    ASSERT_EQ(wave.Open(0, "C:\\SPEECH.WAV", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(wave.StepFrames(1, nullptr), 0) << "sound has no frames";
    ASSERT_EQ(wave.Play(nullptr), 1);
    clock.Advance(500);
    // 500 + 2000 = 2500 ms clamps to the 1500 ms length of the wave.
    EXPECT_EQ(wave.StepTime(2000, nullptr), 1);
    EXPECT_EQ(wave.GetTimePosition(nullptr), 1500);
    SetMciCommandFailure(MCI_STATUS, MCIERR_HARDWARE);
    // Without a position there is no seek, and the failure becomes the last error.
    EXPECT_EQ(wave.StepTime(-100, nullptr), 0) << "no position, no seek";
    EXPECT_EQ(wave.GetLastError(), MCIERR_HARDWARE);
}

TEST_F(MCIMediaTest, TheVolumeAndTheVideoWindowComeFromTheDeviceStatus) {
    MCIMedia closed;
    // A closed object gives -1 and no window without sending any command.
    EXPECT_EQ(closed.GetAudioVolume(0), -1);
    EXPECT_EQ(closed.GetVideoWindow(), nullptr);
    EXPECT_TRUE(MciCommandLog().empty());

    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(media.GetAudioVolume(0), 1000);
    ASSERT_EQ(media.SetAudioVolume(300), 1);
    ClearMciCommandLog();
    EXPECT_EQ(media.GetAudioVolume(0), 300);
    // Argument 1 reads the nominal level rather than the set one, as the second status line with
    // flags 0x20100 shows.
    EXPECT_EQ(media.GetAudioVolume(1), 1000) << "the nominal level";
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"status dev 1 flags 0x100", "status dev 1 flags 0x20100"}));
    // Until placed, an MPEG video has no window; its first Play places it.
    EXPECT_EQ(media.GetVideoWindow(), nullptr) << "not placed yet: no window";
    ASSERT_EQ(media.Play(nullptr), 1);
    EXPECT_EQ(media.GetVideoWindow(), Parent());

    MCIMedia dvd;
    ASSERT_EQ(dvd.Open(0, "C:\\FILM.VOB", Parent(), 0, 0, 640, 480, 0), 1);
    // The DVD kind has its window as soon as it opens, as a child of the parent.
    EXPECT_EQ(dvd.GetVideoWindow(), Parent()) << "a child of the parent from its opening";

    MCIMedia wave;
    ASSERT_EQ(wave.Open(0, "C:\\SPEECH.WAV", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(wave.GetVideoWindow(), nullptr);
    // Sound has no window, and asking leaves MCIERR_UNSUPPORTED_FUNCTION as the last error.
    EXPECT_EQ(wave.GetLastError(), MCIERR_UNSUPPORTED_FUNCTION);
    SetMciCommandFailure(MCI_STATUS, MCIERR_HARDWARE);
    EXPECT_EQ(media.GetAudioVolume(0), -1);
    EXPECT_EQ(media.GetLastError(), MCIERR_HARDWARE);
}

TEST_F(MCIMediaTest, TheCropIsReadAndSetAndASetCropIsPlacedAgain) {
    MCIMedia media;
    int32_t x = 1, y = 1, width = 1, height = 1;
    // When closed, the call returns 0 and zeroes its outputs.
    EXPECT_EQ(media.GetSourceSize(width, height), 0);
    EXPECT_EQ(width, 0);
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 8, 48, 624, 356, 0), 1);
    EXPECT_EQ(media.GetSourceSize(width, height), 1);
    EXPECT_EQ(width, 704);
    EXPECT_EQ(height, 480);
    // No crop has been set yet, so 0 is returned with all four outputs zeroed.
    EXPECT_EQ(media.GetCrop(x, y, width, height), 0);
    EXPECT_EQ(x + y + width + height, 0);

    media.SetCrop(16, 8, 320, 200);
    EXPECT_EQ(media.GetCrop(x, y, width, height), 1);
    EXPECT_EQ((std::vector<int32_t>{x, y, width, height}), (std::vector<int32_t>{16, 8, 320, 200}));
    ClearMciCommandLog();
    ASSERT_EQ(media.Play(nullptr), 1);
    // The crop set above goes out as the source, in the second placing line.
    EXPECT_EQ(Lines()[1], "put dev 1 flags 0x30000") << "the crop put as the source";

    // A new crop clears the placed state, so the next Pause places again before pausing.
    media.SetCrop(0, 0, 100, 100);
    EXPECT_FALSE(media.IsPlaced());
    ClearMciCommandLog();
    ASSERT_EQ(media.Pause(nullptr), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"window", "put", "put", "window", "pause"}));
    EXPECT_TRUE(media.IsPlaced());

    // Opening again drops the crop.
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 8, 48, 624, 356, 0), 1);
    EXPECT_EQ(media.GetCrop(x, y, width, height), 0) << "a new opening has no crop";
    MCIMedia wave;
    ASSERT_EQ(wave.Open(0, "C:\\SPEECH.WAV", Parent(), 0, 0, 640, 480, 0), 1);
    // Sound has no source size, so both outputs are zeroed.
    EXPECT_EQ(wave.GetSourceSize(width, height), 0);
    EXPECT_EQ(width + height, 0);
}

TEST_F(MCIMediaTest, KindOneOpensWithTheRuntimeDeviceAndItsVideoFlag) {
    MCIMedia media;
    media.SetRuntimeDevice("mpegvideo", 1);
    // The run-time device opens the file, and its video flag 1 makes the object treat it as video.
    ASSERT_EQ(media.Open(kMciKindRuntime, "C:\\MOVIE.MPG", Parent(), 0, 0, -1, -1, 0), 1);
    EXPECT_NE(MciCommandLog()[1].find("opened mpegvideo"), std::string::npos);
    EXPECT_TRUE(media.IsVideo());
    EXPECT_EQ(media.LengthFrames(), 100);
    EXPECT_EQ(media.Destination().right, 704);

    media.SetRuntimeDevice("waveaudio", 0);
    ASSERT_EQ(media.Open(kMciKindRuntime, "C:\\SPEECH.WAV", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_FALSE(media.IsVideo());
    EXPECT_EQ(media.LengthFrames(), -1);
    // Reopen uses the run-time device set for the last opening.
    EXPECT_EQ(media.Reopen(), 1);

    const std::string longName(100, 'd');
    media.SetRuntimeDevice(longName.c_str(), 1);
    // The device name keeps 63 characters.
    EXPECT_EQ(std::string(media.RuntimeDevice()), std::string(63, 'd'));
    EXPECT_EQ(media.Close(), 1);
    ClearMciCommandLog();
    EXPECT_EQ(media.Open(kMciKindRuntime, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 0)
        << "not installed";
    // The cut name is not an installed device, so the open command is sent and fails.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"open"}));

    // With no run-time device the opening fails before any command is sent.
    media.SetRuntimeDevice(nullptr, 0);
    ClearMciCommandLog();
    EXPECT_EQ(media.Open(kMciKindRuntime, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 0);
    EXPECT_TRUE(MciCommandLog().empty()) << "no run-time device: nothing to open";
}

}  // namespace
