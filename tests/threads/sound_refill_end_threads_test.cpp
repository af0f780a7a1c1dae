// The refill thread alone feeds the runtime: a device thread pulls the mix, the refill thread
// decodes the next halves of a stream read from a file and of memory sounds, and the interface
// thread pauses, resumes and turns a sound that loops without end while it waits for the stream
// and a sound of two plays to end by themselves. Built alone under ThreadSanitizer by
// scripts/test --tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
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

TEST(SoundRefillThreads, StreamsAndSoundsEndByThemselvesWhileTheInterfaceChangesOthers) {
    plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    plat::ScopedDriveTable drives;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("wardhall-refill-end-" + std::to_string(reinterpret_cast<uintptr_t>(&backend)) + "-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    plat::MapDrive({'C', dir.string(), plat::DRIVE_FIXED, "THREADS"});
    {
        // Several halves long, so the stream needs the refill thread many times.
        const std::vector<uint8_t> file =
            testkit::WriteSoundFile(testkit::TestTone(4096 * 10, 3), 3000);
        std::ofstream(dir / "STREAM.WAV", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
    }
    FileManager files(16);
    testkit::ScopedInstall<FileManager> install(pgFileManager, &files);
    const std::vector<uint8_t> forever = testkit::WriteSoundFile(testkit::TestTone(3000, 1), 700);
    const std::vector<uint8_t> twice = testkit::WriteSoundFile(testkit::TestTone(20000, 2), 1500);
    SoundSource3D foreverSource;
    foreverSource.data = forever;
    SoundSource3D twiceSource;
    twiceSource.data = twice;

    std::atomic<bool> stop{false};
    std::thread device([&stop] {
        while (!stop.load()) {
            plat::RenderSoundFrames(64);
            std::this_thread::yield();
        }
    });
    {
        Sound3D sound(3);
        ASSERT_TRUE(sound.Ready());
        const int looping = sound.LoadSound(foreverSource, -1, -1);
        ASSERT_GE(looping, 0);
        sound.Play(looping);
        const int ending = sound.LoadSound(twiceSource, 2, -1);
        ASSERT_GE(ending, 0);
        sound.Play(ending);
        FileEntry* file = files.Open("C:\\STREAM.WAV", 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(sound.LoadStream(file), kStreamChannel);
        sound.Play(kStreamChannel);

        int rounds = 0;
        // Channels are freed when their sounds end by themselves (stopped on the way there).
        while (sound.GetState(kStreamChannel) != kSoundFree ||
               sound.GetState(ending) != kSoundFree) {
            sound.Pause(looping);
            EXPECT_EQ(sound.GetState(looping), kSoundPaused);
            sound.SetVolume(looping, static_cast<float>(rounds % 10) / 10.0f);
            sound.Resume(looping);
            EXPECT_EQ(sound.GetState(looping), kSoundPlaying);
            sound.SetMasterVolume(static_cast<float>(rounds % 7) / 7.0f);
            std::this_thread::yield();
            ++rounds;
        }
        EXPECT_EQ(sound.GetState(looping), kSoundPlaying);  // it never ends by itself
        EXPECT_EQ(files.OpenCount(), 0);                    // the ended stream closed its file
    }
    stop = true;
    device.join();
    EXPECT_EQ(plat::GetSoundRuntimeRecord().runtimes, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
