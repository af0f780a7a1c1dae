/*
 * Tests the music module against a fake MIDI library bound as sos9505.dll, whose exports log every
 * call and return results a test can force. MusicTest writes two library files of themes and
 * segment tables on a temporary C drive, installs a file manager and settings, and resets the
 * module's global flags in TearDown so each test starts idle. The trigger function that the module
 * registers is captured and fired by hand to raise the branch and segment-end flags, which
 * BranchToRequestedSegment and NextMusicSegment then consume. BackgroundPauseTest adds a Sound3D
 * with a sound playing to check how pauses nest over music and sounds. A last test drives the
 * timer dialog procedure through the headless message system.
 */
#include "media/music.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/runtime_random.h"
#include "media/background_pause.h"
#include "media/sound_3d.h"
#include "platform/code_library.h"
#include "platform/messages.h"
#include "platform/midi_library.h"
#include "platform/timers.h"
#include "platform/windows_api.h"
#include "sound_fixture.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/msg_box.h"

namespace {

using plat::SOSRESULT;

// A MIDI library double: a scripted driver list, every call logged, a result per call that a
// test can make fail, a done flag and the registered trigger function to fire.
struct FakeLibrary {
    // FindFirst and FindNext hand out these names in order. next indexes the following one, and
    // DetectInit resets it to 0.
    std::vector<std::string> drivers{"Alpha", "Beta", "Gamma"};
    size_t next = 0;
    std::vector<std::string> calls;
    // A result forced per export name; any name not listed returns 0.
    std::map<std::string, SOSRESULT> results;
    // What SongDone returns. StartSong clears it, and tests set it to 1 to say the song has
    // finished.
    SOSRESULT songDone = 0;
    // Captured in RegisterTrigger, so tests can fire it as (song handle 9, 0, trigger id).
    plat::SosTriggerFunction trigger = nullptr;
    std::vector<uint32_t> volumes;
    std::vector<uint32_t> branches;
    std::string initDriverName;
    // The first two bytes of the description handed to InitDriver, read little-endian. Fill zeroes
    // them, so any value here was written by the player.
    uint16_t initDriverWord = 0;
    // The bytes of the song record handed to InitSong, which show which theme was loaded.
    std::string song;

    // Logs the call and returns its forced result.
    SOSRESULT Call(const std::string& name) {
        calls.push_back(name);
        auto it = results.find(name);
        return it == results.end() ? 0 : it->second;
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
};

// Set in SetUp and cleared in TearDown; the plain function exports reach the fake only through it.
FakeLibrary* gFake = nullptr;

void Fill(plat::SosDriverDescription* d, const std::string& name) {
    *d = {};
    // room keeps the last byte of the description zero so the name stays terminated; a longer name
    // is cut to fit.
    const size_t room = plat::kSosDriverDescriptionSize - plat::kSosDriverNameOffset - 1;
    std::copy_n(name.begin(), std::min(room, name.size()), d->bytes + plat::kSosDriverNameOffset);
}

SOSRESULT DetectInit(uint32_t, uint32_t) {
    gFake->next = 0;
    return gFake->Call("DetectInit");
}
SOSRESULT DetectUnInit() {
    return gFake->Call("DetectUnInit");
}
SOSRESULT FindFirst(plat::SosDriverDescription* d) {
    SOSRESULT r = gFake->Call("FindFirst");
    // A forced error is returned as it is. An empty list reports 4, the same end-of-list result
    // that FindNext gives.
    if (r || gFake->drivers.empty()) return r ? r : 4;
    Fill(d, gFake->drivers[gFake->next++]);
    return 0;
}
SOSRESULT FindNext(plat::SosDriverDescription* d) {
    gFake->Call("FindNext");
    if (gFake->next >= gFake->drivers.size()) return 4;
    Fill(d, gFake->drivers[gFake->next++]);
    return 0;
}
SOSRESULT TimerInit(uint32_t) {
    return gFake->Call("TimerInit");
}
SOSRESULT TimerUnInit() {
    return gFake->Call("TimerUnInit");
}
SOSRESULT MidiInit(uint32_t, uint32_t) {
    return gFake->Call("MidiInit");
}
SOSRESULT MidiUnInit() {
    return gFake->Call("MidiUnInit");
}
SOSRESULT InitDriver(plat::SosDriverDescription* d, uint16_t* handle) {
    gFake->initDriverName = d->Name();
    gFake->initDriverWord = static_cast<uint16_t>(d->bytes[0] | (d->bytes[1] << 8));
    *handle = 5;
    return gFake->Call("InitDriver");
}
SOSRESULT UnInitDriver(uint32_t) {
    return gFake->Call("UnInitDriver");
}
SOSRESULT ResetDriver(uint32_t) {
    return gFake->Call("ResetDriver");
}
SOSRESULT SetActiveWindow(uint32_t, uint32_t) {
    return gFake->Call("SetActiveWindow");
}
SOSRESULT ReleaseDrivers() {
    return gFake->Call("ReleaseDrivers");
}
SOSRESULT AcquireDrivers() {
    return gFake->Call("AcquireDrivers");
}
SOSRESULT InitSong(plat::SosSongRecord* record, uint16_t* song) {
    gFake->song.assign(reinterpret_cast<const char*>(record->song), record->songSize);
    *song = 9;
    return gFake->Call("InitSong");
}
SOSRESULT UnInitSong(uint32_t) {
    return gFake->Call("UnInitSong");
}
SOSRESULT ResetSong(uint32_t, plat::SosSongRecord*) {
    return gFake->Call("ResetSong");
}
SOSRESULT StartSong(uint32_t) {
    // A started song is not done until a test sets songDone again.
    gFake->songDone = 0;
    return gFake->Call("StartSong");
}
SOSRESULT StopSong(uint32_t) {
    return gFake->Call("StopSong");
}
SOSRESULT StopAllSongs() {
    return gFake->Call("StopAllSongs");
}
SOSRESULT PauseSong(uint32_t, uint32_t) {
    return gFake->Call("PauseSong");
}
SOSRESULT ResumeSong(uint32_t) {
    return gFake->Call("ResumeSong");
}
SOSRESULT SongDone(uint32_t) {
    gFake->Call("SongDone");
    return gFake->songDone;
}
SOSRESULT RegisterTrigger(uint32_t, plat::SosTriggerFunction function) {
    gFake->trigger = function;
    return gFake->Call("RegisterTrigger");
}
SOSRESULT Branch(uint32_t, uint32_t id) {
    gFake->branches.push_back(id);
    return gFake->Call("Branch");
}
SOSRESULT MasterVolume(uint32_t volume) {
    gFake->volumes.push_back(volume);
    return gFake->Call("MasterVolume");
}
const char* ErrorString(SOSRESULT error) {
    // 77 gets its own text so the box test can tell it apart from other errors.
    return error == 77 ? "The song is broken." : "Some error.";
}

// leaveOut drops the export with exactly that name, giving a library that lacks one entry point.
std::vector<plat::CodeEntry> FakeEntries(const std::string& leaveOut = "") {
    auto e = [](const char* name, auto function) {
        return plat::CodeEntry{name, reinterpret_cast<plat::FARPROC>(function)};
    };
    std::vector<plat::CodeEntry> entries = {
        e("sosMIDIDetectInit", &DetectInit),
        e("sosMIDIDetectUnInit", &DetectUnInit),
        e("sosMIDIDetectFindFirst", &FindFirst),
        e("sosMIDIDetectFindNext", &FindNext),
        e("sosTIMERInitSystem", &TimerInit),
        e("sosTIMERUnInitSystem", &TimerUnInit),
        e("sosMIDIInitSystem", &MidiInit),
        e("sosMIDIUnInitSystem", &MidiUnInit),
        e("sosMIDIInitDriver", &InitDriver),
        e("sosMIDIUnInitDriver", &UnInitDriver),
        e("sosMIDIResetDriver", &ResetDriver),
        e("sosMIDISetActiveWindow", &SetActiveWindow),
        e("sosMIDIReleaseDrivers", &ReleaseDrivers),
        e("sosMIDIAcquireDrivers", &AcquireDrivers),
        e("sosMIDIInitSong", &InitSong),
        e("sosMIDIUnInitSong", &UnInitSong),
        e("sosMIDIResetSong", &ResetSong),
        e("sosMIDIStartSong", &StartSong),
        e("sosMIDIStopSong", &StopSong),
        e("sosMIDIStopAllSongs", &StopAllSongs),
        e("sosMIDIPauseSong", &PauseSong),
        e("sosMIDIResumeSong", &ResumeSong),
        e("sosMIDISongDone", &SongDone),
        e("sosMIDIRegisterTriggerFunction", &RegisterTrigger),
        e("sosMIDIBranchToSongID", &Branch),
        e("sosMIDISetMasterVolume", &MasterVolume),
        e("sosGetErrorString", &ErrorString),
    };
    std::erase_if(entries, [&](const plat::CodeEntry& c) { return leaveOut == c.name; });
    return entries;
}

// A segment table permitting the given segments of each section.
std::string Table(const std::map<int, std::vector<int>>& permitted, size_t size = 104) {
    // Byte 4 + 10 × section + segment is set to 1 to permit that segment; for example {2, {3, 5}}
    // sets bytes 27 and 29. Every other byte stays zero, which permits nothing.
    std::string table(size, '\0');
    for (const auto& [section, segments] : permitted)
        for (int g : segments)
            table[4 + 10 * section + g] = 1;
    return table;
}

class MusicTest : public testing::Test {
protected:
    static std::vector<plat::MessageBoxLog::Shown> AllBoxes() {
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().History();
    }
    // The boxes shown since the test began.
    std::vector<plat::MessageBoxLog::Shown> Boxes() const {
        const auto all = AllBoxes();
        // Skips the boxes counted before SetUp ran.
        return {all.begin() + static_cast<std::ptrdiff_t>(boxesBefore_), all.end()};
    }
    size_t boxesBefore_ = 0;
    void SetUp() override {
        gFake = &fake;
        installFiles_.emplace(pgFileManager, &files);
        // SetUp clears the driver name; tests that need a particular driver write one.
        settings.midiDriverName[0] = '\0';
        installSettings_.emplace(pgUserSettings, &settings);
        // Counts the boxes shown so far, so that Boxes() sees only this test's.
        boxesBefore_ = AllBoxes().size();
        // By default section 0 permits segments 1–3 and section 2 permits segments 3 and 5, and
        // every theme gets the same table.
        WriteThemes(Table({{0, {1, 2, 3}}, {2, {3, 5}}}));
    }
    void TearDown() override {
        CloseMusicDriver();
        // Frees until the binding is gone, and stops early if FreeMusicLibrary returns nonzero so
        // that a failing free cannot loop forever.
        while (plat::LibraryLoadCount("sos9505.dll") > 0 && FreeMusicLibrary() == 0 &&
               plat::LibraryLoadCount("sos9505.dll") > 0) {
        }
        // The module's flags are globals and would otherwise carry over into the next test.
        gMusicSection = gMusicPosition = gMusicRequestedId = gMusicEndRequest = 0;
        gMusicBranchRequested = gMusicSectionChangeRequested = 0;
        gMusicBranchPending = gMusicSegmentEnded = 0;
        gMusicSongLoaded = 0;
        files.CloseAll();
        installFiles_.reset();
        installSettings_.reset();
        gFake = nullptr;
    }

    void WriteThemes(const std::string& table) {
        // MUSIC.LS holds the songs and MUSICTBL.LS the matching tables. The tests load theme 0 as
        // PITheme1, theme 2 as LabSrch and theme 7 as Baksrch.
        ASSERT_TRUE(
            testkit::WriteLibraryFile(drive.Host("MUSIC.LS"), {{"PITheme1.hmi", "song one"},
                                                               {"LabSrch.hmi", "lab song"},
                                                               {"Baksrch.hmi", "last song"}}));
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive.Host("MUSICTBL.LS"),
            {{"PITheme1.tbl", table}, {"LabSrch.tbl", table}, {"Baksrch.tbl", table}}));
    }

    // Opens the driver and loads and starts theme 0.
    void Playing() {
        ASSERT_EQ(OpenMusicDriver(), 0);
        ASSERT_EQ(PlayMusicTheme(0), 0);
        StartMusic();
        // Clears the log so that later counts start after the song was started.
        fake.calls.clear();
    }

    FakeLibrary fake;
    // Registers the fake exports under sos9505.dll for the module's loader, before the drive and
    // files are built.
    plat::ScopedCodeLibrary library{"sos9505.dll", FakeEntries()};
    testkit::TempDrive drive{'C'};
    FileManager files{16};
    GameSettings settings{"wardhall.ini"};
    std::optional<testkit::ScopedInstall<FileManager>> installFiles_;
    std::optional<testkit::ScopedInstall<GameSettings>> installSettings_;
};

TEST_F(MusicTest, OpenChoosesTheNamedDriverAndListsTheRest) {
    // Beta is second in the list.
    std::snprintf(settings.midiDriverName, sizeof(settings.midiDriverName), "Beta");
    ASSERT_EQ(OpenMusicDriver(), 0);
    EXPECT_TRUE(IsMusicDriverOpen());
    EXPECT_EQ(fake.initDriverName, "Beta");
    // The player writes the chosen driver's list index, 1 for Beta, into the description's first
    // word.
    EXPECT_EQ(fake.initDriverWord, 1);
    EXPECT_EQ(GetMusicDriverHandle(), 5);
    EXPECT_STREQ(GetMusicDriverName(0), "Alpha");
    EXPECT_STREQ(GetMusicDriverName(2), "Gamma");
    // Indexes past the listed drivers give an empty name.
    EXPECT_STREQ(GetMusicDriverName(3), "");
    EXPECT_STREQ(GetMusicDriverName(10), "");
    EXPECT_EQ(OpenMusicDriver(), 0);  // already open
    EXPECT_EQ(fake.Count("InitDriver"), 1);
    // An open driver holds one load of the library, and closing gives it back.
    EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 1);
    EXPECT_EQ(CloseMusicDriver(), 0);
    EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 0);
    EXPECT_FALSE(IsMusicDriverOpen());
}

TEST_F(MusicTest, WithoutAMatchTheFirstDriverIsUsedAndAtMostNineAreListed) {
    fake.drivers.clear();
    for (int i = 0; i < 12; ++i)
        fake.drivers.push_back("Driver " + std::to_string(i));
    fake.drivers[1] = std::string(100, 'x');  // cut to 79 characters in the table
    std::snprintf(settings.midiDriverName, sizeof(settings.midiDriverName), "driver 3");  // case
    ASSERT_EQ(OpenMusicDriver(), 0);
    // The name compare keeps case, so "driver 3" matches nothing and the first driver is used.
    EXPECT_EQ(fake.initDriverName, "Driver 0");
    EXPECT_EQ(std::string(GetMusicDriverName(1)), std::string(79, 'x'));
    EXPECT_STREQ(GetMusicDriverName(8), "Driver 8");
    EXPECT_STREQ(GetMusicDriverName(9), "");
    // One FindFirst plus eight FindNext calls give nine names, and listing stops there although
    // three drivers remain.
    EXPECT_EQ(fake.Count("FindNext"), 8);
}

TEST_F(MusicTest, FailuresToOpenLeaveEveryOperationIdle) {
    struct Case {
        const char* call;
        SOSRESULT result;
    } cases[] = {{"DetectInit", 3},
                 {"FindFirst", 4},
                 {"DetectUnInit", 2},
                 {"TimerInit", 0x20005},
                 {"InitDriver", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case forces one step of opening to fail with its code.
        fake.results = {{c.call, c.result}};
        fake.calls.clear();
        EXPECT_EQ(OpenMusicDriver(), 1);
        EXPECT_EQ(GetLastMusicError(), c.result);
        EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 0);  // the binding is given back
        // After a failed open, every operation returns its idle value and reaches none of the
        // exports.
        EXPECT_EQ(PlayMusicTheme(0), 1);
        EXPECT_EQ(StartMusic(), 0u);
        EXPECT_EQ(StopMusic(), 0u);
        EXPECT_EQ(IsMusicDone(), 0);
        SetMusicVolume(50);
        ReleaseMusicDriver();
        EXPECT_EQ(
            fake.Count("StartSong") + fake.Count("MasterVolume") + fake.Count("ReleaseDrivers"), 0);
    }
    // A timer result whose upper half is 1 counts as success.
    fake.results = {{"TimerInit", 0x10003}};
    EXPECT_EQ(OpenMusicDriver(), 0);
}

TEST_F(MusicTest, MissingOrIncompleteLibraryOpensNothing) {
    {
        // With no library available under that name, the load reports it missing and open fails.
        plat::ScopedCodeLibrary missing("SOS9505.DLL", std::nullopt);
        EXPECT_EQ(LoadMusicLibrary(), kMusicLibraryMissing);
        EXPECT_EQ(OpenMusicDriver(), 1);
    }
    {
        plat::ScopedCodeLibrary partial("sos9505.dll", FakeEntries("sosMIDISongDone"));
        // A single missing export makes the whole library count as missing, and the partial
        // binding is released.
        EXPECT_EQ(LoadMusicLibrary(), kMusicLibraryMissing);
        EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 0);
    }
    EXPECT_EQ(LoadMusicLibrary(), 0u);
    EXPECT_EQ(LoadMusicLibrary(), 0u);
    EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 1);  // one binding, counted twice
    FreeMusicLibrary();
    EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 1);
    FreeMusicLibrary();
    EXPECT_EQ(plat::LibraryLoadCount("sos9505.dll"), 0);
}

TEST_F(MusicTest, VolumeScalesByASinglePrecisionFactor) {
    ASSERT_EQ(OpenMusicDriver(), 0);
    for (uint16_t v : {100, 79, 50, 0, 1})
        SetMusicVolume(v);
    // 0 and 1 come out unchanged, while 100, 79 and 50 are scaled up.
    EXPECT_EQ(fake.volumes, (std::vector<uint32_t>{126, 100, 63, 0, 1}));
}

TEST_F(MusicTest, PlayLoadsTheThemeWithoutStartingIt) {
    ASSERT_EQ(OpenMusicDriver(), 0);
    ASSERT_EQ(PlayMusicTheme(2), 0);
    EXPECT_EQ(fake.song, "lab song");
    EXPECT_EQ(gMusicSongLoaded, 1);
    EXPECT_NE(fake.trigger, nullptr);
    EXPECT_EQ(fake.Count("StartSong"), 0);
    EXPECT_EQ(fake.Count("StopSong"), 1);  // the previous song, blindly
    gMusicPosition = 44;
    gMusicBranchRequested = 1;
    StartMusic();
    // StartMusic rewinds the position to 0 and clears a branch request before starting the song.
    EXPECT_EQ(gMusicPosition, 0);
    EXPECT_EQ(gMusicBranchRequested, 0);
    EXPECT_EQ(fake.Count("StartSong"), 1);
}

TEST_F(MusicTest, ThemesThatCannotLoadAreRefused) {
    ASSERT_EQ(OpenMusicDriver(), 0);
    EXPECT_EQ(PlayMusicTheme(1), 1);  // no member
    EXPECT_EQ(PlayMusicTheme(8), 1);  // no such theme
    EXPECT_EQ(PlayMusicTheme(-1), 1);
    EXPECT_EQ(PlayMusicTheme(300), 1);
    EXPECT_EQ(gMusicSongLoaded, 0);
    // Themes that have no song are refused without a message box.
    EXPECT_TRUE(Boxes().empty());

    // A failing InitSong shows the library's error string in an OK box with an empty caption, and
    // records the code as the last error.
    fake.results = {{"InitSong", 77}};
    EXPECT_EQ(PlayMusicTheme(0), 1);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "The song is broken.");
    EXPECT_EQ(boxes[0].request.caption, "");
    EXPECT_EQ(boxes[0].request.flags, plat::MB_OK);
    EXPECT_EQ(GetLastMusicError(), 77u);
    EXPECT_EQ(gMusicSongLoaded, 0);
}

TEST_F(MusicTest, SegmentTablesAreCutOrZeroFilled) {
    // A long table keeps its first 104 bytes; a short one permits nothing past its end.
    std::string longTable = Table({{0, {4}}}, 300);
    // Byte 200 lies past the 104 bytes that are kept, so it has no effect.
    longTable[200] = 1;
    WriteThemes(longTable);
    files.CloseAll();
    Playing();
    gMusicSection = 0;
    gMusicPosition = 1;
    // Trigger 1 marks the segment ended, so NextMusicSegment draws from the permitted segments.
    fake.trigger(9, 0, 1);
    NextMusicSegment();
    // The only permitted piece is section 0 segment 4, giving id 4; elsewhere section 2 segment 5
    // gives 25, that is, 10 × section + segment.
    EXPECT_EQ(fake.branches, (std::vector<uint32_t>{4}));

    files.CloseAll();
    // A 10-byte table ends before section 0's segments could be permitted.
    WriteThemes(std::string(10, '\0'));
    files.CloseAll();
    ASSERT_EQ(PlayMusicTheme(0), 0);
    StartMusic();
    gMusicPosition = 1;
    fake.trigger(9, 0, 1);
    NextMusicSegment();  // section 0 now permits nothing: the music stops
    EXPECT_EQ(gMusicSongLoaded, 0);
}

TEST_F(MusicTest, TriggersRaiseOnlyTheFlagsTheyMayRaise) {
    Playing();
    // Trigger 0 raises the pending flag only under a branch request, and trigger 2 only under a
    // section-change request. Trigger 1 always marks the segment ended, 7 raises nothing, and
    // every trigger returns 1.
    struct Case {
        uint8_t branch, sectionChange, trigger;
        uint8_t pending, ended;
    } cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 2, 0, 0}, {0, 1, 2, 1, 0},
        {0, 1, 0, 0, 0}, {1, 1, 1, 0, 1}, {0, 0, 1, 0, 1}, {1, 1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.branch) << int(c.sectionChange) << int(c.trigger));
        gMusicBranchRequested = c.branch;
        gMusicSectionChangeRequested = c.sectionChange;
        gMusicBranchPending = 0;
        gMusicSegmentEnded = 0;
        EXPECT_EQ(fake.trigger(9, 0, c.trigger), 1u);
        EXPECT_EQ(gMusicBranchPending, c.pending);
        EXPECT_EQ(gMusicSegmentEnded, c.ended);
    }
}

TEST_F(MusicTest, BranchGoesToTheRequestedSegment) {
    Playing();
    // Firing trigger 0 under a branch request sets the pending flag. BranchToRequestedSegment then
    // branches to id 35, makes it the position and clears all three request flags.
    gMusicRequestedId = 35;
    gMusicBranchRequested = 1;
    gMusicSectionChangeRequested = 1;
    fake.trigger(9, 0, 0);
    ASSERT_EQ(gMusicBranchPending, 1);
    BranchToRequestedSegment();
    EXPECT_EQ(fake.branches, (std::vector<uint32_t>{35}));
    EXPECT_EQ(gMusicPosition, 35);
    EXPECT_EQ(gMusicBranchPending, 0);
    EXPECT_EQ(gMusicBranchRequested, 0);
    EXPECT_EQ(gMusicSectionChangeRequested, 0);
}

TEST_F(MusicTest, SegmentEndsStopBranchOrDrawAPermittedPiece) {
    Playing();
    // An ending segment stops the music.
    gMusicPosition = 18;
    gMusicSegmentEnded = 1;
    NextMusicSegment();
    EXPECT_EQ(fake.Count("StopSong"), 1);
    EXPECT_EQ(gMusicSongLoaded, 0);
    EXPECT_EQ(gMusicSegmentEnded, 0);

    // A requested end jump is taken once; afterwards the draw follows gMusicSection.
    ASSERT_EQ(PlayMusicTheme(0), 0);
    StartMusic();
    gMusicPosition = 23;
    gMusicSection = 2;
    gMusicRequestedId = 25;
    gMusicEndRequest = 1;
    gMusicBranchRequested = 1;
    NextMusicSegment();
    EXPECT_EQ(gMusicPosition, 25);
    EXPECT_EQ(gMusicEndRequest, 0);
    EXPECT_EQ(gMusicBranchRequested, 0);
    // Seeding makes the 40 draws below repeat from run to run.
    SeedRuntimeRand(1);
    for (int i = 0; i < 40; ++i) {
        gMusicPosition = 3;  // section 0's piece, yet the choice follows gMusicSection
        NextMusicSegment();
        EXPECT_TRUE(gMusicPosition == 23 || gMusicPosition == 25) << int(gMusicPosition);
    }
    EXPECT_EQ(fake.branches.front(), 25u);
    // 41 branches are the one requested jump plus 40 draws, and at least one draw picks 23.
    EXPECT_EQ(fake.branches.size(), 41u);
    EXPECT_NE(std::count(fake.branches.begin(), fake.branches.end(), 23u), 0);
}

TEST_F(MusicTest, SectionsBeyondTheTableAndFinishedSongs) {
    Playing();
    gMusicSection = 255;  // from a script's byte
    gMusicPosition = 1;
    NextMusicSegment();
    EXPECT_EQ(gMusicSongLoaded, 0);  // stopped rather than read past the table

    ASSERT_EQ(PlayMusicTheme(0), 0);
    StartMusic();
    fake.songDone = 1;
    gMusicSegmentEnded = 1;
    gMusicSection = 0;
    NextMusicSegment();
    EXPECT_EQ(gMusicSegmentEnded, 1);  // a finished song leaves the flag
    EXPECT_TRUE(fake.branches.empty());
    EXPECT_EQ(IsMusicDone(), 1);
}

TEST_F(MusicTest, FlagsForAGoneSongAreDropped) {
    gMusicBranchPending = 1;
    gMusicSegmentEnded = 1;
    gMusicState.themeLoaded = 1;  // loaded, but no driver: nothing is called
    BranchToRequestedSegment();
    NextMusicSegment();
    // Both flags are cleared even though no export was called.
    EXPECT_EQ(gMusicState.pendingBranch, 0);
    EXPECT_EQ(gMusicState.segmentEnd, 0);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(MusicTest, FocusLossMidSongRestartsTheThemeOnReturn) {
    Playing();
    // Theme 7 is Baksrch, whose song is "last song".
    ASSERT_EQ(PlayMusicTheme(7), 0);
    StartMusic();
    fake.calls.clear();
    ReleaseMusicDriver();
    EXPECT_EQ(fake.Count("StopSong"), 1);
    EXPECT_EQ(fake.Count("ReleaseDrivers"), 1);
    EXPECT_EQ(gMusicSongLoaded, 0);
    ReleaseMusicDriver();  // already released
    EXPECT_EQ(fake.Count("ReleaseDrivers"), 1);
    fake.song.clear();
    ReacquireMusicDriver();
    EXPECT_EQ(fake.Count("AcquireDrivers"), 1);
    // Reacquiring loads theme 7 again and starts it, because the release stopped a song that was
    // still playing.
    EXPECT_EQ(fake.song, "last song");  // theme 7 again
    EXPECT_EQ(fake.Count("StartSong"), 1);
    EXPECT_EQ(gMusicSongLoaded, 1);
    ReacquireMusicDriver();  // not released
    EXPECT_EQ(fake.Count("AcquireDrivers"), 1);
}

TEST_F(MusicTest, FocusLossAfterTheSongEndedRestartsNothing) {
    Playing();
    fake.songDone = 1;
    ReleaseMusicDriver();
    // A finished song is not stopped, but the drivers are still released.
    EXPECT_EQ(fake.Count("StopSong"), 0);
    EXPECT_EQ(fake.Count("ReleaseDrivers"), 1);
    ReacquireMusicDriver();
    EXPECT_EQ(fake.Count("AcquireDrivers"), 1);
    EXPECT_EQ(fake.Count("StartSong"), 0);
    // Since no song was playing at the release, nothing is reloaded or started.
    EXPECT_EQ(fake.Count("InitSong"), 0);
}

TEST_F(MusicTest, FailedReacquireStaysReleased) {
    Playing();
    ReleaseMusicDriver();
    fake.results = {{"AcquireDrivers", 3}};
    ReacquireMusicDriver();
    // A failed acquire leaves the driver released, so the next reacquire tries again and then
    // restarts the theme.
    EXPECT_EQ(fake.Count("StartSong"), 0);
    fake.results.clear();
    ReacquireMusicDriver();
    EXPECT_EQ(fake.Count("AcquireDrivers"), 2);
    EXPECT_EQ(fake.Count("StartSong"), 1);
}

TEST_F(MusicTest, CloseFailureKeepsTheSystemsUp) {
    Playing();
    fake.results = {{"UnInitDriver", 9}};
    // When UnInitDriver fails, close returns 1 with that code and skips the timer shutdown, yet
    // the driver counts as closed and the song as unloaded.
    EXPECT_EQ(CloseMusicDriver(), 1);
    EXPECT_EQ(GetLastMusicError(), 9u);
    EXPECT_EQ(fake.Count("TimerUnInit"), 0);
    EXPECT_FALSE(IsMusicDriverOpen());
    EXPECT_EQ(gMusicSongLoaded, 0);
    fake.results.clear();
    FreeMusicLibrary();
}

TEST_F(MusicTest, PauseResumeStopAndReload) {
    Playing();
    PauseMusic();
    ResumeMusic();
    EXPECT_EQ(StopMusic(), 0u);
    // StopMusic both stops and unloads the song.
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"PauseSong", "ResumeSong", "StopSong", "UnInitSong"}));
    // ReloadMusicTheme brings back theme 0, the last one played, and marks it loaded.
    ReloadMusicTheme();
    EXPECT_EQ(fake.song, "song one");
    EXPECT_EQ(gMusicSongLoaded, 1);
    EXPECT_EQ(ResetMusicSong(), 0u);
}

// The background pause over the MIDI double and a sound manager with one looping sound playing.
class BackgroundPauseTest : public MusicTest {
protected:
    void SetUp() override {
        MusicTest::SetUp();
        plat::ClearSoundRuntimeRecord();
        sound_.emplace(3, soundtest::Manual());
        installSound_.emplace(pgSound3D, &*sound_);
        // The sound loads into channel 0 and is then played.
        channel_ = sound_->LoadSound(tone_.source, -1, -1);
        ASSERT_EQ(channel_, 0);
        sound_->Play(channel_);
    }
    void TearDown() override {
        // Drops any pause still open before the sound manager it refers to goes away.
        ClearBackgroundPause();
        installSound_.reset();
        sound_.reset();
        MusicTest::TearDown();
    }
    // Reads sound_ directly, so it still works after installSound_ is reset.
    int SoundState() const { return sound_->GetState(channel_); }

    soundtest::OwnedSound<> tone_{4096 * 3};
    std::optional<Sound3D> sound_;
    std::optional<testkit::ScopedInstall<Sound3D>> installSound_;
    int channel_ = -1;
};

TEST_F(BackgroundPauseTest, NestedPausesHoldUntilTheLastResumeWhichRestartsTheTheme) {
    Playing();
    PauseBackground();
    EXPECT_EQ(SoundState(), kSoundPaused);
    // A first pause asks whether the song is done, then stops and unloads it, and pauses the
    // sound.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SongDone", "StopSong", "UnInitSong"}));
    fake.calls.clear();
    // An inner pause and its resume only move the count; the sound stays paused and no export is
    // called.
    PauseBackground();
    ResumeBackground();
    EXPECT_EQ(SoundState(), kSoundPaused);
    EXPECT_TRUE(fake.calls.empty());

    // A nonzero position shows that the restart rewinds.
    gMusicPosition = 23;
    ResumeBackground();
    EXPECT_EQ(SoundState(), kSoundPlaying);
    EXPECT_EQ(fake.Count("InitSong"), 1);
    EXPECT_EQ(fake.calls.back(), "StartSong");
    EXPECT_EQ(fake.song, "song one");
    EXPECT_EQ(gMusicPosition, 0);  // from the start of its first segment
}

TEST_F(BackgroundPauseTest, ResumeOrClearWithoutAPauseDoesNothing) {
    Playing();
    // With no pause open, a resume and a clear change nothing.
    ResumeBackground();
    ClearBackgroundPause();
    EXPECT_EQ(SoundState(), kSoundPlaying);
    EXPECT_TRUE(fake.calls.empty());
    // And a pause opened afterwards is a first one.
    PauseBackground();
    EXPECT_EQ(SoundState(), kSoundPaused);
    ResumeBackground();
    EXPECT_EQ(SoundState(), kSoundPlaying);
}

TEST_F(BackgroundPauseTest, APauseWhileNoSongPlaysResumesTheSoundsOnly) {
    Playing();
    fake.songDone = 1;
    PauseBackground();
    // With the song finished, the pause only asks SongDone, and the resume restarts nothing but
    // the sound.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SongDone"}));
    ResumeBackground();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SongDone"}));
    EXPECT_EQ(SoundState(), kSoundPlaying);
}

TEST_F(BackgroundPauseTest, ClearingFreesTheSoundsAndResumesNothing) {
    Playing();
    PauseBackground();
    PauseBackground();
    fake.calls.clear();
    // Clearing with two pauses open frees the sounds and drops the count without resuming
    // anything.
    ClearBackgroundPause();
    EXPECT_EQ(SoundState(), kSoundFree);
    ResumeBackground();
    EXPECT_TRUE(fake.calls.empty());
    // The flag went with the count: a pause over a finished song restarts nothing.
    fake.songDone = 1;
    PauseBackground();
    ResumeBackground();
    EXPECT_EQ(fake.Count("StartSong"), 0);
}

TEST_F(BackgroundPauseTest, WithoutASoundManagerOnlyTheMusicPauses) {
    Playing();
    // Without pgSound3D only the music is stopped and restarted, and the sound keeps playing as it
    // was.
    installSound_.reset();
    PauseBackground();
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SongDone", "StopSong", "UnInitSong"}));
    ResumeBackground();
    EXPECT_EQ(fake.calls.back(), "StartSong");
    EXPECT_EQ(SoundState(), kSoundPlaying);
}

// The dialog keeps its timer from WM_INITDIALOG to WM_DESTROY and answers 0 throughout.
TEST(MusicTimerDialogTest, KeepsAOneMillisecondTimerWhileOpen) {
    auto headless = std::make_unique<plat::HeadlessBackend>();
    plat::VirtualClock& clock = headless->Time();
    plat::ScopedBackend backend(std::move(headless));
    // Resets the message system at both ends, so no window or timer carries over between tests.
    plat::ResetMessageSystem();
    plat::WNDCLASS wc;
    wc.lpfnWndProc = plat::DefWindowProc;
    wc.lpszClassName = "MusicTimerTest";
    plat::RegisterClass(&wc);
    const plat::HWND dialog = plat::CreateWindow("MusicTimerTest", "", plat::WS_POPUP, 0, 0, 10, 10,
                                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    // No timer exists before WM_INITDIALOG.
    EXPECT_FALSE(plat::IsLiveTimerProc(dialog, 1, nullptr));
    EXPECT_EQ(MusicTimerDialogProc(dialog, plat::WM_INITDIALOG, 0, 0), 0);
    EXPECT_TRUE(plat::IsLiveTimerProc(dialog, 1, nullptr));
    // Advancing the virtual clock by 20 ms lets the 1 ms timer post a WM_TIMER, with id 1 in
    // wParam.
    clock.Advance(20);
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, dialog, plat::WM_TIMER, plat::WM_TIMER, plat::PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(MusicTimerDialogProc(dialog, plat::WM_TIMER, 1, 0), 0);
    // Handling a WM_TIMER leaves the timer running.
    EXPECT_TRUE(plat::IsLiveTimerProc(dialog, 1, nullptr));
    EXPECT_EQ(MusicTimerDialogProc(dialog, plat::WM_DESTROY, 0, 0), 0);
    EXPECT_FALSE(plat::IsLiveTimerProc(dialog, 1, nullptr));
    EXPECT_EQ(plat::KillTimer(dialog, 1), 0) << "already gone";
    plat::ResetMessageSystem();
}

}  // namespace
