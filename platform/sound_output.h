// Where the 3D sound runtime's mix goes: the SDL back end's audio device, or headless a sink
// that renders as the virtual clock moves. Opened by the first runtime object and closed with
// the last (platform/sound_runtime.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // True for the headless sink, which renders only when pumped.
    virtual bool Headless() const = 0;
    // A headless sink that keeps what it renders (below) takes each piece here.
    virtual bool Records() const { return false; }
    virtual void Record(const int16_t* /*frames*/, size_t /*count*/) {}
};

// The output for the current back end; null when the device cannot be opened.
std::unique_ptr<SoundOutput> OpenSoundOutput();
// The SDL audio device, pulling the mix from its own thread; null when it cannot open.
std::unique_ptr<SoundOutput> OpenSdlSoundOutput();

// A source the SDL output mixes in after the game's sounds: it adds 'frames' stereo frames at
// the output's rate (kSoundRate) into 'mix'. The MIDI synthesiser uses it where the audio driver
// offers one output device only. Null removes it; the removal waits for a pull that is running.
using SoundOutputSource = void (*)(void* user, int16_t* mix, size_t frames);
void SetSdlOutputSource(SoundOutputSource source, void* user);
// True while an SDL output is open.
bool SdlOutputOpen();

// Renders, on a headless output, what is due at 'nowMs' on the platform clock. The clock calls
// use it; it costs one atomic read when no headless output is open.
void PumpSoundOutputAt(uint32_t nowMs);

// A headless run records what it sounds like when WARDHALL_SOUND_FILE names a file: every frame
// the headless output renders goes there, a 16-bit stereo WAVE file at kSoundRate, on the virtual
// clock (as SDL's disk audio driver writes on the wall clock). Empty when unset. The first output
// of the process starts the file; later ones add to it.
std::string SoundRecordingFile();

// The source a recording headless output mixes in after the game's sounds, for each piece it
// renders: 'frames' stereo frames ending at 'endMs' on the platform clock, added into 'mix'. The
// MIDI library sequences and synthesises its songs here, so that the music keeps the output's
// time. It is called under the sound runtime's lock and must not read the clock through the
// calls that pump the output. Null removes it; the removal waits for a call that is running.
using RecordingSource = void (*)(int16_t* mix, size_t frames, uint32_t endMs);
void SetRecordingSource(RecordingSource source);
// Calls the source, if any (the sound runtime does, for each piece it records).
void MixRecordingSource(int16_t* mix, size_t frames, uint32_t endMs);

}  // namespace plat
