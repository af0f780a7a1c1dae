#include "media/mci_media.h"

#include <gtest/gtest.h>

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

HWND Parent() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
}

class MCIMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMci();
        for (const char* name : {"MOVIE.MPG", "CLIP.AVI", "SPEECH.WAV", "FILM.VOB"})
            drive_.Put(name, "declared below");
        MciMediaInfo video;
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
        std::snprintf(settings_.mpeg2Device, sizeof(settings_.mpeg2Device), "%s", "");
        settings_.mciDisplay = 0;
    }
    void TearDown() override { ResetMci(); }

    // The command names of the log since the last clear, without their details.
    static std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& line : MciCommandLog()) {
            if (line.rfind("  ", 0) == 0) continue;
            out.push_back(line.substr(0, line.find(' ')));
        }
        return out;
    }
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const std::string& line : MciCommandLog()) {
            if (line.rfind("  ", 0) == 0) continue;
            out.push_back(line);
        }
        return out;
    }

    ScopedBackend backend_{std::make_unique<HeadlessBackend>()};
    testkit::TempDrive drive_{'C'};
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> install_{pgUserSettings, &settings_};
};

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
    EXPECT_EQ(media.Open(0, "VOB", Parent(), 0, 0, 640, 480, 0), 0);
    EXPECT_TRUE(MciCommandLog().empty());
}

TEST_F(MCIMediaTest, OpeningAVideoSetsBothFormatsReadsBothLengthsAndTheSource) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, -1, -1, 0), 1);
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"open", "set", "status", "set", "status", "where"}));
    EXPECT_EQ(media.State(), kMciOpen);
    EXPECT_EQ(media.LengthMs(), 4000);
    EXPECT_EQ(media.LengthFrames(), 100);
    EXPECT_EQ(media.Destination().right, 704) << "a destination of -1 takes the source size";
    EXPECT_EQ(media.Destination().bottom, 480);
    EXPECT_EQ(MciCommandLog()[0].substr(0, 14), "open dev 0 fla");
    EXPECT_NE(MciCommandLog()[1].find("mpegvideo"), std::string::npos);
}

TEST_F(MCIMediaTest, AWaveFileHasNoFramesNoSourceAndNoRectangles) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\SPEECH.WAV", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"open", "set", "status"}));
    EXPECT_EQ(media.LengthMs(), 1500);
    EXPECT_EQ(media.LengthFrames(), -1);
    ClearMciCommandLog();
    EXPECT_EQ(media.PutDestination(0, 0, 10, 10), 0);
    EXPECT_EQ(media.PutWindow(0, 0, 10, 10), 0);
    EXPECT_EQ(media.Stop(nullptr), 0);
    media.CentreCrop();
    EXPECT_FALSE(media.CropSet());
    EXPECT_EQ(media.Play(nullptr), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"play"})) << "no placing for sound";
}

TEST_F(MCIMediaTest, TheDvdKindTakesItsTypeFromTheSettingsAndOpensAsAChildWindow) {
    SetInstalledMciDevices({"mydvd", "dvdvideo"});
    std::snprintf(settings_.mpeg2Device, sizeof(settings_.mpeg2Device), "%s", "mydvd");
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\FILM.VOB", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_NE(MciCommandLog()[1].find("mydvd"), std::string::npos);
    EXPECT_EQ(MciCommandLog()[0], "open dev 0 flags 0x32202");
}

TEST_F(MCIMediaTest, PlayOnAClosedObjectSendsNothing) {
    MCIMedia media;
    EXPECT_EQ(media.Play(nullptr), 0);
    EXPECT_EQ(media.Pause(nullptr), 0);
    EXPECT_EQ(media.Rewind(nullptr), 0);
    EXPECT_EQ(media.GetTimePosition(nullptr), -1);
    EXPECT_TRUE(MciCommandLog().empty());
}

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
    for (const Case c : {Case{0, "0x30000", "window dev 1 flags 0x10000"},
                         Case{0x40, "0x110000", "window dev 1 flags 0x10000"},
                         Case{0x1, "0x110000", "window dev 1 flags 0x10000"}}) {
        SCOPED_TRACE(c.display);
        ResetMci();
        RegisterMciMedia("C:\\MOVIE.MPG", MciMediaInfo{4000, 100, 25, 704, 480});
        settings_.mciDisplay = c.display;
        MCIMedia media;
        ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 8, 48, 624, 356, 0), 1);
        media.CentreCrop();
        ClearMciCommandLog();
        ASSERT_EQ(media.Play(nullptr), 1);
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               c.windowLine, std::string("put dev 1 flags ") + c.cropFlags,
                               "put dev 1 flags 0x50000", c.windowLine, "play dev 1 flags 0"}));
        EXPECT_TRUE(media.IsPlaced());
        ClearMciCommandLog();
        EXPECT_EQ(media.Pause(nullptr), 1);
        EXPECT_EQ(media.Play(nullptr), 1);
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
    EXPECT_EQ(media.GetFramePosition(nullptr), 25);
    EXPECT_EQ(media.SeekToFrame(50, nullptr), 1);
    EXPECT_EQ(media.State(), kMciStopped);
    EXPECT_EQ(media.GetTimePosition(nullptr), 2000);
    EXPECT_EQ(media.Rewind(nullptr), 1);
    EXPECT_EQ(media.GetTimePosition(nullptr), 0);
    EXPECT_EQ(media.Play(nullptr), 1);
    clock.Advance(5000);
    EXPECT_EQ(media.IsStopped(), 1);
    SetMciCommandFailure(MCI_STATUS, MCIERR_HARDWARE);
    EXPECT_EQ(media.GetTimePosition(nullptr), -1);
    EXPECT_EQ(media.GetLastError(), MCIERR_HARDWARE);
    char text[128];
    EXPECT_EQ(media.GetErrorText(text, sizeof(text)), 1);
    EXPECT_EQ(media.Close(), 1);
    EXPECT_EQ(media.Close(), 0);
    EXPECT_EQ(media.State(), kMciClosed);
}

TEST_F(MCIMediaTest, AFailedLengthOrSourceQueryClosesTheDeviceAgain) {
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
    ASSERT_EQ(media.Open(0, "C:\\CLIP.AVI", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(OpenMciDeviceCount(), 1);
    const std::string longName = "C:\\" + std::string(200, 'A') + ".MPG";
    EXPECT_EQ(media.Open(0, longName.c_str(), Parent(), 0, 0, 640, 480, 0), 0);
    EXPECT_EQ(std::string(media.FileName()).size(), 127u);
    EXPECT_EQ(OpenMciDeviceCount(), 0);
}

TEST_F(MCIMediaTest, FreezingIsSkippedWithItsDisplayBit) {
    MCIMedia media;
    ASSERT_EQ(media.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    ClearMciCommandLog();
    media.Freeze();
    media.Unfreeze();
    settings_.mciDisplay = kMciDisplayNoFreeze;
    media.Freeze();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"freeze", "unfreeze"}));
}

TEST_F(MCIMediaTest, TheSurfaceGoesOnlyToADriverThatTakesIt) {
    ScopedDebugCapture capture;
    EXPECT_EQ(SetupMCISurface(nullptr, 0), 0);
    EXPECT_EQ(capture.Text(), "invalid surface in SetupMCISurface\n");
    ASSERT_EQ(gMciMedia.Open(0, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 1);
    auto* surface = reinterpret_cast<IDirectDrawSurface*>(static_cast<uintptr_t>(0x10));
    EXPECT_EQ(SetupMCISurface(surface, 0), 0);
    EXPECT_NE(capture.Text().find("MCI_SET SURFACE failed\n"), std::string::npos);
    ASSERT_EQ(gMciMedia.Open(0, "C:\\FILM.VOB", Parent(), 0, 0, 640, 480, 0), 1);
    EXPECT_EQ(SetupMCISurface(surface, 0), 1);
    gMciMedia.Close();
}

TEST_F(MCIMediaTest, InstalledDevicesAreFoundByNameInAnyCase) {
    SetInstalledMciDevices({"avivideo", "MyDVD"});
    EXPECT_EQ(IsMciDeviceInstalled("mydvd"), 1);
    EXPECT_EQ(IsMciDeviceInstalled("dvdvideo"), 0);
}

TEST_F(MCIMediaTest, KindOneNeverOpens) {
    MCIMedia media;
    EXPECT_EQ(media.Open(kMciKindRuntime, "C:\\MOVIE.MPG", Parent(), 0, 0, 640, 480, 0), 0);
    EXPECT_TRUE(MciCommandLog().empty());
}

}  // namespace
