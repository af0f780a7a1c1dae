/*
 * Checks ParseWaveHeader on images built by WriteWaveFile. It returns the offset where the data
 * bytes begin and fills the WaveHeader. When an image cannot be used it returns 0 and leaves the
 * header at its defaults, which are riffSize 0, one channel and 22050 samples per second, whatever
 * the fields held before. The cases walk chunks placed before the format and before the data, and
 * show how the RIFF size bounds that walk. A last test tries every truncation of a file, so an
 * offset is never returned for data beyond the image.
 */
#include "media/wave_header.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "testkit/wave_writer.h"

namespace {

using testkit::WaveFileOptions;
using testkit::WriteWaveFile;

// Ten distinct bytes, so that the slice at the returned offset can be compared with them exactly.
const std::vector<uint8_t> kData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The 44 comes from a 12-byte RIFF header, an 8-byte chunk header with a 16-byte format body, and
// the data chunk's 8-byte header.
TEST(WaveHeaderTest, CanonicalLayout) {
    WaveFileOptions o;
    o.channels = 2;
    o.samplesPerSecond = 11025;
    o.bytesPerSecond = 44100;
    o.blockAlign = 4;
    o.bitsPerSample = 8;
    o.formatTag = 17;
    std::vector<uint8_t> file = WriteWaveFile(kData, o);
    WaveHeader h;
    ASSERT_EQ(ParseWaveHeader(file, h), 44u);
    // The RIFF size counts everything after its own tag and size field, which is the file less 8
    // bytes.
    EXPECT_EQ(h.riffSize, file.size() - 8);
    EXPECT_EQ(h.formatSize, 16u);
    EXPECT_EQ(h.formatTag, 1);  // kept as PCM whatever the file says
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.samplesPerSecond, 11025u);
    EXPECT_EQ(h.bytesPerSecond, 44100u);
    EXPECT_EQ(h.blockAlign, 4);
    EXPECT_EQ(h.bitsPerSample, 8);
    EXPECT_EQ(h.dataSize, kData.size());
}

using Options = std::function<void(WaveFileOptions&)>;

// Builds a file around kData after letting the case change the writer's default options.
std::vector<uint8_t> File(const Options& change) {
    WaveFileOptions o;
    change(o);
    return WriteWaveFile(kData, o);
}

// Worked offsets. A LIST chunk with 4 bytes adds 8 + 4 to reach 56. A 1-byte "cue " chunk adds 9
// more to reach 65, with no pad byte. A 20-byte JUNK chunk before the format adds 28 to reach 72.
// A format body of 18 bytes reaches 46. A RIFF size of 0 with nothing extra still gives 44.
TEST(WaveHeaderTest, ChunksAroundTheFormatMoveTheData) {
    struct Case {
        const char* name;
        Options change;
        size_t offset;
    } cases[] = {
        {"extra chunk before data",
         [](WaveFileOptions& o) {
             o.beforeData = {{"LIST", {1, 2, 3, 4}}};
         },
         56},
        {"two chunks before data",
         [](WaveFileOptions& o) {
             o.beforeData = {{"LIST", {1, 2, 3, 4}}, {"cue ", {9}}};
         },
         65},
        {"chunk before format",
         [](WaveFileOptions& o) {
             o.beforeFormat = {{"JUNK", std::vector<uint8_t>(20)}};
         },
         72},
        {"longer format chunk",
         [](WaveFileOptions& o) {
             o.formatExtra = {0, 0};
         },
         46},
        {"RIFF size 0, chunks in place", [](WaveFileOptions& o) { o.riffSizeOverride = 0; }, 44},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = File(c.change);
        WaveHeader h;
        ASSERT_EQ(ParseWaveHeader(file, h), c.offset);
        EXPECT_EQ(h.dataSize, kData.size());
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + c.offset, file.end()), kData);
    }
}

// Only byte 0 of "RIFF" is changed, and the data is still found at 44.
TEST(WaveHeaderTest, TheRiffTagIsNotTested) {
    std::vector<uint8_t> file = WriteWaveFile(kData);
    file[0] = 'X';
    WaveHeader h;
    EXPECT_EQ(ParseWaveHeader(file, h), 44u);
}

// In the last case the LIST chunk starts at byte 36, with its size in bytes 40 to 43. Setting byte
// 43, the size's top byte, to 0xF0 makes the chunk claim far more than the image holds.
TEST(WaveHeaderTest, UnusableImagesGiveZeroAndTheDefaults) {
    struct Case {
        const char* name;
        Options change;
        size_t patchAt = 0;  // a byte set to 0xF0 after writing, when not 0
    } cases[] = {
        {"not WAVE", [](WaveFileOptions& o) { o.waveTag = "WAVF"; }},
        {"RIFF size too small to reach the data",
         [](WaveFileOptions& o) {
             o.beforeData = {{"LIST", {1, 2, 3, 4}}};
             o.riffSizeOverride = 8;
         }},
        {"RIFF size 0 with a chunk before the format",
         [](WaveFileOptions& o) {
             o.beforeFormat = {{"JUNK", {1}}};
             o.riffSizeOverride = 0;
         }},
        {"format chunk shorter than its fields",
         [](WaveFileOptions& o) { o.formatSizeOverride = 8; }},
        {"format chunk size running off the image",
         [](WaveFileOptions& o) { o.formatSizeOverride = 0xFFFFFFF0; }},
        {"chunk size running off the image",
         [](WaveFileOptions& o) {
             o.beforeData = {{"LIST", {1}}};
         },
         43},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = File(c.change);
        if (c.patchAt) file[c.patchAt] = 0xF0;
        WaveHeader h;
        // This is set first, so the check below shows that failure resets the field to 1 rather
        // than leaving it untouched.
        h.channels = 9;
        EXPECT_EQ(ParseWaveHeader(file, h), 0u);
        EXPECT_EQ(h.riffSize, 0u);
        EXPECT_EQ(h.channels, 1);
        EXPECT_EQ(h.samplesPerSecond, 22050u);
    }
}

TEST(WaveHeaderTest, SearchStopsAtTheRiffSizeWithoutTakingTheChunkThere) {
    // The walk past a 4-byte LIST chunk reaches position 12; with a RIFF size of 12 the chunk
    // there is taken only when it is the data chunk.
    std::vector<uint8_t> listCue = File([](WaveFileOptions& o) {
        o.beforeData = {{"LIST", {1, 2, 3, 4}}, {"cue ", {9}}};
        o.riffSizeOverride = 12;
    });
    std::vector<uint8_t> list = File([](WaveFileOptions& o) {
        o.beforeData = {{"LIST", {1, 2, 3, 4}}};
        o.riffSizeOverride = 12;
    });
    WaveHeader h;
    EXPECT_EQ(ParseWaveHeader(listCue, h), 0u);
    // With LIST alone, the chunk met at the limit is the data chunk, so it is taken at 56.
    EXPECT_EQ(ParseWaveHeader(list, h), 56u);
    // A RIFF size of 0 with a chunk before the data ends the walk at once, unfound.
    list[4] = 0;
    EXPECT_EQ(ParseWaveHeader(list, h), 0u);
    // Found beyond the RIFF size: refused.
    list[4] = 11;
    EXPECT_EQ(ParseWaveHeader(list, h), 0u);
}

// Prefixes of every length from 0 bytes to the whole 66-byte file are tried. Below 56 the data
// chunk's header is incomplete, so the result is 0. From 56 on the offset is 56 even though fewer
// than the 10 data bytes it declares are present.
TEST(WaveHeaderTest, EveryTruncationIsRefusedOrInsideTheImage) {
    std::vector<uint8_t> file = File([](WaveFileOptions& o) {
        o.beforeData = {{"LIST", {1, 2, 3, 4}}};
    });
    for (size_t size = 0; size <= file.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> cut(file.begin(), file.begin() + size);
        WaveHeader h;
        const size_t offset = ParseWaveHeader(cut, h);
        if (size < 56) {
            EXPECT_EQ(offset, 0u);
        } else {
            EXPECT_EQ(offset, 56u);
        }
    }
}

}  // namespace
