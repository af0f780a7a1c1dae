// The sample's speech files: the samples come back from the game's block decoder, the caption
// from the file's caption block; without espeak-ng the stand-in tone is spoken instead.
#include "testkit/speech_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/footer_blocks.h"
#include "media/sound_block.h"
#include "media/wave_header.h"

namespace {

// Rebuilds the 16-bit samples from the file: it parses the wave header, takes the data, and runs
// each sound block through the decoder. Decoded bytes pair up little-endian, and an odd final byte
// is dropped. The loop stops at the first offset NextSoundBlock rejects.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& file) {
    WaveHeader header;
    const size_t at = ParseWaveHeader(file, header);
    EXPECT_NE(at, 0u);
    // The data span is clamped to the bytes actually present, so a header that claims more than
    // the file holds cannot read past its end.
    const std::span<const uint8_t> data =
        std::span(file).subspan(at, std::min<size_t>(header.dataSize, file.size() - at));
    std::vector<int16_t> out;
    SoundBlockSpan block;
    for (size_t offset = 0; offset < data.size(); offset = block.next) {
        if (!NextSoundBlock(data, offset, block)) break;
        uint8_t bytes[kSoundBlockMaxBytes];
        const size_t n = DecodeSoundBlock(block.bytes, bytes);
        for (size_t i = 0; i + 1 < n; i += 2)
            out.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return out;
}

TEST(SpeechWriter, TheSamplesAndTheCaptionComeBackFromTheFile) {
    // 500 yields 11025 samples, and the caption written for them is expected to span 0 to 500.
    const std::vector<int16_t> tone = testkit::StandInTone(500);
    ASSERT_EQ(tone.size(), 11025u);
    const std::vector<uint8_t> file = testkit::WriteSpeechFile(tone, "Who goes there?", 1);
    EXPECT_EQ(DecodeAll(file), tone);
    // The caption block is found by a four-character tag, with the first character in the low
    // byte.
    const auto place = FindFooterBlockIn(file, 'T' | 't' << 8 | 'l' << 16 | 'r' << 24);
    ASSERT_TRUE(place.has_value());
    CaptionRecords records;
    ASSERT_EQ(
        ParseCaptionBlock(std::span(file).subspan(place->start, place->trailer.size), 0, records),
        11);
    ASSERT_EQ(records.count, 1);
    CaptionRecord record;
    // The record is read from the parser's own copy of the records, bounded by the size the parser
    // filled in.
    ASSERT_TRUE(CaptionRecordAt(std::span(records.bytes.get(), records.size), 0, record));
    EXPECT_EQ(record.text, "Who goes there?");
    EXPECT_EQ(record.speaker, 1);
    EXPECT_EQ(record.start, 0);
    EXPECT_EQ(record.end, 500);
}

// Noise is what packs worst: every block, with its length word, fits the 8192 bytes a stream
// reads at a time.
TEST(SpeechWriter, EveryBlockFitsTheStreamsWindow) {
    // A fixed-seed linear congruential generator makes the noise repeatable; bits 16 to 31 of its
    // state become each sample.
    std::vector<int16_t> noise(30000);
    uint32_t state = 12345;
    for (int16_t& s : noise) {
        state = state * 1103515245u + 12345u;
        s = static_cast<int16_t>(state >> 16);
    }
    const std::vector<uint8_t> file = testkit::WriteSpeechFile(noise, "Noise", 0);
    WaveHeader header;
    const size_t at = ParseWaveHeader(file, header);
    ASSERT_NE(at, 0u);
    const std::span<const uint8_t> data = std::span(file).subspan(at, header.dataSize);
    SoundBlockSpan block;
    int blocks = 0;
    for (size_t offset = 0; offset < data.size(); offset = block.next, ++blocks) {
        ASSERT_TRUE(NextSoundBlock(data, offset, block));
        // Each block's bytes plus its 4-byte length word must stay within one 8192-byte read.
        EXPECT_LE(block.bytes.size() + 4, 8192u);
    }
    // More than one block shows that the 30000 samples were split; the round trip must still be
    // exact.
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(DecodeAll(file), noise);
}

TEST(SpeechWriter, WithoutTheSpeakerTheStandInToneIsSpoken) {
    // PATH is saved and pointed at a directory that does not exist, so the speaker cannot be
    // found. It is restored before any assertion runs, so a failure leaves the environment as it
    // was.
    const char* saved = getenv("PATH");
    const std::string path = saved != nullptr ? saved : "";
    setenv("PATH", "/nonexistent", 1);
    const testkit::SpokenLine line = testkit::SpeakText("A line nobody else speaks.");
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(line.synthesized);
    // When synthesis is unavailable, SpeakText reports synthesized as false and returns
    // StandInTone(600) for this text.
    EXPECT_EQ(line.samples, testkit::StandInTone(600));
}

TEST(SpeechWriter, TheSpeakerSaysTheTextWhenItIsInstalled) {
    // The shell's command -v decides whether the speaker is installed; without it the test is
    // skipped, not failed.
    if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "espeak-ng is not installed";
    const testkit::SpokenLine line = testkit::SpeakText("The lantern is lit.");
    EXPECT_TRUE(line.synthesized);
    // More than 22050 / 2 samples and a peak above 1000 show that speech was produced, not a short
    // or silent buffer.
    EXPECT_GT(line.samples.size(), 22050u / 2);
    int peak = 0;
    for (int16_t s : line.samples)
        peak = std::max(peak, std::abs(int{s}));
    EXPECT_GT(peak, 1000);
}

}  // namespace
