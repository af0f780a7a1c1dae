// FluidSynth rendering into an SDL audio device of its own: the device's thread pulls samples
// straight from the synthesiser, which takes channel messages from the sequencer's timer thread
// (FluidSynth serialises the two itself). Where the driver has one device only, it mixes into
// the game's sound output instead; a headless run's recording takes its samples the same way.
#ifdef WARDHALL_HAVE_FLUIDSYNTH
#include <SDL.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/midi_synth.h"
#include "platform/sound_output.h"

namespace plat {
namespace {

constexpr int kSynthRate = 44100;
// FluidSynth's own default gain; master volume 127 plays at it.
constexpr float kFullGain = 0.4f;

class FluidMidiSynth final : public MidiSynth {
public:
    FluidMidiSynth(fluid_settings_t* settings, fluid_synth_t* synth)
        : settings_(settings), synth_(synth) {}
    ~FluidMidiSynth() override {
        // The removal waits for a pull of the game's output that is running.
        if (shared_) SetSdlOutputSource(nullptr, nullptr);
        if (device_ != 0) {
            // Closing waits for a running callback, so the synthesiser outlives its last use.
            SDL_CloseAudioDevice(device_);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }

    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            OutputDebugString(std::string("MIDI synth: SDL audio: ") + SDL_GetError() + "\n");
            return false;
        }
        // SDL's disk driver would open a second device writing the same file over the game's
        // sounds: with the game's output open, the music goes into it.
        const char* driver = SDL_GetCurrentAudioDriver();
        if (driver != nullptr && std::strcmp(driver, "disk") == 0 && SdlOutputOpen()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SetSdlOutputSource(&FluidMidiSynth::AddInto, this);
            shared_ = true;
            OutputDebugString("MIDI synth: mixed into the sound output (one file for both)\n");
            return true;
        }
        SDL_AudioSpec want{};
        want.freq = kSynthRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &FluidMidiSynth::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            const std::string error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            // A driver with one output device (SDL's dummy and disk drivers among them) has
            // given it to the game's sounds: the music is mixed into theirs.
            if (SdlOutputOpen()) {
                SetSdlOutputSource(&FluidMidiSynth::AddInto, this);
                shared_ = true;
                OutputDebugString("MIDI synth: mixed into the sound output (" + error + ")\n");
                return true;
            }
            OutputDebugString("MIDI synth: audio device: " + error + "\n");
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Channel(uint8_t status, uint8_t data1, uint8_t data2) override {
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
            case 0x80:
                fluid_synth_noteoff(synth_, channel, data1);
                break;
            case 0x90:
                if (data2 == 0)
                    fluid_synth_noteoff(synth_, channel, data1);
                else
                    fluid_synth_noteon(synth_, channel, data1, data2);
                break;
            case 0xA0:
                fluid_synth_key_pressure(synth_, channel, data1, data2);
                break;
            case 0xB0:
                fluid_synth_cc(synth_, channel, data1, data2);
                break;
            case 0xC0:
                fluid_synth_program_change(synth_, channel, data1);
                break;
            case 0xD0:
                fluid_synth_channel_pressure(synth_, channel, data1);
                break;
            case 0xE0:
                fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7));
                break;
            default:
                break;
        }
    }

    void AllNotesOff() override {
        for (int channel = 0; channel < 16; ++channel)
            fluid_synth_all_notes_off(synth_, channel);
    }

    void SetMasterVolume(uint32_t volume) override {
        fluid_synth_set_gain(synth_,
                             kFullGain * static_cast<float>(std::min(volume, 127u)) / 127.0f);
    }

    uint64_t FramesRendered() const override { return frames_.load(); }
    int PeakSample() const override { return peak_.load(); }

    void AddFrames(int16_t* mix, size_t frames) override {
        if (recording_) AddInto(this, mix, frames);
    }
    // Renders for a headless recording only, with no device of its own.
    void SetRecording() { recording_ = true; }

private:
    // Adds 'frames' stereo frames at the game output's rate, half the synthesiser's: each is
    // the mean of two of the synthesiser's frames.
    static void AddInto(void* user, int16_t* mix, size_t frames) {
        auto* self = static_cast<FluidMidiSynth*>(user);
        self->sharedBuffer_.resize(frames * 4);
        int16_t* rendered = self->sharedBuffer_.data();
        fluid_synth_write_s16(self->synth_, static_cast<int>(frames * 2), rendered, 0, 2, rendered,
                              1, 2);
        int peak = self->peak_.load(std::memory_order_relaxed);
        for (size_t f = 0; f < frames; ++f) {
            for (int c = 0; c < 2; ++c) {
                const int value = (rendered[4 * f + c] + rendered[4 * f + 2 + c]) / 2;
                peak = std::max(peak, std::abs(value));
                const int sum = mix[2 * f + c] + value;
                mix[2 * f + c] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
            }
        }
        self->peak_.store(peak, std::memory_order_relaxed);
        self->frames_.fetch_add(static_cast<uint64_t>(frames * 2));
    }

    static void Pull(void* user, Uint8* stream, int length) {
        auto* self = static_cast<FluidMidiSynth*>(user);
        auto* samples = reinterpret_cast<int16_t*>(stream);
        const int frames = length / 4;
        fluid_synth_write_s16(self->synth_, frames, samples, 0, 2, samples, 1, 2);
        int peak = self->peak_.load(std::memory_order_relaxed);
        for (int i = 0; i < frames * 2; ++i)
            peak = std::max(peak, std::abs(int{samples[i]}));
        self->peak_.store(peak, std::memory_order_relaxed);
        self->frames_.fetch_add(static_cast<uint64_t>(frames));
    }

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    SDL_AudioDeviceID device_ = 0;
    bool shared_ = false;     // mixed into the game's sound output
    bool recording_ = false;  // rendered into a headless recording
    std::vector<int16_t> sharedBuffer_;
    std::atomic<uint64_t> frames_{0};
    std::atomic<int> peak_{0};
};

}  // namespace

namespace {

// The synthesiser with the soundfont loaded, not yet sounding anywhere.
std::unique_ptr<FluidMidiSynth> MakeFluidSynth(const std::string& soundfont) {
    // FluidSynth's own messages would reach the terminal; ours go to the debug output.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", kSynthRate);
    fluid_settings_setnum(settings, "synth.gain", kFullGain);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    auto made = std::make_unique<FluidMidiSynth>(settings, synth);
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        OutputDebugString("MIDI synth: cannot load soundfont " + soundfont + "\n");
        return nullptr;
    }
    return made;
}

}  // namespace

std::unique_ptr<MidiSynth> OpenSdlMidiSynth(const std::string& soundfont) {
    std::unique_ptr<FluidMidiSynth> made = MakeFluidSynth(soundfont);
    if (!made || !made->Open()) return nullptr;
    return made;
}

std::unique_ptr<MidiSynth> OpenRecordingMidiSynth(const std::string& soundfont) {
    std::unique_ptr<FluidMidiSynth> made = MakeFluidSynth(soundfont);
    if (!made) return nullptr;
    made->SetRecording();
    OutputDebugString("MIDI synth: rendering into the recording\n");
    return made;
}

}  // namespace plat
#endif
