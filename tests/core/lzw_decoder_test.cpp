/*
 * Checks LzwDecode on streams from the testkit encoder and on hand-packed code sequences. Every
 * decode goes through Decode, which decodes from memory and then decodes the same bytes as a file
 * on a temporary drive, through the decoder's own input window, and expects identical text. Cases
 * cover round trips across sizes with clear and scramble options, codes straddling input blocks,
 * code widening, and the code equal to the next free one. Damaged streams must fail with -1 inside
 * the capacity given.
 */
#include "core/lzw_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testkit/lzw_encoder.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::LzwEncode;
using testkit::LzwOptions;
using testkit::LzwPackCodes;

// A negative result becomes the "<-1>" marker; otherwise the text is the first got bytes of the
// output.
std::string Text(int32_t got, const std::vector<uint8_t>& out) {
    if (got < 0) return "<-1>";
    return std::string(out.begin(), out.begin() + got);
}

// The same stream read from a file, through the decoder's own input window.
std::string DecodeFile(const std::vector<uint8_t>& packed, size_t capacity, bool scramble) {
    testkit::TempDrive drive;
    drive.Put("PACKED.LZW",
              std::string_view(reinterpret_cast<const char*>(packed.data()), packed.size()));
    const plat::FileHandle file = plat::OpenFile("C:\\PACKED.LZW", plat::OF_READ);
    // A failed open returns a marker instead of decoding, so Decode's comparison reports it.
    if (file == plat::HFILE_ERROR) return "<no file>";
    // The extra byte keeps the vector non-empty even at capacity 0 and lies outside the span the
    // decoder may write.
    std::vector<uint8_t> out(capacity + 1);
    const int32_t got =
        LzwDecode(LzwSource::FromFile(file, static_cast<int32_t>(packed.size()), scramble),
                  {out.data(), capacity});
    // The handle is closed here, before the temporary drive goes out of scope at the end of the
    // function.
    plat::_lclose(file);
    return Text(got, out);
}

// Decodes from memory with room for 'capacity' bytes; the text, or "<-1>" on failure. The file
// source must give the same.
std::string Decode(const std::vector<uint8_t>& packed, size_t capacity, bool scramble = false) {
    std::vector<uint8_t> out(capacity + 1);
    const int32_t got = LzwDecode(LzwSource::FromMemory(packed, scramble), {out.data(), capacity});
    std::string text = Text(got, out);
    EXPECT_EQ(DecodeFile(packed, capacity, scramble), text);
    return text;
}

std::string Mixed(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    const char* words[] = {"room ", "scene ", "picture ", "\x01\x02", "AAAAAAAA", "zz"};
    while (text.size() < size) {
        // About one draw in three adds a random byte. The rest add one of six words, including a
        // control-byte pair and a run of 'A's.
        if (random() % 3 == 0) {
            text += static_cast<char>(random());
        } else {
            text += words[random() % 6];
        }
    }
    text.resize(size);
    return text;
}

TEST(LzwDecodeTest, RoundTripsOfManySizesAndOptions) {
    struct Case {
        size_t size;
        LzwOptions options;
    } cases[] = {
        {0, {}},
        {1, {}},
        {300, {}},
        {5000, {.leadingClears = 1}},
        {5000, {.leadingClears = 3, .doubleClearEvery = 100}},
        {40000, {}},
        {200000, {}},                       // the table fills and stays frozen
        {200000, {.clearWhenFull = true}},  // the table fills and is cleared
        {30000, {.scramble = true, .scrambleKey = kLzwScrambleKey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string data = Mixed(c.size, static_cast<uint32_t>(c.size));
        std::vector<uint8_t> packed = LzwEncode(data, c.options);
        // Zero-length data is decoded with room for 16 bytes and must give empty text.
        if (c.size == 0) {
            EXPECT_EQ(Decode(packed, 16), "");
            continue;
        }
        EXPECT_EQ(Decode(packed, c.size, c.options.scramble), data);
    }
}

TEST(LzwDecodeTest, ACodeMayStraddleTwoInputBlocks) {
    // Shifting the stream by 9-bit clear codes moves every code across the 8,192-byte boundary
    // in turn, so some of these runs have a code with bits on both sides of it.
    std::string data = Mixed(60000, 7);
    for (int clears = 0; clears < 13; ++clears) {
        std::vector<uint8_t> packed = LzwEncode(data, {.leadingClears = clears});
        // More than 16,384 packed bytes means the stream crosses at least two 8,192-byte
        // boundaries.
        ASSERT_GT(packed.size(), 8192u * 2);
        EXPECT_EQ(Decode(packed, data.size()), data) << clears;
    }
}

TEST(LzwDecodeTest, CodesWidenAfterCode511IsDefined) {
    // 255 literals: the reader defines 258..511 on codes 2..255, then reads 10 bits.
    std::vector<int> codes;
    std::string expected;
    for (int i = 0; i < 256; ++i) {
        codes.push_back(i % 200);
        expected += static_cast<char>(i % 200);
    }
    codes.push_back(257);
    std::vector<uint8_t> packed = LzwPackCodes(codes);
    // Here 255 codes take 9 bits and the last two, the 256th literal and end code 257, take 10
    // bits. That gives (2,295 + 20 + 7) / 8 = 290 bytes, rounded up.
    EXPECT_EQ(packed.size(), (255 * 9 + 2 * 10 + 7) / 8u);
    EXPECT_EQ(Decode(packed, expected.size()), expected);
}

TEST(LzwDecodeTest, TheCodeEqualToTheNextFreeCode) {
    // 'A', then 258 before it is defined: "A" + "AA".
    EXPECT_EQ(Decode(LzwPackCodes({'A', 258, 257}), 16), "AAA");
    // A long run of one byte makes the encoder emit the not-yet-defined code again and again.
    EXPECT_EQ(Decode(LzwEncode(std::string(5000, 'q')), 5000), std::string(5000, 'q'));
}

TEST(LzwDecodeTest, LeadingAndDoubledClearsActAsOne) {
    // The leading clear changes nothing: 'x' and 'y' define 258 as "xy", and 258 repeats it.
    EXPECT_EQ(Decode(LzwPackCodes({256, 'x', 'y', 258, 257}), 16), "xyxy");
    // Clears in mid-stream reset the table, and a doubled pair acts as one, leaving "xy" and then
    // "x".
    EXPECT_EQ(Decode(LzwPackCodes({256, 256, 'x', 'y', 256, 256, 'x', 257}), 16), "xyx");
}

TEST(LzwDecodeTest, ScrambledBytesUseTheKey) {
    std::vector<uint8_t> plain = LzwPackCodes({'o', 'k', 257});
    std::vector<uint8_t> scrambled = plain;
    // XORs every packed byte with 0xA5; only the scrambled decode recovers "ok".
    for (uint8_t& b : scrambled)
        b ^= 0xA5;
    EXPECT_EQ(Decode(scrambled, 16, true), "ok");
    EXPECT_NE(Decode(scrambled, 16, false), "ok");
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(LzwDecodeTest, DamagedStreamsFailWithinBounds) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        size_t capacity;
    } cases[] = {
        {"no end code", LzwPackCodes({'a', 'b'}), 16},
        {"code beyond the next free", LzwPackCodes({'a', 300, 257}), 16},
        {"first code not a byte", LzwPackCodes({258, 257}), 16},
        {"end code alone is fine, first after clear", LzwPackCodes({256, 259, 257}), 16},
        {"more output than room", LzwEncode(std::string(100, 'z')), 99},
        {"truncated", Truncated(LzwEncode(Mixed(4000, 3)), 1000), 4000},
        {"empty", {}, 16},
    };
    // In {256, 259, 257}, the 259 right after a clear is neither a byte nor a defined code. 100
    // bytes do not fit in 99, and input with no bytes at all fails even without an end code.
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.packed, c.capacity), "<-1>") << c.what;
    EXPECT_EQ(Decode(LzwPackCodes({257}), 16), "");  // an empty stream is not damage here
}

TEST(LzwDecodeTest, ByteFlippedStreamsNeverOverrun) {
    std::string data = Mixed(20000, 11);
    std::vector<uint8_t> packed = LzwEncode(data);
    std::mt19937 random(5);
    // Each of the 300 copies gets one byte flipped by a nonzero mask. Whatever comes out never
    // exceeds the original size, which is also the capacity given.
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> damaged = packed;
        damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        std::string result = Decode(damaged, data.size());
        EXPECT_LE(result.size(), data.size());
    }
}

}  // namespace
