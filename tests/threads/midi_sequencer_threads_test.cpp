// The MIDI sequencer's timer thread plays songs and fires their triggers while an interface
// thread pauses, resumes, branches, restarts and asks after them, and the test thread moves the
// virtual clock and hands the timer its ticks. No trigger comes on the ticking thread, and none
// after the timer is stopped. Built alone under ThreadSanitizer by scripts/test --tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/midi_library.h"
#include "platform/timers.h"
#include "testkit/midi_writer.h"

namespace {

std::atomic<int> gTriggers{0};
std::atomic<int> gTriggersOnTheTicker{0};
std::atomic<std::thread::id> gTestThread;

// The timer's thread fires triggers, and so does a caller asking whether a song is done (it
// moves the songs itself); the thread that only hands out the ticks never does.
uint32_t CountTrigger(uint32_t, uint32_t, uint8_t) {
    if (std::this_thread::get_id() == gTestThread.load()) ++gTriggersOnTheTicker;
    ++gTriggers;
    return 1;
}

// Segments of 40 ms between branch points, each with notes and a trigger.
std::vector<uint8_t> Song(int segments) {
    testkit::MidiTrackWriter t;
    t.Tempo(0, 1000000);  // 1000 ticks a second at division 1000
    for (int s = 0; s < segments; ++s)
        t.BranchPoint(0, 20 + s).Note(0, 0, 60 + s, 90).Trigger(20, s % 4).Note(20, 0, 60 + s, 0);
    t.End(0);
    return testkit::WriteMidiFile(0, 1000, {t});
}

TEST(MidiSequencerThreads, SongsPlayOnTheTimerWhileTheInterfaceChangesThem) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    plat::VirtualClock& clock = static_cast<plat::HeadlessBackend&>(backend.Get()).Time();
    plat::ResetMidiLibrary();
    plat::KillAllMultimediaTimers();
    gTestThread = std::this_thread::get_id();

    ASSERT_EQ(plat::sosMIDIDetectInit(1, 0), plat::SOS_NO_ERROR);
    plat::SosDriverDescription description;
    ASSERT_EQ(plat::sosMIDIDetectFindFirst(&description), plat::SOS_NO_ERROR);
    ASSERT_EQ(plat::sosMIDIDetectUnInit(), plat::SOS_NO_ERROR);
    ASSERT_EQ(plat::sosTIMERInitSystem(0), plat::SOS_NO_ERROR);
    ASSERT_EQ(plat::sosMIDIInitSystem(0, 0), plat::SOS_NO_ERROR);
    description.bytes[0] = 1;
    uint16_t driver = 0;
    ASSERT_EQ(plat::sosMIDIInitDriver(&description, &driver), plat::SOS_NO_ERROR);

    const std::vector<uint8_t> longSong = Song(12);
    const std::vector<uint8_t> shortSong = Song(2);
    std::atomic<bool> done{false};
    std::thread interface([&] {
        std::vector<uint16_t> songs;
        for (const std::vector<uint8_t>* bytes : {&longSong, &shortSong, &longSong}) {
            plat::SosSongRecord record;
            record.song = bytes->data();
            record.songSize = static_cast<uint32_t>(bytes->size());
            uint16_t song = 0;
            ASSERT_EQ(plat::sosMIDIInitSong(&record, &song), plat::SOS_NO_ERROR);
            ASSERT_EQ(plat::sosMIDIRegisterTriggerFunction(song, CountTrigger), plat::SOS_NO_ERROR);
            ASSERT_EQ(plat::sosMIDIStartSong(song), plat::SOS_NO_ERROR);
            songs.push_back(song);
        }
        // The changes start once the timer plays: the first trigger comes 20 ms in.
        while (gTriggers.load() == 0)
            std::this_thread::yield();
        for (int step = 0; step < 3000; ++step) {
            const uint16_t song = songs[step % songs.size()];
            switch (step % 9) {
                case 0:
                    (void)plat::sosMIDIPauseSong(song, 1);
                    break;
                case 1:
                    (void)plat::sosMIDIResumeSong(song);
                    break;
                case 2:
                    (void)plat::sosMIDIBranchToSongID(song, 20 + step % 12);
                    break;
                case 3:
                    if (plat::sosMIDISongDone(song)) (void)plat::sosMIDIStartSong(song);
                    break;
                case 4:
                    (void)plat::sosMIDISetMasterVolume(static_cast<uint32_t>(step % 128));
                    break;
                case 5:
                    (void)plat::sosMIDIStopSong(song);
                    (void)plat::sosMIDIStartSong(song);
                    break;
                default:
                    std::this_thread::yield();
                    break;
            }
        }
        (void)plat::sosMIDIStopAllSongs();
        for (uint16_t song : songs)
            EXPECT_EQ(plat::sosMIDIUnInitSong(song), plat::SOS_NO_ERROR);
        done = true;
    });
    while (!done.load()) {
        clock.Advance(10);
        plat::RunMultimediaTimers();
    }
    interface.join();

    EXPECT_EQ(gTriggersOnTheTicker.load(), 0);
    EXPECT_GT(plat::MidiChannelEventCount(), 0u);
    EXPECT_EQ(plat::sosMIDIUnInitDriver(driver), plat::SOS_NO_ERROR);
    EXPECT_EQ(plat::sosTIMERUnInitSystem(), plat::SOS_NO_ERROR);
    const int triggers = gTriggers.load();
    clock.Advance(1000);
    EXPECT_EQ(plat::RunMultimediaTimers(), 0);
    EXPECT_EQ(gTriggers.load(), triggers);
    EXPECT_EQ(plat::MidiMasterVolume(), 2992u % 128u);  // the last volume set
    plat::ResetMidiLibrary();
}

}  // namespace
