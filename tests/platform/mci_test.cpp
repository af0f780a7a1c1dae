/*
 * Exercises the emulated MCI layer through mciSendCommandA, driven by the headless backend's
 * clock, which the fixture advances to move playback. SetUp registers declared media for two
 * placeholder files on a temporary C: drive, so most cases need no decoder. MciMovieTest instead
 * writes a real movie, plays it onto a DirectDraw primary surface and inspects the frame the
 * backend last received. Device types come from the installed list or from the device table, and
 * the per-command failure setting and the command log are checked as well.
 */
#include "platform/mci.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "message_fixture.h"
#include "platform/direct_draw.h"
#include "platform/display_surfaces.h"
#include "testkit/movie_writer.h"
#include "testkit/temp_drive.h"

namespace {

using namespace plat;

// ResetMci runs after the message fixture's SetUp and before its TearDown, so each case starts
// from the state ResetMci leaves and ends in it.
class MciTest : public msgtest::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        ResetMci();
        // An open succeeds only if the file exists, but these bytes are placeholders: the length,
        // frame count, rate and size come from RegisterMciMedia.
        drive_.Put("MOVIE.MPG", "not read: declared below");
        drive_.Put("SONG.WAV", "not read: declared below");
        MciMediaInfo movie;
        movie.lengthMs = 2000;
        movie.frames = 50;
        movie.framesPerSecond = 25;
        movie.width = 352;
        movie.height = 240;
        RegisterMciMedia("C:\\MOVIE.MPG", movie);
        // The wave is registered with only a length, 1500 ms, which a waiting play from 1000 ms
        // runs to below.
        MciMediaInfo wave;
        wave.lengthMs = 1500;
        RegisterMciMedia("C:\\SONG.WAV", wave);
    }
    void TearDown() override {
        ResetMci();
        MessageTest::TearDown();
    }

    // Opens a device by type and element name and returns the new device id, or 0 on any error;
    // the error is also stored through error when that pointer is given.
    MCIDEVICEID OpenDevice(const char* type, const char* element, MCIERROR* error = nullptr) {
        MCI_OPEN_PARMS open;
        open.deviceType = type;
        open.elementName = element;
        const MCIERROR e = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                                           reinterpret_cast<DWORD_PTR>(&open));
        if (error) *error = e;
        return e == 0 ? open.deviceId : 0;
    }
    // Uses EXPECT here because gtest's ASSERT macros work only in functions that return void; a
    // failed status therefore still returns, and the caller carries on.
    DWORD Status(MCIDEVICEID id, DWORD item) {
        MCI_STATUS_PARMS status;
        status.item = item;
        EXPECT_EQ(
            mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)),
            0u);
        return static_cast<DWORD>(status.returnValue);
    }
    void SetFormat(MCIDEVICEID id, DWORD format) {
        MCI_SET_PARMS set;
        set.timeFormat = format;
        ASSERT_EQ(
            mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
            0u);
    }

    // Maps the C: drive used in paths such as C:\MOVIE.MPG onto a temporary host folder for the
    // fixture's lifetime.
    testkit::TempDrive drive_{'C'};
};

TEST_F(MciTest, OpeningNeedsAnInstalledTypeAndAFile) {
    MCIERROR error = 0;
    EXPECT_EQ(OpenDevice("nosuchvideo", "C:\\MOVIE.MPG", &error), 0u);
    EXPECT_EQ(error, MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(OpenDevice("mpegvideo", "C:\\MISSING.MPG", &error), 0u);
    EXPECT_EQ(error, MCIERR_FILE_NOT_FOUND);
    // cdaudio with a file that was never put on the drive fails too; only the error code is left
    // unchecked.
    EXPECT_EQ(OpenDevice("cdaudio", "C:\\TRACK01.CDA", &error), 0u);
    // Type and element are matched regardless of case, and this is the one device that stays open.
    EXPECT_NE(OpenDevice("MPEGVIDEO", "c:\\movie.mpg"), 0u);
    // Once only avivideo is installed, mpegvideo is refused as an unknown name, even though it
    // opened above.
    SetInstalledMciDevices({"avivideo"});
    EXPECT_EQ(OpenDevice("mpegvideo", "C:\\MOVIE.MPG", &error), 0u);
    EXPECT_EQ(error, MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(OpenMciDeviceCount(), 1);
    // MCI_ALL_DEVICE_ID closes every open device at once.
    EXPECT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, 0, 0), 0u);
    EXPECT_EQ(OpenMciDeviceCount(), 0);
}

TEST_F(MciTest, LengthsPositionsAndTheSourceFollowTheTimeFormat) {
    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\MOVIE.MPG");
    ASSERT_NE(id, 0u);
    // Milliseconds are the default format, so the length is the registered 2000.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 2000u);
    SetFormat(id, MCI_FORMAT_FRAMES);
    // In frames, the same length is the registered 50.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 50u);
    MCI_DGV_RECT_PARMS where;
    ASSERT_EQ(
        mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)),
        0u);
    // The source rectangle's right and bottom hold the registered width and height.
    EXPECT_EQ(where.rect.right, 352);
    EXPECT_EQ(where.rect.bottom, 240);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);

    MCI_PLAY_PARMS play;
    // Without MCI_WAIT the play returns at once and the device stays in play mode.
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    backend_.Time().Advance(400);
    // The format is still frames, and 400 ms at 25 frames per second is 10 frames.
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 10u);
    SetFormat(id, MCI_FORMAT_MILLISECONDS);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 400u);
    // While paused, the position stays at 400 ms although the clock moves on another 400.
    ASSERT_EQ(mciSendCommandA(id, MCI_PAUSE, MCI_WAIT, 0), 0u);
    backend_.Time().Advance(400);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 400u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);

    MCI_SEEK_PARMS seek;
    // 1234 is in milliseconds, the format set just above.
    seek.to = 1234;
    ASSERT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)),
              0u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1234u);
    // 5000 ms lies past the 2000 ms length, so the seek is refused.
    seek.to = 5000;
    EXPECT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_TO, reinterpret_cast<DWORD_PTR>(&seek)),
              MCIERR_OUTOFRANGE);
    ASSERT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START, 0), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
}

TEST_F(MciTest, APlayThatReachesTheEndStopsAndNotifiesItsWindow) {
    const HWND window = MakeWindow();
    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\MOVIE.MPG");
    MCI_PLAY_PARMS play;
    play.callback = reinterpret_cast<DWORD_PTR>(window);
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    // At 1999 ms, one short of the length, no notification has been posted yet.
    backend_.Time().Advance(1999);
    EXPECT_TRUE(TakeAll(MM_MCINOTIFY, MM_MCINOTIFY).empty());
    backend_.Time().Advance(1);
    // At 2000 ms exactly one notification arrives, with the outcome in wParam and the device id in
    // lParam.
    const std::vector<MSG> notes = TakeAll(MM_MCINOTIFY, MM_MCINOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notes[0].lParam, static_cast<LPARAM>(id));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    // The position is left at the end rather than reset to 0.
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 2000u);
}

TEST_F(MciTest, AStopAbortsAPendingNotification) {
    const HWND window = MakeWindow();
    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\MOVIE.MPG");
    MCI_PLAY_PARMS play;
    play.callback = reinterpret_cast<DWORD_PTR>(window);
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    // The stop ends the play early, and the pending notification is posted at once with the
    // aborted outcome, without the clock moving.
    ASSERT_EQ(mciSendCommandA(id, MCI_STOP, MCI_WAIT, 0), 0u);
    const std::vector<MSG> notes = TakeAll(MM_MCINOTIFY, MM_MCINOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_ABORTED);
}

TEST_F(MciTest, AWaitingPlayFromATimeReturnsAtTheEnd) {
    const MCIDEVICEID id = OpenDevice("waveaudio", "C:\\SONG.WAV");
    const uint32_t before = backend_.Time().Peek();
    MCI_PLAY_PARMS play;
    play.from = 1000;
    // With MCI_WAIT the call returns only at the end, moving the clock from 1000 ms to the 1500 ms
    // length, so at least 500 ms pass.
    ASSERT_EQ(
        mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_GE(backend_.Time().Peek() - before, 500u);
    // A wave device has no picture.
    MCI_SET_PARMS set;
    set.timeFormat = MCI_FORMAT_FRAMES;
    // A waveform device refuses the frames format, and it refuses the request for a source
    // rectangle as well.
    EXPECT_NE(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
              0u);
    MCI_DGV_RECT_PARMS where;
    EXPECT_NE(
        mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)),
        0u);
}

// A video device's waiting play returns once it plays from the asked point.
TEST_F(MciTest, AWaitingPlayFromOnAVideoDeviceReturnsPlaying) {
    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\MOVIE.MPG");
    const uint32_t before = backend_.Time().Peek();
    MCI_PLAY_PARMS play;
    play.from = 1000;
    // On a video device the same waiting play returns at once: the device is in play mode at 1000
    // ms and the clock has not moved.
    ASSERT_EQ(
        mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_EQ(backend_.Time().Peek(), before);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
}

TEST_F(MciTest, OnlyTheDvdDeviceTakesASurface) {
    const MCIDEVICEID mpeg = OpenDevice("mpegvideo", "C:\\MOVIE.MPG");
    const MCIDEVICEID dvd = OpenDevice("dvdvideo", "C:\\MOVIE.MPG");
    MCI_SET_PARMS set;
    // MCI_SET_SURFACE is refused as unrecognized on mpegvideo but accepted on dvdvideo, although
    // both open the same file.
    EXPECT_EQ(mciSendCommandA(mpeg, MCI_SET, MCI_SET_SURFACE | MCI_WAIT,
                              reinterpret_cast<DWORD_PTR>(&set)),
              MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(mciSendCommandA(dvd, MCI_SET, MCI_SET_SURFACE | MCI_WAIT,
                              reinterpret_cast<DWORD_PTR>(&set)),
              0u);
}

TEST_F(MciTest, SystemInformationListsTheInstalledTypes) {
    // With only two types installed, the quantity written into returnBuffer as a DWORD is 2.
    SetInstalledMciDevices({"mpegvideo", "mydvd"});
    DWORD count = 0;
    MCI_SYSINFO_PARMS info;
    info.returnBuffer = reinterpret_cast<char*>(&count);
    info.returnSize = sizeof(count);
    ASSERT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY,
                              reinterpret_cast<DWORD_PTR>(&info)),
              0u);
    EXPECT_EQ(count, 2u);
    char name[128] = {};
    info.returnBuffer = name;
    info.returnSize = sizeof(name);
    // Entries are numbered from 1, so number 2 names the second type, and number 3 lies past the
    // end.
    info.number = 2;
    ASSERT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME,
                              reinterpret_cast<DWORD_PTR>(&info)),
              0u);
    EXPECT_STREQ(name, "mydvd");
    info.number = 3;
    EXPECT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME,
                              reinterpret_cast<DWORD_PTR>(&info)),
              MCIERR_OUTOFRANGE);
}

TEST_F(MciTest, TheDeviceTableGivesEachNameItsTypeAndTheTypeDecidesHowItPlays) {
    // Each table entry pairs a name with its device type; MCI_SYSINFO_NAME numbers the entries in
    // table order and reports each type in deviceType.
    SetMciDeviceTable({{"mymidi", MCI_DEVTYPE_SEQUENCER},
                       {"mydvd", MCI_DEVTYPE_DIGITAL_VIDEO},
                       {"mywave", MCI_DEVTYPE_WAVEFORM_AUDIO}});
    const UINT expected[] = {MCI_DEVTYPE_SEQUENCER, MCI_DEVTYPE_DIGITAL_VIDEO,
                             MCI_DEVTYPE_WAVEFORM_AUDIO};
    for (DWORD i = 1; i <= 3; ++i) {
        char name[128] = {};
        MCI_SYSINFO_PARMS info;
        info.returnBuffer = name;
        info.returnSize = sizeof(name);
        info.number = i;
        ASSERT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME,
                                  reinterpret_cast<DWORD_PTR>(&info)),
                  0u);
        EXPECT_EQ(info.deviceType, expected[i - 1]) << name;
    }
    // A sound device has no frames; a video device has, and a nominal volume beside its own.
    const MCIDEVICEID wave = OpenDevice("MYWAVE", "C:\\SONG.WAV");
    ASSERT_NE(wave, 0u);
    MCI_SET_PARMS set;
    set.timeFormat = MCI_FORMAT_FRAMES;
    // A waveform-audio device refuses the frames format with MCIERR_OUTOFRANGE.
    EXPECT_EQ(
        mciSendCommandA(wave, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
        MCIERR_OUTOFRANGE);
    // The movie is registered again as 1990 ms long, with 50 frames at 25 per second, so frame 50
    // would fall at 50 * 40 = 2000 ms, past the length.
    RegisterMciMedia("C:\\MOVIE.MPG", MciMediaInfo{1990, 50, 25, 352, 240});
    const MCIDEVICEID video = OpenDevice("mydvd", "C:\\MOVIE.MPG");
    ASSERT_NE(video, 0u);
    MCI_DGV_SETAUDIO_PARMS audio;
    audio.item = MCI_DGV_SETAUDIO_VOLUME;
    audio.value = 250;
    ASSERT_EQ(mciSendCommandA(video, MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE,
                              reinterpret_cast<DWORD_PTR>(&audio)),
              0u);
    // The volume reads back as it was set, while the MCI_DGV_STATUS_NOMINAL query below reports
    // 1000 rather than 250.
    EXPECT_EQ(Status(video, MCI_DGV_STATUS_VOLUME), 250u);
    MCI_STATUS_PARMS status;
    status.item = MCI_DGV_STATUS_VOLUME;
    ASSERT_EQ(mciSendCommandA(video, MCI_STATUS, MCI_STATUS_ITEM | MCI_DGV_STATUS_NOMINAL,
                              reinterpret_cast<DWORD_PTR>(&status)),
              0u);
    EXPECT_EQ(status.returnValue, 1000u);
    // The last frame is the end, even where its time (2000 ms) rounds past the length; a frame
    // beyond it is out of range.
    SetFormat(video, MCI_FORMAT_FRAMES);
    MCI_SEEK_PARMS seek;
    seek.to = 50;
    EXPECT_EQ(
        mciSendCommandA(video, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)),
        0u);
    SetFormat(video, MCI_FORMAT_MILLISECONDS);
    // Seeking to frame 50 lands on the length, 1990 ms, not on 2000.
    EXPECT_EQ(Status(video, MCI_STATUS_POSITION), 1990u);
    SetFormat(video, MCI_FORMAT_FRAMES);
    seek.to = 51;
    EXPECT_EQ(
        mciSendCommandA(video, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)),
        MCIERR_OUTOFRANGE);
    // The installed list takes the table's names in the table's order.
    EXPECT_EQ(InstalledMciDevices(), (std::vector<std::string>{"mymidi", "mydvd", "mywave"}));
}

TEST_F(MciTest, FailuresCanBeSetPerCommandAndEveryCommandIsLogged) {
    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\MOVIE.MPG");
    // Every MCI_WHERE now fails with the set error until the failure is set back to 0.
    SetMciCommandFailure(MCI_WHERE, MCIERR_HARDWARE);
    MCI_DGV_RECT_PARMS where;
    EXPECT_EQ(
        mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)),
        MCIERR_HARDWARE);
    SetMciCommandFailure(MCI_WHERE, 0);
    EXPECT_EQ(
        mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)),
        0u);
    // Device 77 was never opened, so the command is refused with an invalid-id error.
    EXPECT_EQ(mciSendCommandA(77, MCI_PLAY, 0, 0), MCIERR_INVALID_DEVICE_ID);
    const std::vector<std::string> log = MciCommandLog();
    // The log holds at least the open, the two where commands and the refused play; its first
    // entry is the open that OpenDevice sent to device 0.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "open dev 0 flags 0x2202");
    char text[128];
    // A known error code gives its text and true; 12345 is not a known code, so the call returns
    // false.
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof(text)));
    EXPECT_STREQ(text, "Cannot find the specified file.");
    EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof(text)));
}

// A real movie file, read and decoded through FFmpeg.
class MciMovieTest : public MciTest {
protected:
    // A full-screen 640x480x16 display with its primary surface, where movies are drawn.
    static void OpenDisplay(HWND window, IDirectDraw** dd, IDirectDrawSurface** primary) {
        // A failed ASSERT here leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(DirectDrawCreate(nullptr, dd, nullptr), DD_OK);
        // The display device interface is reached through AsDisplayDevice to set the cooperative
        // level and the mode and to create the surface.
        DisplayDevice* device = AsDisplayDevice(*dd);
        ASSERT_EQ(device->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
        DDSURFACEDESC desc;
        // Only the caps field is marked valid in flags, and it asks for the primary surface.
        desc.flags = DDSD_CAPS;
        desc.caps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(device->CreateSurface(&desc, primary, nullptr), DD_OK);
    }
};

// Extracts the bits-wide field that starts at shift; for the 5-6-5 pixel 0x07E0, shift 5 with 6
// bits gives 63, full green.
int Channel(uint16_t pixel, int shift, int bits) {
    return (pixel >> shift) & ((1 << bits) - 1);
}

TEST_F(MciMovieTest, AWrittenMoviePlaysToItsEndWithItsFramesOnThePrimarySurface) {
    testkit::TestMovieOptions options;
    // WriteTestMovie returns false when the build lacks the encoders, and the case is then skipped
    // rather than failed.
    if (!testkit::WriteTestMovie(drive_.Host("REAL.MPG"), options))
        GTEST_SKIP() << "no FFmpeg encoders in this build";
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* primary = nullptr;
    const HWND window = MakeWindow();
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(window, &dd, &primary));

    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\REAL.MPG");
    ASSERT_NE(id, 0u);
    const DWORD length = Status(id, MCI_STATUS_LENGTH);
    // The encoded movie lasts about a second at 25 frames per second, so its length and frame
    // count are checked within a tolerance.
    EXPECT_NEAR(static_cast<double>(length), 1000.0, 80.0);
    SetFormat(id, MCI_FORMAT_FRAMES);
    EXPECT_NEAR(static_cast<double>(Status(id, MCI_STATUS_LENGTH)), 25.0, 1.0);
    MCI_DGV_RECT_PARMS where;
    ASSERT_EQ(
        mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)),
        0u);
    EXPECT_EQ(where.rect.right, 160);
    EXPECT_EQ(where.rect.bottom, 120);
    MCI_DGV_RECT_PARMS put;
    // For MCI_PUT and MCI_WHERE a rectangle's right and bottom carry its width and height, so this
    // is a 320 x 240 area at (100, 50), just as the source above reads 160 x 120.
    put.rect = RECT{100, 50, 320, 240};
    ASSERT_EQ(mciSendCommandA(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION,
                              reinterpret_cast<DWORD_PTR>(&put)),
              0u);
    MCI_PLAY_PARMS play;
    play.callback = reinterpret_cast<DWORD_PTR>(window);
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    // Twelve steps of 40 ms reach 480 ms, and the posted messages are drained after each step.
    for (int step = 0; step < 12; ++step) {
        backend_.Time().Advance(40);
        TakeAll();
    }
    EXPECT_GT(MciFramesShown(id), 5);
    // Frame 12 (at 480 ms) fills the destination; MPEG keeps the colour within a few steps.
    const HeadlessBackend::Frame shown = backend_.LastFrame();
    ASSERT_EQ(shown.width, 640);
    // (260, 170) lies well inside the destination, and its colour is compared channel by channel
    // with the colour written for frame 12.
    const uint16_t inside = shown.At(100 + 160, 50 + 120);
    const uint16_t expected = testkit::TestMovieFrameColour(12);
    // The tolerance is 3 for the 5-bit red and blue channels and 6 for the 6-bit green one, which
    // has twice as many steps.
    EXPECT_NEAR(Channel(inside, 11, 5), Channel(expected, 11, 5), 3);
    EXPECT_NEAR(Channel(inside, 5, 6), Channel(expected, 5, 6), 6);
    EXPECT_NEAR(Channel(inside, 0, 5), Channel(expected, 0, 5), 3);
    // (99, 50) is one column to the left of the destination, which must stay black.
    EXPECT_EQ(shown.At(99, 50), 0) << "nothing drawn outside the destination";

    // Advancing past the end delivers exactly one successful notification and leaves the device
    // stopped.
    backend_.Time().Advance(1000);
    const std::vector<MSG> notes = TakeAll(MM_MCINOTIFY, MM_MCINOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, 0, 0), 0u);
    primary->Release();
    dd->Release();
}

// A movie smaller than its destination with a source rectangle the size of the destination (what
// the movie dialog's crop gives it): the frame is stretched over the whole destination, and
// nothing is read beyond the frame's edges, which would smear its last row and column.
TEST_F(MciMovieTest, AMovieSmallerThanItsDestinationIsStretchedWhole) {
    testkit::TestMovieOptions options;
    options.width = 320;
    options.height = 240;
    options.sound = false;
    // cornerOnly colours only the top-left quarter of each frame, so where that quarter lands
    // shows how the frame was scaled.
    options.cornerOnly = true;
    if (!testkit::WriteTestMovie(drive_.Host("SMALL.MPG"), options))
        GTEST_SKIP() << "no FFmpeg encoders in this build";
    IDirectDraw* dd = nullptr;
    IDirectDrawSurface* primary = nullptr;
    const HWND window = MakeWindow();
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(window, &dd, &primary));

    const MCIDEVICEID id = OpenDevice("mpegvideo", "C:\\SMALL.MPG");
    ASSERT_NE(id, 0u);
    MCI_DGV_RECT_PARMS put;
    put.rect = RECT{0, 0, 640, 345};
    // The source, 640 x 345, is larger than the 320 x 240 frame, yet the movie is still drawn from
    // the whole frame.
    ASSERT_EQ(mciSendCommandA(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_SOURCE,
                              reinterpret_cast<DWORD_PTR>(&put)),
              0u);
    // The destination is 640 x 345 from (0, 60), so it reaches down to row 405, and the top-left
    // quarter ends near row 232.
    put.rect = RECT{0, 60, 640, 345};
    ASSERT_EQ(mciSendCommandA(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION,
                              reinterpret_cast<DWORD_PTR>(&put)),
              0u);
    MCI_PLAY_PARMS play;
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    backend_.Time().Advance(400);
    TakeAll();
    const HeadlessBackend::Frame shown = backend_.LastFrame();
    ASSERT_EQ(shown.width, 640);
    // A pixel counts as coloured when its 6-bit green channel is above 40.
    const auto coloured = [&](int x, int y) { return Channel(shown.At(x, y), 5, 6) > 40; };
    // The coloured quarter covers the destination's top-left quarter: 320 x 172 from (0, 60).
    struct Probe {
        int x, y;
        bool colour;
    };
    // The probes sit inside the quarter, just past its right edge at 340, below it at 240, above
    // the destination at 59 and at its last row at 405, which tells a whole-frame stretch apart
    // from reads past the frame's edges.
    const Probe probes[] = {
        {10, 70, true},   {300, 70, true},  {10, 220, true},   {300, 220, true}, {340, 70, false},
        {630, 70, false}, {10, 240, false}, {630, 400, false}, {10, 59, false},  {10, 405, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(coloured(p.x, p.y), p.colour) << p.x << ", " << p.y;
    EXPECT_EQ(mciSendCommandA(id, MCI_CLOSE, 0, 0), 0u);
    primary->Release();
    dd->Release();
}

}  // namespace
