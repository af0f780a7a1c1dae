// The sample's theme as the gatehouse plays it, through the music module and the MIDI library's
// own sequencer on the virtual clock: section 1's pieces follow each other at random for as long
// as the room is shown, so the song never runs out under the music.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/runtime_random.h"
#include "media/music.h"
#include "platform/backend.h"
#include "platform/code_library.h"
#include "platform/headless_backend.h"
#include "platform/midi_library.h"
#include "platform/timers.h"
#include "testkit/library_writer.h"
#include "testkit/sample_story.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

class SampleThemeTest : public testing::Test {
protected:
    void SetUp() override {
        plat::ResetMidiLibrary();
        SeedRuntimeRand(1);  // where the game's unseeded draws start
        const std::vector<testkit::LibraryMember> theme = testkit::ThemeMembers();
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("MUSIC.LS"), {theme[0]}));
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("MUSICTBL.LS"), {theme[1]}));
    }
    void TearDown() override {
        CloseMusicDriver();
        plat::ResetMidiLibrary();
        plat::KillAllMultimediaTimers();
        gMusicSection = gMusicPosition = gMusicRequestedId = gMusicEndRequest = 0;
        gMusicBranchRequested = gMusicSectionChangeRequested = 0;
        gMusicBranchPending = gMusicSegmentEnded = 0;
        files_.CloseAll();
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    plat::VirtualClock& clock_ = static_cast<plat::HeadlessBackend&>(backend_.Get()).Time();
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    GameSettings settings_{"wardhall.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
};

// A minute of the gatehouse: the room's set-up starts section 1 (MUS_SECTION 2), and the loop
// that runs between messages answers the library's flags as the main loop does.
TEST_F(SampleThemeTest, TheGatehouseSectionPlaysOnForAMinute) {
    ASSERT_EQ(OpenMusicDriver(), 0);
    ASSERT_EQ(PlayMusicTheme(testkit::kStoryTheme), 0);
    gMusicSection = testkit::kStoryThemeSection;
    StartMusic();
    std::vector<int> pieces;
    for (int ms = 0; ms < 60000; ms += 10) {
        clock_.Advance(10);
        plat::RunMultimediaTimers();
        if (gMusicBranchPending) BranchToRequestedSegment();
        if (gMusicSegmentEnded) {
            NextMusicSegment();
            pieces.push_back(gMusicPosition);
        }
    }
    EXPECT_EQ(IsMusicDone(), 0) << "the song ran out after " << pieces.size() << " pieces";
    // Two bars at 100 beats a minute: a piece ends every 4.8 seconds.
    EXPECT_GE(pieces.size(), 12u);
    const std::set<int> played(pieces.begin(), pieces.end());
    EXPECT_EQ(played, (std::set<int>{11, 12}));
    // The song never ran on into its closing segment: every piece came back to section 1.
    for (const std::string& line : plat::MidiCallLog())
        EXPECT_EQ(line.find("sosMIDIBranchToSongID(1, 18)"), std::string::npos) << line;
}

}  // namespace
