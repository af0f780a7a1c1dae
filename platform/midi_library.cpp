/*
 * Implements a MIDI library's call interface over one process-wide MidiLibrary guarded by a single
 * mutex. Songs are parsed with ParseMidiFile when loaded. Advance moves each playing song's
 * position up to a given time, sends the channel messages it passes to the synthesiser and
 * collects triggers. Those triggers are fired only after the lock is released, so their callbacks
 * can call back in. Advance is driven from three places: a 10 ms multimedia timer started by
 * sosTIMERInitSystem, sosMIDISongDone, and the sound output's recording through
 * MixSongsIntoRecording once a driver is open.
 */
#include "platform/midi_library.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/midi_file.h"
#include "platform/midi_synth.h"
#include "platform/sound_output.h"
#include "platform/timers.h"

namespace plat {
namespace {

// Once the log holds more than this many lines, the oldest line is dropped.
constexpr size_t kLogLimit = 4096;
// Period of the multimedia timer that drives ServiceSongs.
constexpr UINT kTimerPeriodMs = 10;

// Loaded after InitSong or ResetSong. Done once Advance has passed every event and the song's
// length. Only Playing songs advance.
enum class SongState { Loaded, Playing, Paused, Stopped, Done };

// While Playing, the position is offsetMs + (now - startMs); in any other state it is offsetMs
// alone.
struct Song {
    MidiSong midi;
    SongState state = SongState::Loaded;
    uint32_t startMs = 0;   // clock time the position was last anchored
    uint32_t offsetMs = 0;  // song position at startMs
    size_t next = 0;        // first event not yet passed
    // Called by Fire, outside the lock, for each trigger event the song passes; null means none is
    // called.
    SosTriggerFunction trigger = nullptr;
    std::array<std::bitset<128>, 16> sounding;  // notes struck and not yet released, per channel
};

// A trigger found under the lock, called later by Fire as function(song, 0, id).
struct PendingTrigger {
    SosTriggerFunction function;
    uint16_t song;
    uint8_t id;
};

// Every field is read and written only with 'mutex' held.
struct MidiLibrary {
    std::mutex mutex;
    // The list that enumeration and driver opening use; a driver's handle is its index in it plus
    // one.
    std::vector<std::string> driverNames{"Wardhall Silent MIDI"};
    bool detecting = false;
    // Index of the description that the next FindNext call fills.
    size_t detectNext = 0;
    bool midiSystem = false;
    UINT timer = 0;
    // Presence of a handle is what counts; the value stored is always true.
    std::map<uint16_t, bool> drivers;  // open drivers
    // While set, channel messages and rendering are kept from the synthesiser, but songs still
    // advance and their triggers still fire.
    bool released = false;
    std::map<uint16_t, Song> songs;
    // The next handle to try. Handle 0 is never given out.
    uint16_t nextSong = 1;
    // Kept in 0..127 and applied to a synthesiser opened later.
    uint32_t masterVolume = 127;
    // Counts every channel event passed, even while released or with no synthesiser.
    uint64_t channelEvents = 0;
    std::unique_ptr<MidiSynth> synth;  // where channel messages sound; null: silent
    std::deque<std::string> log;
    bool warnedForeignSong = false;
};

// A function-local static, built on the first call.
MidiLibrary& Lib() {
    static MidiLibrary library;
    return library;
}

// The time under the library's lock: read without pumping the headless sound output, whose
// recording calls back into the library (MixSongsIntoRecording).
uint32_t Now() {
    return GetBackend().GetClock().NowMs();
}

// Under the lock.
void Log(MidiLibrary& lib, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The time stamp and the message share a 160-byte buffer, so longer text is cut off by vsnprintf.
void Log(MidiLibrary& lib, const char* format, ...) {
    char text[160];
    const int stamp = std::snprintf(text, sizeof(text), "%u ", Now());
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + stamp, sizeof(text) - stamp, format, args);
    va_end(args);
    lib.log.emplace_back(text);
    if (lib.log.size() > kLogLimit) lib.log.pop_front();
}

// Example: offsetMs 200, startMs 1000 and now 1500 give position 700.
uint32_t Position(const Song& song, uint32_t now) {
    if (song.state != SongState::Playing) return song.offsetMs;
    // A time from before the song was anchored (a recording's piece that ends before a branch
    // made on another thread) is the anchor itself, not a wrap far past the song's end.
    const int32_t elapsed = static_cast<int32_t>(now - song.startMs);
    return song.offsetMs + static_cast<uint32_t>(std::max(elapsed, 0));
}

// Moves every playing song up to 'now'; the triggers passed are returned to be fired outside
// the lock.
std::vector<PendingTrigger> Advance(MidiLibrary& lib, uint32_t now) {
    std::vector<PendingTrigger> fired;
    for (auto& [handle, song] : lib.songs) {
        if (song.state != SongState::Playing) continue;
        const uint32_t position = Position(song, now);
        const std::vector<MidiTimedEvent>& events = song.midi.events;
        // Events with timeMs up to and including the position pass, each one once. 'next' only
        // grows until a start, reset or branch moves it.
        while (song.next < events.size() && events[song.next].timeMs <= position) {
            const MidiTimedEvent& e = events[song.next++];
            // BranchPoint events pass silently here, since only sosMIDIBranchToSongID looks for
            // them. A trigger is logged even when no function is registered.
            if (e.kind == MidiEventKind::Trigger) {
                Log(lib, "trigger %u song %u", e.value, handle);
                if (song.trigger) fired.push_back({song.trigger, handle, e.value});
            } else if (e.kind == MidiEventKind::Channel) {
                ++lib.channelEvents;
                const uint8_t kind = e.status & 0xF0;
                // Keeps the record of sounding notes that a branch releases. A note-on with
                // velocity 0 counts as a release.
                if (kind == 0x90 || kind == 0x80)
                    song.sounding[e.status & 0x0F][e.data1 & 0x7F] = kind == 0x90 && e.data2 != 0;
                if (lib.synth && !lib.released) lib.synth->Channel(e.status, e.data1, e.data2);
            }
        }
        // Done needs all events passed and the position at or past lengthMs. A song with no events
        // has length 0, so it finishes on its first advance.
        if (song.next >= events.size() && position >= song.midi.lengthMs) {
            song.state = SongState::Done;
            Log(lib, "song %u done", handle);
        }
    }
    return fired;
}

// Under the lock: notes of a song that stopped or paused must not hang on.
void Silence(MidiLibrary& lib) {
    if (lib.synth) lib.synth->AllNotesOff();
    for (auto& [handle, song] : lib.songs)
        for (std::bitset<128>& notes : song.sounding)
            notes.reset();
}

// Runs without the lock, so a trigger function may call entry points such as
// sosMIDIBranchToSongID, which take it.
void Fire(const std::vector<PendingTrigger>& fired) {
    for (const PendingTrigger& t : fired)
        t.function(t.song, 0, t.id);
}

// Advances every song to the current time under the lock, then fires the collected triggers after
// releasing it.
void ServiceSongs() {
    MidiLibrary& lib = Lib();
    const uint32_t now = timeGetTime();
    std::vector<PendingTrigger> fired;
    {
        std::lock_guard lock(lib.mutex);
        fired = Advance(lib, now);
    }
    Fire(fired);
}

// A headless run that records its sound sequences the songs piece by piece as the recording
// renders them (platform/sound_output.h), and the synthesiser renders each piece there: the
// music keeps the recording's time, which the multimedia timer of a virtual clock would not.
void MixSongsIntoRecording(int16_t* mix, size_t frames, uint32_t endMs) {
    MidiLibrary& lib = Lib();
    std::vector<PendingTrigger> fired;
    {
        std::lock_guard lock(lib.mutex);
        // Songs first advance to the piece's end time, so the channel messages passed within the
        // piece reach the synthesiser before its frames are added to 'mix'.
        fired = Advance(lib, endMs);
        // While released, or with no synthesiser, nothing is rendered into 'mix'.
        if (lib.synth && !lib.released) lib.synth->AddFrames(mix, frames);
    }
    Fire(fired);
}

// The multimedia timer's callback; its arguments are not used.
void TimerTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    ServiceSongs();
}

// Stores the index little-endian in bytes 2 and 3 (index 258 gives 2 then 1) and the name at
// kSosDriverNameOffset. The name is cut so that at least one zero byte remains, which is where
// Name() finds its end.
void FillDescription(const MidiLibrary& lib, size_t index, SosDriverDescription* d) {
    std::memset(d->bytes, 0, sizeof(d->bytes));
    d->bytes[2] = static_cast<uint8_t>(index);
    d->bytes[3] = static_cast<uint8_t>(index >> 8);
    const std::string& name = lib.driverNames[index];
    const size_t room = kSosDriverDescriptionSize - kSosDriverNameOffset - 1;
    std::memcpy(d->bytes + kSosDriverNameOffset, name.data(), std::min(room, name.size()));
}

// Handles are cut to 16 bits, so 65537 finds song 1.
Song* FindSong(MidiLibrary& lib, uint32_t handle) {
    auto it = lib.songs.find(static_cast<uint16_t>(handle));
    return it == lib.songs.end() ? nullptr : &it->second;
}

}  // namespace

// Reads the name up to its first zero byte, or to the end of the buffer if there is none.
std::string SosDriverDescription::Name() const {
    const char* text = reinterpret_cast<const char*>(bytes + kSosDriverNameOffset);
    return std::string(text, strnlen(text, kSosDriverDescriptionSize - kSosDriverNameOffset));
}

// Starts or restarts enumeration; the arguments are only logged.
SOSRESULT sosMIDIDetectInit(uint32_t flags, uint32_t reserved) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIDetectInit(%u, %u)", flags, reserved);
    lib.detecting = true;
    lib.detectNext = 0;
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDIDetectUnInit() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIDetectUnInit()");
    if (!lib.detecting) return SOS_ERR_NOT_INITIALISED;
    lib.detecting = false;
    return SOS_NO_ERROR;
}

// Rewinds to the first driver even in the middle of an enumeration. A null description gives
// SOS_ERR_NO_DRIVER here but SOS_ERR_NO_MORE_DRIVERS in FindNext.
SOSRESULT sosMIDIDetectFindFirst(SosDriverDescription* description) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIDetectFindFirst()");
    if (!lib.detecting) return SOS_ERR_NOT_INITIALISED;
    lib.detectNext = 0;
    if (!description || lib.driverNames.empty()) return SOS_ERR_NO_DRIVER;
    FillDescription(lib, lib.detectNext++, description);
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDIDetectFindNext(SosDriverDescription* description) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIDetectFindNext()");
    if (!lib.detecting) return SOS_ERR_NOT_INITIALISED;
    if (!description || lib.detectNext >= lib.driverNames.size()) return SOS_ERR_NO_MORE_DRIVERS;
    FillDescription(lib, lib.detectNext++, description);
    return SOS_NO_ERROR;
}

// 'rate' is only logged: the period is fixed at 10 ms with 1 ms resolution. A second call keeps
// the running timer. If the timer cannot be made, timer stays 0 and the call fails with
// SOS_ERR_NO_HANDLES.
SOSRESULT sosTIMERInitSystem(uint32_t rate) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosTIMERInitSystem(%u)", rate);
    if (lib.timer == 0) lib.timer = timeSetEvent(kTimerPeriodMs, 1, TimerTick, 0, TIME_PERIODIC);
    return lib.timer ? SOS_NO_ERROR : SOS_ERR_NO_HANDLES;
}

SOSRESULT sosTIMERUnInitSystem() {
    MidiLibrary& lib = Lib();
    UINT timer;
    {
        std::lock_guard lock(lib.mutex);
        Log(lib, "sosTIMERUnInitSystem()");
        // The handle is taken and cleared under the lock, so a second call finds nothing to kill.
        timer = lib.timer;
        lib.timer = 0;
    }
    // Outside the lock: the tick being waited for takes it.
    if (timer) timeKillEvent(timer);
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDIInitSystem(uint32_t reserved1, uint32_t reserved2) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIInitSystem(%u, %u)", reserved1, reserved2);
    lib.midiSystem = true;
    return SOS_NO_ERROR;
}

// Drops every song and the synthesiser; open driver handles stay open.
SOSRESULT sosMIDIUnInitSystem() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIUnInitSystem()");
    lib.midiSystem = false;
    lib.songs.clear();
    lib.synth.reset();
    return SOS_NO_ERROR;
}

// Both the index and the name must match the current driverNames, so a description filled before
// the list changed is refused. Opening the same driver twice gives the same handle, which is held
// once. The first opening creates the synthesiser, and if OpenMidiSynth gives none the library
// stays silent.
SOSRESULT sosMIDIInitDriver(SosDriverDescription* description, uint16_t* driver) {
    MidiLibrary& lib = Lib();
    {
        std::lock_guard lock(lib.mutex);
        // Checked before logging, so that Name() never reads through a null pointer.
        if (!description || !driver) return SOS_ERR_NO_DRIVER;
        const size_t index = description->bytes[2] | (description->bytes[3] << 8);
        Log(lib, "sosMIDIInitDriver(\"%s\")", description->Name().c_str());
        if (index >= lib.driverNames.size() || lib.driverNames[index] != description->Name())
            return SOS_ERR_NO_DRIVER;
        const uint16_t handle = static_cast<uint16_t>(index + 1);
        lib.drivers[handle] = true;
        *driver = handle;
        if (!lib.synth) {
            lib.synth = OpenMidiSynth();
            if (lib.synth) lib.synth->SetMasterVolume(lib.masterVolume);
        }
    }
    // Outside the lock: the change waits for a recording's call, which takes the lock.
    SetRecordingSource(MixSongsIntoRecording);
    return SOS_NO_ERROR;
}

// The synthesiser is freed and the recording source cleared only when the last open driver closes.
SOSRESULT sosMIDIUnInitDriver(uint32_t driver) {
    MidiLibrary& lib = Lib();
    {
        std::lock_guard lock(lib.mutex);
        Log(lib, "sosMIDIUnInitDriver(%u)", driver);
        if (!lib.drivers.erase(static_cast<uint16_t>(driver))) return SOS_ERR_INVALID_HANDLE;
        if (!lib.drivers.empty()) return SOS_NO_ERROR;
        lib.synth.reset();
    }
    SetRecordingSource(nullptr);
    return SOS_NO_ERROR;
}

// Only checks that the handle is open.
SOSRESULT sosMIDIResetDriver(uint32_t driver) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIResetDriver(%u)", driver);
    return lib.drivers.count(static_cast<uint16_t>(driver)) ? SOS_NO_ERROR : SOS_ERR_INVALID_HANDLE;
}

// Only logs its arguments and always succeeds.
SOSRESULT sosMIDISetActiveWindow(uint32_t driver, uint32_t window) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDISetActiveWindow(%u, %u)", driver, window);
    return SOS_NO_ERROR;
}

// Notes stop now, but songs keep advancing and firing triggers while released. After
// sosMIDIAcquireDrivers the music goes on from wherever the songs have reached by then.
SOSRESULT sosMIDIReleaseDrivers() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIReleaseDrivers()");
    lib.released = true;
    Silence(lib);
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDIAcquireDrivers() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIAcquireDrivers()");
    lib.released = false;
    return SOS_NO_ERROR;
}

// Needs an open driver. Data that is not a standard MIDI file still loads, as an empty song, with
// the warning given only once. A parse failure returns before any handle is taken.
SOSRESULT sosMIDIInitSong(SosSongRecord* record, uint16_t* song) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIInitSong(%u bytes)", record ? record->songSize : 0);
    if (lib.drivers.empty()) return SOS_ERR_NO_DRIVER;
    if (!record || !song || !record->song) return SOS_ERR_BAD_SONG;
    Song loaded;
    // Only the parsed events are kept, never a pointer into the record's bytes.
    std::span<const uint8_t> bytes(record->song, record->songSize);
    if (LooksLikeMidiFile(bytes)) {
        std::string error;
        if (!ParseMidiFile(bytes, loaded.midi, error)) {
            OutputDebugString("MIDI library: song refused: " + error + "\n");
            return SOS_ERR_BAD_SONG;
        }
    } else if (!lib.warnedForeignSong) {
        // Such a song plays as an empty one: silent, finished as soon as it starts.
        OutputDebugString("not built yet: sequencing of songs that are not standard MIDI files\n");
        lib.warnedForeignSong = true;
    }
    // Capping at 0xFFFE songs leaves at least two of the 65535 nonzero handles free, so the search
    // below always ends. When nextSong passes 65535 it wraps to 0, and 0 is then skipped.
    if (lib.songs.size() >= 0xFFFE) return SOS_ERR_NO_HANDLES;
    while (lib.nextSong == 0 || lib.songs.count(lib.nextSong))
        ++lib.nextSong;
    *song = lib.nextSong++;
    lib.songs[*song] = std::move(loaded);
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDIUnInitSong(uint32_t song) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIUnInitSong(%u)", song);
    // Silence runs before the handle is checked, so every sounding note stops whether or not the
    // handle exists.
    Silence(lib);
    return lib.songs.erase(static_cast<uint16_t>(song)) ? SOS_NO_ERROR : SOS_ERR_INVALID_HANDLE;
}

// Rewinds to position 0 in the Loaded state; it does not start the song.
SOSRESULT sosMIDIResetSong(uint32_t song, SosSongRecord*) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIResetSong(%u)", song);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    s->state = SongState::Loaded;
    s->offsetMs = 0;
    s->next = 0;
    return SOS_NO_ERROR;
}

// Plays from position 0 whatever the state, Done and Paused included.
SOSRESULT sosMIDIStartSong(uint32_t song) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIStartSong(%u)", song);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    s->state = SongState::Playing;
    s->startMs = Now();
    s->offsetMs = 0;
    s->next = 0;
    return SOS_NO_ERROR;
}

// A Stopped song keeps its position, but only sosMIDIStartSong plays it again, because
// sosMIDIResumeSong acts only on Paused songs.
SOSRESULT sosMIDIStopSong(uint32_t song) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIStopSong(%u)", song);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    s->state = SongState::Stopped;
    Silence(lib);
    return SOS_NO_ERROR;
}

// Songs that are Loaded or Done keep their state.
SOSRESULT sosMIDIStopAllSongs() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIStopAllSongs()");
    for (auto& [handle, song] : lib.songs)
        if (song.state == SongState::Playing || song.state == SongState::Paused)
            song.state = SongState::Stopped;
    Silence(lib);
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDIPauseSong(uint32_t song, uint32_t mute) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIPauseSong(%u, %u)", song, mute);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    // Only a Playing song changes: its position is frozen into offsetMs, so a second pause does
    // nothing.
    if (s->state == SongState::Playing) {
        s->offsetMs = Position(*s, Now());
        s->state = SongState::Paused;
        Silence(lib);
    }
    return SOS_NO_ERROR;
}

// Anchors startMs at now, so the position continues from offsetMs. A song paused at 700 ms and
// resumed at clock 5000 is at 1000 ms when the clock reads 5300.
SOSRESULT sosMIDIResumeSong(uint32_t song) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIResumeSong(%u)", song);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    if (s->state == SongState::Paused) {
        s->startMs = Now();
        s->state = SongState::Playing;
    }
    return SOS_NO_ERROR;
}

SOSRESULT sosMIDISongDone(uint32_t song) {
    // Songs move on here too, so that a wait for the end of a song ends without the timer.
    ServiceSongs();
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Song* s = FindSong(lib, song);
    // 0 while the song is Playing or Paused; 1 for Loaded, Stopped, Done or an unknown handle.
    return (s && (s->state == SongState::Playing || s->state == SongState::Paused)) ? 0 : 1;
}

// Replaces any earlier function; a null function means Advance calls nothing.
SOSRESULT sosMIDIRegisterTriggerFunction(uint32_t song, SosTriggerFunction function) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIRegisterTriggerFunction(%u)", song);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    s->trigger = function;
    return SOS_NO_ERROR;
}

// Looks for the first branch point with this id in time order. Example: a branch point at 12000 ms
// with index 40 gives offsetMs 12000 and next 41, so play goes on with the events after it. In a
// state other than Playing only offsetMs counts until a start or resume.
SOSRESULT sosMIDIBranchToSongID(uint32_t song, uint32_t id) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDIBranchToSongID(%u, %u)", song, id);
    Song* s = FindSong(lib, song);
    if (!s) return SOS_ERR_INVALID_HANDLE;
    const std::vector<MidiTimedEvent>& events = s->midi.events;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == MidiEventKind::BranchPoint && events[i].value == id) {
            // The jump skips the note-offs of the notes sounding now: release them here.
            for (int channel = 0; channel < 16; ++channel) {
                for (int note = 0; note < 128; ++note) {
                    if (!s->sounding[channel][note]) continue;
                    if (lib.synth && !lib.released)
                        lib.synth->Channel(static_cast<uint8_t>(0x80 | channel),
                                           static_cast<uint8_t>(note), 0);
                }
                s->sounding[channel].reset();
            }
            s->offsetMs = events[i].timeMs;
            s->startMs = Now();
            s->next = i + 1;
            return SOS_NO_ERROR;
        }
    }
    // The position is unchanged when the song has no such branch point.
    return SOS_ERR_NO_BRANCH;
}

SOSRESULT sosMIDISetMasterVolume(uint32_t volume) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    Log(lib, "sosMIDISetMasterVolume(%u)", volume);
    // Clamped to 127 and stored even with no synthesiser, to be applied when one opens.
    lib.masterVolume = std::min<uint32_t>(volume, 127);
    if (lib.synth) lib.synth->SetMasterVolume(lib.masterVolume);
    return SOS_NO_ERROR;
}

const char* sosGetErrorString(SOSRESULT error) {
    switch (error) {
        case SOS_NO_ERROR:
            return "No error.";
        case SOS_ERR_NOT_INITIALISED:
            return "The system is not initialised.";
        case SOS_ERR_NO_DRIVER:
            return "No MIDI driver is available.";
        case SOS_ERR_INVALID_HANDLE:
            return "Invalid handle.";
        case SOS_ERR_NO_MORE_DRIVERS:
            return "No more drivers.";
        case SOS_ERR_NO_HANDLES:
            return "No free handles.";
        case SOS_ERR_BAD_SONG:
            return "The song could not be read.";
        case SOS_ERR_NO_BRANCH:
            return "No such branch point.";
        case SOS_ERR_DRIVERS_RELEASED:
            return "The drivers are released.";
        default:
            return "Unknown error.";
    }
}

// Maps each entry point's name to its address as a FARPROC. A caller must cast it back to the
// exact signature before calling.
std::vector<CodeEntry> MidiLibraryEntries() {
    auto e = [](const char* name, auto function) {
        return CodeEntry{name, reinterpret_cast<FARPROC>(function)};
    };
    return {
        e("sosMIDIDetectInit", &sosMIDIDetectInit),
        e("sosMIDIDetectUnInit", &sosMIDIDetectUnInit),
        e("sosMIDIDetectFindFirst", &sosMIDIDetectFindFirst),
        e("sosMIDIDetectFindNext", &sosMIDIDetectFindNext),
        e("sosTIMERInitSystem", &sosTIMERInitSystem),
        e("sosTIMERUnInitSystem", &sosTIMERUnInitSystem),
        e("sosMIDIInitSystem", &sosMIDIInitSystem),
        e("sosMIDIUnInitSystem", &sosMIDIUnInitSystem),
        e("sosMIDIInitDriver", &sosMIDIInitDriver),
        e("sosMIDIUnInitDriver", &sosMIDIUnInitDriver),
        e("sosMIDIResetDriver", &sosMIDIResetDriver),
        e("sosMIDISetActiveWindow", &sosMIDISetActiveWindow),
        e("sosMIDIReleaseDrivers", &sosMIDIReleaseDrivers),
        e("sosMIDIAcquireDrivers", &sosMIDIAcquireDrivers),
        e("sosMIDIInitSong", &sosMIDIInitSong),
        e("sosMIDIUnInitSong", &sosMIDIUnInitSong),
        e("sosMIDIResetSong", &sosMIDIResetSong),
        e("sosMIDIStartSong", &sosMIDIStartSong),
        e("sosMIDIStopSong", &sosMIDIStopSong),
        e("sosMIDIStopAllSongs", &sosMIDIStopAllSongs),
        e("sosMIDIPauseSong", &sosMIDIPauseSong),
        e("sosMIDIResumeSong", &sosMIDIResumeSong),
        e("sosMIDISongDone", &sosMIDISongDone),
        e("sosMIDIRegisterTriggerFunction", &sosMIDIRegisterTriggerFunction),
        e("sosMIDIBranchToSongID", &sosMIDIBranchToSongID),
        e("sosMIDISetMasterVolume", &sosMIDISetMasterVolume),
        e("sosGetErrorString", &sosGetErrorString),
    };
}

// Affects later enumeration and driver opening. An empty list makes FindFirst return
// SOS_ERR_NO_DRIVER.
void SetMidiDriverNames(std::vector<std::string> names) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.driverNames = std::move(names);
}

// A copy of the log, oldest line first.
std::vector<std::string> MidiCallLog() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return std::vector<std::string>(lib.log.begin(), lib.log.end());
}

void ClearMidiCallLog() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.log.clear();
}

uint32_t MidiMasterVolume() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.masterVolume;
}

uint64_t MidiChannelEventCount() {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    return lib.channelEvents;
}

void ResetMidiLibrary() {
    // The timer and recording source are stopped before the lock is taken, because both wait for
    // callbacks that take it.
    sosTIMERUnInitSystem();
    SetRecordingSource(nullptr);
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    lib.driverNames = {"Wardhall Silent MIDI"};
    lib.detecting = false;
    lib.detectNext = 0;
    lib.midiSystem = false;
    lib.drivers.clear();
    lib.released = false;
    lib.songs.clear();
    lib.nextSong = 1;
    lib.masterVolume = 127;
    lib.channelEvents = 0;
    lib.synth.reset();
    lib.log.clear();
}

// False when there is no synthesiser. Either pointer may be null, and then that value is skipped.
bool MidiSynthStats(uint64_t* frames, int* peak) {
    MidiLibrary& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.synth) return false;
    if (frames) *frames = lib.synth->FramesRendered();
    if (peak) *peak = lib.synth->PeakSample();
    return true;
}

}  // namespace plat
