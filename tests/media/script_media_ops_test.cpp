// The opcodes of sound effects, music, speech, remarks, movies and timed text, run from assembled
// programs against the real sound manager, music module (over the MIDI library stand-in), movie
// player (over recording players), speech caption box and timed-text caption track, on the
// virtual clock.
#include "media/script_media_ops.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "app/script_media_host.h"
#include "caption_fixture.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/run_flags.h"
#include "game/data_files.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "game/speaker_colors.h"
#include "interface/game_screen.h"
#include "interface/move_panel.h"
#include "interface/response_menu.h"
#include "media/caption_box.h"
#include "media/movie_captions.h"
#include "media/movie_player.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "platform/message_box.h"
#include "platform/midi_library.h"
#include "platform/resource_module.h"
#include "platform/sound_runtime.h"
#include "platform/virtual_keys.h"
#include "sound_fixture.h"
#include "testkit/library_writer.h"
#include "testkit/midi_calls.h"
#include "testkit/midi_writer.h"
#include "testkit/program_strings.h"
#include "testkit/recording_panels.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "testkit/sound_file_writer.h"
#include "windows/list_box.h"
#include "windows/resource32.h"

namespace {

using captiontest::Record;
using soundtest::Emitter;
using soundtest::OwnedSound;
using soundtest::PlayedBy;
using soundtest::RunSound;

// Each directory number pairs with a file number in the speech and movie tables and in PutSpeech;
// for example {kC05, 12} resolves to "C:\DATA\C05\C05.012", as the movie test checks.
constexpr int kR01 = 57;    // data directory "R01"
constexpr int kC05 = 5;     // data directory "C05"
constexpr int kSound = 96;  // data directory "SOUND"

// Counts StopMotion calls, so tests can check that a waited line or a movie halts movement exactly
// once (stops == 1).
class RecordingMovePanel : public MovePanel {
public:
    void StopMotion() override { ++stops; }
    int stops = 0;
};

// Keeps the argument of every EndMouseLook call and hands out its own move panel. A waited line
// leaves {1} and a movie leaves {0}, which lets tests tell the two paths apart.
class TestScreen : public testkit::RecordingGameScreen {
public:
    void EndMouseLook(int reenable) override { mouseLookEnds.push_back(reenable); }
    MovePanel* GetMovePanel() override { return &movePanel; }
    std::vector<int> mouseLookEnds;
    RecordingMovePanel movePanel;
};

// The pointer shapes set and the waits asked for, each wait done for real on the virtual clock
// after noting what the timed-text list shows as it begins.
class RecordingHost : public AppGameHost {
public:
    // One entry per wait: its length, its message filter, and the timed-text lines visible when it
    // began.
    struct Wait {
        int ms;
        int filter;
        std::vector<std::string> lines;
    };
    void SetPointer(int cursor) override { pointers.push_back(cursor); }
    // The list is read before delegating, so each entry shows what was on screen for that step.
    // With no list box the lines stay empty. The base call still spends the real time on the
    // virtual clock.
    void WaitWithMessages(int ms, int filter) override {
        Wait wait{ms, filter, {}};
        if (ListBox* list = TimedTextCaptions().listBox)
            for (int i = 0; i < list->GetCount(); ++i)
                wait.lines.push_back(list->ItemText(i));
        waits.push_back(wait);
        AppGameHost::WaitWithMessages(ms, filter);
    }
    std::vector<int> pointers;
    std::vector<Wait> waits;
};

// The room's sound records by world id; the pumps also answer the sound manager's refills, as
// its thread would.
class TestMediaHost : public AppScriptMediaHost {
public:
    // Returns null for an id the room lacks, which is how an effect naming an unknown sound ends
    // up playing nothing.
    const SoundSource3D* GetSoundSource(int id) override {
        auto it = sounds.find(id);
        return it == sounds.end() ? nullptr : &it->second->source;
    }
    // Refill events are serviced before the base pump runs, so streamed speech keeps feeding while
    // a line is waited on. savedBackground is overwritten on every pump, so it reflects the last
    // pump only.
    int PumpUntilSkip(int n) override {
        if (pgSound3D != nullptr) pgSound3D->ServiceRefillEvents();
        ++skipPumps;
        if (CaptionBox* box = SpeechCaptionBox()) savedBackground = box->HasSavedBackground();
        // The player presses and releases a key once the clock reaches keyAt.
        if (key != 0 && plat::GetTickCount() >= keyAt) {
            plat::PostMessage(nullptr, plat::WM_KEYDOWN, static_cast<plat::WPARAM>(key), 0);
            plat::PostMessage(nullptr, plat::WM_KEYUP, static_cast<plat::WPARAM>(key), 0);
            key = 0;
        }
        return AppScriptMediaHost::PumpUntilSkip(n);
    }
    // Sources are owned here, and GetSoundSource hands out pointers into these entries, so an
    // entry must stay in the map while a channel may use it.
    std::map<int, std::unique_ptr<OwnedSound<SoundSource3D>>> sounds;
    int skipPumps = 0;
    bool savedBackground = false;  // as the caption box had it during the last wait
    int key = 0;
    // Compared with plat::GetTickCount, which follows the virtual clock, so a value of start + 500
    // fires half a second into the wait.
    uint32_t keyAt = 0;
};

// What the recording movie dialog was handed.
struct Played {
    std::string path;
    int captions = 0;
    int openOption = 0;
};
// Globals because the player calls are plain function pointers with no context to carry state.
std::vector<Played> gPlayed;
int gMovieAnswer = 0;

// The returned answer becomes the movie result that JMOVIERES tests: 1 makes it jump, 0 does not.
int RecordDialog(const char* file, int, int captionsOn, int openOption, float, int, int) {
    gPlayed.push_back({file, captionsOn, openOption});
    return gMovieAnswer;
}
// The Smacker and close players record nothing and report 0; only the dialog call is checked.
int RecordSmacker(const char*, int, uint32_t, float, int, float) {
    return 0;
}
int RecordClose(int) {
    return 0;
}
// Installed in SetUp and removed with nullptr in TearDown, so no recording call outlives the
// fixture.
const MoviePlayerCalls kRecordingPlayers = {&RecordDialog, &RecordSmacker, &RecordClose};

// A segment table permitting the given segments of each section.
std::string Table(const std::map<int, std::vector<int>>& permitted) {
    // Sections take ten bytes each after a four-byte head, and a non-zero byte permits a segment:
    // section 1 segment 5 sets offset 4 + 10 + 5 = 19. Segments past 9 would land in the next
    // section's bytes.
    std::string table(kMusicSegmentTableSize, '\0');
    for (const auto& [section, segments] : permitted)
        for (int g : segments)
            table[4 + 10 * section + g] = 1;
    return table;
}

// A song that plays one note for a long time (minutes at the default tempo).
std::string LongSong() {
    testkit::MidiTrackWriter track;
    // The velocity-0 event at tick 100000 ends the note, so the song runs far longer than any test
    // drives it.
    track.Note(0, 0, 60, 100).Note(100000, 0, 60, 0).End(0);
    const std::vector<uint8_t> bytes = testkit::WriteMidiFile(0, 96, {track});
    return std::string(bytes.begin(), bytes.end());
}

// Members are built in declaration order and their ScopedInstalls undo in reverse, so the file
// manager exists before the sound manager, the player, the screen and the VM that use it. drive_,
// settings_, scoped_ and winMan_ come from CaptionFixture.
class ScriptMediaTest : public testing::Test, public captiontest::CaptionFixture {
protected:
    // One disc is mapped to C before ScanDiscDrives, so data paths resolve to "C:\DATA\...". The
    // volumes 80 and 60 give effect and speech intensities of 0.8 and 0.6. boxesBefore_ is taken
    // last, so Boxes() sees only this test's message boxes.
    void SetUp() override {
        ResetScriptMediaState();
        gGameState.ResetGame();
        gQuitGame = 0;
        gKeepResumeSave = 0;
        plat::ClearSoundRuntimeRecord();
        settings_.discMap[0] = 'C';
        settings_.discCount = 1;
        settings_.soundVolume = 80;
        settings_.movieVolume = 60;
        settings_.soundMute = 0;
        settings_.systemMute = 0;
        settings_.environSound = 1;
        settings_.videoType = 0;
        settings_.mciDisplay = 0;
        ScanDiscDrives();
        SetMoviePlayerCalls(&kRecordingPlayers);
        gPlayed.clear();
        gMovieAnswer = 0;
        boxesBefore_ = AllBoxes().size();
    }
    // The player calls are removed before the state reset, and the game state is reset last,
    // mirroring SetUp.
    void TearDown() override {
        SetMoviePlayerCalls(nullptr);
        ResetScriptMediaState();
        gQuitGame = 0;
        gKeepResumeSave = 0;
        gGameState.ResetGame();
    }

    // The code is wrapped in an entry point and a closing STOP. stopFlag is cleared because an
    // earlier Run, such as one with REMARK, may have left it set. A failed ASSERT returns only
    // from this helper.
    void Run(const std::string& code) {
        const ScriptAssembly a = AssembleScript("entry 0\n" + code + "\nSTOP\n");
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_EQ(vm_.LoadProgramBytes(a.program.data(), a.program.size()), 1);
        vm_.stopFlag = 0;
        ASSERT_EQ(vm_.GotoEntry(0, 1), 1);
        vm_.Run();
    }
    // Runs the code and tells whether it reached label "yes".
    bool Jumps(const std::string& code) {
        gGameState.SetByteVar(60, 0);
        Run(code + "\nSTOP\nyes: SETB 60 1");
        return gGameState.GetByteVar(60) == 1;
    }

    // Sound records: world id -> a tone of 'samples' samples; sound table position n -> id.
    void AddSound(int position, int id, size_t samples) {
        // A second call with the same id reuses the existing source. soundCount only grows:
        // AddSound(1, 7, ...) after position 0 makes it 2.
        if (!mediaHost_.sounds.count(id))
            mediaHost_.sounds[id] = std::make_unique<OwnedSound<SoundSource3D>>(samples, 4096, id);
        vm_.soundTable[position] = static_cast<uint8_t>(id);
        vm_.soundCount = std::max(vm_.soundCount, position + 1);
    }
    // One id per channel, -1 where a channel holds no script sound.
    std::vector<int> ChannelSounds() {
        std::vector<int> ids;
        for (int ch = 0; ch < kSoundChannelCount; ++ch)
            ids.push_back(ScriptSoundOnChannel(ch));
        return ids;
    }
    std::vector<int> States() {
        std::vector<int> states;
        for (int ch = 0; ch < kSoundChannelCount; ++ch)
            states.push_back(sound_.GetState(ch));
        return states;
    }
    // Reads the first emitter's model. Effects follow soundVolume / 100, so a volume of 80 gives
    // 0.8.
    float Intensity(int channel) { return Emitter(channel, 0).model.intensity; }

    // A speech file: a tone with a caption block whose first record shows at once.
    std::vector<int16_t> PutSpeech(int directory, int file, size_t samples,
                                   const std::string& caption, int seed = 3) {
        // The seed changes the tone, so different files' samples can be told apart. The tone is
        // returned so a test can compare it with what the channel played.
        std::vector<int16_t> tone = testkit::TestTone(samples, seed);
        testkit::CaptionEntrySpec entry;
        entry.records = {Record(0, caption, 1)};
        testkit::FooterBlockSpec block;
        block.data = testkit::WriteCaptionBlock(11, {entry});
        const std::vector<uint8_t> bytes =
            testkit::WriteFooterFile(testkit::WriteSoundFile(tone, 2000), {block});
        std::string path;
        // The file is written wherever DataFilePath puts it, minus the drive prefix, so the opcode
        // finds it on the temporary drive.
        EXPECT_EQ(DataFilePath(directory, file, path), 1);
        drive_.Put(HostPath(path), std::string(bytes.begin(), bytes.end()));
        return tone;
    }
    // "C:\DATA\R01\R01.003" -> "DATA/R01/R01.003".
    static std::string HostPath(std::string path) {
        // Drops the three characters of "C:\" and turns backslashes into the host's separators.
        path = path.substr(3);
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    CaptionBox* Captions() { return screen_.GetCaptionBox(); }
    std::string CaptionText() {
        const char* text = Captions()->GetText();
        return text != nullptr ? text : "";
    }
    // The back end's whole history. Boxes() slices off everything logged before SetUp finished.
    static std::vector<plat::MessageBoxLog::Shown> AllBoxes() {
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().History();
    }
    std::vector<plat::MessageBoxLog::Shown> Boxes() const {
        const auto all = AllBoxes();
        return {all.begin() + static_cast<std::ptrdiff_t>(boxesBefore_), all.end()};
    }
    // The virtual clock that waits advance and GetTickCount reads.
    plat::VirtualClock& Clock() {
        return static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time();
    }

    size_t boxesBefore_ = 0;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    testkit::ScopedProgramStrings strings_;  // the boxes' texts as the program ships them
    Sound3D sound_{3, soundtest::Manual()};
    testkit::ScopedInstall<Sound3D> installSound_{pgSound3D, &sound_};
    MoviePlayer player_;
    testkit::ScopedInstall<MoviePlayer> installPlayer_{pgMoviePlayer, &player_};
    TestScreen screen_;
    testkit::ScopedInstall<GameScreen> installScreen_{pgGameScreen, &screen_};
    ScopedGameServices services_;
    RecordingHost host_;
    ScopedGameHost installHost_{host_};
    TestMediaHost mediaHost_;
    ScopedScriptMediaHost installMediaHost_{mediaHost_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
};

// ---- sound effects ----

TEST_F(ScriptMediaTest, EffectsPlayOnFreeChannelsAtTheEffectVolumeAndAreFreedByTheirSound) {
    // Two SFX 0 take channels 0 and 1 and SFX 1 takes channel 2, because each effect goes to the
    // lowest free channel.
    AddSound(0, 5, 50000);
    AddSound(1, 7, 50000);
    Run("SFX 0\nSFX 0\nSFX 1");
    EXPECT_EQ(ChannelSounds(), (std::vector<int>{5, 5, 7, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(States(), (std::vector<int>{1, 1, 1, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_FLOAT_EQ(Intensity(0), 0.8f);
    // Every channel of the sound is freed, not only the first.
    Run("SFX_FREE 0");
    EXPECT_EQ(ChannelSounds(), (std::vector<int>{-1, -1, 7, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(States(), (std::vector<int>{3, 3, 1, 3, 3, 3, 3, 3, 3, 3}));
    // A position past the table and a sound the room does not have play nothing.
    vm_.soundTable[2] = 9;
    vm_.soundCount = 3;
    Run("SFX 2\nSFX 40\nSFX_FREE 40");
    EXPECT_EQ(ChannelSounds(), (std::vector<int>{-1, -1, 7, -1, -1, -1, -1, -1, -1, -1}));
    // SFX 0 lands on channel 0 again, the lowest free channel, before SFX_FREEALL empties all ten.
    Run("SFX 0\nSFX_FREEALL");
    EXPECT_EQ(ChannelSounds(), std::vector<int>(10, -1));
    EXPECT_EQ(States(), std::vector<int>(10, 3));
}

TEST_F(ScriptMediaTest, AnEffectWithNoFreeChannelPlaysNothingAndLeavesTheTableAlone) {
    AddSound(0, 5, 50000);
    AddSound(1, 7, 50000);
    std::string code;
    // Ten SFX 0 fill all ten channels, so the eleventh request, SFX 1, finds none free.
    for (int i = 0; i < 10; ++i)
        code += "SFX 0\n";
    Run(code + "SFX 1");
    EXPECT_EQ(ChannelSounds(), std::vector<int>(10, 5));
    EXPECT_EQ(States(), std::vector<int>(10, 1));
}

TEST_F(ScriptMediaTest, AmbientLoopsZeroMeansEndlessAndTheSettingCanSilenceIt) {
    AddSound(0, 5, 3000);
    // The three requests take channels 0, 1 and 2. 3000 * 4 samples is four loops' worth: enough
    // to finish the one-loop and two-loop channels while the endless one plays on.
    Run("AMBIENT 0 0\nSFX 0\nAMBIENT 0 2");
    EXPECT_EQ(ChannelSounds(), (std::vector<int>{5, 5, 5, -1, -1, -1, -1, -1, -1, -1}));
    RunSound(sound_, 3000 * 4);
    EXPECT_EQ(sound_.GetState(0), kSoundPlaying) << "endless";
    EXPECT_EQ(sound_.GetState(1), kSoundFree) << "one loop";
    EXPECT_EQ(sound_.GetState(2), kSoundFree) << "two loops";
    // Two loops of a 3000-sample sound give 6000 samples.
    EXPECT_EQ(PlayedBy(Emitter(2, 0).id).size(), 6000u);

    sound_.FreeAll();
    ResetScriptMediaState();
    // With environSound 0, AMBIENT takes no channel, even for an endless loop.
    settings_.environSound = 0;
    Run("AMBIENT 0 0");
    EXPECT_EQ(ChannelSounds(), std::vector<int>(10, -1));
    EXPECT_EQ(sound_.GetState(0), kSoundFree);
}

// Effects follow soundVolume / 100 and speech follows movieVolume / 100; either mute gives 0 for
// both. The trace key 80 * 1000 + 60 = 80060 names the case.
TEST_F(ScriptMediaTest, VolumesOfEffectsAndSpeech) {
    struct Case {
        int volume, movieVolume, systemMute, digiMute;
        float effect, speech;
    };
    const Case cases[] = {
        {100, 100, 0, 0, 1.0f, 1.0f}, {80, 60, 0, 0, 0.8f, 0.6f}, {25, 50, 0, 0, 0.25f, 0.5f},
        {80, 60, 1, 0, 0.0f, 0.0f},   {80, 60, 0, 1, 0.0f, 0.0f}, {0, 0, 0, 0, 0.0f, 0.0f},
    };
    AddSound(0, 5, 50000);
    PutSpeech(kR01, 3, 50000, "hello");
    vm_.speechFiles[4] = {kR01, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume * 1000 + c.movieVolume);
        settings_.soundVolume = c.volume;
        settings_.movieVolume = c.movieVolume;
        settings_.systemMute = c.systemMute;
        settings_.soundMute = c.digiMute;
        // The effect goes to channel 0 and the line to the stream channel, so one Run checks both
        // intensities.
        Run("SFX 0\nSAY_ASYNC 4");
        EXPECT_FLOAT_EQ(Intensity(0), c.effect);
        EXPECT_FLOAT_EQ(Intensity(kStreamChannel), c.speech);
        sound_.FreeAll();
        ResetScriptMediaState();
    }
}

// ---- music ----

class ScriptMusicTest : public ScriptMediaTest {
public:
    // Fields in the order Now and Set map them: marker0 is gMusicBranchRequested, end is
    // gMusicEndRequest, and marker2 is gMusicSectionChangeRequested.
    struct Music {
        int section, position, requested, marker0, end, marker2;
        bool operator==(const Music&) const = default;
    };

protected:
    void SetUp() override {
        ScriptMediaTest::SetUp();
        plat::ResetMidiLibrary();
        // Section 0 permits segments 1 to 3, section 1 permits 0, 1 and 5, section 2 permits only
        // 1, and section 3 permits none. Both songs share this table.
        const std::string table = Table({{0, {1, 2, 3}}, {1, {0, 1, 5}}, {2, {1}}, {3, {}}});
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("MUSIC.LS"), {{"PITheme1.hmi", LongSong()}, {"LabSrch.hmi", LongSong()}}));
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("MUSICTBL.LS"),
                                              {{"PITheme1.tbl", table}, {"LabSrch.tbl", table}}));
        ASSERT_EQ(OpenMusicDriver(), 0);
    }
    // The music globals persist across tests, so every one is zeroed before the library is reset.
    void TearDown() override {
        CloseMusicDriver();
        gMusicSection = gMusicPosition = gMusicRequestedId = gMusicEndRequest = 0;
        gMusicBranchRequested = gMusicSectionChangeRequested = 0;
        gMusicBranchPending = gMusicSegmentEnded = 0;
        plat::ResetMidiLibrary();
        ScriptMediaTest::TearDown();
    }
    // The library calls of that name since the last clear, without their times.
    static std::vector<std::string> Calls(const std::string& name) {
        return testkit::MidiCalls(name);
    }
    static Music Now() {
        return {gMusicSection,         gMusicPosition,   gMusicRequestedId,
                gMusicBranchRequested, gMusicEndRequest, gMusicSectionChangeRequested};
    }
    static void Set(const Music& m) {
        gMusicSection = static_cast<uint8_t>(m.section);
        gMusicPosition = static_cast<uint8_t>(m.position);
        gMusicRequestedId = static_cast<uint8_t>(m.requested);
        gMusicBranchRequested = static_cast<uint8_t>(m.marker0);
        gMusicEndRequest = static_cast<uint8_t>(m.end);
        gMusicSectionChangeRequested = static_cast<uint8_t>(m.marker2);
    }
};

// gtest finds this by argument lookup in the type's namespace. The three flags print run together,
// so {1, 10, 15, 1, 0, 0} shows "flags 100".
void PrintTo(const ScriptMusicTest::Music& m, std::ostream* out) {
    *out << "{section " << m.section << ", position " << m.position << ", requested " << m.requested
         << ", flags " << m.marker0 << m.end << m.marker2 << "}";
}

TEST_F(ScriptMusicTest, ThemesLoadStartPauseResumeAndStop) {
    Run("MUS_LOAD 2");
    EXPECT_EQ(vm_.currentMusicTheme, 2);
    EXPECT_EQ(gMusicSongLoaded, 1);
    // MUS_LOAD initialises the song but must not start it.
    EXPECT_TRUE(Calls("sosMIDIStartSong").empty()) << "loaded, not started";
    // A theme past the eight is refused before anything changes.
    plat::ClearMidiCallLog();
    Run("MUS_LOAD 8\nMUS_LOAD 65535");
    EXPECT_EQ(vm_.currentMusicTheme, 2);
    EXPECT_TRUE(Calls("sosMIDIInitSong").empty());
    EXPECT_EQ(gMusicSongLoaded, 1);

    // The stale position 14 shows that MUS_START resets the position to 0.
    gMusicPosition = 14;
    Run("MUS_START");
    EXPECT_EQ(Calls("sosMIDIStartSong").size(), 1u);
    EXPECT_EQ(gMusicPosition, 0);
    EXPECT_TRUE(Jumps("JMUSIC yes")) << "playing";
    Run("MUS_PAUSE\nMUS_RESUME");
    EXPECT_EQ(Calls("sosMIDIPauseSong").size(), 1u);
    EXPECT_EQ(Calls("sosMIDIResumeSong").size(), 1u);
    Run("MUS_STOP");
    EXPECT_EQ(Calls("sosMIDIStopSong").size(), 1u);
    EXPECT_FALSE(Jumps("JMUSIC yes")) << "done";

    Run("MUS_LOAD 0");
    // MUS_RESTART must clear all six fields, flags included, and start the song a second time.
    Set({0, 0, 0, 1, 1, 1});
    Run("MUS_RESTART");
    EXPECT_EQ(Calls("sosMIDIStartSong").size(), 2u);
    EXPECT_EQ(Now(), (Music{0, 0, 0, 0, 0, 0}));
}

TEST_F(ScriptMusicTest, SectionChangesAndSegmentChoicesFollowTheTable) {
    Run("MUS_LOAD 0\nMUS_START");
    struct Case {
        const char* code;
        Music before;
        Music after;
    };
    // Positions are section * 10 + segment: "MUS_SECTION 3" selects section 2, whose first
    // permitted segment is 1, giving 21.
    const Case cases[] = {
        // 35: the section named is the current one: nothing.
        {"MUS_SECTION 1", {0, 2, 2, 0, 0, 0}, {0, 2, 2, 0, 0, 0}},
        // Segment 0 of section 1 is permitted.
        {"MUS_SECTION 2", {0, 2, 2, 0, 0, 0}, {1, 10, 10, 1, 0, 1}},
        // Section 2 has no segment 0 but a segment 1.
        {"MUS_SECTION 3", {0, 2, 2, 0, 0, 0}, {2, 21, 21, 1, 0, 1}},
        // Section 3 permits neither: nothing changes.
        {"MUS_SECTION 4", {0, 2, 2, 0, 0, 0}, {0, 2, 2, 0, 0, 0}},
        // Sections 0 and past the table name nothing.
        {"MUS_SECTION 0", {1, 12, 12, 0, 0, 0}, {1, 12, 12, 0, 0, 0}},
        {"MUS_SECTION 11", {1, 12, 12, 0, 0, 0}, {1, 12, 12, 0, 0, 0}},
        // 96-98 in section 1 (segments 0, 1 and 5).
        {"MUS_AT_MARK0 5", {1, 10, 10, 0, 0, 0}, {1, 10, 15, 1, 0, 0}},
        {"MUS_AT_END 8", {1, 10, 10, 0, 0, 0}, {0, 10, 8, 0, 1, 0}},
        {"MUS_AT_MARK2 3", {1, 10, 10, 0, 0, 0}, {1, 10, 11, 0, 0, 1}},
        {"MUS_AT_MARK0 0", {2, 21, 21, 0, 0, 0}, {0, 21, 0, 1, 0, 0}},
        {"MUS_AT_END 9", {1, 10, 10, 0, 0, 0}, {0, 10, 9, 0, 1, 0}},
        // A segment number past a section's ten: nothing.
        {"MUS_AT_END 12", {1, 10, 10, 0, 0, 0}, {1, 10, 10, 0, 0, 0}},
        {"MUS_AT_MARK0 200", {1, 10, 10, 0, 0, 0}, {1, 10, 10, 0, 0, 0}},
    };
    // Each case sets all six fields, runs one opcode and compares all six, so any field it must
    // leave alone is checked as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Set(c.before);
        Run(c.code);
        EXPECT_EQ(Now(), c.after);
    }
}

TEST_F(ScriptMusicTest, ABranchJumpsAtOnceAndBadOperandsAreRefused) {
    Run("MUS_LOAD 0\nMUS_START");
    plat::ClearMidiCallLog();
    // Set flags are present before the branch, to show that MUS_BRANCH clears them.
    Set({0, 1, 1, 1, 0, 1});
    Run("MUS_BRANCH 3 4");
    // MUS_BRANCH 3 4 means section 2, segment 4, giving position 24 with the three flags cleared,
    // and the library is told to branch to 24.
    EXPECT_EQ(Now(), (Music{2, 24, 24, 0, 0, 0}));
    ASSERT_EQ(Calls("sosMIDIBranchToSongID").size(), 1u);
    EXPECT_NE(Calls("sosMIDIBranchToSongID")[0].find(", 24)"), std::string::npos);
    // Section 0, section 11 and segment 10 are all refused, so there is no second library branch.
    Run("MUS_BRANCH 0 4\nMUS_BRANCH 11 1\nMUS_BRANCH 2 10");
    EXPECT_EQ(Now(), (Music{2, 24, 24, 0, 0, 0}));
    EXPECT_EQ(Calls("sosMIDIBranchToSongID").size(), 1u);
}

TEST_F(ScriptMusicTest, SegmentEightRequestedAtTheEndEndsTheMusicAfterIt) {
    Run("MUS_LOAD 0\nMUS_START\nMUS_SECTION 2");
    // The section change is taken at the next kind-2 marker.
    BranchToRequestedSegment();
    EXPECT_EQ(gMusicPosition, 10);
    Run("MUS_AT_END 8");
    plat::ClearMidiCallLog();
    gMusicSegmentEnded = 1;
    NextMusicSegment();
    // With the end request for 8, the segment's end branches to position 8 rather than choosing
    // from section 1.
    EXPECT_EQ(gMusicPosition, 8);
    ASSERT_EQ(Calls("sosMIDIBranchToSongID").size(), 1u);
    EXPECT_NE(Calls("sosMIDIBranchToSongID")[0].find(", 8)"), std::string::npos);
    // The next end after segment 8 stops the song and unloads it.
    gMusicSegmentEnded = 1;
    NextMusicSegment();
    EXPECT_EQ(Calls("sosMIDIStopSong").size(), 1u);
    EXPECT_EQ(gMusicSongLoaded, 0);
}

// ---- speech ----

TEST_F(ScriptMediaTest, ALineStartsWithItsCaptionsAndTheRunGoesOn) {
    PutSpeech(kR01, 3, 40000, "Hello there");
    vm_.speechFiles[4] = {kR01, 3};
    // SAY_ASYNC lets the run continue, so SETB runs, and it neither changes the pointer nor ends
    // mouse look.
    Run("SAY_ASYNC 4\nSETB 50 1");
    EXPECT_EQ(gGameState.GetByteVar(50), 1);
    EXPECT_EQ(gLastSpeechLine, 4);
    EXPECT_EQ(vm_.speechChannel, kStreamChannel);
    EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundPlaying);
    EXPECT_EQ(Captions()->Channel(), kStreamChannel);
    EXPECT_EQ(CaptionText(), "Hello there");
    EXPECT_FALSE(Captions()->HasSavedBackground());
    EXPECT_TRUE(host_.pointers.empty());
    EXPECT_TRUE(screen_.mouseLookEnds.empty());
}

TEST_F(ScriptMediaTest, TheOneShotVolumeServesTheNextLineOnly) {
    PutSpeech(kR01, 3, 40000, "a");
    vm_.speechFiles[4] = {kR01, 3};
    settings_.movieVolume = 50;
    // VOL_NEXT 40 with movieVolume 50 gives 0.4 * 0.5 = 0.2 for one line only; the next line is
    // back at 0.5. VOL_DEFAULT 70 gives 0.7 * 0.5 = 0.35.
    Run("VOL_NEXT 40\nSAY_ASYNC 4");
    EXPECT_FLOAT_EQ(Intensity(kStreamChannel), 0.2f);
    Run("SAY_ASYNC 4");
    EXPECT_FLOAT_EQ(Intensity(kStreamChannel), 0.5f);
    Run("VOL_DEFAULT 70\nSAY_ASYNC 4");
    EXPECT_FLOAT_EQ(Intensity(kStreamChannel), 0.35f);
}

TEST_F(ScriptMediaTest, TheFirstLineLeavesAnEffectOnChannelZeroAlone) {
    AddSound(0, 5, 50000);
    PutSpeech(kR01, 3, 40000, "a");
    vm_.speechFiles[4] = {kR01, 3};
    // speechChannel starts at 0, yet the line goes to the stream channel, so the effect on channel
    // 0 keeps playing.
    ASSERT_EQ(vm_.speechChannel, 0);
    Run("SFX 0\nSAY_ASYNC 4");
    EXPECT_EQ(sound_.GetState(0), kSoundPlaying);
    EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundPlaying);
}

TEST_F(ScriptMediaTest, AWaitedLinePlaysToItsEndUnderTheWaitCursor) {
    const std::vector<int16_t> tone = PutSpeech(kR01, 3, 30000, "Wait for me");
    vm_.speechFiles[7] = {kR01, 3};
    const uint32_t start = Clock().Peek();
    Run("SAY 7\nSETB 50 1");
    EXPECT_EQ(gGameState.GetByteVar(50), 1);
    EXPECT_EQ(screen_.mouseLookEnds, std::vector<int>{1});
    EXPECT_EQ(screen_.movePanel.stops, 1);
    EXPECT_EQ(host_.pointers, (std::vector<int>{6, 5}));
    EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(PlayedBy(Emitter(kStreamChannel, 0).id), tone);
    // 30000 samples at 22050 a second take at least 1360 ms of virtual time.
    EXPECT_GE(Clock().Peek() - start, 30000u * 1000u / 22050u);
    EXPECT_GT(mediaHost_.skipPumps, 0);
    EXPECT_TRUE(mediaHost_.savedBackground) << "in a room";
    // The caption box was stopped after the wait.
    EXPECT_EQ(Captions()->RecordCount(), 0);
    EXPECT_EQ(CaptionText(), "");
    EXPECT_EQ(files_.OpenCount(), 0);

    // In a character scene the box keeps nothing of the screen.
    gGameState.SetByte(kSceneActiveOffset, 1);
    Run("SAY 7");
    EXPECT_FALSE(mediaHost_.savedBackground);
}

TEST_F(ScriptMediaTest, EscapeReleasedEndsAWaitedLine) {
    // 200000 samples last about 9070 ms, so a key that does not skip leaves the wait running well
    // past at + 8500.
    const std::vector<int16_t> tone = PutSpeech(kR01, 3, 200000, "long");
    vm_.speechFiles[7] = {kR01, 3};
    for (int key : {int{'A'}, int{plat::VK_ESCAPE}, int{plat::VK_SPACE}}) {
        SCOPED_TRACE(key);
        host_.pointers.clear();
        const uint32_t at = Clock().Peek() + 500;
        mediaHost_.key = key;
        mediaHost_.keyAt = at;
        Run("SAY 7");
        EXPECT_EQ(host_.pointers, (std::vector<int>{6, 5}));
        EXPECT_NE(sound_.GetState(kStreamChannel), kSoundPlaying);
        if (key == 'A') {
            EXPECT_GE(Clock().Peek(), at + 8500) << "another key does not skip";
        } else {
            EXPECT_LT(Clock().Peek(), at + 100);
            EXPECT_EQ(files_.OpenCount(), 0) << "the stopped stream closed its file";
        }
        // Cleared so each key's pass starts from an empty sound-runtime record.
        plat::ClearSoundRuntimeRecord();
    }
    (void)tone;
}

TEST_F(ScriptMediaTest, ALineThatNeverOpensIsTriedFourTimesAndPlaysNothing) {
    // Without a window manager the boxes go to the platform's, which the back end logs.
    testkit::ScopedInstall<WinMan> noWindows(pgWinMan, nullptr);
    // File 44 is absent, so every open fails. Exactly four File Error boxes appear, and the line
    // is still recorded as the last one spoken.
    vm_.speechFiles[9] = {kR01, 44};  // not on the disc
    Run("SAY 9");
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    for (const auto& box : boxes)
        EXPECT_EQ(box.request.caption, "File Error");
    EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(Captions()->RecordCount(), 0);
    EXPECT_EQ(CaptionText(), "");
    EXPECT_EQ(host_.pointers, (std::vector<int>{6, 5}));
    EXPECT_EQ(gLastSpeechLine, 9);
}

TEST_F(ScriptMediaTest, LinesOutsideTheTableOrInNoDataDirectoryAreRefused) {
    // 120 and -3 are not data directories, and 230 lies outside the speech table. None of them
    // shows a box or stops the run, yet 230 still becomes the last line.
    vm_.speechFiles[6] = {120, 1};
    vm_.speechFiles[8] = {-3, 1};
    Run("SAY_ASYNC 6\nSAY_ASYNC 8\nSAY 230\nSETB 50 1");
    EXPECT_EQ(gGameState.GetByteVar(50), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(gLastSpeechLine, 230);
}

TEST_F(ScriptMediaTest, RemarksCycleThroughThreeFilesWhenAnItemWasUsed) {
    // Each remark file gets its own seed, so the four runs play tones that differ as well as
    // captions that differ.
    for (int k = 0; k < 3; ++k)
        PutSpeech(kSound, 20 + k, 20000, "remark " + std::to_string(20 + k), k + 1);
    std::vector<std::string> heard;
    vm_.currentVerb = kVerbUseItem;
    for (int i = 0; i < 4; ++i) {
        // REMARK stops the run even when it speaks, so SETB 50 is never reached. The files cycle
        // 20, 21, 22, 20, leaving the counter at 1 after four remarks.
        Run("REMARK\nSETB 50 1");
        EXPECT_EQ(gGameState.GetByteVar(50), 0) << "the run stops";
        EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundPlaying);
        heard.push_back(CaptionText());
    }
    EXPECT_EQ(heard,
              (std::vector<std::string>{"remark 20", "remark 21", "remark 22", "remark 20"}));
    EXPECT_EQ(GenericRemarkCounter(), 1);
    // Any other verb only stops the run.
    sound_.FreeAll();
    // Any other verb sets stopFlag and plays nothing, and the counter stays at 1.
    vm_.currentVerb = kVerbLook;
    Run("REMARK\nSETB 50 1");
    EXPECT_EQ(gGameState.GetByteVar(50), 0);
    EXPECT_EQ(vm_.stopFlag, 1);
    EXPECT_EQ(sound_.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(GenericRemarkCounter(), 1);
}

// ---- movies ----

TEST_F(ScriptMediaTest, AMoviePlaysWithTheCaptionSettingAndTheOpenOption) {
    drive_.Put("DATA/C05/C05.012", "movie bytes");
    vm_.movieFiles[2] = {kC05, 12};
    settings_.captioning = 1;
    // Byte variable 218 is handed to the player as the open option and is cleared once the movie
    // has played.
    gGameState.SetByteVar(218, 3);
    gMovieAnswer = 1;
    EXPECT_TRUE(Jumps("MOVIE 2\nJMOVIERES yes"));
    ASSERT_EQ(gPlayed.size(), 1u);
    EXPECT_EQ(gPlayed[0].path, "C:\\DATA\\C05\\C05.012");
    EXPECT_EQ(gPlayed[0].captions, 1);
    EXPECT_EQ(gPlayed[0].openOption, 3);
    EXPECT_EQ(gGameState.GetByteVar(218), 0);
    EXPECT_EQ(vm_.lastMovieResult, 1);
    EXPECT_EQ(screen_.mouseLookEnds, std::vector<int>{0});
    EXPECT_EQ(screen_.movePanel.stops, 1);
    EXPECT_EQ(files_.OpenCount(), 0) << "the proving open was closed";
    EXPECT_EQ(screen_.GetResponseMenu()->Snapshot(), nullptr)
        << "the choice is not in the notebook";

    // A movie the viewer let run while the choice waits in the notebook: a new snapshot.
    gMovieAnswer = 0;
    settings_.captioning = 0;
    // With choices in the notebook and answer 0, a 640 by 480 snapshot is taken for the response
    // menu.
    vm_.choicesInNotebook = 1;
    EXPECT_FALSE(Jumps("MOVIE 2\nJMOVIERES yes"));
    ASSERT_EQ(gPlayed.size(), 2u);
    EXPECT_EQ(gPlayed[1].captions, 0);
    EXPECT_EQ(gPlayed[1].openOption, 0);
    const Canvas* snapshot = screen_.GetResponseMenu()->Snapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->width, 640);
    EXPECT_EQ(snapshot->height, 480);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScriptMediaTest, AMissingMovieIsTriedFourTimesThenReportedAndNotPlayed) {
    // Without a window manager the boxes go to the platform's, which the back end logs.
    testkit::ScopedInstall<WinMan> noWindows(pgWinMan, nullptr);
    vm_.movieFiles[3] = {kC05, 13};
    // A result of 1 from before shows that a failed movie leaves lastMovieResult untouched.
    vm_.lastMovieResult = 1;
    Run("MOVIE 3");
    EXPECT_TRUE(gPlayed.empty());
    const auto boxes = Boxes();
    // Four File Error retries, then one OK box with an empty caption reading "File not found".
    ASSERT_EQ(boxes.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boxes[i].request.caption, "File Error");
    EXPECT_EQ(boxes[4].request.text, "File not found");
    EXPECT_EQ(boxes[4].request.caption, "");
    EXPECT_EQ(boxes[4].request.flags, plat::MB_OK);
    EXPECT_EQ(vm_.lastMovieResult, 1) << "unchanged";
    EXPECT_TRUE(screen_.mouseLookEnds.empty());
    // Positions past the table play nothing and say nothing.
    Run("MOVIE 250");
    EXPECT_EQ(Boxes().size(), 5u);
    EXPECT_TRUE(gPlayed.empty());
}

// ---- timed text ----

// The block as its layout describes it, written here independently of the opcode.
std::vector<uint8_t> ExpectedBlock(const std::vector<std::tuple<int, int, std::string>>& records) {
    // A 32-byte head holds 16 at offset 4 and the record count at offset 12, with every value
    // little-endian. Each record is its size, start, start + 10, speaker and 1, then the text and
    // a terminating zero: "Later" takes 20 + 5 + 1 = 26 bytes.
    std::vector<uint8_t> out(32, 0);
    auto put = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put(4, 16);
    put(12, static_cast<int32_t>(records.size()));
    for (const auto& [speaker, time, text] : records) {
        const size_t at = out.size();
        out.resize(at + 20 + text.size() + 1, 0);
        put(at, static_cast<int32_t>(20 + text.size() + 1));
        put(at + 4, time);
        put(at + 8, time + 10);
        put(at + 12, speaker);
        put(at + 16, 1);
        std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 20));
    }
    return out;
}

TEST_F(ScriptMediaTest, TimedTextRecordsAreLaidOutInTheBlock) {
    // Records stay in the order added, not sorted by time, so "Later" at 30 comes before "Sooner"
    // at 5, and the largest start is 30.
    Run(R"(TT_ADD 2 30 "Later"
TT_ADD 0 5 "Sooner")");
    ASSERT_NE(TimedTextBlock(), nullptr);
    const std::vector<uint8_t> expected = ExpectedBlock({{2, 30, "Later"}, {0, 5, "Sooner"}});
    ASSERT_EQ(TimedTextBytes(), static_cast<int>(expected.size()));
    EXPECT_EQ(std::vector<uint8_t>(TimedTextBlock(), TimedTextBlock() + expected.size()), expected);
    EXPECT_EQ(TimedTextLargestStart(), 30);
}

TEST_F(ScriptMediaTest, RecordsThatDoNotFitTheBlockAreDropped) {
    // Nine records take 32 + 9 * 221 = 2021 bytes, and a tenth would need 2242. The block
    // therefore holds at least 2021 bytes but less than 2242.
    const std::string text(200, 'x');  // 221 bytes a record: nine fit behind the head
    std::string code;
    for (int i = 0; i < 12; ++i)
        code += "TT_ADD 1 " + std::to_string(i) + " \"" + text + "\"\n";
    Run(code);
    EXPECT_EQ(TimedTextBytes(), 32 + 9 * 221);
    // The largest start is the ninth record's time, 8, so the dropped records never count toward
    // it.
    EXPECT_EQ(TimedTextLargestStart(), 8);
    const uint8_t* block = TimedTextBlock();
    EXPECT_EQ(block[12], 9);
}

TEST_F(ScriptMediaTest, TimedTextStepsOnTheVirtualClockThenHoldsNineSeconds) {
    Run(R"(TT_ADD 2 0 "Hello"
TT_ADD 0 30 "World")");
    // Direct children of the root window, in sibling order. Comparing them before and after shows
    // whether the timed-text window was removed.
    const auto rootChildren = [this] {
        std::vector<Window*> children;
        for (Window* w = winMan_->Root()->FirstChild(); w != nullptr; w = w->NextSibling())
            children.push_back(w);
        return children;
    };
    const std::vector<Window*> before = rootChildren();
    const uint32_t start = Clock().Peek();
    Run("TT_PLAY\nSETB 50 1");
    EXPECT_EQ(gGameState.GetByteVar(50), 1);
    // One 100 ms step for each time unit from 0 through 30 makes 31 steps, or 3100 ms, followed by
    // a 9000 ms hold with filter 3: 32 waits in all.
    EXPECT_EQ(Clock().Peek() - start, 3100u + 9000u);
    ASSERT_EQ(host_.waits.size(), 32u);
    for (int t = 0; t <= 30; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(host_.waits[t].ms, 100);
        EXPECT_EQ(host_.waits[t].filter, 1);
        // A record appears at the step equal to its time, so "World" at 30 replaces "Hello" only
        // at the last step.
        EXPECT_EQ(host_.waits[t].lines, std::vector<std::string>{t < 30 ? "Hello" : "World"});
    }
    EXPECT_EQ(host_.waits[31].ms, 9000);
    EXPECT_EQ(host_.waits[31].filter, 3);
    // The block is gone and the window with it.
    EXPECT_EQ(TimedTextBlock(), nullptr);
    EXPECT_EQ(TimedTextLargestStart(), 0);
    EXPECT_EQ(TimedTextCaptions().format, 0);
    // The screen's panels are windows of the root too: exactly those of before are left.
    EXPECT_EQ(rootChildren(), before) << "no timed-text window is left";

    // A later block starts afresh.
    host_.waits.clear();
    Run(R"(TT_ADD 1 5 "Again"
TT_PLAY)");
    // A single record at 5 gives steps 0 to 5 plus the hold, which is 7 waits. The first step may
    // show nothing yet.
    ASSERT_EQ(host_.waits.size(), 7u);
    EXPECT_TRUE(host_.waits[0].lines.empty() || host_.waits[0].lines[0] == "Again");
    EXPECT_EQ(host_.waits[5].lines, std::vector<std::string>{"Again"});
}

TEST_F(ScriptMediaTest, TheTimedTextListIsDrawnInTheSpeakersColour) {
    Run(R"(TT_ADD 2 0 "Hello")");
    std::vector<int> colourPixels;
    class ColourHost : public RecordingHost {
    public:
        ScriptMediaTest* test = nullptr;
        std::vector<int>* counts = nullptr;
        void WaitWithMessages(int ms, int filter) override {
            // Counts pixels of speaker 2's colour inside the list's area as each wait begins. A
            // record at 0 gives one step plus the hold, which is two counts.
            counts->push_back(test->CountOf(test->PixelOf(SpeakerColorRgb(2)), 120, 165, 519, 314));
            RecordingHost::WaitWithMessages(ms, filter);
        }
    } colourHost;
    colourHost.test = this;
    colourHost.counts = &colourPixels;
    ScopedGameHost install(colourHost);
    Run("TT_PLAY");
    ASSERT_EQ(colourPixels.size(), 2u);
    EXPECT_GT(colourPixels[0], 0);
}

TEST_F(ScriptMediaTest, QuittingEndsTheTimedTextSteps) {
    Run(R"(TT_ADD 1 0 "One"
TT_ADD 1 60000 "Much later")");
    class QuittingHost : public RecordingHost {
    public:
        void WaitWithMessages(int ms, int filter) override {
            RecordingHost::WaitWithMessages(ms, filter);
            // Quitting after the third wait means the record at 60000 is never reached and the
            // hold is skipped, yet the block and the caption track are still cleared.
            if (waits.size() == 3) gQuitGame = 1;
        }
    } quitting;
    ScopedGameHost install(quitting);
    Run("TT_PLAY");
    EXPECT_EQ(quitting.waits.size(), 3u) << "no further steps and no hold";
    EXPECT_EQ(TimedTextBlock(), nullptr);
    EXPECT_EQ(TimedTextCaptions().format, 0);
}

TEST_F(ScriptMediaTest, PlayingWithoutABlockDoesNothing) {
    // With no block, TT_PLAY makes no wait and the run continues to SETB.
    Run("TT_PLAY\nSETB 50 1");
    EXPECT_EQ(gGameState.GetByteVar(50), 1);
    EXPECT_TRUE(host_.waits.empty());
}

}  // namespace
