/*
 * Checks the MIDI file parser and the sound library built on it against songs written byte by byte
 * with the test kit's writer. The parser tests turn tick times into milliseconds through tempo
 * maps and SMPTE divisions and refuse broken files. The fixture tests open a driver, load a song
 * and start it, then move a virtual clock in 10 ms steps, running the multimedia timers after each
 * step so triggers land in gTriggers through RecordTrigger. The last tests put in a recording
 * synthesiser through a factory to see which notes sound, and drive a song from a recording's mix
 * instead of the timer.
 */
#include "platform/midi_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_library.h"
#include "platform/headless_backend.h"
#include "platform/midi_file.h"
#include "platform/midi_synth.h"
#include "platform/sound_output.h"
#include "platform/timers.h"
#include "testkit/midi_writer.h"

namespace {

using namespace plat;
using testkit::MidiTrackWriter;
using testkit::WriteMidiFile;

TEST(MidiFileTest, TimesFollowTheTempoMap) {
    // 480 ticks per quarter; 500000 us per quarter until tick 960, then 250000.
    MidiTrackWriter conductor;
    conductor.Tempo(960, 250000).End(0);
    MidiTrackWriter music;
    music.BranchPoint(0, 10)
        .Note(480, 0, 60, 100)
        .Raw(0, {62, 90})  // running status
        .Trigger(480, 1)
        .BranchPoint(0, 11)
        .Trigger(480, 0)
        .Meta(0, 0x01, {'h', 'i'})
        .Raw(0, {0xF0, 2, 0x7E, 0xF7})
        .End(960);
    // Format 1 with 480 ticks a quarter; the conductor track's tempo change governs the music
    // track's ticks too.
    std::vector<uint8_t> file = WriteMidiFile(1, 480, {conductor, music});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(ParseMidiFile(file, song, error)) << error;
    // Traced: tick 480 is 500 ms and tick 960 is 1000 ms; after the change 480 ticks take 250 ms,
    // so the trigger at tick 1440 is at 1250 ms. The text meta event and the system exclusive
    // message give no entry here.
    struct Want {
        uint32_t ms;
        MidiEventKind kind;
        int value;
    } want[] = {{0, MidiEventKind::BranchPoint, 10},    {500, MidiEventKind::Channel, 60},
                {500, MidiEventKind::Channel, 62},      {1000, MidiEventKind::Trigger, 1},
                {1000, MidiEventKind::BranchPoint, 11}, {1250, MidiEventKind::Trigger, 0}};
    ASSERT_EQ(song.events.size(), std::size(want));
    for (size_t i = 0; i < song.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(song.events[i].timeMs, want[i].ms);
        EXPECT_EQ(song.events[i].kind, want[i].kind);
        // Channel events carry their key in data1; the other kinds keep their id in value.
        if (want[i].kind == MidiEventKind::Channel)
            EXPECT_EQ(song.events[i].data1, want[i].value);
        else
            EXPECT_EQ(song.events[i].value, want[i].value);
    }
    // The song ends with the music track, 960 ticks after tick 1440 at 250 ms a quarter: 1250 +
    // 500.
    EXPECT_EQ(song.lengthMs, 1750u);
}

TEST(MidiFileTest, SmpteDivisionAndFormatTwo) {
    MidiTrackWriter a, b;
    a.Trigger(100, 1).End(0);
    b.Trigger(50, 2).End(0);
    // 25 frames of 40 ticks: a millisecond a tick.
    const uint16_t smpte = static_cast<uint16_t>((0x100 - 25) << 8 | 40);
    MidiSong song;
    std::string error;
    // In format 2 the tracks play one after another, so track b's delta of 50 counts from track
    // a's end at 100 ms.
    ASSERT_TRUE(ParseMidiFile(WriteMidiFile(2, smpte, {a, b}), song, error)) << error;
    ASSERT_EQ(song.events.size(), 2u);
    EXPECT_EQ(song.events[0].timeMs, 100u);
    EXPECT_EQ(song.events[1].timeMs, 150u);  // after the first track
    EXPECT_EQ(song.lengthMs, 150u);
}

TEST(MidiFileTest, MalformedFilesAreRefused) {
    MidiTrackWriter good;
    good.Note(10, 0, 60, 1).End(0);
    std::vector<uint8_t> file = WriteMidiFile(0, 96, {good});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"no header", {'R', 'I', 'F', 'F', 0, 0, 0, 6}},
        {"no tracks", WriteMidiFile(0, 96, {})},
        {"division 0", WriteMidiFile(0, 0, {good})},
        {"running status first", WriteMidiFile(0, 96, {MidiTrackWriter().Raw(0, {60, 1})})},
        {"endless delta", WriteMidiFile(0, 96, {MidiTrackWriter().Raw(0xFFFFFFF, {0xFF})})},
        {"meta past the track", WriteMidiFile(0, 96, {MidiTrackWriter().Raw(0, {0xFF, 1, 9})})},
    };
    // Each case must fail and leave a reason in error.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSong song;
        std::string error;
        EXPECT_FALSE(ParseMidiFile(c.bytes, song, error));
        EXPECT_FALSE(error.empty());
    }
    // Every cut of a good file is refused or read, never read past.
    for (size_t size = 0; size < file.size(); ++size) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + size);
        MidiSong song;
        std::string error;
        // A prefix that still parses can hold at most the single note of the whole file.
        if (ParseMidiFile(cut, song, error)) {
            EXPECT_LE(song.events.size(), 1u);
        }
    }
}

std::atomic<int> gTriggerCount{0};
std::vector<int> gTriggers;
// Trigger callback that Load registers for every song; it keeps trigger ids in the order they fire
// and ignores its first two arguments.
uint32_t RecordTrigger(uint32_t, uint32_t, uint8_t trigger) {
    gTriggers.push_back(trigger);
    ++gTriggerCount;
    return 1;
}

class MidiLibraryTest : public testing::Test {
protected:
    // Each test starts from a reset library, no recorded triggers and the virtual clock at 1000
    // ms, the time the recording test counts from.
    void SetUp() override {
        ResetMidiLibrary();
        gTriggers.clear();
        gTriggerCount = 0;
        clock().Set(1000);
    }
    void TearDown() override {
        // Resetting and killing the timers here leaves no song or timer from one test running in
        // the next.
        ResetMidiLibrary();
        KillAllMultimediaTimers();
    }
    VirtualClock& clock() { return headless_.Time(); }

    // Opens the first driver as the game does; its handle.
    uint16_t Open() {
        // Detection must be initialised before FindFirst fills d, and d then names the driver to
        // open.
        EXPECT_EQ(sosMIDIDetectInit(1, 0), SOS_NO_ERROR);
        SosDriverDescription d;
        EXPECT_EQ(sosMIDIDetectFindFirst(&d), SOS_NO_ERROR);
        EXPECT_EQ(sosMIDIDetectUnInit(), SOS_NO_ERROR);
        EXPECT_EQ(sosTIMERInitSystem(0), SOS_NO_ERROR);
        sosMIDIInitSystem(0, 0);
        d.bytes[0] = 1;
        uint16_t driver = 0;
        EXPECT_EQ(sosMIDIInitDriver(&d, &driver), SOS_NO_ERROR);
        return driver;
    }
    uint16_t Load(const std::vector<uint8_t>& bytes) {
        // song_ keeps the bytes alive because the record only points at them; a second Load in one
        // test would replace them.
        song_ = bytes;
        SosSongRecord record;
        record.song = song_.data();
        record.songSize = static_cast<uint32_t>(song_.size());
        uint16_t handle = 0;
        EXPECT_EQ(sosMIDIInitSong(&record, &handle), SOS_NO_ERROR);
        EXPECT_EQ(sosMIDIRegisterTriggerFunction(handle, RecordTrigger), SOS_NO_ERROR);
        return handle;
    }
    // Moves the clock and lets the library's timer run.
    void Play(uint32_t ms) {
        // Time moves in 10 ms steps, so a request that is not a multiple of 10 is rounded up:
        // Play(45) takes five steps, 50 ms.
        for (uint32_t done = 0; done < ms; done += 10) {
            clock().Advance(10);
            RunMultimediaTimers();
        }
    }

    ScopedBackend scoped_{std::make_unique<HeadlessBackend>()};
    // scoped_ is declared first, so it is built before this reference to the backend it owns is
    // taken.
    HeadlessBackend& headless_ = static_cast<HeadlessBackend&>(scoped_.Get());
    std::vector<uint8_t> song_;
};

// Segments of 100 ms: branch point id, then a trigger 1 at its end.
std::vector<uint8_t> SegmentSong() {
    MidiTrackWriter t;
    t.Tempo(0, 1000000);  // 1000 ticks a second at division 1000
    // Segment 0 sounds key 60 on channel 0, never released, and fires 1 at 100 ms; segment 21
    // spans 100 to 200 ms with 0 at 150 and 1 at 200; segment 22 spans 200 to 300 ms with 2 at 250
    // and 1 at 300, where the song ends.
    t.BranchPoint(0, 0).Note(0, 0, 60, 90).Trigger(100, 1);
    t.BranchPoint(0, 21).Trigger(50, 0).Trigger(50, 1);
    t.BranchPoint(0, 22).Trigger(50, 2).Trigger(50, 1);
    t.End(0);
    return WriteMidiFile(0, 1000, {t});
}

TEST_F(MidiLibraryTest, TheLibraryIsFoundByNameWithItsEntryPoints) {
    HLIBRARY library = LoadLibraryA("C:\\GAME\\SOS9505.DLL");
    ASSERT_NE(library, nullptr);
    // Neither the path nor the case of the name matters; the count is kept under the lower-case
    // file name.
    EXPECT_EQ(LibraryLoadCount("sos9505.dll"), 1);
    EXPECT_EQ(
        reinterpret_cast<decltype(&sosMIDIStartSong)>(GetProcAddress(library, "sosMIDIStartSong")),
        &sosMIDIStartSong);
    // A name the library does not export gives nullptr.
    EXPECT_EQ(GetProcAddress(library, "sosMIDIFadeSong"), nullptr);
    EXPECT_EQ(FreeLibrary(library), 1);
    EXPECT_EQ(FreeLibrary(library), 0);  // no reference left
    EXPECT_EQ(LoadLibraryA("other.dll"), nullptr);
    {
        // While missing is alive the library cannot be loaded; after its scope it loads again.
        ScopedCodeLibrary missing("sos9505.dll", std::nullopt);
        EXPECT_EQ(LoadLibraryA("sos9505.dll"), nullptr);
    }
    EXPECT_NE(LoadLibraryA("sos9505.dll"), nullptr);
    EXPECT_EQ(GetVersion() & 0xFF, 4u);
}

TEST_F(MidiLibraryTest, DetectionListsTheConfiguredDrivers) {
    SetMidiDriverNames({"One", "Two"});
    SosDriverDescription d;
    // Drivers cannot be listed until detection is initialised.
    EXPECT_EQ(sosMIDIDetectFindFirst(&d), SOS_ERR_NOT_INITIALISED);
    ASSERT_EQ(sosMIDIDetectInit(1, 0), SOS_NO_ERROR);
    ASSERT_EQ(sosMIDIDetectFindFirst(&d), SOS_NO_ERROR);
    EXPECT_EQ(d.Name(), "One");
    ASSERT_EQ(sosMIDIDetectFindNext(&d), SOS_NO_ERROR);
    EXPECT_EQ(d.Name(), "Two");
    EXPECT_NE(sosMIDIDetectFindNext(&d), SOS_NO_ERROR);
    EXPECT_EQ(sosMIDIDetectUnInit(), SOS_NO_ERROR);
    uint16_t driver = 0;
    EXPECT_EQ(sosMIDIInitDriver(&d, &driver), SOS_NO_ERROR);
    // d last held "Two", the second name listed, and the handle returned is 2.
    EXPECT_EQ(driver, 2);
    std::string name = "Nobody";
    std::copy(name.begin(), name.end() + 1, d.bytes + kSosDriverNameOffset);
    // A description whose name matches no configured driver cannot be opened.
    EXPECT_EQ(sosMIDIInitDriver(&d, &driver), SOS_ERR_NO_DRIVER);
}

TEST_F(MidiLibraryTest, SongsPlayOnTheClockAndFireTheirTriggers) {
    Open();
    const uint16_t song = Load(SegmentSong());
    EXPECT_EQ(sosMIDISongDone(song), 1u);  // not started
    ASSERT_EQ(sosMIDIStartSong(song), SOS_NO_ERROR);
    EXPECT_EQ(sosMIDISongDone(song), 0u);
    // Clock 1000 to 1100 takes the song to 100 ms and its first 1; the next Play reaches 200 ms
    // and fires segment 21's 0 and 1.
    Play(100);
    EXPECT_EQ(gTriggers, (std::vector<int>{1}));
    Play(100);
    EXPECT_EQ(gTriggers, (std::vector<int>{1, 0, 1}));
    // Back to segment 21: its triggers come again.
    ASSERT_EQ(sosMIDIBranchToSongID(song, 21), SOS_NO_ERROR);
    // An id with no branch point is refused and the song is not moved.
    EXPECT_EQ(sosMIDIBranchToSongID(song, 99), SOS_ERR_NO_BRANCH);
    // The branch sets song time back to 100 ms; 60 ms on, the 0 at 150 has fired and the 1 at 200
    // has not.
    Play(60);
    EXPECT_EQ(gTriggers, (std::vector<int>{1, 0, 1, 0}));
    // Paused time does not count.
    sosMIDIPauseSong(song, 1);
    // 500 ms of clock pass while paused and the song stays at 160 ms.
    Play(500);
    EXPECT_EQ(sosMIDISongDone(song), 0u);
    sosMIDIResumeSong(song);
    // 40 ms more reach 200 ms and its 1; the last 100 ms play segment 22's 2 and 1 and the end at
    // 300 ms.
    Play(40);
    EXPECT_EQ(gTriggers.back(), 1);
    Play(100);
    EXPECT_EQ(gTriggers, (std::vector<int>{1, 0, 1, 0, 1, 2, 1}));
    EXPECT_EQ(sosMIDISongDone(song), 1u);
    // The note of segment 0 reached the synthesiser as a channel event.
    EXPECT_GT(MidiChannelEventCount(), 0u);
    sosMIDIUnInitSong(song);
    // A song that was uninitialised reads as done.
    EXPECT_EQ(sosMIDISongDone(song), 1u);
    EXPECT_EQ(sosMIDIStopSong(song), SOS_ERR_INVALID_HANDLE);  // harmless
}

TEST_F(MidiLibraryTest, SongDoneMovesSongsWithoutTheTimer) {
    Open();
    const uint16_t song = Load(SegmentSong());
    sosMIDIStartSong(song);
    // The clock runs 400 ms past the start with no timer call; SongDone plays the song up to the
    // clock itself, firing every trigger through the end at 300 ms.
    clock().Advance(400);
    EXPECT_EQ(sosMIDISongDone(song), 1u);
    EXPECT_EQ(gTriggers, (std::vector<int>{1, 0, 1, 2, 1}));
}

TEST_F(MidiLibraryTest, OtherSongFormatsPlayAsEmptySongs) {
    Open();
    // Bytes that do not begin with a MIDI header load and start, but finish at once.
    std::vector<uint8_t> hmi = {'H', 'M', 'I', '-', 'M', 'I', 'D', 'I'};
    const uint16_t song = Load(hmi);
    sosMIDIStartSong(song);
    EXPECT_EQ(sosMIDISongDone(song), 1u);
    // A file that claims to be MIDI but is broken is refused.
    std::vector<uint8_t> broken = {'M', 'T', 'h', 'd', 0, 0};
    SosSongRecord record;
    record.song = broken.data();
    record.songSize = static_cast<uint32_t>(broken.size());
    uint16_t handle = 0;
    EXPECT_EQ(sosMIDIInitSong(&record, &handle), SOS_ERR_BAD_SONG);
    // The library has a text for this error.
    EXPECT_STRNE(sosGetErrorString(SOS_ERR_BAD_SONG), "");
}

TEST_F(MidiLibraryTest, CallsAreRecordedWithTheirTime) {
    Open();
    ClearMidiCallLog();
    clock().Set(5000);
    sosMIDISetMasterVolume(126);
    // A volume above 127 is held at 127, while the log keeps the argument as given.
    sosMIDISetMasterVolume(300);
    EXPECT_EQ(MidiMasterVolume(), 127u);
    sosMIDIReleaseDrivers();
    // Each entry is the clock time, then the call and its arguments.
    std::vector<std::string> log = MidiCallLog();
    EXPECT_EQ(log, (std::vector<std::string>{"5000 sosMIDISetMasterVolume(126)",
                                             "5000 sosMIDISetMasterVolume(300)",
                                             "5000 sosMIDIReleaseDrivers()"}));
}

TEST_F(MidiLibraryTest, StopAllAndUnInitStopTheTimer) {
    const uint16_t driver = Open();
    const uint16_t song = Load(SegmentSong());
    sosMIDIStartSong(song);
    // Stopping all songs leaves this one done.
    EXPECT_EQ(sosMIDIStopAllSongs(), SOS_NO_ERROR);
    EXPECT_EQ(sosMIDISongDone(song), 1u);
    EXPECT_EQ(sosMIDIResetDriver(driver), SOS_NO_ERROR);
    EXPECT_EQ(sosMIDIUnInitDriver(driver), SOS_NO_ERROR);
    EXPECT_EQ(sosMIDIUnInitDriver(driver), SOS_ERR_INVALID_HANDLE);
    EXPECT_EQ(sosTIMERUnInitSystem(), SOS_NO_ERROR);
    // With the timer system uninitialised, running the timers reports 0.
    EXPECT_EQ(RunMultimediaTimers(), 0);
}

// The notes a synthesiser is sounding, as the channel messages left them.
struct Sounding {
    std::set<std::pair<int, int>> notes;  // channel, key
    int allOff = 0;
    size_t recorded = 0;  // frames rendered into a recording
};

// Synthesiser that only keeps Sounding up to date: a note-on adds its channel and key, a note-off
// or a note-on of velocity 0 removes them, AllNotesOff empties the set and counts the call, and
// AddFrames counts the frames it is given.
class RecordingSynth : public MidiSynth {
public:
    explicit RecordingSynth(Sounding& sounding) : sounding_(sounding) {}
    void Channel(uint8_t status, uint8_t data1, uint8_t data2) override {
        const int kind = status & 0xF0;
        const std::pair<int, int> note{status & 0x0F, data1};
        if (kind == 0x90 && data2 != 0) sounding_.notes.insert(note);
        if (kind == 0x80 || (kind == 0x90 && data2 == 0)) sounding_.notes.erase(note);
    }
    void AllNotesOff() override {
        sounding_.notes.clear();
        ++sounding_.allOff;
    }
    void SetMasterVolume(uint32_t) override {}
    uint64_t FramesRendered() const override { return 0; }
    int PeakSample() const override { return 0; }
    void AddFrames(int16_t*, size_t frames) override { sounding_.recorded += frames; }

private:
    Sounding& sounding_;
};

// A branch jumps over the note-offs of the notes that sound: they are released at the jump, and
// only this song's notes.
TEST_F(MidiLibraryTest, ABranchReleasesTheNotesTheSongIsSounding) {
    Sounding sounding;
    // Every synthesiser the library makes writes to this one Sounding, so the notes of both songs
    // land in the same set.
    ScopedMidiSynthFactory factory([&] { return std::make_unique<RecordingSynth>(sounding); });
    Open();
    MidiTrackWriter t;
    t.Tempo(0, 1000000);  // 1000 ticks a second at division 1000
    // Segment 0 holds key 60 on channel 0 and key 64 on channel 3 until 200 ms; segment 21 holds
    // key 67 on channel 1 from 200 to 400 ms.
    t.BranchPoint(0, 0).Note(0, 0, 60, 90).Note(0, 3, 64, 80);
    t.Note(200, 0, 60, 0).Note(0, 3, 64, 0);
    t.BranchPoint(0, 21).Note(0, 1, 67, 90).Note(200, 1, 67, 0);
    t.End(0);
    const uint16_t song = Load(WriteMidiFile(0, 1000, {t}));
    MidiTrackWriter held;
    // A second song holds key 40 on channel 5 for 2000 ms, past the end of the test, so every
    // check can see it survive the branches.
    held.Tempo(0, 1000000).Note(0, 5, 40, 90).Note(2000, 5, 40, 0).End(0);
    const std::vector<uint8_t> heldBytes = WriteMidiFile(0, 1000, {held});
    SosSongRecord record;
    record.song = heldBytes.data();
    record.songSize = static_cast<uint32_t>(heldBytes.size());
    uint16_t other = 0;
    ASSERT_EQ(sosMIDIInitSong(&record, &other), SOS_NO_ERROR);
    ASSERT_EQ(sosMIDIStartSong(other), SOS_NO_ERROR);
    ASSERT_EQ(sosMIDIStartSong(song), SOS_NO_ERROR);
    Play(50);
    EXPECT_EQ(sounding.notes, (std::set<std::pair<int, int>>{{0, 60}, {3, 64}, {5, 40}}));
    ASSERT_EQ(sosMIDIBranchToSongID(song, 21), SOS_NO_ERROR);
    // The branch releases 60 and 64 at once, though their note-offs were never played.
    EXPECT_EQ(sounding.notes, (std::set<std::pair<int, int>>{{5, 40}}));
    Play(50);
    EXPECT_EQ(sounding.notes, (std::set<std::pair<int, int>>{{1, 67}, {5, 40}}));
    ASSERT_EQ(sosMIDIBranchToSongID(song, 0), SOS_NO_ERROR);
    // Branching back releases 67 in the same way.
    EXPECT_EQ(sounding.notes, (std::set<std::pair<int, int>>{{5, 40}}));
    Play(50);
    EXPECT_EQ(sounding.notes, (std::set<std::pair<int, int>>{{0, 60}, {3, 64}, {5, 40}}));
    // Only Channel and AllNotesOff remove notes, and AllNotesOff was never called, so each release
    // was a single note-off.
    EXPECT_EQ(sounding.allOff, 0);
    sosMIDIUnInitSong(other);
}

// A recording headless run sequences the songs piece by piece as the recording renders them,
// with no multimedia timer, and the synthesiser renders each piece; a piece that ends before a
// branch made meanwhile on the clock leaves the song where the branch put it.
TEST_F(MidiLibraryTest, ARecordingSequencesTheSongsOnItsOwnTime) {
    Sounding sounding;
    ScopedMidiSynthFactory factory([&] { return std::make_unique<RecordingSynth>(sounding); });
    Open();
    const uint16_t song = Load(SegmentSong());
    ASSERT_EQ(sosMIDIStartSong(song), SOS_NO_ERROR);  // at 1000 on the clock
    // Two samples a frame, sized for the largest piece mixed below.
    std::vector<int16_t> mix(2 * 2205);
    // This piece ends at 1100 on the clock, 100 ms into the song, so trigger 1 fires; the
    // synthesiser is handed all 2205 frames.
    MixRecordingSource(mix.data(), 2205, 1100);
    EXPECT_EQ(gTriggers, (std::vector<int>{1}));
    EXPECT_EQ(sounding.notes, (std::set<std::pair<int, int>>{{0, 60}}));
    EXPECT_EQ(sounding.recorded, 2205u);
    ASSERT_EQ(sosMIDIBranchToSongID(song, 21), SOS_NO_ERROR);  // still 1000 on the clock
    // This piece ends at 990, before the branch made at 1000, so nothing plays and the song stays
    // at the branch's 100 ms.
    MixRecordingSource(mix.data(), 10, 990);
    EXPECT_EQ(gTriggers, (std::vector<int>{1}));
    EXPECT_EQ(sosMIDISongDone(song), 0u);
    // From 1000 to 1050 the song moves 50 ms into segment 21 and fires its 0.
    MixRecordingSource(mix.data(), 1102, 1050);
    EXPECT_EQ(gTriggers, (std::vector<int>{1, 0}));
    EXPECT_EQ(sounding.recorded, 2205u + 10u + 1102u);
    // Released drivers render nothing.
    sosMIDIReleaseDrivers();
    MixRecordingSource(mix.data(), 100, 1060);
    // 3317 is 2205 + 10 + 1102: the last piece added no frames.
    EXPECT_EQ(sounding.recorded, 3317u);
}

}  // namespace
