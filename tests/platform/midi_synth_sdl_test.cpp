// A song through FluidSynth into SDL's dummy audio driver: the device pulls the synthesiser's
// samples from its own thread while the sequencer's timer plays the notes in real time.
#ifdef WARDHALL_HAVE_SDL
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/backend.h"
#include "platform/midi_library.h"
#include "platform/midi_synth.h"
#include "platform/sdl_backend.h"
#include "testkit/midi_writer.h"
#include "tests/platform/synth_song.h"

namespace {

using namespace plat;

TEST(MidiSynthSdl, ASongSoundsThroughTheSynthesiserAndFallsSilentWhenStopped) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend backend(std::move(sdl));
    // A piano chord held for two seconds (480 ticks a quarter at 120 beats a minute).
    testkit::MidiTrackWriter track;
    track.Raw(0, {0xC0, 0}).Note(0, 0, 60, 110).Note(0, 0, 64, 110).Note(0, 0, 67, 110);
    track.Note(1920, 0, 60, 0).Note(0, 0, 64, 0).Note(0, 0, 67, 0).End(0);
    const std::vector<uint8_t> file = testkit::WriteMidiFile(0, 480, {track});
    synth_test::HearSong(file.data(), file.size(), "the chord");
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_FALSE(MidiSynthStats(nullptr, nullptr));  // the last driver took the synthesiser
    ResetMidiLibrary();
}

}  // namespace
#endif
