/*
 * Chooses what turns the MIDI library's channel messages into sound. A factory installed by
 * ScopedMidiSynthFactory takes precedence over everything else; otherwise the back end decides
 * between a synthesiser on an SDL audio device and a headless one that renders into the recording,
 * and each needs a soundfont from FindGeneralMidiSoundfont. Built without FluidSynth, both openers
 * return null and the music stays silent.
 */
#include "platform/midi_synth.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/sound_output.h"

namespace plat {

std::string FindGeneralMidiSoundfont() {
    if (const char* chosen = std::getenv("WARDHALL_SOUNDFONT"); chosen != nullptr && *chosen)
        return chosen;
    for (const char* path :
         {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
          "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3"}) {
        // The error_code overload keeps a missing or unreadable path from throwing, so such a
        // candidate is just skipped and the next one tried.
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

namespace {
std::function<std::unique_ptr<MidiSynth>()>& Factory() {
    // A function-local static, built on first use; it stays empty, and so false when tested, until
    // a ScopedMidiSynthFactory sets it.
    static std::function<std::unique_ptr<MidiSynth>()> factory;
    return factory;
}
}  // namespace

ScopedMidiSynthFactory::ScopedMidiSynthFactory(std::function<std::unique_ptr<MidiSynth>()> factory)
    : previous_(std::exchange(Factory(), std::move(factory))) {}

ScopedMidiSynthFactory::~ScopedMidiSynthFactory() {
    Factory() = std::move(previous_);
}

std::unique_ptr<MidiSynth> OpenMidiSynth() {
    if (Factory()) return Factory()();
    // Headless, the music sounds only where someone listens: in the run's recording.
    const bool recording = GetBackend().Kind() != BackendKind::Sdl;
    // Headless with no recording file, nothing would hear the music, so no synthesiser is opened
    // even with a soundfont installed.
    if (recording && SoundRecordingFile().empty()) return nullptr;
#ifdef WARDHALL_HAVE_FLUIDSYNTH
    const std::string soundfont = FindGeneralMidiSoundfont();
    if (soundfont.empty()) {
        OutputDebugString("MIDI: no General MIDI soundfont installed; music stays silent\n");
        return nullptr;
    }
    return recording ? OpenRecordingMidiSynth(soundfont) : OpenSdlMidiSynth(soundfont);
#else
    OutputDebugString("MIDI: built without FluidSynth; music stays silent\n");
    return nullptr;
#endif
}

#ifndef WARDHALL_HAVE_FLUIDSYNTH
std::unique_ptr<MidiSynth> OpenSdlMidiSynth(const std::string&) {
    return nullptr;
}

std::unique_ptr<MidiSynth> OpenRecordingMidiSynth(const std::string&) {
    return nullptr;
}
#endif

}  // namespace plat
