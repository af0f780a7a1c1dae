/*
 * Checks that SoundSourceFile::Parse turns kit-written sound bytes into records whose fields and
 * RIFF image can be read back. It also checks that Parse returns null when a count, offset or
 * chunk size patched into a good file points outside it. WithI32 patches a copy of the good bytes,
 * so each case starts from the same file.
 */
#include "engine/sound_source_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testkit/world_writer.h"

namespace {

TEST(SoundSourceFileTest, RecordsHoldTheirFieldsAndTheirImageInMemory) {
    // TwoSoundSources(7) gives two records whose second names object 7; both point at the one
    // compressed RIFF image.
    const std::vector<uint8_t> bytes = testkit::WriteSnd(testkit::TwoSoundSources(7));
    const std::vector<uint8_t> image = testkit::CompressedRiffWave();
    std::unique_ptr<SoundSourceFile> file = SoundSourceFile::Parse(bytes);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Count(), 2);
    const SoundSource3D* placed = file->Get(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->flags, kSoundPositioned);
    EXPECT_EQ(placed->position.x, 1);
    EXPECT_EQ(placed->position.y, 2);
    EXPECT_EQ(placed->position.z, 3);
    EXPECT_EQ(placed->direction.z, 1);
    EXPECT_EQ(placed->gain, 0.5f);
    EXPECT_EQ(placed->ranges[3], 4);
    EXPECT_EQ(placed->object, -1);
    // The data is the whole RIFF image, in memory the file's owner keeps.
    ASSERT_EQ(placed->data.size(), image.size());
    EXPECT_EQ(std::memcmp(placed->data.data(), image.data(), image.size()), 0);
    const SoundSource3D* following = file->Get(1);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->object, 7);
    EXPECT_EQ(following->data.data(), placed->data.data());  // one shared image
    // Get accepts only indices 0 to Count() - 1; an index on either side gives null.
    EXPECT_EQ(file->Get(2), nullptr);
    EXPECT_EQ(file->Get(-1), nullptr);
}

// Takes the buffer by value, so every patch starts from an unchanged good file; the four bytes go
// in host byte order.
std::vector<uint8_t> WithI32(std::vector<uint8_t> b, size_t at, int32_t value) {
    std::memcpy(&b[at], &value, 4);
    return b;
}

TEST(SoundSourceFileTest, OffsetsAndImagesOutsideTheFileAreRefused) {
    const std::vector<uint8_t> good = testkit::WriteSnd(testkit::TwoSoundSources(7));
    ASSERT_NE(SoundSourceFile::Parse(good), nullptr);
    // Table at 64, records at 72 and 132, the image at 192.
    const int32_t size = static_cast<int32_t>(good.size());
    // Each value sits just past what fits: two 4-byte table entries need 8 bytes but size - 4
    // leaves 4, and a 60-byte record at size - 59 runs one byte over.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"negative count", 8, -1},
        {"count past the file", 8, 1 << 20},
        {"table past the file", 32, size - 4},
        {"negative table", 32, -8},
        {"record past the file", 68, size - 59},
        {"negative record", 64, -60},
        {"image offset past the file", 72 + 4, size},
        {"image offset that is no RIFF chunk", 72 + 4, 100},
        {"RIFF size past the file", 192 + 4, size},
        {"RIFF size that wraps", 192 + 4, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundSourceFile::Parse(WithI32(good, c.at, c.value)), nullptr) << c.what;
    // 63 bytes stop one short of the table at 64.
    EXPECT_EQ(SoundSourceFile::Parse(std::vector<uint8_t>(good.begin(), good.begin() + 63)),
              nullptr);
    // Dropping the last byte cuts the end of the RIFF image, whose size field still claims it.
    EXPECT_EQ(SoundSourceFile::Parse(std::vector<uint8_t>(good.begin(), good.end() - 1)), nullptr);
    // No records is a file without sounds.
    std::unique_ptr<SoundSourceFile> none = SoundSourceFile::Parse(testkit::WriteSnd({}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
}

}  // namespace
