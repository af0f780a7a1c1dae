#include "testkit/speech_writer.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "testkit/footer_writer.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/sound_file_writer.h"

namespace testkit {

namespace {

constexpr int kRate = 22050;
// Speech is noisy enough that a block of 4096 samples can pack into more than the 8192 bytes a
// stream reads at a time; blocks of 2048 stay well below it.
constexpr size_t kSpeechBlockSamples = 2048;

uint32_t Word(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
           static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// The samples of a 16-bit mono PCM wave file at 22050 Hz; empty for anything else.
std::vector<int16_t> PcmSamples(const std::string& wave) {
    if (wave.size() < 12 || wave.compare(0, 4, "RIFF") != 0 || wave.compare(8, 4, "WAVE") != 0)
        return {};
    bool usable = false;
    for (size_t at = 12; at + 8 <= wave.size();) {
        const uint32_t size = Word(wave, at + 4);
        const std::string tag = wave.substr(at, 4);
        if (tag == "fmt " && size >= 16 && at + 24 <= wave.size()) {
            const uint32_t formatAndChannels = Word(wave, at + 8);
            const uint32_t rate = Word(wave, at + 12);
            const uint32_t bits = Word(wave, at + 20) >> 16;
            usable = formatAndChannels == 0x00010001u && rate == kRate && bits == 16;
        } else if (tag == "data") {
            if (!usable) return {};
            const size_t bytes = std::min<size_t>(size, wave.size() - at - 8) & ~size_t{1};
            std::vector<int16_t> samples(bytes / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(static_cast<uint8_t>(wave[at + 8 + 2 * i]) |
                                                  static_cast<uint8_t>(wave[at + 9 + 2 * i]) << 8);
            return samples;
        }
        at += 8 + size;
    }
    return {};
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
