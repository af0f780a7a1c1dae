// The movie player over recording players: finding the file, the caption timing, the kind the
// first bytes decide, the sound that is silenced and restored, the display steps, the letterbox
// and the fatal display error.
#include "media/movie_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../windows/window_fixture.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/data_files.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "media/sound_3d.h"
#include "platform/backend.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "platform/sound_runtime.h"
#include "sound_fixture.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/dd_video.h"
#include "windows/resource32.h"

namespace {

// What the players were asked to do, with the state around them at that moment.
struct Played {
    std::string what;  // "dialog" or "smacker"
    std::string path;
    int kind = 0;
    int captions = 0;
    int openOption = 0;
    uint32_t flags = 0;
    float factor = 0;
    int fullFrame = 0;
    float msPerFrame = 0;
    // Busy() of the installed player at the moment of the call, or -1 when pgMoviePlayer is unset;
    // soundSuspended likewise snapshots the listener, so each entry shows the state during
    // playback rather than after it.
    int busy = 0;
    bool soundSuspended = false;
};

// Every player call in order. SetUp clears it, and tests read the entries by index.
std::vector<Played> gPlayed;
std::vector<int> gClosed;  // the redraw flag of each kept-device close
// Returned by both recorders as the playback result, which PlayMovie passes back; tests set 1 so
// that Play returns 1 on the paths that reach a player.
int gAnswer = 0;

// Records a dialog playback. frameDuration arrives as a whole number and is widened to float,
// which is why the MCI test expects 98.0 and no fractional timing.
int RecordDialog(const char* file, int kind, int captionsOn, int openOption, float factor,
                 int fullFrame, int frameDuration) {
    // The braces fill the fields in declaration order: what, path, kind, captions, openOption,
    // flags (always 0 for the dialog), factor, fullFrame and msPerFrame.
    Played p{"dialog",   file,       kind,
             captionsOn, openOption, 0,
             factor,     fullFrame,  static_cast<float>(frameDuration)};
    p.busy = pgMoviePlayer ? pgMoviePlayer->Busy() : -1;
    p.soundSuspended = plat::GetSoundRuntimeRecord().listener.suspended;
    gPlayed.push_back(p);
    return gAnswer;
}

int RecordSmacker(const char* path, int captionsOn, uint32_t openFlags, float factor, int fullFrame,
                  float msPerFrame) {
    // The Smacker call carries open flags instead of a kind or open option, so kind is always 3
    // here and openOption always 0.
    Played p{"smacker", path, 3, captionsOn, 0, openFlags, factor, fullFrame, msPerFrame};
    p.busy = pgMoviePlayer ? pgMoviePlayer->Busy() : -1;
    p.soundSuspended = plat::GetSoundRuntimeRecord().listener.suspended;
    gPlayed.push_back(p);
    return gAnswer;
}

// Records the redraw flag of each close of the kept MCI device and reports success with 1.
int RecordClose(int redraw) {
    gClosed.push_back(redraw);
    return 1;
}

// The entries are the dialog, Smacker and close recorders, in that order. SetUp installs this
// table and TearDown removes it.
const MoviePlayerCalls kRecording = {&RecordDialog, &RecordSmacker, &RecordClose};

// Replaces the disc-change prompt with one that answers 2 at once, so no test waits on it;
// TearDown restores the previous runner.
int CancelDiscPrompt(const char*, int) {
    return 2;
}

// A host whose shutdown only records the exit code, so a fatal path can be checked without ending
// the test process.
class ExitHost : public GameHost {
public:
    std::vector<int> exits;
    void ShutdownAndExit(int code) override { exits.push_back(code); }
};

// Builds a string from a literal that holds zero bytes; the const char* constructor would stop at
// the first of them.
std::string Bytes(const char* text, size_t size) {
    return std::string(text, size);
}

class MoviePlayerTest : public testing::Test {
protected:
    // SetUp resets the globals that are shared between tests, since gPlayed, gClosed and the scene
    // byte outlive each test.
    void SetUp() override {
        gPlayed.clear();
        gClosed.clear();
        gAnswer = 0;
        SetMoviePlayerCalls(&kRecording);
        previousRunner_ = SetChangeCdRunner(&CancelDiscPrompt);
        // No scene is active, which makes the MCI path close the kept device again after a movie.
        gGameState.SetByte(kSceneActiveOffset, 0);
        // With videoType 0, a player made now starts with the MCI kind. Captioning and Smacker
        // play start at 0.
        settings_.videoType = 0;
        settings_.mciDisplay = 0;
        settings_.captioning = 0;
        settings_.smackerPlay = 0;
        // Clears the sound runtime log so that counts of listener suspends and resumes cover only
        // this test.
        plat::ClearSoundRuntimeRecord();
    }
    void TearDown() override {
        SetMoviePlayerCalls(nullptr);
        SetChangeCdRunner(previousRunner_);
        gGameState.SetByte(kSceneActiveOffset, 0);
    }
    // Plays through a player made now (the kind comes from the settings as they stand).
    int Play(const char* path, int captions = 0, int open = 0, int fullFrame = 0) {
        // PlayMovie receives a writable buffer. path_ keeps what it left there, which the
        // missing-file test compares.
        std::snprintf(path_, sizeof(path_), "%s", path);
        return player_->PlayMovie(path_, captions, open, fullFrame);
    }
    void MakePlayer() {
        player_ = std::make_unique<MoviePlayer>();
        // Installs the new player as pgMoviePlayer so that the recorders can read its Busy() while
        // it plays. emplace first drops the install of any earlier player.
        install_.emplace(pgMoviePlayer, player_.get());
    }
    // Counts the log lines equal to the given one.
    static int Count(const std::vector<std::string>& log, const std::string& line) {
        int n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }

    testkit::TempDrive drive_;
    FileManager files_{16};
    // Each ScopedInstall is declared after the object it installs, so it is built after that
    // object and destroyed before it.
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    // A Sound3D installed as pgSound3D, so that the player's calls to silence and restore sound
    // reach a manager whose listener state is recorded.
    Sound3D sound_{3, soundtest::Manual()};
    testkit::ScopedInstall<Sound3D> installSound_{pgSound3D, &sound_};
    ExitHost host_;
    ScopedGameHost installHost_{host_};
    ChangeCdRunner previousRunner_ = nullptr;
    std::unique_ptr<MoviePlayer> player_;
    std::optional<testkit::ScopedInstall<MoviePlayer>> install_;
    char path_[kMoviePathSize] = {};
};

TEST_F(MoviePlayerTest, TheKindStartsFromTheVideoTypeSetting) {
    // Among the values tried, only videoType 1 gives Smacker; 0, 2 and -1 all give MCI.
    settings_.videoType = 1;
    EXPECT_EQ(MoviePlayer().Kind(), kMovieKindSmacker);
    for (int type : {0, 2, -1}) {
        settings_.videoType = type;
        EXPECT_EQ(MoviePlayer().Kind(), kMovieKindMci) << type;
    }
    // A newly made player is not busy.
    EXPECT_EQ(MoviePlayer().Busy(), 0);
}

TEST_F(MoviePlayerTest, CaptionTimingComesFromTheLastSevenCharacters) {
    struct Case {
        const char* path;
        float factor;
        float msPerFrame;
    };
    // Each key is the last seven characters of the path. C01.022 sets both values; R11.032 sets
    // only the factor and C60.000 only the timing; every other case gives the factor 0.93 and 0 ms
    // per frame.
    const Case cases[] = {
        {"D:\\DATA\\C01\\C01.022", 1.3f, 85.4284f},
        {"C47.035", 0.95f, 90.7826f},
        {"X:\\MOVIES\\R11.032", 1.0f, 0.0f},
        {"X:\\MOVIES\\R34.022", 0.93f, 0.0f},
        {"X:\\MOVIES\\C60.000", 0.93f, 90.4914f},
        {"X:\\MOVIES\\c01.022", 0.93f, 0.0f},   // the keys keep their case
        {"X:\\MOVIES\\C01.022 ", 0.93f, 0.0f},  // the very last seven
        {"01.022", 0.93f, 0.0f},                // too short for a key
        {"X:\\MOVIES\\NOTHERE", 0.93f, 0.0f},
    };
    for (const Case& c : cases) {
        const MovieInfo info = FindMovieInfo(c.path);
        EXPECT_EQ(info.factor, c.factor) << c.path;
        EXPECT_EQ(info.msPerFrame, c.msPerFrame) << c.path;
    }
    // A null path gets the same default factor as an unknown key.
    EXPECT_EQ(FindMovieInfo(nullptr).factor, 0.93f);
}

TEST_F(MoviePlayerTest, AnMciMovieGetsItsTimingWithTheSoundSilencedAndClosesTheKeptDevice) {
    // The kind is already MCI from videoType 0, so no bytes are inspected and any content will do.
    drive_.Put("MOVIES/C05.000", "not sniffed");
    MakePlayer();
    gAnswer = 1;
    // The caption flag 1, open option 218 and fullFrame 0 reach the dialog unchanged, as the
    // checks below show.
    EXPECT_EQ(Play("C:\\MOVIES\\C05.000", 1, 218, 0), 1);
    ASSERT_EQ(gPlayed.size(), 1u);
    const Played& p = gPlayed[0];
    EXPECT_EQ(p.what, "dialog");
    EXPECT_EQ(p.path, "C:\\MOVIES\\C05.000");
    // MCI playback asks the dialog for kind 6.
    EXPECT_EQ(p.kind, 6);
    EXPECT_EQ(p.captions, 1);
    EXPECT_EQ(p.openOption, 218);
    // 0.99 comes from the C05.000 entry found by FindMovieInfo.
    EXPECT_EQ(p.factor, 0.99f);
    EXPECT_EQ(p.msPerFrame, 98.0f);  // the dialog takes whole milliseconds
    // The player is busy and the listener is suspended during the call; after it, the listener is
    // resumed and Busy() is back to 0.
    EXPECT_EQ(p.busy, 1);
    EXPECT_TRUE(p.soundSuspended);
    EXPECT_FALSE(plat::GetSoundRuntimeRecord().listener.suspended);
    EXPECT_EQ(player_->Busy(), 0);
    // Closed before the movie and, with no scene active, after it.
    EXPECT_EQ(gClosed, (std::vector<int>{0, 0}));
    const auto log = plat::SoundRuntimeLog();
    EXPECT_EQ(Count(log, "listener suspend"), 1);
    EXPECT_EQ(Count(log, "listener resume"), 1);

    gClosed.clear();
    // With a scene active, only the close before the movie happens.
    gGameState.SetByte(kSceneActiveOffset, 1);
    EXPECT_EQ(Play("C:\\MOVIES\\C05.000"), 1);
    EXPECT_EQ(gClosed, (std::vector<int>{0}));
}

TEST_F(MoviePlayerTest, WithTheSkipBitNoMciMovieIsShownButEverythingElseHappens) {
    drive_.Put("MOVIES/C05.000", "x");
    // With the skip bit, PlayMovie returns 0 without calling the dialog, yet it still suspends and
    // resumes the sound and closes the device twice.
    settings_.mciDisplay = kMciDisplaySkipMovies;
    MakePlayer();
    gAnswer = 1;
    EXPECT_EQ(Play("C:\\MOVIES\\C05.000"), 0);
    EXPECT_TRUE(gPlayed.empty());
    const auto log = plat::SoundRuntimeLog();
    EXPECT_EQ(Count(log, "listener suspend"), 1);
    EXPECT_EQ(Count(log, "listener resume"), 1);
    EXPECT_EQ(gClosed.size(), 2u);
}

TEST_F(MoviePlayerTest, TheFirstBytesDecideTheKindOnceAndTheSettingFollows) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string what;
        int kind;
        int videoType;  // -5: left as it was
    };
    // SMK2 gives Smacker and writes 1. A RIFF header with "AVI LIST" at offset 8 goes to MCI and
    // writes 0, while the same header with the space moved gives the AVI kind and leaves the
    // setting. Short and empty files fall back to MCI.
    const std::vector<Case> cases = {
        {"LOGO.SMK", "SMK2" + std::string(20, '\x01'), "smacker", kMovieKindSmacker, 1},
        {"RIFF.AVI", Bytes("RIFF\x10\0\0\0AVI LIST", 16), "dialog", kMovieKindMci, 0},
        {"ODD.AVI", Bytes("RIFF\x10\0\0\0 AVILIST", 16), "dialog", kMovieKindAvi, -5},
        {"SHORT.SMK", "SMK", "dialog", kMovieKindMci, 0},
        {"TINY.AVI", Bytes("123456789AV", 11), "dialog", kMovieKindMci, 0},
        {"EMPTY.MPG", "", "dialog", kMovieKindMci, 0},
    };
    for (const Case& c : cases) {
        drive_.Put(c.name, c.bytes);
        // -5 is a marker, so any other value after the play shows that the decision wrote the
        // setting.
        settings_.videoType = -5;
        MakePlayer();
        // The kind is made undecided, so the first play reads the file's first bytes.
        player_->SetKind(kMovieKindDecide);
        gPlayed.clear();
        Play((std::string("C:\\") + c.name).c_str(), 1, 0, 1);
        EXPECT_EQ(player_->Kind(), c.kind) << c.name;
        EXPECT_EQ(settings_.videoType, c.videoType) << c.name;
        ASSERT_EQ(gPlayed.size(), 1u) << c.name;
        EXPECT_EQ(gPlayed[0].what, c.what) << c.name;
        if (c.kind == kMovieKindAvi) {
            // The AVI path: the dialog's AVI kind, open option 1 and the movie's own timing.
            EXPECT_EQ(gPlayed[0].kind, 2);
            EXPECT_EQ(gPlayed[0].openOption, 1);
            EXPECT_EQ(gPlayed[0].factor, 0.93f);
            EXPECT_EQ(gPlayed[0].fullFrame, 1);
        }
    }
    // Decided once: the same player keeps its kind whatever the next file holds.
    drive_.Put("NEXT.SMK", "SMK2 and more bytes");
    gPlayed.clear();
    Play("C:\\NEXT.SMK");
    EXPECT_EQ(player_->Kind(), kMovieKindMci);
    ASSERT_EQ(gPlayed.size(), 1u);
    EXPECT_EQ(gPlayed[0].what, "dialog");
    // Sniffing leaves no file open in the file manager.
    EXPECT_EQ(files_.OpenCount(), 0);
}

TEST_F(MoviePlayerTest, ASmackerDecisionIsWrittenToTheSettingsFile) {
    drive_.Put("LOGO.SMK", "SMK2 logo movie bytes");
    MakePlayer();
    player_->SetKind(kMovieKindDecide);
    Play("C:\\LOGO.SMK");
    // A fresh settings object reads the file, which shows that the decision was saved and not only
    // set in memory.
    GameSettings reread("wardhall.ini");
    reread.Read(1);
    EXPECT_EQ(reread.videoType, 1);
    // A later run starts with Smacker.
    EXPECT_EQ(MoviePlayer().Kind(), kMovieKindSmacker);
}

TEST_F(MoviePlayerTest, SmackerTakesCaptionsFromTheSettingAndItsFlagsFromSmkPlay) {
    drive_.Put("R06.031", "x");
    settings_.videoType = 1;
    MakePlayer();
    struct Case {
        int captioning;
        int smkPlay;
        uint32_t flags;
    };
    // smackerPlay 0 yields flags 0x100000, while both 1 and -3 yield 0x200000.
    for (const Case& c : {Case{1, 0, 0x100000}, Case{0, 1, 0x200000}, Case{1, -3, 0x200000}}) {
        settings_.captioning = c.captioning;
        settings_.smackerPlay = c.smkPlay;
        gPlayed.clear();
        // The caption argument is the opposite of the setting, so the check shows that the setting
        // decides what Smacker receives.
        Play("C:\\R06.031", 1 - c.captioning);
        ASSERT_EQ(gPlayed.size(), 1u);
        EXPECT_EQ(gPlayed[0].what, "smacker");
        EXPECT_EQ(gPlayed[0].captions, c.captioning);
        EXPECT_EQ(gPlayed[0].flags, c.flags);
        EXPECT_EQ(gPlayed[0].factor, 0.93f);
        EXPECT_TRUE(gPlayed[0].soundSuspended);
    }
    // Smacker keeps no MCI device.
    EXPECT_TRUE(gClosed.empty());
    // With Smacker, CloseMciDevice returns 0 and calls nothing.
    EXPECT_EQ(player_->CloseMciDevice(1), 0);
    EXPECT_TRUE(gClosed.empty());
}

TEST_F(MoviePlayerTest, NoPathOrNoFileMeansNothingIsPausedOrPlayed) {
    MakePlayer();
    // A null path returns 0 before anything is suspended.
    EXPECT_EQ(player_->PlayMovie(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Play("C:\\MOVIES\\MISSING.MPG"), 0);
    // A missing file leaves the path buffer as it was given, and nothing is played, closed or
    // suspended.
    EXPECT_STREQ(path_, "C:\\MOVIES\\MISSING.MPG");
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_TRUE(gClosed.empty());
    EXPECT_EQ(Count(plat::SoundRuntimeLog(), "listener suspend"), 0);
}

TEST_F(MoviePlayerTest, AKindDecisionThatCannotReadTheFileStillResumes) {
    drive_.Put("LOGO.SMK", "SMK2");
    MakePlayer();
    player_->SetKind(kMovieKindDecide);
    {
        // With no file manager, the sniff cannot read the file. The play returns 0 and the kind
        // stays undecided, but the suspend is still matched by a resume and Busy() is cleared.
        testkit::ScopedInstall<FileManager> noFiles(pgFileManager, nullptr);
        EXPECT_EQ(Play("C:\\LOGO.SMK"), 0);
    }
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_EQ(player_->Kind(), kMovieKindDecide);
    const auto log = plat::SoundRuntimeLog();
    EXPECT_EQ(Count(log, "listener suspend"), 1);
    EXPECT_EQ(Count(log, "listener resume"), 1);
    EXPECT_EQ(player_->Busy(), 0);
}

TEST_F(MoviePlayerTest, WithoutAMusicDriverTheMusicCallsAreHarmless) {
    drive_.Put("C05.000", "x");
    MakePlayer();
    // With no Sound3D installed, the play still reaches the dialog and returns the recorded answer
    // of 0.
    testkit::ScopedInstall<Sound3D> noSound(pgSound3D, nullptr);
    EXPECT_EQ(Play("C:\\C05.000"), 0);
    EXPECT_EQ(gPlayed.size(), 1u);
}

// ---- finding the file ----

TEST_F(MoviePlayerTest, AFileIsFoundAsNamedOrUnderACdDrive) {
    // Adds drive E as a CD-ROM labelled DISC1 and returns its directory on the host, where the
    // CD's files are written.
    const std::string cd = drive_.AddDrive('E', plat::DRIVE_CDROM, "DISC1");
    drive_.Put("HERE.MPG", "x");
    std::filesystem::create_directories(cd + "/MOVIES");
    std::ofstream(cd + "/MOVIES/CD.MPG") << "x";
    char path[kMoviePathSize] = "C:\\HERE.MPG";
    // A path that exists as named returns 1 and is not changed.
    EXPECT_EQ(FindOnCdDrives(path), 1);
    EXPECT_STREQ(path, "C:\\HERE.MPG");
    std::snprintf(path, sizeof(path), "%s", "\\MOVIES\\CD.MPG");
    // A path that starts with a backslash is looked up on the CD drive and rewritten with that
    // drive's letter.
    EXPECT_EQ(FindOnCdDrives(path), 1);
    EXPECT_STREQ(path, "E:\\MOVIES\\CD.MPG");
    // A wildcard is a character of the name, not a pattern.
    std::snprintf(path, sizeof(path), "%s", "C:\\*.MPG");
    EXPECT_EQ(FindOnCdDrives(path), 0);
    EXPECT_STREQ(path, "C:\\*.MPG");
}

TEST_F(MoviePlayerTest, APathTooLongForTheDriveLetterIsRefusedAndKept) {
    drive_.AddDrive('E', plat::DRIVE_CDROM, "DISC1");
    // Every length from 124 to 127 is refused, and the path is left as given even though the CD
    // drive exists.
    for (size_t length : {124u, 125u, 126u, 127u}) {
        std::string name = "\\" + std::string(length - 1, 'A');
        char path[kMoviePathSize];
        std::snprintf(path, sizeof(path), "%s", name.c_str());
        // Confirms that snprintf did not cut the name, so the length tested is the length given.
        ASSERT_EQ(std::strlen(path), length);
        EXPECT_EQ(FindOnCdDrives(path), 0) << length;
        EXPECT_EQ(std::string(path), name) << length;
    }
}

// ---- display ----

class MoviePlayerDisplayTest : public WindowFixture {};

TEST_F(MoviePlayerDisplayTest, At640TheLetterboxIsTheTopAndBottomBands) {
    MoviePlayer player;
    // At 640 the withSides flag makes no difference. Rows 0–59 and 405–479 go black, while row 61,
    // column 0 at row 200 and the centre keep the pattern.
    for (int withSides : {0, 1}) {
        Pattern();
        const uint32_t inside = Pixel(320, 200);
        player.BlankLetterbox(withSides);
        EXPECT_EQ(Pixel(0, 0), gBlackPixel);
        EXPECT_EQ(Pixel(639, 59), gBlackPixel);
        EXPECT_EQ(Pixel(0, 405), gBlackPixel);
        EXPECT_EQ(Pixel(639, 479), gBlackPixel);
        EXPECT_NE(Pixel(5, 61), gBlackPixel);  // the pattern is not black there
        EXPECT_EQ(Pixel(320, 200), inside);
        EXPECT_NE(Pixel(0, 200), gBlackPixel) << withSides;
    }
}

TEST(MoviePlayerWideTest, At800TheSidesAreBlankedToo) {
    testkit::ScopedInstall<WinMan> none(pgWinMan, nullptr);
    plat::MemorySurface surface(800, 600, 16);
    auto* screen = new Canvas16(&surface);
    WinMan winMan(screen, nullptr);
    // The whole 800×600 screen is filled white so that blanked pixels stand out.
    screen->fillFlag = 1;
    screen->SetColorRGB(255, 255, 255);
    screen->Rectangle(0, 0, 799, 599);
    const uint32_t white = screen->GetPixel(400, 300);
    MoviePlayer player;
    player.BlankLetterbox(0);
    // Without sides, the side columns stay white.
    EXPECT_EQ(screen->GetPixel(10, 300), white);
    player.BlankLetterbox(1);
    // With sides, the bands are rows 0–140 and 490–599 and the columns 0–40 and 760–799. The white
    // interior is x 41–759 by y 141–489, as the edge pixels below check.
    EXPECT_EQ(screen->GetPixel(0, 0), gBlackPixel);
    EXPECT_EQ(screen->GetPixel(799, 140), gBlackPixel);
    EXPECT_EQ(screen->GetPixel(400, 490), gBlackPixel);
    EXPECT_EQ(screen->GetPixel(40, 300), gBlackPixel);
    EXPECT_EQ(screen->GetPixel(41, 300), white);
    EXPECT_EQ(screen->GetPixel(759, 300), white);
    EXPECT_EQ(screen->GetPixel(760, 300), gBlackPixel);
    EXPECT_EQ(screen->GetPixel(400, 141), white);
    EXPECT_EQ(screen->GetPixel(400, 489), white);
}

TEST(MoviePlayerPrepareTest, WithoutAGdiSurfaceTheGameIsShutDown) {
    ASSERT_TRUE(InstallProgramResources());
    Resource32 resources(plat::GetModuleHandle(nullptr));
    testkit::ScopedInstall<Resource32> installRes(pgRes, &resources);
    plat::DisplayDriverConfig driver;
    driver.hasGdiSurface = false;
    plat::ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    const auto window = reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(0x1234));
    ASSERT_EQ(video.Init(window, nullptr, 0, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3),
              plat::DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), plat::DD_OK);
    testkit::ScopedInstall<DDVideo> installVideo(pgDDVideo, &video);
    ExitHost host;
    ScopedGameHost installHost(host);
    auto& boxes = static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes();
    const size_t before = boxes.History().size();

    MoviePlayer player;
    // Without a GDI surface, PrepareDisplay shows the error box, asks the host to exit with -1 and
    // returns 0.
    EXPECT_EQ(player.PrepareDisplay(), 0);
    EXPECT_EQ(host.exits, (std::vector<int>{-1}));
    const auto shown = boxes.History();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().request.caption, "Graphics Card Error");
    EXPECT_EQ(shown.back().request.text,
              "Sorry, your graphics card is unable to play the DVD version of the game please "
              "try the CD version.");
}

TEST(MoviePlayerPrepareTest, WithAGdiSurfaceTheScreenCanvasFollowsTheFrontBuffer) {
    DDVideo video;
    const auto window = reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(0x1234));
    ASSERT_EQ(video.Init(window, nullptr, 0, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3),
              plat::DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), plat::DD_OK);
    testkit::ScopedInstall<DDVideo> installVideo(pgDDVideo, &video);
    testkit::ScopedInstall<WinMan> none(pgWinMan, nullptr);
    plat::MemorySurface surface(640, 480, 16);
    auto* screen = new Canvas16(&surface);
    WinMan winMan(screen, nullptr);
    ExitHost host;
    ScopedGameHost installHost(host);
    MoviePlayer player;
    // With a GDI surface, it returns 1 and nobody exits. The screen canvas then draws straight
    // into the video's front buffer.
    EXPECT_EQ(player.PrepareDisplay(), 1);
    EXPECT_TRUE(host.exits.empty());
    EXPECT_EQ(screen->PixelBytes().data(), video.frontMemory);
}

}  // namespace
