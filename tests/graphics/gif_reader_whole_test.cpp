// The whole-picture decoder that DecodeGifPicture uses against the row reader (GifReader::ReadRow)
// on the same files: the same pixels and the same debug lines, over random pictures of every code
// size, plain and interlaced, with and without clears, and over damaged code streams.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "graphics/gif_reader.h"
#include "platform/debug_output.h"
#include "testkit/gif_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The outcome of one decode path: whether it gave a picture, its indices row after row, and the
// debug text printed while it ran.
struct Result {
    bool ok = false;
    Bytes pixels;
    std::string log;
};

// Decodes through the row reader: Open, then one ReadRow per row into consecutive width-sized
// slices of the buffer, then Close. Debug output is captured for the whole span so it can be
// compared line for line.
Result ByRows(const Bytes& file) {
    plat::ScopedDebugCapture capture;
    Result result;
    GifReader reader;
    GifInfo* info = reader.Open(file.data(), file.size());
    if (info) {
        result.ok = true;
        const size_t width = static_cast<size_t>(info->width);
        result.pixels.resize(width * static_cast<size_t>(info->height));
        for (int32_t y = 0; y < info->height; ++y)
            reader.ReadRow(result.pixels.data() + y * width);
        reader.Close();
    }
    result.log = capture.Text();
    return result;
}

// Decodes the same bytes in one call. Pixels are copied only on success, so a failure leaves them
// empty, as ByRows does when Open fails.
Result Whole(const Bytes& file) {
    plat::ScopedDebugCapture capture;
    Result result;
    GifPicture picture;
    result.ok = DecodeGifPicture(file.data(), file.size(), picture);
    if (result.ok) {
        result.pixels.assign(picture.pixels.get(),
                             picture.pixels.get() + picture.width * picture.height);
    }
    result.log = capture.Text();
    return result;
}

// The paths must agree on success and on every pixel, and the test stops at a mismatch. The debug
// text must also match, and the fixture's debug level makes that text nonempty.
void ExpectSame(const Bytes& file) {
    const Result rows = ByRows(file);
    const Result whole = Whole(file);
    ASSERT_EQ(whole.ok, rows.ok);
    ASSERT_EQ(whole.pixels, rows.pixels);
    EXPECT_EQ(whole.log, rows.log);
}

class GifWholeTest : public testing::Test {
protected:
    // Raises the global debug level for each test so that both decoders print their diagnostic
    // lines, and puts the previous level back afterwards.
    GifWholeTest() : saved_(gnDebugLevel) { gnDebugLevel = 1; }
    ~GifWholeTest() override { gnDebugLevel = saved_; }

    testkit::IndexedImage RandomImage(int width, int height, int colours) {
        testkit::IndexedImage image(width, height);
        for (int i = 0; i < colours; ++i)
            image.palette.push_back(static_cast<uint32_t>(i) * 0x010203u);
        // When runs is 0, pixels are noise; when it is 1 to 3, bands runs * 5 pixels wide change
        // every three rows (for runs = 2, v = x / 10 + y / 3), which gives repeating strings.
        // About one pixel in six is scrambled either way.
        const int runs = static_cast<int>(random_() % 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int v = runs == 0 ? static_cast<int>(random_()) : (x / (runs * 5) + y / 3);
                if (random_() % 6 == 0) v ^= static_cast<int>(random_());
                image.Set(x, y, static_cast<uint8_t>(v % colours));
            }
        }
        return image;
    }

    // With a fixed seed, every run of the test sees the same pictures, options and edits.
    std::mt19937 random_{17};

private:
    int saved_;
};

TEST_F(GifWholeTest, SamePixelsAsTheRowReader) {
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        // round % 8 cycles colours through 2, 4, 8, up to 2 << 7 = 256.
        const int colours = 2 << (round % 8);
        testkit::GifOptions options;
        options.interlaced = round % 2 == 1;
        options.lzw.clearWhenFull = round % 3 != 0;
        options.lzw.leadingClears = static_cast<int>(random_() % 3);
        options.subBlockSize = 1 + static_cast<int>(random_() % 255);
        // Every tenth round uses a picture up to 400 by 300; other rounds stay below 60 by 40.
        const int width = 1 + static_cast<int>(random_() % (round % 10 == 0 ? 400 : 60));
        const int height = 1 + static_cast<int>(random_() % (round % 10 == 0 ? 300 : 40));
        ExpectSame(testkit::WriteGif(RandomImage(width, height, colours), options));
    }
}

TEST_F(GifWholeTest, SamePixelsAndLinesOnDamagedStreams) {
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        testkit::GifOptions options;
        options.interlaced = round % 2 == 1;
        options.lzw.clearWhenFull = round % 3 != 0;
        options.lzw.endCode = round % 5 != 0;
        options.subBlockSize = 1 + static_cast<int>(random_() % 255);
        Bytes file =
            testkit::WriteGif(RandomImage(1 + static_cast<int>(random_() % 50),
                                          1 + static_cast<int>(random_() % 30), 2 << (round % 8)),
                              options);
        // Edits fall at or after this offset: 13 bytes, plus room for a 256-entry table, plus 10
        // more. This keeps the damage away from the leading header fields.
        const size_t header = 13 + 3 * 256 + 10;
        const int edits = static_cast<int>(random_() % 4);
        // The loop stops once a cut has left no more than two bytes past the offset, so the modulo
        // below never divides by zero.
        for (int e = 0; e < edits && file.size() > header + 2; ++e) {
            const size_t at = header + random_() % (file.size() - header);
            // There are three kinds of damage: a random byte value, a cut at that point, or one
            // flipped bit.
            switch (random_() % 3) {
                case 0:
                    file[at] = static_cast<uint8_t>(random_());
                    break;
                case 1:
                    file.resize(at);
                    break;
                default:
                    file[at] ^= static_cast<uint8_t>(1u << (random_() % 8));
                    break;
            }
        }
        ExpectSame(file);
    }
}

}  // namespace
