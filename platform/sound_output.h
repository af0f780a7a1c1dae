// Where the 3D sound runtime's mix goes: the SDL back end's audio device, or headless a sink
// that renders as the virtual clock moves. Opened by the first runtime object and closed with
// the last (platform/sound_runtime.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // True for the headless sink, which renders only when pumped.
    virtual bool Headless() const = 0;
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

}  // namespace plat
