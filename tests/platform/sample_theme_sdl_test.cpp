// The sample game's music is on, and its theme sounds through FluidSynth into SDL's dummy audio
// driver: the synthesiser renders samples that are not silent.
#ifdef WARDHALL_HAVE_SDL
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/midi_library.h"
#include "platform/midi_synth.h"
#include "platform/sdl_backend.h"
#include "platform/sound_output.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "testkit/scoped_temp_dir.h"
#include "tests/platform/synth_song.h"

namespace {

using namespace plat;

// The value of 'key' in '[section]' of an INI text; "" when it is not there.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
    const size_t start = text.find("[" + section + "]");
    if (start == std::string::npos) return {};
    const size_t end = text.find("\n[", start);
    const size_t at = text.find("\n" + key + "=", start);
    if (at == std::string::npos || at > end) return {};
    const size_t from = at + key.size() + 2;
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

TEST(SampleThemeSdl, TheSamplesMusicIsOn) {
    testkit::ScopedTempDir dir;
    ASSERT_TRUE(testkit::WriteSampleGame(dir.Path()));
    const std::string settings = testkit::ReadTextFile(dir.File("Default.ini"));
    EXPECT_EQ(IniValue(settings, "MIDI", "Mute"), "No");
    EXPECT_EQ(IniValue(settings, "MIDI", "Volume"), "75");
}

// Plays the sample's theme through the MIDI library until the synthesiser is heard.
void PlayTheTheme(bool synthKnownToWork = false) {
    const std::vector<testkit::LibraryMember> theme = testkit::ThemeMembers();
    ASSERT_EQ(theme[0].name, "PITheme1.hmi");
    const std::string& file = theme[0].data;
    synth_test::HearSong(reinterpret_cast<const uint8_t*>(file.data()), file.size(), "the theme",
                         synthKnownToWork);
    ResetMidiLibrary();
}

TEST(SampleThemeSdl, TheThemeSoundsThroughTheSynthesiser) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend backend(std::move(sdl));
    PlayTheTheme();
}

// SDL's dummy driver has one output device; the game's sounds hold it, as they do in a run, and
// the synthesiser mixes the theme into their output instead of opening its own.
TEST(SampleThemeSdl, WithTheOnlyDeviceTakenTheThemeIsMixedIntoTheSoundOutput) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend backend(std::move(sdl));
    // The synthesiser starts here with a device of its own.
    if (!OpenMidiSynth()) GTEST_SKIP() << "no FluidSynth, soundfont or audio device here";
    std::unique_ptr<SoundOutput> output = OpenSdlSoundOutput();
    if (!output) GTEST_SKIP() << "no SDL audio device here";
    ASSERT_TRUE(SdlOutputOpen());
    ScopedDebugCapture debug;
    PlayTheTheme(true);
    EXPECT_TRUE(debug.Contains("MIDI synth: mixed into the sound output")) << debug.Text();
    output.reset();
    EXPECT_FALSE(SdlOutputOpen());
}

// SDL's disk driver writes every device it opens into its one file: the synthesiser mixes the
// theme into the game's output, and the file holds one stream of the output's frames (16-bit
// stereo at 22,050 Hz) with the theme in it.
TEST(SampleThemeSdl, WithTheDiskDriverTheThemeGoesIntoTheOneFile) {
    testkit::ScopedTempDir dir;
    const std::string file = dir.File("heard.raw");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend backend(std::move(sdl));
    {
        std::unique_ptr<SoundOutput> output = OpenSdlSoundOutput();
        if (!output) GTEST_SKIP() << "no SDL disk audio here";
        ScopedDebugCapture debug;
        PlayTheTheme();
        if (!IsSkipped() && !HasFatalFailure()) {
            EXPECT_TRUE(debug.Contains("MIDI synth: mixed into the sound output")) << debug.Text();
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    if (IsSkipped()) return;
    const std::string heard = testkit::ReadTextFile(file);
    int peak = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(heard[i]) |
                                                    static_cast<uint8_t>(heard[i + 1]) << 8);
        peak = std::max(peak, std::abs(int{sample}));
    }
    EXPECT_GE(peak, 1000) << heard.size() << " bytes";
}

}  // namespace
#endif
