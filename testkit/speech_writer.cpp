#include "testkit/speech_writer.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <span>

#include "media/wave_header.h"
#include "testkit/footer_writer.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/sound_file_writer.h"

namespace testkit {

namespace {

constexpr int kRate = 22050;
// Speech is noisy enough that a block of 4096 samples can pack into more than the 8192 bytes a
// stream reads at a time; blocks of 2048 stay well below it.
constexpr size_t kSpeechBlockSamples = 2048;

// The samples of a 16-bit mono PCM wave file at 22050 Hz, read through the game's own header
// parser; empty for anything else.
std::vector<int16_t> PcmSamples(const std::string& wave) {
    const std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(wave.data()),
                                         wave.size());
    WaveHeader header;
    const size_t at = ParseWaveHeader(image, header);
    if (at == 0 || at > image.size() || header.channels != 1 || header.samplesPerSecond != kRate ||
        header.bitsPerSample != 16)
        return {};
    const size_t bytes = std::min<size_t>(header.dataSize, image.size() - at) & ~size_t{1};
    std::vector<int16_t> samples(bytes / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(image[at + 2 * i] | image[at + 2 * i + 1] << 8);
    return samples;
}

// espeak-ng reads the text from a file, so no text ever passes through the shell.
std::vector<int16_t> Synthesize(const std::string& text) {
    ScopedTempDir dir;
    const std::string textFile = dir.File("line.txt");
    const std::string waveFile = dir.File("line.wav");
    if (!WriteTextFile(textFile, text)) return {};
    const std::string command =
        "espeak-ng -v en -s 150 -w '" + waveFile + "' -f '" + textFile + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return PcmSamples(ReadTextFile(waveFile));
}

}  // namespace

std::vector<int16_t> StandInTone(int ms) {
    const size_t count = static_cast<size_t>(std::max(ms, 1)) * kRate / 1000;
    std::vector<int16_t> out(count);
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double pitch = i < count / 2 ? 660.0 : 440.0;
        const double fade = 1.0 - static_cast<double>(i % (count / 2 + 1)) / (count / 2 + 1);
        out[i] = static_cast<int16_t>(6000.0 * fade * std::sin(2 * pi * pitch * t));
    }
    return out;
}

SpokenLine SpeakText(const std::string& text) {
    static std::mutex mutex;
    static std::map<std::string, SpokenLine> spoken;
    std::lock_guard lock(mutex);
    if (auto found = spoken.find(text); found != spoken.end()) return found->second;
    SpokenLine line;
    line.samples = Synthesize(text);
    line.synthesized = !line.samples.empty();
    if (!line.synthesized) line.samples = StandInTone(600);
    spoken.emplace(text, line);
    return line;
}

std::vector<uint8_t> WriteSpeechFile(const std::vector<int16_t>& samples,
                                     const std::string& caption, int speaker) {
    CaptionRecordSpec record;
    record.start = 0;
    record.end = static_cast<int32_t>(samples.size() * 1000 / kRate);
    record.speaker = speaker;
    record.text = caption;
    CaptionEntrySpec entry;
    entry.records.push_back(record);
    FooterBlockSpec block;
    block.data = WriteCaptionBlock(11, {entry});
    return WriteFooterFile(WriteSoundFile(samples, kSpeechBlockSamples), {block});
}

std::vector<uint8_t> SpeechFile(const std::string& text, int speaker) {
    return WriteSpeechFile(SpeakText(text).samples, text, speaker);
}

}  // namespace testkit
