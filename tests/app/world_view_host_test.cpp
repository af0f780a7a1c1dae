// The application's answers to the engine view: the sound listener follows the eye, and with no
// world loaded no emitter is asked for an object's place.
#include "app/world_view_host.h"

#include <gtest/gtest.h>

#include <memory>

#include "media/sound_3d.h"
#include "platform/headless_backend.h"
#include "platform/sound_runtime.h"
#include "testkit/scoped_install.h"

namespace {

TEST(AppWorldViewHostTest, TheListenerFollowsTheEyeWithoutAWorld) {
    plat::ScopedBackend backend{std::make_unique<plat::HeadlessBackend>()};
    plat::ClearSoundRuntimeRecord();
    AppWorldViewHost host;
    const float position[3] = {1.5f, 5, -2.25f};
    const float front[3] = {0, 0, 1};
    const float up[3] = {0, 1, 0};
    {
        // No sound manager: nothing to tell.
        testkit::ScopedInstall<Sound3D> none(pgSound3D, nullptr);
        host.UpdateListener(position, front, up, nullptr);
    }
    Sound3D::Options options;
    options.startRefillThread = false;
    Sound3D sound(3, options);
    ASSERT_TRUE(sound.Ready());
    testkit::ScopedInstall<Sound3D> install(pgSound3D, &sound);
    host.UpdateListener(position, front, up, nullptr);
    const plat::SoundListenerState listener = plat::GetSoundRuntimeRecord().listener;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(listener.position[i], position[i]) << i;
        EXPECT_FLOAT_EQ(listener.front[i], front[i]) << i;
        EXPECT_FLOAT_EQ(listener.up[i], up[i]) << i;
    }
}

}  // namespace
