// LzwDecode against the reference copy of its earlier form: the same result and the same bytes in
// the whole output buffer (nothing written past the output it reports, even on failure), over
// random data with frozen and cleared tables, scrambled streams, tight and short capacities, and
// damaged streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/lzw_decoder.h"
#include "testkit/lzw_encoder.h"
#include "tests/core/lzw_reference_decoder.h"

namespace {

// One decoder run: its return value and the whole output vector, including the 64 bytes past the
// capacity.
struct Run {
    int32_t result;
    std::vector<uint8_t> out;
};

// Room beyond the capacity, and a pattern everywhere, to see every byte written.
Run PatternedRun(int32_t capacity) {
    Run run{0, std::vector<uint8_t>(static_cast<size_t>(capacity) + 64)};
    // Both decoders start from this same fill, so a byte that one writes and the other does not,
    // inside or past the capacity, makes the vectors differ.
    for (size_t i = 0; i < run.out.size(); ++i)
        run.out[i] = static_cast<uint8_t>(i * 7 + 3);
    return run;
}

Run RunOurs(const std::vector<uint8_t>& packed, int32_t capacity, bool scramble) {
    Run run = PatternedRun(capacity);
    // Only capacity bytes are offered to the decoder; the 64 bytes after them must keep the
    // pattern.
    run.result = LzwDecode(LzwSource::FromMemory(packed, scramble),
                           {run.out.data(), static_cast<size_t>(capacity)});
    return run;
}

Run RunReference(const std::vector<uint8_t>& packed, int32_t capacity, bool scramble) {
    // The reference decoder takes its window and table from the caller, freshly allocated at the
    // reference sizes. It is given no file handle, only the packed bytes' address and count.
    std::vector<uint8_t> window(lzw_reference::kWindowSize), table(lzw_reference::kTableSize);
    Run run = PatternedRun(capacity);
    run.result = lzw_reference::ReferenceLzwDecode(
        plat::INVALID_HANDLE_VALUE, static_cast<int32_t>(packed.size()), run.out.data(), capacity,
        window.data(), table.data(), packed.data(), true, scramble);
    return run;
}

std::string RandomData(std::mt19937& random, size_t size) {
    std::string text;
    const char* words[] = {"wall ", "floor ", "\x01\x02\x03", "AAAAAAAAAAAAAAAAAAAAAAAAAAA", "q"};
    // noise, from 0 to 4, fixes per call how often a random byte replaces a word. At 0 this never
    // happens, and at 4 it happens on four draws in five, so streams range from pure word repeats
    // to mostly noise.
    const int noise = static_cast<int>(random() % 5);
    while (text.size() < size) {
        if (static_cast<int>(random() % 5) < noise) {
            text += static_cast<char>(random());
        } else {
            text += words[random() % 5];
        }
    }
    text.resize(size);
    return text;
}

void ExpectSame(const std::vector<uint8_t>& packed, int32_t capacity, bool scramble) {
    const Run ours = RunOurs(packed, capacity, scramble);
    const Run reference = RunReference(packed, capacity, scramble);
    // ASSERT inside this helper returns only from the helper, so a mismatch fails the test while
    // the loop goes on to the next round.
    ASSERT_EQ(ours.result, reference.result);
    ASSERT_EQ(ours.out, reference.out);
}

// Every tenth round is 150,000 to 249,999 bytes long. Even rounds clear the table when full, and
// odd rounds keep it frozen. Every fifth round is scrambled, and every seventh doubles clears with
// a period of 50 to 549. Each round is decoded with exact room and then with less.
TEST(LzwDecodeReferenceTest, SameBytesOnRandomStreams) {
    std::mt19937 random(21);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const size_t size = round % 10 == 0 ? 150000 + random() % 100000 : random() % 20000;
        const std::string data = RandomData(random, size);
        testkit::LzwOptions options;
        options.clearWhenFull = round % 2 == 0;
        options.leadingClears = static_cast<int>(random() % 3);
        options.doubleClearEvery = round % 7 == 0 ? 50 + static_cast<int>(random() % 500) : 0;
        options.scramble = round % 5 == 0;
        options.scrambleKey = kLzwScrambleKey;
        const std::vector<uint8_t> packed = testkit::LzwEncode(data, options);
        const auto exact = static_cast<int32_t>(size);
        ExpectSame(packed, exact, options.scramble);
        // Too little room: the stream fails where the output fills, partway through a string.
        if (size > 0) ExpectSame(packed, static_cast<int32_t>(random() % size), options.scramble);
    }
}

// Every ninth round drops the end code. Up to three edits each either cut the stream at a random
// point, one time in four, or flip a byte with a nonzero mask, and edits stop once fewer than two
// bytes remain. The capacity is the data size plus 0 to 63 bytes.
TEST(LzwDecodeReferenceTest, SameBytesOnDamagedStreams) {
    std::mt19937 random(8);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const std::string data = RandomData(random, 100 + random() % 30000);
        testkit::LzwOptions options;
        options.clearWhenFull = round % 2 == 0;
        options.endCode = round % 9 != 0;
        std::vector<uint8_t> packed = testkit::LzwEncode(data, options);
        const int edits = static_cast<int>(random() % 4);
        for (int e = 0; e < edits && packed.size() > 1; ++e) {
            const size_t at = random() % packed.size();
            if (random() % 4 == 0) {
                packed.resize(at);
            } else {
                packed[at] ^= static_cast<uint8_t>(1 + random() % 255);
            }
        }
        ExpectSame(packed, static_cast<int32_t>(data.size() + random() % 64), false);
    }
}

}  // namespace
