// The sample's theme heard as a player hears it, in runs that record what they sound like
// (WARDHALL_SOUND_FILE: the headless output's frames on the virtual clock, the music sequenced
// and synthesised by FluidSynth on the same clock): in the gatehouse it plays on for a minute,
// its pieces following each other, at a level within 12 dB of the keeper's speech; and it plays
// on for three minutes while the player uses the verb icons, the narrator and the dialogs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/sanitized_build.h"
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

// The longest run of quiet from second 'from' to second 'to', in seconds: 20 ms blocks in which
// no sample reaches 'quiet' follow each other.
constexpr size_t kBlockFrames = kRate / 50;
double LongestQuiet(const std::vector<int16_t>& samples, double from, double to, int quiet) {
    const size_t frames = samples.size() / 2;
    const size_t end = std::min(frames, static_cast<size_t>(to * kRate));
    size_t run = 0, longest = 0;
    for (size_t block = static_cast<size_t>(from * kRate); block + kBlockFrames <= end;
         block += kBlockFrames) {
        int peak = 0;
        for (size_t i = 2 * block; i < 2 * (block + kBlockFrames); ++i)
            peak = std::max(peak, std::abs(int{samples[i]}));
        run = peak < quiet ? run + kBlockFrames : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest) / kRate;
}

// The second at which the recording first sounds above 'level'; -1 when it never does.
double FirstSound(const std::vector<int16_t>& samples, int level) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(int{samples[i]}) >= level) return static_cast<double>(i / 2) / kRate;
    return -1;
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

// The gatehouse as a player uses it, recorded for three minutes: the chest's verb icons left up
// for 30 s, Look taken and the narrator heard, the icons again and Get; F2's save dialog and F3's
// load dialog each left open for 30 s and closed with Esc. The theme plays through all of it but
// the two dialogs, which stop the music while they are open and start the theme again when they
// close: no quiet of more than 2 s anywhere else, its pieces moving on, still sounding at the end.
// Each click lands where the dump before it shows the thing clicked.
TEST_F(SampleMusicTest, TheGatehouseThemePlaysOnWhileThePlayerActs) {
    // Three minutes of the sanitized program take some three minutes of test time; the pumps'
    // answer to the music is checked there by the test_app cases.
    if (testkit::SanitizedBuild())
        GTEST_SKIP() << "a long recorded run: plain build only (docs/ci.md)";
    testkit::SampleGameOptions asPlayed;
    asPlayed.outlineFonts = true;
    Sample(asPlayed);
    // At 640 x 480: the chest, and its verb icons Look and Get above the click.
    constexpr int kChest[] = {458, 326}, kLook[] = {423, 276}, kGet[] = {493, 276};
    // The save dialog's comment field and the load dialog's Load button.
    constexpr int kComment[] = {300, 140}, kLoad[] = {546, 76};
    // The dialogs' times (ms): open (F2, F3) and closed (Esc); the end of the run.
    constexpr int kSaveOpen = 57000, kSaveShut = 87000, kLoadOpen = 97000, kLoadShut = 127000;
    constexpr int kEnd = 190000;
    enum { kGatehouse, kVerbs, kAfterLook, kVerbsAgain, kSaveDialog, kLoadDialog, kDumps };
    const std::string script =
        "2900 activate\n" + DumpAt(4500) + ClickAt(5000, kChest[0], kChest[1]) + DumpAt(5800) +
        ClickAt(36000, kLook[0], kLook[1]) + DumpAt(46000) + ClickAt(46500, kChest[0], kChest[1]) +
        DumpAt(47300) + ClickAt(47500, kGet[0], kGet[1]) + KeyAt(kSaveOpen, "F2") +
        DumpAt(kSaveOpen + 1000) + KeyAt(kSaveShut, "ESCAPE") + KeyAt(kLoadOpen, "F3") +
        DumpAt(kLoadOpen + 1000) + KeyAt(kLoadShut, "ESCAPE") + std::to_string(kEnd) + " close\n";
    const testkit::ProgramRun run = Recorded({"/D", "/R7", "/I"}, script, "played.wav");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> d;
    for (int n = 0; n < kDumps; ++n)
        d.push_back(Get(DumpName(n)));
    EXPECT_TRUE(WoodAt(d[kGatehouse], kChest[0], kChest[1]));
    EXPECT_TRUE(ShownAt(d[kVerbs], d[kGatehouse], kLook[0], kLook[1]));
    EXPECT_TRUE(WoodAt(d[kAfterLook], kChest[0], kChest[1]));
    EXPECT_TRUE(ShownAt(d[kVerbsAgain], d[kGatehouse], kGet[0], kGet[1]));
    EXPECT_TRUE(ShownAt(d[kSaveDialog], d[kGatehouse], kComment[0], kComment[1]));
    EXPECT_TRUE(ShownAt(d[kLoadDialog], d[kGatehouse], kLoad[0], kLoad[1]));
    // The narrator answered Look and Get; the lamp was taken.
    EXPECT_GE(Count(run.output, "Sound3D: the stream played to its end"), 2) << run.output;

    if (Has(run, "MIDI: built without FluidSynth") ||
        Has(run, "MIDI: no General MIDI soundfont installed"))
        GTEST_SKIP() << "no FluidSynth or General MIDI soundfont here";
    ASSERT_TRUE(Has(run, "MIDI synth: rendering into the recording")) << run.output;
    const std::vector<int16_t> heard = Heard("played.wav");
    const double seconds = static_cast<double>(heard.size() / 2) / kRate;
    ASSERT_GE(seconds, 185.0) << run.output;

    // The theme alone sounds under the verb icons: its level there sets what counts as quiet.
    const int themePeak = Peak(heard, 0, 30);
    const int quiet = themePeak / 50;  // 34 dB under it
    const double start = FirstSound(heard, quiet);
    ASSERT_GE(start, 0.0);
    // The recording keeps the clock's time from when the sound output opened, somewhat after
    // the run's start: a dialog's pause falls up to a second and a half before the times of the
    // keys in the recording, and the theme takes a moment to sound again after it.
    const double saveOpen = kSaveOpen / 1000.0 - 1.5, saveShut = kSaveShut / 1000.0 + 1;
    const double loadOpen = kLoadOpen / 1000.0 - 1.5, loadShut = kLoadShut / 1000.0 + 1;
    const double gaps[] = {LongestQuiet(heard, start, saveOpen, quiet),
                           LongestQuiet(heard, saveShut, loadOpen, quiet),
                           LongestQuiet(heard, loadShut, seconds, quiet)};
    const double longestGap = *std::max_element(std::begin(gaps), std::end(gaps));
    const int moves = Count(run.output, "Music: on to segment 1");
    const int endPeak = Peak(heard, seconds - 5, seconds);
    RecordProperty("theme_start_s", std::to_string(start));
    RecordProperty("segment_moves", moves);
    RecordProperty("longest_gap_ms", static_cast<int>(longestGap * 1000));
    RecordProperty("theme_peak_under_verb_icons", themePeak);
    RecordProperty("peak_with_narrator", Peak(heard, 30, kSaveOpen / 1000.0 - 2));
    RecordProperty("peak_last_5s", endPeak);
    EXPECT_GT(themePeak, 2000) << run.output;
    EXPECT_LE(longestGap, 2.0) << "quiet runs " << gaps[0] << " " << gaps[1] << " " << gaps[2];
    // The dialogs do stop the music: their time is quiet.
    const double savePause = LongestQuiet(heard, saveOpen, saveShut, quiet);
    const double loadPause = LongestQuiet(heard, loadOpen, loadShut, quiet);
    RecordProperty("save_dialog_quiet_ms", static_cast<int>(savePause * 1000));
    RecordProperty("load_dialog_quiet_ms", static_cast<int>(loadPause * 1000));
    EXPECT_GE(savePause, 27.0);
    EXPECT_GE(loadPause, 27.0);
    // A piece lasts 4.8 s: some 27 of them in the 130 s the theme plays.
    EXPECT_GE(moves, 20) << run.output;
    EXPECT_FALSE(Has(run, "Music: on to segment 18")) << run.output;
    EXPECT_GE(endPeak * 2, themePeak) << "in the last seconds " << endPeak;
}

}  // namespace
