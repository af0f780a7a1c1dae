// A song through FluidSynth into SDL's dummy audio driver: the device pulls the synthesiser's
// samples from its own thread while the sequencer's timer plays the notes in real time.
#ifdef WARDHALL_HAVE_SDL
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/midi_library.h"
#include "platform/midi_synth.h"
#include "platform/sdl_backend.h"
#include "testkit/midi_writer.h"

namespace {

using namespace plat;

TEST(MidiSynthSdl, ASongSoundsThroughTheSynthesiserAndFallsSilentWhenStopped) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend backend(std::move(sdl));
    ResetMidiLibrary();
    SosDriverDescription description;
    ASSERT_EQ(sosMIDIDetectInit(1, 0), SOS_NO_ERROR);
    ASSERT_EQ(sosMIDIDetectFindFirst(&description), SOS_NO_ERROR);
    uint16_t driver = 0;
    ASSERT_EQ(sosMIDIInitDriver(&description, &driver), SOS_NO_ERROR);
    if (!MidiSynthStats(nullptr, nullptr)) {
        ResetMidiLibrary();
        GTEST_SKIP() << "no FluidSynth, soundfont or audio device here";
    }
    ASSERT_EQ(sosMIDIInitSystem(0, 0), SOS_NO_ERROR);
    ASSERT_EQ(sosTIMERInitSystem(100), SOS_NO_ERROR);
    // A piano chord held for two seconds (480 ticks a quarter at 120 beats a minute).
    testkit::MidiTrackWriter track;
    track.Raw(0, {0xC0, 0}).Note(0, 0, 60, 110).Note(0, 0, 64, 110).Note(0, 0, 67, 110);
    track.Note(1920, 0, 60, 0).Note(0, 0, 64, 0).Note(0, 0, 67, 0).End(0);
    const std::vector<uint8_t> file = testkit::WriteMidiFile(0, 480, {track});
    SosSongRecord record;
    record.song = file.data();
    record.songSize = static_cast<uint32_t>(file.size());
    uint16_t song = 0;
    ASSERT_EQ(sosMIDIInitSong(&record, &song), SOS_NO_ERROR);
    ASSERT_EQ(sosMIDIStartSong(song), SOS_NO_ERROR);
    // Wall time passes here: the bound only keeps a broken device from hanging the test.
    uint64_t frames = 0;
    int peak = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (peak < 1000 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        MidiSynthStats(&frames, &peak);
    }
    EXPECT_GE(peak, 1000) << "the chord was not heard";
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(sosMIDIStopSong(song), SOS_NO_ERROR);
    sosMIDIUnInitSong(song);
    sosTIMERUnInitSystem();
    sosMIDIUnInitDriver(driver);
    EXPECT_FALSE(MidiSynthStats(nullptr, nullptr));  // the last driver took the synthesiser
    ResetMidiLibrary();
}

}  // namespace
#endif
