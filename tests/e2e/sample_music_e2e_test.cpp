// The sample's theme heard as a player hears it, in runs that record what they sound like
// (WARDHALL_SOUND_FILE: the headless output's frames on the virtual clock, the music sequenced
// and synthesised by FluidSynth on the same clock): in the gatehouse it plays on for a minute,
// its pieces following each other, at a level within 12 dB of the keeper's speech.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/sample_run.h"

namespace {

using namespace e2e;

constexpr int kRate = 22050;

// The frames of a recording (16-bit stereo at 22,050 Hz, as the program writes it), left and
// right interleaved; empty when the file is not one.
std::vector<int16_t> Recording(const std::string& wave) {
    const auto le = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(wave[at + i]);
        return value;
    };
    if (wave.size() < 44 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(36, 4, "data") != 0 ||
        le(22, 2) != 2 || le(24, 4) != kRate || le(34, 2) != 16)
        return {};
    const size_t bytes = std::min<size_t>(le(40, 4), wave.size() - 44);
    std::vector<int16_t> samples(bytes / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(le(44 + 2 * i, 2));
    return samples;
}

// The largest magnitude of the samples from second 'from' to second 'to' of a recording.
int Peak(const std::vector<int16_t>& samples, double from, double to) {
    const size_t begin = std::min(samples.size(), static_cast<size_t>(from * kRate) * 2);
    const size_t end = std::min(samples.size(), static_cast<size_t>(to * kRate) * 2);
    int peak = 0;
    for (size_t i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The reply menu's bullets (orange-gold squares left of each reply) as the dump shows them: the
// first column in which three are found, and the centre row of each.
bool FindBullets(const std::string& dump, int& column, std::vector<int>& rows) {
    for (int x = 300; x < 420; ++x) {
        rows = BulletRows(dump, x);
        if (rows.size() == 3) {
            column = x + 2;  // inside the square, clear of its edge
            return true;
        }
    }
    return false;
}

class SampleMusicTest : public SampleRunTest {
protected:
    // A run that records into 'file' in the run's folder.
    testkit::ProgramRun Recorded(const std::vector<std::string>& args, const std::string& script,
                                 const std::string& file) {
        return Start(args, script, {{"WARDHALL_SOUND_FILE", (dir_ / file).string()}});
    }
    std::vector<int16_t> Heard(const std::string& file) {
        std::ifstream in(dir_ / file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return Recording(bytes.str());
    }
};

// The keeper's answer to "Who are you?" gives the speech's level; then a minute and more in the
// gatehouse (/R7): the theme's pieces follow each other for the whole run, the music still
// sounds at its level in the last seconds, and its peak stands within 12 dB of the speech's.
TEST_F(SampleMusicTest, TheGatehouseThemePlaysOnBesideTheSpeech) {
    testkit::SampleGameOptions asPlayed;  // as scripts/play lays the sample out
    asPlayed.outlineFonts = true;
    Sample(asPlayed);

    const testkit::ProgramRun look =
        Start({"/D", "/C1", "/I"}, "2900 activate\n" + DumpAt(3000) + "4000 close\n");
    ASSERT_EQ(look.exitCode, 0) << look.output;
    int bulletX = 0;
    std::vector<int> rows;
    ASSERT_TRUE(FindBullets(Get("SCRN0000.TGA"), bulletX, rows)) << look.output;
    const testkit::ProgramRun spoken = Recorded(
        {"/D", "/C1", "/I"}, "2900 activate\n" + ClickAt(3200, bulletX, rows[0]) + "15000 close\n",
        "speech.wav");
    ASSERT_EQ(spoken.exitCode, 0) << spoken.output;
    ASSERT_TRUE(Has(spoken, "Sound3D: the stream played to its end")) << spoken.output;
    const int speechPeak = Peak(Heard("speech.wav"), 0, 60);
    ASSERT_GT(speechPeak, 5000) << spoken.output;

    const testkit::ProgramRun room =
        Recorded({"/D", "/R7", "/I"}, "2900 activate\n63000 close\n", "gatehouse.wav");
    ASSERT_EQ(room.exitCode, 0) << room.output;
    if (Has(room, "MIDI: built without FluidSynth") ||
        Has(room, "MIDI: no General MIDI soundfont installed"))
        GTEST_SKIP() << "no FluidSynth or General MIDI soundfont here";
    ASSERT_TRUE(Has(room, "MIDI synth: rendering into the recording")) << room.output;
    const std::vector<int16_t> heard = Heard("gatehouse.wav");
    const double seconds = static_cast<double>(heard.size() / 2) / kRate;
    ASSERT_GE(seconds, 61.0) << room.output;

    // A piece ends every 4.8 seconds, and each time the music moves on.
    EXPECT_GE(Count(room.output, "Music: on to segment 1"), 10) << room.output;
    EXPECT_FALSE(Has(room, "Music: on to segment 18")) << room.output;
    // Nothing else in the gatehouse sounds: the recording's peak is the theme's.
    const int themePeak = Peak(heard, 0, seconds);
    const int endPeak = Peak(heard, seconds - 5, seconds);
    RecordProperty("speech_peak", speechPeak);
    RecordProperty("theme_peak", themePeak);
    RecordProperty("theme_peak_last_5s", endPeak);
    EXPECT_TRUE(Has(room, "Music: the synthesizer rendered")) << room.output;
    EXPECT_GE(endPeak * 2, themePeak) << "the theme fades out: " << endPeak << " of " << themePeak;
    const double below = 20.0 * std::log10(static_cast<double>(speechPeak) / themePeak);
    EXPECT_LE(below, 12.0) << "theme peak " << themePeak << ", speech peak " << speechPeak;
}

}  // namespace
