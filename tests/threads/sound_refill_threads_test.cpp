// The sound manager with its real refill thread, a second thread pulling the mix as an audio
// device would, and the interface thread loading, playing, pausing, stopping and freeing
// channels and streams at random; every round ends by destroying the manager while sounds and a
// stream play. Built alone under ThreadSanitizer by scripts/test --tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/file_manager.h"
#include "media/sound_3d.h"
#include "platform/backend.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "platform/sound_runtime.h"
#include "testkit/scoped_install.h"
#include "testkit/sound_file_writer.h"

namespace {

struct Positions : SoundObjectPositions {
    SoundVector GetObjectPosition(int32_t object) const override {
        return {static_cast<float>(object), 1, 2};
    }
};

TEST(SoundRefillThreads, RandomOperationsWhileTheRefillThreadAndTheMixRun) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    plat::ScopedDriveTable drives;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("wardhall-sound-threads-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(&backend)));
    std::filesystem::create_directories(dir);
    plat::MapDrive({'C', dir.string(), plat::DRIVE_FIXED, "THREADS"});
    {
        const std::vector<int16_t> speech = testkit::TestTone(4096 * 6, 7);
        const std::vector<uint8_t> file = testkit::WriteSoundFile(speech, 3000);
        std::ofstream(dir / "SPEECH.WAV", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
    }
    FileManager files(16);
    testkit::ScopedInstall<FileManager> install(pgFileManager, &files);

    std::vector<std::vector<uint8_t>> images;
    for (int i = 0; i < 6; ++i)
        images.push_back(
            testkit::WriteSoundFile(testkit::TestTone(2000 + 700 * i, i), 500 + 300 * i));
    std::vector<SoundSource3D> sources(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        sources[i].data = images[i];
        sources[i].flags = (i % 2) ? kSoundPositioned : 0;
        sources[i].object = (i % 3) ? 3 : -1;
    }

    std::mt19937 random(12345);
    Positions world;
    // The device pulls the mix all along, also while managers go and come, at a device's pace:
    // pulling without a pause only kept the interface thread waiting for the mixer's lock (a
    // minute or more under ThreadSanitizer) and adds no interleaving the detector needs.
    std::atomic<bool> stop{false};
    std::thread device([&stop] {
        while (!stop.load()) {
            plat::RenderSoundFrames(48);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int round = 0; round < 4; ++round) {
        Sound3D sound(3);
        ASSERT_TRUE(sound.Ready());
        for (int step = 0; step < 3000; ++step) {
            const int n = static_cast<int>(random() % 11);
            switch (random() % 10) {
                case 0:
                case 1: {
                    const int loops = static_cast<int>(random() % 4) - 1;
                    const int channel =
                        sound.LoadSound(sources[random() % sources.size()], loops, -1);
                    sound.Play(channel);
                    break;
                }
                case 2:
                    sound.Stop(n);
                    break;
                case 3:
                    sound.Pause(n);
                    break;
                case 4:
                    sound.Resume(n);
                    break;
                case 5:
                    sound.Free(n);
                    break;
                case 6:
                    sound.SetVolume(n, static_cast<float>(random() % 100) / 80.0f);
                    sound.SetMasterVolume(static_cast<float>(random() % 100) / 90.0f);
                    break;
                case 7:
                    sound.UpdateEmitters(world);
                    sound.SetListener({1, 2, 3}, {0, 0, -1}, {0, 1, 0});
                    break;
                case 8:
                    if (random() % 20 == 0) {
                        if (FileEntry* file = files.Open("C:\\SPEECH.WAV", 0)) {
                            sound.LoadStream(file);
                            sound.Play(kStreamChannel);
                        }
                    }
                    break;
                default:
                    (void)sound.GetState(n);
                    std::this_thread::yield();
                    break;
            }
        }
        // Something plays while the manager goes.
        sound.Play(sound.LoadSound(sources[0], -1, -1));
        if (FileEntry* file = files.Open("C:\\SPEECH.WAV", 0)) {
            sound.LoadStream(file);
            sound.Play(kStreamChannel);
        }
    }
    stop = true;
    device.join();
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(plat::GetSoundRuntimeRecord().runtimes, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
