/*
 * Tests the decoder that turns a bit-packed block into 16-bit or 8-bit samples, the field reader
 * beneath it, and the framing that splits data into length-prefixed blocks. Blocks are built with
 * the test kit's SoundBitWriter, whose header sets flags, shift, starting width and first sample,
 * and which then writes fields and codes. The decoder starts from the first sample and adds the
 * signed difference each field carries, so most tests compare the words or bytes that come out.
 * Random tests then check the kit's encoder against ExpectedSoundBytes and feed random bytes to
 * make sure every write stays within the room given.
 */
#include "media/sound_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "testkit/sound_block_writer.h"

namespace {

using testkit::EncodeSoundBlock;
using testkit::ExpectedSoundBytes;
using testkit::SoundBitWriter;
using testkit::SoundEncodeOptions;

// Decodes into a buffer of 'room' bytes and trims it to the count DecodeSoundBlock returns, so the
// result holds only the bytes written.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& block, size_t room = kSoundBlockMaxBytes) {
    std::vector<uint8_t> out(room);
    out.resize(DecodeSoundBlock(block, out));
    return out;
}

// Reads signed little-endian 16-bit words; an odd last byte is dropped.
std::vector<int> Words(const std::vector<uint8_t>& bytes) {
    std::vector<int> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

std::vector<int> Bytes(const std::vector<uint8_t>& bytes) {
    return std::vector<int>(bytes.begin(), bytes.end());
}

// Mono 16-bit, width 4, first sample 1000, fields 1, 2, -3 and the end code.
std::vector<uint8_t> SmallBlock(int shift) {
    SoundBitWriter w;
    w.Header(0, shift, 4, 1000);
    w.Field(1, 4);
    w.Field(2, 4);
    w.Field(-3, 4);
    w.EndCode(4);
    return w.Take();
}

TEST(SoundBlockTest, DifferencesFromThePreviousSample) {
    std::vector<uint8_t> out = Decode(SmallBlock(0));
    EXPECT_EQ(out.size(), 8u);
    // Four samples in 8 bytes: 1000, then 1000 + 1, 1001 + 2 and 1003 - 3.
    EXPECT_EQ(Words(out), (std::vector<int>{1000, 1001, 1003, 1000}));
}

TEST(SoundBlockTest, ShiftScalesEveryWrittenSample) {
    // The running value stays unshifted and only written samples are shifted: 1000 << 2 = 4000,
    // 1001 << 2 = 4004, 1003 << 2 = 4012.
    EXPECT_EQ(Words(Decode(SmallBlock(2))), (std::vector<int>{4000, 4004, 4012, 4000}));
}

TEST(SoundBlockTest, RepeatCodeRepeatsThePreviousSample) {
    SoundBitWriter w;
    w.Header(0, 0, 4, 1000);
    w.Field(1, 4);
    w.Field(2, 4);
    // A count of 3 adds three copies of 1003 after the one already written.
    w.RepeatCode(4, 3);
    w.Field(-3, 4);
    w.RepeatCode(4, 0);  // a count of 0 reads the next field at once
    w.Field(5, 4);
    w.EndCode(4);
    EXPECT_EQ(Words(Decode(w.Take())),
              (std::vector<int>{1000, 1001, 1003, 1003, 1003, 1003, 1000, 1005}));
}

TEST(SoundBlockTest, StereoChannelsKeepTheirOwnWidthAndValue) {
    SoundBitWriter v;
    v.Header(2, 0, 4, 100);
    // Flag 2 makes the block stereo; the second channel has its own width of 8 and first sample of
    // -50, and the channels take turns field by field.
    v.SecondChannel(8, -50);
    v.Field(1, 4);       // channel 0: 101
    v.Field(100, 8);     // channel 1: 50
    v.WidenCode(4);      // channel 0 now reads 5 bits
    v.Field(9, 5);       // 110
    v.RepeatCode(8, 2);  // channel 1: 50, and once more on its next turn
    v.Field(-15, 5);     // channel 0: 95
    v.Field(3, 5);       // channel 0: 98, after channel 1's second repeat
    v.EndCode(8);        // channel 1's turn: the end
    EXPECT_EQ(Words(Decode(v.Take())), (std::vector<int>{100, -50, 101, 50, 110, 50, 95, 50, 98}));
}

TEST(SoundBlockTest, FullWidthFieldsAreAbsoluteSamples) {
    SoundBitWriter w16;
    w16.Header(0, 0, 4, 1000);
    // At width 16 fields are no longer differences but the samples themselves.
    w16.SetWidthCode(4, 16);
    w16.Field(-20000, 16);
    w16.Field(300, 16);
    w16.EndCode(16);
    EXPECT_EQ(Words(Decode(w16.Take())), (std::vector<int>{1000, -20000, 300}));

    SoundBitWriter w8;
    // Flag 4 selects 8-bit output, where width 8 is the absolute width.
    w8.Header(4, 0, 4, 200);
    w8.Field(-3, 4);  // a difference: 197
    w8.SetWidthCode(4, 8);
    w8.Field(0xF0, 8);  // absolute 240, not 197 - 16
    w8.Field(0x10, 8);
    w8.EndCode(8);
    // 0x10 is likewise written as itself, 16.
    EXPECT_EQ(Bytes(Decode(w8.Take())), (std::vector<int>{200, 197, 240, 16}));
}

TEST(SoundBlockTest, LiteralEscapeIsTheMostNegativeField) {
    struct Case {
        int flags, width, first;
        std::vector<int> expected;
    } cases[] = {
        {0, 4, 1000, {1000, 992}},  // previous - 2^(4-1)
        {0, 9, 1000, {1000, 744}},  // previous - 2^8
        {0, 16, 5, {5, -32768}},    // absolute: the field itself
        {4, 8, 7, {7, 128}},        // 8-bit absolute: its low byte
        {4, 3, 50, {50, 46}},       // 8-bit difference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SoundBitWriter w;
        w.Header(c.flags, 0, c.width, c.first);
        w.LiteralEscape(c.width);
        w.EndCode(c.width);
        std::vector<uint8_t> out = Decode(w.Take());
        // Flag 4 rows compare bytes and the rest compare 16-bit words.
        EXPECT_EQ(c.flags & 4 ? Bytes(out) : Words(out), c.expected);
    }
}

TEST(SoundBlockTest, WidthsAboveSixteenCarryLargeDifferences) {
    SoundBitWriter w;
    w.Header(0, 0, 16, 0);
    // Widening from 16 gives 17, where fields are differences again.
    w.WidenCode(16);  // 17 bits: differences again
    w.SetWidthCode(17, 16);
    w.WidenCode(16);
    // The running sum holds 40000, but only its low 16 bits are written: 40000 - 65536 = -25536.
    w.Field(40000, 17);  // 0 + 40000 written as its low 16 bits
    w.EndCode(17);
    EXPECT_EQ(Words(Decode(w.Take())), (std::vector<int>{0, static_cast<int16_t>(40000)}));

    SoundBitWriter w25;
    w25.Header(0, 0, 16, 0);
    for (int width = 16; width < 25; ++width)
        w25.WidenCode(width);
    // 0 + (-2^23 + 7) keeps low 16 bits of 7, because -2^23 has none of them set.
    w25.Field(-(1 << 23) + 7, 25);
    w25.EndCode(25);
    EXPECT_EQ(Words(Decode(w25.Take())), (std::vector<int>{0, 7}));
}

TEST(SoundBlockTest, ImpossibleWidthsEndTheBlock) {
    SoundBitWriter narrow;
    // A width-1 field of 0 repeats 1000; the narrow code would take the width to 0, which ends the
    // block before the next field.
    narrow.Header(0, 0, 1, 1000);
    narrow.Field(0, 1);  // 1000 again
    narrow.NarrowCode(1);
    narrow.Field(0, 8);  // would be read at width 0
    EXPECT_EQ(Words(Decode(narrow.Take())), (std::vector<int>{1000, 1000}));

    SoundBitWriter wide;
    wide.Header(0, 0, 16, 1);
    // Ten widen codes take the width from 16 to 26, beyond the largest allowed, 25, so only the
    // first sample is written.
    for (int width = 16; width <= 25; ++width)
        wide.WidenCode(width);  // the last makes 26
    wide.Field(0, 26);
    EXPECT_EQ(Words(Decode(wide.Take())), (std::vector<int>{1}));
}

TEST(SoundBlockTest, EndlessBlockStopsAtTheDestinationEnd) {
    SoundBitWriter w;
    w.Header(0, 0, 4, 1);
    w.Field(1, 4);  // then zeros past the block: differences of 0
    std::vector<uint8_t> block = w.Take();
    struct Case {
        size_t room, written;
    } cases[] = {{8192, 8192}, {20000, 8192}, {100, 100}, {101, 100}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        std::vector<uint8_t> out = Decode(block, c.room);
        ASSERT_EQ(out.size(), c.written);
        if (c.written >= 4) {
            EXPECT_EQ(Words(out)[0], 1);
            // The first word is the header's 1 and every later one is 2, since the zeros past the
            // block add nothing.
            EXPECT_EQ(Words(out).back(), 2);
        }
    }
    // An 8-bit stereo block fills its bytes to the limit too.
    SoundBitWriter w8;
    w8.Header(6, 0, 4, 9);
    w8.SecondChannel(4, 10);
    // Even 8-bit stereo with room for 9000 bytes stops at 8192.
    EXPECT_EQ(Decode(w8.Take(), 9000).size(), 8192u);
}

TEST(SoundBlockTest, EightBitSamplesUseTheLowByte) {
    SoundBitWriter w;
    // With a shift of 1 the sample 255 is written as 0x1FE, and only its low byte 0xFE is kept.
    w.Header(4, 1, 4, 0x1FF);  // the first sample keeps its low 8 bits: 255
    w.Field(-1, 4);            // 254, written shifted: 0x1FC -> 0xFC
    w.EndCode(4);
    EXPECT_EQ(Bytes(Decode(w.Take())), (std::vector<int>{0xFE, 0xFC}));
}

TEST(SoundBlockTest, EmptyAndTinyBlocksDecodeFromZeros) {
    // No bytes at all read as zeros: mono 16-bit, width 1, first sample 0, then zero differences.
    std::vector<uint8_t> out = Decode({}, 64);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0));
}

// A test signal of jumps, runs and walks whose steps have a random power-of-two scale, clamped to
// the sample range; 8-bit signals start at 128 and stay within 0 to 255.
std::vector<int32_t> RandomSamples(std::mt19937& random, size_t count, int sampleBits) {
    std::vector<int32_t> samples;
    int32_t value = sampleBits == 8 ? 128 : 0;
    const int32_t low = sampleBits == 8 ? 0 : -32768, high = sampleBits == 8 ? 255 : 32767;
    while (samples.size() < count) {
        switch (random() % 6) {
            case 0:  // a jump anywhere
                value = low + static_cast<int32_t>(random() % (high - low + 1));
                break;
            case 1:  // a run
                for (int n = random() % 300; n > 0 && samples.size() < count; --n)
                    samples.push_back(value);
                break;
            default: {  // a walk with steps of one scale
                const int scale = 1 << (random() % (sampleBits == 8 ? 7 : 14));
                for (int n = random() % 50; n > 0 && samples.size() < count; --n) {
                    value += static_cast<int32_t>(random() % (2 * scale + 1)) - scale;
                    value = std::clamp(value, low, high);
                    samples.push_back(value);
                }
            }
        }
        // One sample is added after every choice, so each pass makes progress even when a run or
        // walk drew a count of 0.
        if (samples.size() < count) samples.push_back(value);
    }
    return samples;
}

TEST(SoundBlockTest, EncoderRoundTrips) {
    const SoundEncodeOptions options[] = {
        {},
        {.shift = 3},
        {.channels = 2},
        {.channels = 2, .shift = 15, .startWidth = 16},
        {.sampleBits = 8},
        {.channels = 2, .sampleBits = 8, .shift = 2, .startWidth = 1},
        {.useRepeats = false},
        {.sampleBits = 8, .startWidth = 12},
    };
    // A fixed seed gives the same signals on every run.
    std::mt19937 random(58);
    for (const SoundEncodeOptions& o : options) {
        // The first size is a single frame: one sample per channel, in bytes.
        for (size_t bytes : {o.sampleBits / 8 * o.channels, 64, 1000, 8192}) {
            SCOPED_TRACE(testing::Message() << o.channels << "ch " << o.sampleBits << "bit shift "
                                            << o.shift << " bytes " << bytes);
            // Rounded down to whole frames: 64 bytes of 16-bit stereo give 64 / 2 / 2 * 2 = 32
            // samples.
            const size_t count = bytes / (o.sampleBits / 8) / o.channels * o.channels;
            std::vector<int32_t> samples = RandomSamples(random, count, o.sampleBits);
            std::vector<uint8_t> block = EncodeSoundBlock(samples, o);
            EXPECT_EQ(Decode(block), ExpectedSoundBytes(samples, o));
        }
    }
}

TEST(SoundBlockTest, DamagedBlocksStayInBounds) {
    std::mt19937 random(5103);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> block(random() % 64);
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(random());
        // Every room exactly sized, so a write past it is caught by the sanitizer build.
        const size_t room = random() % 3 == 0 ? kSoundBlockMaxBytes : random() % 200;
        std::vector<uint8_t> out(room);
        EXPECT_LE(DecodeSoundBlock(block, out), room);
    }
}

// 0xA3 = 101 00011: a 3-bit 3, then a 5-bit 10100 (-12); 0x02: a 2-bit 10, the escape value;
// past the block's end the fields read as zero.
TEST(SoundFieldReaderTest, ReadsFieldsOfItsThreeWidths) {
    const uint8_t block[] = {0xA3, 0x02};
    SoundFieldReader reader(block);
    EXPECT_EQ(reader.ReadField(0), 0) << "no width set yet";
    ASSERT_TRUE(reader.SetWidth(3, 0));
    ASSERT_TRUE(reader.SetWidth(5, 1));
    ASSERT_TRUE(reader.SetWidth(2, 2));
    // Widths must be 1 to 25 and indexes 0 to 2; each pair listed breaks one of these.
    for (const auto& [width, index] : {std::pair{0, 0}, {26, 1}, {3, 3}, {3, -1}})
        EXPECT_FALSE(reader.SetWidth(width, index)) << width << " " << index;
    // Index 3 reads 0 without using any bits, since the next read still finds the 3.
    EXPECT_EQ(reader.ReadField(3), 0);
    EXPECT_EQ(reader.ReadField(0), 3);
    EXPECT_EQ(reader.ReadField(1), -12);
    EXPECT_FALSE(reader.Escape());
    // The 2-bit field 10 is -2, the most negative 2-bit value, so Escape then reports true.
    EXPECT_EQ(reader.ReadField(2), -2);
    EXPECT_TRUE(reader.Escape());
    // Past the block's end a 25-bit field reads 0, which is not the escape.
    ASSERT_TRUE(reader.SetWidth(25, 0));
    EXPECT_EQ(reader.ReadField(0), 0);
    EXPECT_FALSE(reader.Escape());
}

TEST(SoundBlockTest, BlocksAreFramedByTheirLengthWords) {
    // Three blocks, the middle one empty, each behind its length word.
    std::vector<uint8_t> data = testkit::FrameSoundBlocks({SmallBlock(0), {}, SmallBlock(1)});
    SoundBlockSpan block;
    size_t offset = 0;
    std::vector<size_t> sizes;
    while (offset < data.size()) {
        // Each call fills block.bytes and sets block.next to the offset of the following block.
        ASSERT_TRUE(NextSoundBlock(data, offset, block));
        sizes.push_back(block.bytes.size());
        offset = block.next;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{SmallBlock(0).size(), 0, SmallBlock(1).size()}));
    EXPECT_EQ(offset, data.size());

    // Dropping the last byte shortens the final block, so the first two still parse and the third
    // fails.
    std::vector<uint8_t> truncated(data.begin(), data.end() - 1);
    ASSERT_TRUE(NextSoundBlock(truncated, 0, block));
    ASSERT_TRUE(NextSoundBlock(truncated, block.next, block));
    EXPECT_FALSE(NextSoundBlock(truncated, block.next, block));  // the last block is short
    EXPECT_FALSE(NextSoundBlock(data, data.size() - 3, block));  // the length word is short
    EXPECT_FALSE(NextSoundBlock(data, data.size() + 10, block));
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
    // An all-ones length word, far beyond the two bytes that follow, is refused.
    EXPECT_FALSE(NextSoundBlock(huge, 0, block));
}

}  // namespace
