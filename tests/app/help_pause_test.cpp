// Help silences the room: the program registers the background pause with the help system, so
// a showing pauses the room's sounds and resumes them when it ends, a failed one too.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../media/sound_fixture.h"
#include "app/game_services.h"
#include "media/sound_3d.h"
#include "menus/help_system.h"
#include "platform/sound_runtime.h"
#include "testkit/scoped_install.h"

namespace {

TEST(HelpPause, AShowingPausesTheRoomsSoundsAndResumesThem) {
    ScopedGameServices services;
    plat::ClearSoundRuntimeRecord();
    Sound3D sound(3, soundtest::Manual());
    testkit::ScopedInstall<Sound3D> install(pgSound3D, &sound);
    soundtest::OwnedSound<> tone(4096 * 3);
    const int channel = sound.LoadSound(tone.source, -1, -1);
    ASSERT_EQ(channel, 0);
    sound.Play(channel);
    ASSERT_EQ(sound.GetState(channel), kSoundPlaying);
    const size_t before = plat::SoundRuntimeLog().size();
    // Channel 0's flat emitter, the manager's first: its number counts every emitter the test
    // program made before it.
    const std::string emitter =
        "emitter " + std::to_string(plat::GetSoundRuntimeRecord().emitters.front().id) + " ";

    // Through the host, as the screens ask; the file is missing: the failure path, no window.
    HelpSystem help("C:\\NO_SUCH_HELP.CMD");
    testkit::ScopedInstall<HelpSystem> installHelp(pgHelp, &help);
    EXPECT_EQ(Host().ShowHelpTopic(nullptr, kHelpContentsTopic), 0);
    EXPECT_EQ(sound.GetState(channel), kSoundPlaying);
    const std::vector<std::string> log = plat::SoundRuntimeLog();
    std::vector<std::string> since(log.begin() + static_cast<long>(before), log.end());
    // Paused (the emitter halted) and resumed (its buffers submitted again), in that order.
    ASSERT_FALSE(since.empty());
    EXPECT_EQ(since.front().rfind(emitter + "halt", 0), 0u) << since.front();
    EXPECT_EQ(since.back().rfind(emitter + "submit", 0), 0u) << since.back();
}

}  // namespace
