// The start-up's logo movie: found as "QuorLogo.*" in the game disc's data directory, its first
// bytes deciding the movie kind, played through the movie player with a recording double in
// place of the movie dialogs.
#include "interface/logo_movie.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "media/movie_player.h"
#include "platform/headless_backend.h"
#include "testkit/scoped_install.h"
#include "testkit/smacker_writer.h"
#include "testkit/temp_drive.h"

namespace {

// Records what the movie player asks its dialogs to do, in place of really showing a movie.
// Smacker paths and media-command file names are kept in call order, and each close request is
// counted.
struct Played {
    std::vector<std::string> smacker;
    std::vector<std::string> mci;
    int closes = 0;
};
// The call table holds plain function pointers, which cannot capture a fixture, so the recorders
// reach the current test's record through this pointer. It is valid only between the fixture's
// constructor and destructor.
Played* gPlayed = nullptr;

// Keeps only the file name, ignores the remaining arguments and returns 0 for every call.
int RecordMovieDlg(const char* file, int, int, int, float, int, int) {
    gPlayed->mci.push_back(file);
    return 0;
}
int RecordSmackMovieDlg(const char* path, int, uint32_t, float, int, float) {
    gPlayed->smacker.push_back(path);
    return 0;
}
int RecordClose(int) {
    ++gPlayed->closes;
    return 0;
}
// The three recorders fill the call table in its declared order: movie dialog, Smacker dialog,
// close.
const MoviePlayerCalls kRecordingCalls = {&RecordMovieDlg, &RecordSmackMovieDlg, &RecordClose};

class LogoMovieTest : public testing::Test {
protected:
    // Members are built before this body runs, so the settings, file manager and player are
    // already installed. The record pointer is set before the calls are swapped, so a recorder
    // never sees null. Drive E is added as a CD-ROM, mapped as disc 0 with a count of 1, and only
    // then scanned so that disc lookups can find it.
    LogoMovieTest() {
        gPlayed = &played_;
        SetMoviePlayerCalls(&kRecordingCalls);
        discHost_ = drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1");
        settings_.discMap[0] = 'E';
        settings_.discCount = 1;
        ScanDiscDrives();
    }
    // Files are closed here, before the members (and so the installed file manager) are torn down
    // in reverse declaration order.
    ~LogoMovieTest() override {
        files_.CloseAll();
        SetMoviePlayerCalls(nullptr);
        gPlayed = nullptr;
    }
    // Writes into the host folder behind drive E, so the game sees the file as "E:\\" plus the
    // path with backslashes.
    void PutOnDisc(const std::string& relative, const std::vector<uint8_t>& bytes) {
        drive_.Put(discHost_ + "/" + relative, std::string(bytes.begin(), bytes.end()));
    }

    // Declared first, so the headless backend is built before every other member and destroyed
    // after them.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
    std::string discHost_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    MoviePlayer player_;
    testkit::ScopedInstall<MoviePlayer> installPlayer_{pgMoviePlayer, &player_};
    Played played_;
};

TEST_F(LogoMovieTest, TheFirstFileOfTheNameIsTheLogoWithItsExtension) {
    struct Case {
        std::vector<std::string> files;  // below DATA
        std::vector<std::string> folders;
        std::string expected;
    } cases[] = {
        {{"QuorLogo.smk"}, {}, "E:\\DATA\\QuorLogo.smk"},
        {{"quorlogo.AVI", "QuorLogo.smk"}, {}, "E:\\DATA\\QuorLogo.AVI"},
        {{"QuorLogo.z.mpg"}, {}, "E:\\DATA\\QuorLogo.z.mpg"},
        {{"QuorLogo.smk"}, {"QuorLogo.a"}, "E:\\DATA\\QuorLogo.smk"},  // a folder is no movie
        {{"Other.smk"}, {}, ""},
        {{}, {}, ""},
    };
    // Each case starts from an empty DATA folder so files from the previous case cannot match. In
    // the second case "quorlogo.AVI" is found although its case differs, and the result keeps the
    // file's own spelling and extension. In the third case everything after "QuorLogo" is kept as
    // the extension.
    for (const Case& c : cases) {
        std::filesystem::remove_all(discHost_ + "/DATA");
        std::filesystem::create_directories(discHost_ + "/DATA");
        for (const std::string& folder : c.folders)
            std::filesystem::create_directories(discHost_ + "/DATA/" + folder);
        for (const std::string& file : c.files)
            PutOnDisc("DATA/" + file, {'x'});
        // Streaming the expected path names the failing case, since both empty-result cases would
        // otherwise look alike.
        EXPECT_EQ(FindLogoMovie(), c.expected) << c.expected;
    }
}

TEST_F(LogoMovieTest, ASmackerLogoDecidesTheKindForTheRun) {
    // A real Smacker header, so the logo's first bytes mark it as a Smacker movie.
    PutOnDisc("DATA/QuorLogo.smk", testkit::WriteSmackerFile(8, 8, 100, {{10, 20, 30}}));
    // A fresh player reports the media-command kind before any logo is looked at.
    EXPECT_EQ(player_.Kind(), kMovieKindMci);
    PlayLogoMovie(nullptr);
    EXPECT_EQ(played_.smacker, (std::vector<std::string>{"E:\\DATA\\QuorLogo.smk"}));
    EXPECT_TRUE(played_.mci.empty());
    EXPECT_EQ(player_.Kind(), kMovieKindSmacker);
    // The kind chosen by the logo is also written to the settings as 1.
    EXPECT_EQ(settings_.videoType, 1);
    // A Smacker player keeps no video device to close.
    EXPECT_EQ(played_.closes, 0);
}

TEST_F(LogoMovieTest, AnotherLogoPlaysThroughTheMediaCommandsAndTheDeviceIsClosed) {
    // Thirty-two zero bytes are not a Smacker header, so the logo goes to the media-command
    // dialog.
    PutOnDisc("DATA/QuorLogo.mpg", std::vector<uint8_t>(32, 0));
    // Preset to 1 so the test shows that playing a non-Smacker logo writes 0 back.
    settings_.videoType = 1;
    PlayLogoMovie(nullptr);
    EXPECT_EQ(played_.mci, (std::vector<std::string>{"E:\\DATA\\QuorLogo.mpg"}));
    EXPECT_EQ(player_.Kind(), kMovieKindMci);
    EXPECT_EQ(settings_.videoType, 0);
    // At least one close is expected, because the video device used by the dialog is closed after
    // the logo; more than one is tolerated.
    EXPECT_GE(played_.closes, 1);
}

TEST_F(LogoMovieTest, WithoutALogoNothingPlaysButTheKindIsLeftToTheNextMovie) {
    // DATA exists but holds no logo, so the search itself succeeds and finds nothing.
    std::filesystem::create_directories(discHost_ + "/DATA");
    PlayLogoMovie(nullptr);
    EXPECT_TRUE(played_.smacker.empty());
    EXPECT_TRUE(played_.mci.empty());
    // Unlike the media-command kind a fresh player reports, the kind ends as "decide", leaving the
    // next movie's bytes to choose.
    EXPECT_EQ(player_.Kind(), kMovieKindDecide);
}

}  // namespace
