// Where the MIDI library's channel messages become sound: with the SDL back end, a FluidSynth
// synthesiser with a General MIDI soundfont feeding an audio device of its own; headless, a
// FluidSynth synthesiser that renders into the run's recording when it records its sound
// (platform/sound_output.h); otherwise, or where either is missing, nothing (the sequencer then
// stays silent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    // One channel message: note off/on, key pressure, controller, program, channel pressure or
    // pitch bend (status 0x80-0xEF); other statuses are ignored.
    virtual void Channel(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Silences every sounding note at once (a song stopped or paused).
    virtual void AllNotesOff() = 0;
    // 0-127, 127 as loud as the soundfont plays.
    virtual void SetMasterVolume(uint32_t volume) = 0;
    // Stereo frames the synthesiser has rendered, and the largest sample magnitude among them.
    virtual uint64_t FramesRendered() const = 0;
    virtual int PeakSample() const = 0;
    // Headless, for a recording: renders 'frames' stereo frames at the sound output's rate
    // (kSoundRate) and adds them into 'mix'. A synthesiser with an output of its own ignores it.
    virtual void AddFrames(int16_t* /*mix*/, size_t /*frames*/) {}
};

// The soundfont to use: $WARDHALL_SOUNDFONT when set, else the first General MIDI soundfont that
// Debian's packages install; empty when there is none.
std::string FindGeneralMidiSoundfont();

// The synthesiser for the current back end, or null (headless, no soundfont, no audio device,
// or built without FluidSynth); or what the factory set below makes.
std::unique_ptr<MidiSynth> OpenMidiSynth();

// While it lives, OpenMidiSynth gives what 'factory' makes (a test's recording synthesiser).
class ScopedMidiSynthFactory {
public:
    explicit ScopedMidiSynthFactory(std::function<std::unique_ptr<MidiSynth>()> factory);
    ~ScopedMidiSynthFactory();
    ScopedMidiSynthFactory(const ScopedMidiSynthFactory&) = delete;
    ScopedMidiSynthFactory& operator=(const ScopedMidiSynthFactory&) = delete;

private:
    std::function<std::unique_ptr<MidiSynth>()> previous_;
};
// FluidSynth on an SDL audio device with that soundfont; null when either cannot start.
std::unique_ptr<MidiSynth> OpenSdlMidiSynth(const std::string& soundfont);
// FluidSynth with that soundfont and no device, rendering only through AddFrames; null when it
// cannot start.
std::unique_ptr<MidiSynth> OpenRecordingMidiSynth(const std::string& soundfont);

}  // namespace plat
