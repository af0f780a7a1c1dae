// Plays a MIDI file through the MIDI library's first driver into the synthesiser, listening
// (wall time, bounded) until it renders a sample of at least 1000. Skips the test when there is no
// synthesiser here, unless one is known to work. The library is left for the caller to reset.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "platform/midi_library.h"
#include "platform/midi_synth.h"

namespace synth_test {

inline void HearSong(const uint8_t* bytes, size_t size, const char* what,
                     bool synthKnownToWork = false) {
    using namespace plat;
    ResetMidiLibrary();
    SosDriverDescription description;
    ASSERT_EQ(sosMIDIDetectInit(1, 0), SOS_NO_ERROR);
    ASSERT_EQ(sosMIDIDetectFindFirst(&description), SOS_NO_ERROR);
    uint16_t driver = 0;
    ASSERT_EQ(sosMIDIInitDriver(&description, &driver), SOS_NO_ERROR);
    if (!MidiSynthStats(nullptr, nullptr)) {
        ResetMidiLibrary();
        if (synthKnownToWork) FAIL() << "the synthesiser did not start";
        GTEST_SKIP() << "no FluidSynth, soundfont or audio device here";
    }
    ASSERT_EQ(sosMIDIInitSystem(0, 0), SOS_NO_ERROR);
    ASSERT_EQ(sosTIMERInitSystem(100), SOS_NO_ERROR);
    SosSongRecord record;
    record.song = bytes;
    record.songSize = static_cast<uint32_t>(size);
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
    EXPECT_GE(peak, 1000) << what << " was not heard";
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(sosMIDIStopSong(song), SOS_NO_ERROR);
    sosMIDIUnInitSong(song);
    sosTIMERUnInitSystem();
    sosMIDIUnInitDriver(driver);
}

}  // namespace synth_test
