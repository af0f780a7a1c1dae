// A sound restarted just as one of its halves ends, with the real refill thread: the thread may
// take the half's report from its event and then wait for the lock while the restart submits
// the halves again. That report must not refill a half still queued, or the sound ends a block
// early. The test thread is the audio device here, so every render is its own. Built alone
// under ThreadSanitizer by scripts/test --tsan.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "media/sound_3d.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/sound_runtime.h"
#include "testkit/sound_file_writer.h"

namespace {

TEST(SoundRestartThreads, ARestartAsAHalfEndsStillPlaysTheLastBlock) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    // Blocks of 4096, 4096 and 1000 samples.
    const std::vector<int16_t> samples = testkit::TestTone(9192, 3);
    const std::vector<uint8_t> image = testkit::WriteSoundFile(samples, 4096);
    SoundSource source;
    source.data = image;
    std::mt19937 random(777);
    Sound3D sound(3);
    ASSERT_TRUE(sound.Ready());
    const int emitter = plat::GetSoundRuntimeRecord().emitters.at(0).id;
    int cut = 0;
    constexpr int kRounds = 1500;
    for (int round = 0; round < kRounds; ++round) {
        const int n = sound.LoadSound(source, 1, -1);
        ASSERT_EQ(n, 0);
        sound.Play(n);
        plat::RenderSoundFrames(4096);  // half 0 ends and reports
        // A few microseconds for the refill thread to take the report, or not.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 40);
        while (std::chrono::steady_clock::now() < until) {
        }
        if (round % 2) {
            sound.Pause(n);
            sound.Resume(n);
        } else {
            sound.Play(n);
        }
        plat::ClearSoundRuntimeRecord();
        for (int step = 0; step < 200000 && sound.GetState(n) != kSoundFree; ++step) {
            plat::RenderSoundFrames(64);
            std::this_thread::yield();
        }
        ASSERT_EQ(sound.GetState(n), kSoundFree) << round;
        uint32_t bytes = 0;
        uint32_t last = 0;
        for (const plat::PlayedSoundBuffer& b : plat::PlayedSoundBuffers()) {
            if (b.emitter != emitter) continue;
            bytes += b.bytes;
            last = b.bytes;
        }
        // A play restarts from the beginning; a resume from the block that was playing.
        const uint32_t expected = (round % 2) ? 2 * (4096 + 1000) : 2 * 9192;
        if (last != 2000 || bytes != expected) {
            if (++cut <= 3)
                ADD_FAILURE() << "round " << round << ": last buffer " << last << " bytes, "
                              << bytes << " bytes in all";
        }
    }
    EXPECT_EQ(cut, 0) << "of " << kRounds << " restarts";
}

}  // namespace
