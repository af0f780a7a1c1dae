// The MIDI driver library the game loads as "sos9505.dll" and binds by entry-point name
// (platform/code_library.h). Only the calls the game makes are here, with what it relies on.
//
// Behind them is a sequencer of our own: it detects one driver (two names can be configured),
// plays standard MIDI files on the platform clock from a multimedia timer, fires the song's
// triggers (controller 119) into the registered trigger function on that timer's thread, and
// branches to a song's branch points (controller 103). Channel messages sound through
// FluidSynth under the SDL back end where a General MIDI soundfont is installed
// (platform/midi_synth.h); otherwise the sequencer is silent. Songs in another format are accepted
// and play as empty songs that finish at once. Every call is recorded with its time, so headless
// runs can be checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/code_library.h"

namespace plat {

using SOSRESULT = uint32_t;

enum : SOSRESULT {
    SOS_NO_ERROR = 0,
    SOS_ERR_NOT_INITIALISED = 1,
    SOS_ERR_NO_DRIVER = 2,
    SOS_ERR_INVALID_HANDLE = 3,
    SOS_ERR_NO_MORE_DRIVERS = 4,
    SOS_ERR_NO_HANDLES = 5,
    SOS_ERR_BAD_SONG = 6,
    SOS_ERR_NO_BRANCH = 7,
    SOS_ERR_DRIVERS_RELEASED = 8,
};

// The driver description the detection calls fill: 110 bytes, the name text (zero-ended)
// from byte 16. Bytes 0-1: a word the caller sets to 1 before opening; bytes 2-3: the driver's
// number.
constexpr size_t kSosDriverDescriptionSize = 110;
constexpr size_t kSosDriverNameOffset = 16;
struct SosDriverDescription {
    uint8_t bytes[kSosDriverDescriptionSize] = {};
    std::string Name() const;
};

// What a song is opened from: the song's bytes. The size is ours: a song is read only within it.
struct SosSongRecord {
    const uint8_t* song = nullptr;
    uint32_t songSize = 0;
    uint32_t reserved[5] = {};
};

// Called from the library's timer thread: (song handle, 0, trigger id); returns 1.
using SosTriggerFunction = uint32_t (*)(uint32_t song, uint32_t reserved, uint8_t trigger);

// The entry points, by their exported names.
SOSRESULT sosMIDIDetectInit(uint32_t flags, uint32_t reserved);
SOSRESULT sosMIDIDetectUnInit();
SOSRESULT sosMIDIDetectFindFirst(SosDriverDescription* description);
SOSRESULT sosMIDIDetectFindNext(SosDriverDescription* description);
SOSRESULT sosTIMERInitSystem(uint32_t rate);
SOSRESULT sosTIMERUnInitSystem();
SOSRESULT sosMIDIInitSystem(uint32_t reserved1, uint32_t reserved2);
SOSRESULT sosMIDIUnInitSystem();
SOSRESULT sosMIDIInitDriver(SosDriverDescription* description, uint16_t* driver);
SOSRESULT sosMIDIUnInitDriver(uint32_t driver);
SOSRESULT sosMIDIResetDriver(uint32_t driver);
SOSRESULT sosMIDISetActiveWindow(uint32_t driver, uint32_t window);
SOSRESULT sosMIDIReleaseDrivers();
SOSRESULT sosMIDIAcquireDrivers();
SOSRESULT sosMIDIInitSong(SosSongRecord* record, uint16_t* song);
SOSRESULT sosMIDIUnInitSong(uint32_t song);
SOSRESULT sosMIDIResetSong(uint32_t song, SosSongRecord* record);
SOSRESULT sosMIDIStartSong(uint32_t song);
SOSRESULT sosMIDIStopSong(uint32_t song);
SOSRESULT sosMIDIStopAllSongs();
SOSRESULT sosMIDIPauseSong(uint32_t song, uint32_t mute);
SOSRESULT sosMIDIResumeSong(uint32_t song);
// Nonzero when the song has finished, or is stopped, or is no song.
SOSRESULT sosMIDISongDone(uint32_t song);
SOSRESULT sosMIDIRegisterTriggerFunction(uint32_t song, SosTriggerFunction function);
SOSRESULT sosMIDIBranchToSongID(uint32_t song, uint32_t id);
SOSRESULT sosMIDISetMasterVolume(uint32_t volume);
const char* sosGetErrorString(SOSRESULT error);

// The exported table, for the library loader.
std::vector<CodeEntry> MidiLibraryEntries();

// The driver names detection finds (one by default); tests and configuration set others.
void SetMidiDriverNames(std::vector<std::string> names);
// Every call made, as "<ms> <call>(<arguments>)", and each trigger fired as
// "<ms> trigger <id>"; the last 4096 entries are kept.
std::vector<std::string> MidiCallLog();
void ClearMidiCallLog();
// The master volume last set (0-127), 127 until set.
uint32_t MidiMasterVolume();
// Channel messages the silent sequencer has passed over so far.
uint64_t MidiChannelEventCount();
// With a synthesiser sounding the songs (the SDL back end with FluidSynth and a soundfont): the
// stereo frames it has rendered and its largest sample so far; false when the music is silent.
bool MidiSynthStats(uint64_t* frames, int* peak);
// Back to the state of a fresh load: no drivers open, no songs, timer stopped, log cleared.
void ResetMidiLibrary();

}  // namespace plat
