// A sound through the SDL back end's audio device, with SDL's dummy drivers: the device pulls
// the mix from its own thread in real time, and the refill thread keeps the halves coming.
#ifdef WARDHALL_HAVE_SDL
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "media/sound_3d.h"
#include "platform/sdl_backend.h"
#include "platform/sound_runtime.h"
#include "sound_fixture.h"

namespace {

TEST(SoundSdl, ASoundPlayedThroughTheAudioDeviceRunsToItsEnd) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<plat::SdlBackend> sdl = plat::SdlBackend::Create(plat::SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    plat::ScopedBackend backend(std::move(sdl));
    plat::ClearSoundRuntimeRecord();
    Sound3D sound(3);
    if (!sound.Ready()) GTEST_SKIP() << "SDL audio could not start here";
    EXPECT_TRUE(plat::GetSoundRuntimeRecord().outputOpen);
    soundtest::OwnedSound<> s(6000, 2000);  // about 0.27 s in three blocks
    const int n = sound.LoadSound(s.source, 1, -1);
    sound.Play(n);
    EXPECT_EQ(sound.GetState(n), kSoundPlaying);
    // Wall time passes here: the bound only keeps a broken device from hanging the test.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound.GetState(n) != kSoundFree && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sound.GetState(n), kSoundFree);
    EXPECT_GE(plat::GetSoundRuntimeRecord().framesRendered, 6000u);
}

}  // namespace
#endif
