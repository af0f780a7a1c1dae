// The refill loop and the stream channel: sounds read from a file while they play.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/file_manager.h"
#include "media/sound_3d.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "sound_fixture.h"
#include "testkit/scoped_install.h"
#include "testkit/sound_block_writer.h"
#include "testkit/temp_drive.h"
#include "testkit/wave_writer.h"

namespace {

using soundtest::BufferSizesBy;
using soundtest::Emitter;
using soundtest::Manual;
using soundtest::OwnedSound;
using soundtest::PlayedBy;
using soundtest::RunSound;

// Gives each test a drive C held in a temporary place, with a 16-entry FileManager on it installed
// as pgFileManager, so that LoadStream and the stream channel can open files by path. install_ is
// declared last, so it is destroyed first, before the FileManager it points at goes away.
class SoundStreamTest : public soundtest::SoundTest {
protected:
    // Stores the bytes under the name and opens "C:\name" at once. The entry returned can be null,
    // which is why the bad-file test asserts on it. Whoever opens a stream owns closing it, and
    // OpenCount shows whether that happened.
    FileEntry* Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        drive_.Put(name, std::string(bytes.begin(), bytes.end()));
        return files_.Open(("C:\\" + name).c_str(), 0);
    }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> install_{pgFileManager, &files_};
};

// Worked example: 4096 * 6 + 777 = 25353 samples split into blocks of 3000 gives eight full blocks
// (24000 samples) and a last one of 1353, so nine buffers are expected.
TEST_F(SoundStreamTest, ASpeechFileStreamsToItsEndWithEveryBlockInOrder) {
    Sound3D sound(3, Manual());
    // Blocks of several sizes, so that the window moves by odd amounts.
    const std::vector<int16_t> samples = testkit::TestTone(4096 * 6 + 777, 5);
    const std::vector<uint8_t> file = testkit::WriteSoundFile(samples, 3000);
    ASSERT_EQ(sound.LoadStream(Put("SPEECH.WAV", file)), kStreamChannel);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundStopped);
    sound.Play(kStreamChannel);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundPlaying);
    // The frame count is the tone's length plus 8192 more, which leaves room for the stream to
    // reach its end and free the channel.
    RunSound(sound, samples.size() + 8192);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    // An exact match of every played sample shows that no block was dropped, repeated or reordered
    // while the window moved.
    EXPECT_EQ(PlayedBy(Emitter(kStreamChannel, 0).id), samples);
    std::vector<uint32_t> sizes = BufferSizesBy(Emitter(kStreamChannel, 0).id);
    ASSERT_EQ(sizes.size(), 9u);
    // Each sample is two bytes, so a full block of 3000 samples is 6000 bytes, and the last block
    // is 2 * 1353 = 2706 bytes.
    EXPECT_EQ(sizes.front(), 6000u);
    EXPECT_EQ(sizes.back(), 2u * (samples.size() - 8 * 3000));
    EXPECT_EQ(files_.OpenCount(), 0) << "the ended stream closed its file";
}

// A 40-byte LIST chunk sits between the format and the data. The stream has to walk past it and
// still play exactly the 5000 samples, which come in three blocks of at most 2000.
TEST_F(SoundStreamTest, ExtraChunksBeforeTheDataAreSkipped) {
    Sound3D sound(3, Manual());
    const std::vector<int16_t> samples = testkit::TestTone(5000, 2);
    testkit::WaveFileOptions options;
    options.beforeData.push_back({"LIST", std::vector<uint8_t>(40, 'x')});
    const std::vector<uint8_t> file = testkit::WriteSoundFile(samples, 2000, options);
    sound.LoadStream(Put("EXTRA.WAV", file));
    sound.Play(kStreamChannel);
    RunSound(sound, 12000);
    EXPECT_EQ(PlayedBy(Emitter(kStreamChannel, 0).id), samples);
}

// Halving the file leaves its header claiming 24000 samples while only part of the data is
// present. The stream ends at the short read, and what was heard must be a strict prefix of the
// tone.
TEST_F(SoundStreamTest, AFileShorterThanItsHeaderEndsAtTheShortReadAndIsClosed) {
    Sound3D sound(3, Manual());
    const std::vector<int16_t> samples = testkit::TestTone(4000 * 6, 3);
    std::vector<uint8_t> file = testkit::WriteSoundFile(samples, 4000);
    file.resize(file.size() / 2);
    sound.LoadStream(Put("SHORT.WAV", file));
    sound.Play(kStreamChannel);
    RunSound(sound, 4000 * 8);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(files_.OpenCount(), 0);
    const std::vector<int16_t> played = PlayedBy(Emitter(kStreamChannel, 0).id);
    ASSERT_LT(played.size(), samples.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), samples.begin()));
}

// Three inputs are tried in turn. The first is an image whose RIFF form type at byte 8 is spoiled.
// The second is one whose data lies past a 300-byte JUNK chunk. The third is an empty file. Each
// time LoadStream still reports the stream channel but leaves it free, with its file already
// closed, and a later Play changes nothing.
TEST_F(SoundStreamTest, FilesThatAreNoSoundAreClosedAndLeaveTheChannelFree) {
    Sound3D sound(3, Manual());
    std::vector<uint8_t> notWave = testkit::WriteSoundFile(testkit::TestTone(100), 100);
    notWave[8] = 'X';
    // The data would start beyond the first 256 bytes.
    testkit::WaveFileOptions far;
    far.beforeData.push_back({"JUNK", std::vector<uint8_t>(300, 0)});
    const std::vector<uint8_t> farData = testkit::WriteSoundFile(testkit::TestTone(100), 100, far);
    const std::vector<const std::vector<uint8_t>*> files = {&notWave, &farData, nullptr};
    for (const std::vector<uint8_t>* bytes : files) {
        FileEntry* file = bytes ? Put("BAD.WAV", *bytes) : Put("EMPTY.WAV", {});
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(sound.LoadStream(file), kStreamChannel);
        EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
        EXPECT_EQ(files_.OpenCount(), 0);
        sound.Play(kStreamChannel);
        EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    }
}

// The first block is one real block of 1000 samples. The second is 9000 zero bytes, more than the
// 8192-byte window seen in the priming test. Only the first block is heard, then the channel is
// freed.
TEST_F(SoundStreamTest, ABlockLongerThanTheWindowEndsTheStream) {
    Sound3D sound(3, Manual());
    const std::vector<int16_t> samples = testkit::TestTone(1000, 4);
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<int32_t> wide(samples.begin(), samples.end());
    blocks.push_back(testkit::EncodeSoundBlock(wide));
    blocks.push_back(std::vector<uint8_t>(9000, 0));  // longer than the window
    const std::vector<uint8_t> file = testkit::WriteWaveFile(testkit::FrameSoundBlocks(blocks));
    sound.LoadStream(Put("LONG.WAV", file));
    sound.Play(kStreamChannel);
    RunSound(sound, 20000);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(PlayedBy(Emitter(kStreamChannel, 0).id), samples);
}

// The steps check three ways a loaded stream that never played gives up its file. Loading over it
// swaps one open file for the other, so the count stays at 1. Free closes it. Pause on a stream
// that is loaded but not playing frees the channel.
TEST_F(SoundStreamTest, ALoadedStreamThatIsFreedOrReplacedBeforePlayingClosesItsFile) {
    Sound3D sound(3, Manual());
    const std::vector<uint8_t> bytes = testkit::WriteSoundFile(testkit::TestTone(3000), 1000);
    sound.LoadStream(Put("ONE.WAV", bytes));
    EXPECT_EQ(files_.OpenCount(), 1);
    sound.LoadStream(Put("TWO.WAV", bytes));
    EXPECT_EQ(files_.OpenCount(), 1);
    sound.Free(kStreamChannel);
    EXPECT_EQ(files_.OpenCount(), 0);
    sound.LoadStream(Put("THREE.WAV", bytes));
    sound.Pause(kStreamChannel);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(files_.OpenCount(), 0);
}

// After 4000 frames of playing, Resume leaves the stream playing. A second Play does not restart
// it. Instead it frees the channel, closes the file and leaves nothing queued on the emitter.
TEST_F(SoundStreamTest, PlayingAPlayingStreamEndsItForGoodAndResumeDoesNothing) {
    Sound3D sound(3, Manual());
    const std::vector<uint8_t> bytes = testkit::WriteSoundFile(testkit::TestTone(20000), 4000);
    sound.LoadStream(Put("S.WAV", bytes));
    sound.Play(kStreamChannel);
    RunSound(sound, 4000);
    sound.Resume(kStreamChannel);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundPlaying);
    sound.Play(kStreamChannel);
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    EXPECT_EQ(files_.OpenCount(), 0);
    EXPECT_EQ(Emitter(kStreamChannel, 0).queued, 0u);
}

// The runtime is made through the platform's COM-style calls, which need CoInitialize to report a
// non-negative result. The channel lives in an inner scope, so it is destroyed before the runtime
// is released and CoUninitialize runs.
TEST_F(SoundStreamTest, StreamPrimingPutsTheFirstBytesAtTheWindowsEnd) {
    // The channel on its own, over a runtime made here.
    ASSERT_GE(plat::CoInitialize(nullptr), 0);
    void* object = nullptr;
    ASSERT_EQ(plat::CoCreateInstance(plat::CLSID_SoundRuntime, nullptr, plat::CLSCTX_INPROC_SERVER,
                                     plat::IID_ISoundRuntime, &object),
              plat::S_OK);
    auto* runtime = static_cast<plat::ISoundRuntime*>(object);
    {
        StreamChannel channel(runtime, 3);
        testkit::WaveFileOptions extra;
        extra.beforeData.push_back({"abcd", std::vector<uint8_t>(4, 0)});
        // Each pair holds the file layout and where its data starts. The plain layout starts the
        // data at 44. Adding an 8-byte chunk header and 4 bytes of body moves it to 56.
        for (const auto& [options, offset] :
             {std::pair{testkit::WaveFileOptions{}, 44}, std::pair{extra, 56}}) {
            const std::vector<uint8_t> bytes =
                testkit::WriteSoundFile(testkit::TestTone(9000), 3000, options);
            channel.file = Put("P.WAV", bytes);
            ASSERT_TRUE(channel.Prime());
            // 7936 + 256 = 8192, so the first 256 bytes read end exactly at the window's end. The
            // data then begins at 7936 + offset, for example 7980 for the plain file, and 256 -
            // offset of those bytes are data.
            EXPECT_EQ(channel.cursor, 7936 + offset);
            EXPECT_EQ(channel.bytesRead, 256 - offset);
            EXPECT_EQ(channel.dataLength, static_cast<int32_t>(bytes.size()) - offset);
            // The channel was given the file directly rather than by LoadStream, so the test
            // closes each one itself before the next pass.
            files_.Close(channel.file);
        }
    }
    runtime->Release();
    plat::CoUninitialize();
}

// Channel n owns refill events 2n and 2n+1, one for each half of its buffer. A report for either
// on a stopped or paused channel must queue nothing and leave the state as it was.
TEST_F(SoundStreamTest, AReportForAStoppedOrPausedChannelIsIgnored) {
    Sound3D sound(3, Manual());
    OwnedSound<> s(8000, 2000);
    const int n = sound.LoadSound(s.source, 1, -1);
    sound.Play(n);
    sound.Stop(n);
    EXPECT_TRUE(sound.HandleRefillEvent(2 * n));
    EXPECT_EQ(sound.GetState(n), kSoundStopped);
    EXPECT_EQ(Emitter(n, 0).queued, 0u);
    sound.Play(n);
    sound.Pause(n);
    EXPECT_TRUE(sound.HandleRefillEvent(2 * n + 1));
    EXPECT_EQ(sound.GetState(n), kSoundPaused);
    EXPECT_EQ(Emitter(n, 0).queued, 0u);
    // The return value tells the refill loop whether to go on, and only the quit event asks it to
    // stop.
    EXPECT_FALSE(sound.HandleRefillEvent(kSoundQuitEvent));
    EXPECT_TRUE(sound.HandleRefillEvent(25)) << "events without a channel are ignored";
}

// Ten sounds of 3000 to 5700 samples play alongside a five-block stream on the real refill thread,
// which Sound3D starts when no Manual option is given.
TEST_F(SoundStreamTest, TheRefillThreadPlaysSoundsAndAStreamUnderLoad) {
    // The real thread, driven by many small renders from this thread.
    const std::vector<int16_t> samples = testkit::TestTone(4096 * 5, 6);
    const std::vector<uint8_t> file = testkit::WriteSoundFile(samples, 4096);
    std::vector<std::unique_ptr<OwnedSound<>>> sounds;
    for (int i = 0; i < 10; ++i)
        sounds.push_back(std::make_unique<OwnedSound<>>(3000 + 300 * i, 700, i));
    Sound3D sound(3);
    ASSERT_TRUE(sound.Ready());
    for (int i = 0; i < 10; ++i)
        sound.Play(sound.LoadSound(sounds[i]->source, 2, -1));
    sound.LoadStream(Put("LOAD.WAV", file));
    sound.Play(kStreamChannel);
    // Small pieces, so the thread keeps up; a piece it misses only leaves a gap.
    for (int i = 0; i < 20000 && sound.GetState(kStreamChannel) != kSoundFree; ++i) {
        plat::RenderSoundFrames(16);
        if (i % 4 == 0) std::this_thread::yield();
        sound.SetVolume(i % 11, 0.5f);
        (void)sound.GetState(i % 11);
    }
    // The stream may end before the sounds do. This second loop keeps rendering 64 frames at a
    // time until every channel up to the stream channel is free, bounded at 20000 passes.
    for (int i = 0; i < 20000; ++i) {
        bool any = false;
        for (int n = 0; n <= kStreamChannel; ++n)
            any = any || sound.GetState(n) != kSoundFree;
        if (!any) break;
        plat::RenderSoundFrames(64);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (int n = 0; n <= kStreamChannel; ++n)
        EXPECT_EQ(sound.GetState(n), kSoundFree) << n;
    EXPECT_EQ(files_.OpenCount(), 0);
}

}  // namespace

namespace {

// A headless run without a refill thread: the clock's pumps alone play the stream, each piece
// answered before the next, so it plays whole and ends when its samples have been heard,
// however busy the machine is.
TEST_F(SoundStreamTest, OnAHeadlessPumpTheRefillsAreServedBetweenThePieces) {
    // With refillOnHeadlessPump set, the refill reports are served from the clock's pumps instead
    // of a thread.
    Sound3D::Options options;
    options.refillOnHeadlessPump = true;
    Sound3D sound(3, options);
    ASSERT_TRUE(sound.Ready());
    // 1.5 s at 22050 Hz.
    const std::vector<int16_t> samples = testkit::TestTone(33075, 4);
    ASSERT_EQ(sound.LoadStream(Put("PUMPED.WAV", testkit::WriteSoundFile(samples, 2048))),
              kStreamChannel);
    (void)plat::GetTickCount();  // the output's clock starts here
    sound.Play(kStreamChannel);
    // The state is polled in 50 ms steps, up to 5000 ms. The stream's 1.5 s of audio must take at
    // least 1500 ms of wall time, and at most 500 ms more than that.
    int waited = 0;
    while (sound.GetState(kStreamChannel) == kSoundPlaying && waited < 5000) {
        plat::Sleep(50);
        waited += 50;
    }
    EXPECT_EQ(sound.GetState(kStreamChannel), kSoundFree);
    EXPECT_GE(waited, 1500);
    EXPECT_LE(waited, 1500 + 500);
    EXPECT_EQ(PlayedBy(Emitter(kStreamChannel, 0).id), samples);
    EXPECT_EQ(files_.OpenCount(), 0);
}

}  // namespace
