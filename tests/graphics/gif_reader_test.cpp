#include "graphics/gif_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "graphics/picture_limits.h"
#include "testkit/gif_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 2 x 2 picture with a two-entry global map; pixels 0 1 / 1 0 coded by hand at code size 2:
// clear, 0, 1, 1 at 3 bits, then 0 and end at 4 bits (code 7 defined reaches the limit of 8).
Bytes TinyGif(uint8_t b0 = 0x44, uint8_t b1 = 0x02, uint8_t b2 = 0x05) {
    return {'G', 'I', 'F', '8', '9', 'a', 2,  0, 2, 0, 0x80, 0, 0,  // screen, 2-entry map
            0,   0,   0,   255, 255, 255,                           // black, white
            ',', 0,   0,   0,   0,   2,   0,  2, 0, 0,              // image descriptor
            2,   3,   b0,  b1,  b2,  0,   ';'};
}

// The picture as rows, or empty when there is none.
Bytes Decode(const Bytes& file) {
    GifPicture picture;
    if (!DecodeGifPicture(file.data(), file.size(), picture)) return {};
    return Bytes(picture.pixels.get(), picture.pixels.get() + picture.width * picture.height);
}

TEST(GifReaderTest, HandCodedPictureDecodesWithThreeBitCodesAtCodeSizeTwo) {
    Bytes file = TinyGif();
    GifPicture picture;
    ASSERT_TRUE(DecodeGifPicture(file.data(), file.size(), picture));
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(Bytes(picture.pixels.get(), picture.pixels.get() + 4), (Bytes{0, 1, 1, 0}));
    EXPECT_EQ(picture.colorMap[3], 255);
    EXPECT_EQ(picture.colorMap[0], 0);
}

TEST(GifReaderTest, OpenReportsTwoHundredFiftySixColours) {
    Bytes file = TinyGif();
    GifReader reader;
    GifInfo* info = reader.Open(file.data(), file.size());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->colorCount, 256);
    EXPECT_EQ(info->width, 2);
    reader.Close();
}

// Code streams at code size 2 (clear 4, end 5, first free 6), packed at the widths the reader uses.
struct StreamCase {
    const char* name;
    Bytes data;      // the three data bytes of TinyGif
    Bytes expected;  // the four pixels
};

Bytes Pack(std::initializer_list<std::pair<int, int>> codes) {
    uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
    }
    Bytes out;
    for (int i = 0; i < 3; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return out;
}

class GifStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(GifStreamTest, DecodesOrStopsWithinBounds) {
    const StreamCase& c = GetParam();
    EXPECT_EQ(Decode(TinyGif(c.data[0], c.data[1], c.data[2])), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, GifStreamTest,
    testing::Values(
        // Code 6 is the next free code: the previous string plus its first byte.
        StreamCase{"NextFreeCode", Pack({{4, 3}, {1, 3}, {6, 3}, {1, 3}, {5, 4}}), {1, 1, 1, 1}},
        // Clears in a row at the start are skipped.
        StreamCase{
            "DoubledClear", Pack({{4, 3}, {4, 3}, {1, 3}, {0, 3}, {1, 3}, {0, 4}}), {1, 0, 1, 0}},
        // Code 7 lies beyond the next free code 6: the image ends there.
        StreamCase{"CodeBeyondTable", Pack({{4, 3}, {1, 3}, {7, 3}}), {1, 255, 255, 255}},
        // The first code after a clear must be a byte: code 6 is not defined yet.
        StreamCase{"FirstCodeNotAByte", Pack({{4, 3}, {6, 3}}), {255, 255, 255, 255}},
        // The end code before the last pixel: the rest of the rows are 255.
        StreamCase{"EarlyEndCode", Pack({{4, 3}, {0, 3}, {5, 3}}), {0, 255, 255, 255}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    std::vector<std::pair<size_t, uint8_t>> edits;  // bytes of TinyGif replaced
};

class GifRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(GifRefusedTest, GivesNoPicture) {
    Bytes file = TinyGif();
    for (auto [offset, value] : GetParam().edits)
        file[offset] = value;
    EXPECT_TRUE(Decode(file).empty());
    EXPECT_EQ(GifReader().Open(file.data(), file.size()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Headers, GifRefusedTest,
                         testing::Values(RefusedCase{"NotAGif", {{0, 'J'}}},
                                         RefusedCase{"CodeSizeZero", {{29, 0}}},
                                         RefusedCase{"CodeSizeOne", {{29, 1}}},
                                         RefusedCase{"CodeSizeTwelve", {{29, 12}}},
                                         RefusedCase{"CodeSize255", {{29, 255}}},
                                         RefusedCase{"TrailerBeforeImage", {{19, ';'}}},
                                         RefusedCase{"ZeroWidth", {{24, 0}}},
                                         RefusedCase{"HugeImage", {{25, 0xFF}, {27, 0xFF}}}),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return info.param.name;
                         });

TEST(GifReaderTest, EveryTruncationStaysInBounds) {
    const Bytes whole = TinyGif();
    for (size_t length = 0; length < whole.size(); ++length) {
        Bytes file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        Bytes pixels = Decode(file);
        // Up to the code-size byte there is no picture; after it the rows come, 255 where short.
        EXPECT_EQ(pixels.empty(), length < 30) << length;
        if (length >= 34) {
            EXPECT_EQ(pixels, (Bytes{0, 1, 1, 0}));
        }
    }
    EXPECT_FALSE(DecodeGifPicture(nullptr, 0, *std::make_unique<GifPicture>()));
}

TEST(GifReaderTest, EveryFlippedByteStaysInBounds) {
    const Bytes whole = TinyGif();
    for (size_t at = 0; at < whole.size(); ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes file = whole;
            file[at] ^= flip;
            Bytes pixels = Decode(file);
            if (!pixels.empty()) {
                EXPECT_LE(pixels.size(), static_cast<size_t>(kMaxPictureSide) * kMaxPictureSide);
            }
        }
    }
}

// Pictures written by the test kit.

testkit::IndexedImage Noise(int width, int height, int colors, uint32_t seed) {
    testkit::IndexedImage image(width, height);
    for (int i = 0; i < colors; ++i)
        image.palette.push_back((static_cast<uint32_t>(i) * 0x010305u + seed) & 0xFFFFFF);
    std::mt19937 random(seed);
    for (uint8_t& index : image.indices)
        index = static_cast<uint8_t>(random() % static_cast<uint32_t>(colors));
    return image;
}

Bytes Write(const testkit::IndexedImage& image, const testkit::GifOptions& options = {}) {
    return testkit::WriteGif(image, options);
}

TEST(GifReaderKitTest, ExtensionsBeforeTheImageAreIgnored) {
    const testkit::IndexedImage image = Noise(19, 7, 16, 3);
    testkit::GifOptions options;
    options.extensions = {testkit::GifGraphicControl(5, 3), testkit::GifComment("drawn here")};
    EXPECT_EQ(Decode(Write(image, options)), image.indices);
    EXPECT_EQ(Decode(Write(image)), image.indices);
}

// Display row y of a 10-row interlaced image comes from this stored row.
TEST(GifReaderKitTest, InterlacedTenRowsMapStoredRowsToDisplayRows) {
    testkit::IndexedImage stored(3, 10);
    stored.palette.assign(16, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x)
            stored.Set(x, y, static_cast<uint8_t>(y));
    Bytes file = Write(stored);
    // The image flags byte is the last of the descriptor, right before the code-size byte.
    const size_t flags = 13 + 16 * 3 + 9;
    ASSERT_EQ(file[flags - 9], ',');
    file[flags] |= 0x40;
    const Bytes pixels = Decode(file);
    const int expected[10] = {0, 5, 3, 6, 2, 7, 4, 8, 1, 9};
    ASSERT_EQ(pixels.size(), 30u);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(pixels[static_cast<size_t>(y) * 3], expected[y]) << "display row " << y;
}

TEST(GifReaderKitTest, InterlacedPicturesOfEveryHeightDecode) {
    for (int height = 1; height <= 17; ++height) {
        const testkit::IndexedImage image = Noise(5, height, 4, static_cast<uint32_t>(height));
        testkit::GifOptions options;
        options.interlaced = true;
        EXPECT_EQ(Decode(Write(image, options)), image.indices) << height;
    }
}

struct KitCase {
    const char* name;
    int colors;
    int codeSize;  // -1: the writer's choice
    bool clearWhenFull;
    int leadingClears;
    int subBlockSize;
    bool endCode;
    bool interlaced;
};

class GifKitStreamTest : public testing::TestWithParam<KitCase> {};

TEST_P(GifKitStreamTest, DecodesTheWrittenPixels) {
    const KitCase& c = GetParam();
    const testkit::IndexedImage image = Noise(150, 100, c.colors, 11);
    testkit::GifOptions options;
    options.codeSize = c.codeSize;
    options.lzw.clearWhenFull = c.clearWhenFull;
    options.lzw.leadingClears = c.leadingClears;
    options.lzw.endCode = c.endCode;
    options.subBlockSize = c.subBlockSize;
    options.interlaced = c.interlaced;
    EXPECT_EQ(Decode(Write(image, options)), image.indices);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, GifKitStreamTest,
    testing::Values(KitCase{"TwoColours", 2, -1, true, 1, 255, true, false},
                    KitCase{"SixteenInterlaced", 16, -1, true, 1, 255, true, true},
                    KitCase{"FullTableCleared", 256, -1, true, 1, 255, true, true},
                    KitCase{"NoLeadingClear", 16, -1, true, 0, 255, true, false},
                    KitCase{"DoubledLeadingClear", 16, -1, true, 2, 255, true, false},
                    // 12-bit codes straddle several one-byte sub-blocks.
                    KitCase{"OneByteSubBlocks", 256, -1, true, 1, 1, true, false},
                    // The block terminator ends the image when the end code is left out.
                    KitCase{"NoEndCode", 16, -1, true, 1, 255, false, false},
                    // Root sizes above 8: literal codes up to the clear code.
                    KitCase{"CodeSizeEleven", 256, 11, false, 1, 255, true, false},
                    KitCase{"CodeSizeTwoTwoColours", 2, 2, true, 1, 7, true, true}),
    [](const testing::TestParamInfo<KitCase>& info) { return info.param.name; });

TEST(GifReaderKitTest, FullTableKeepsTwelveBitCodesUntilAClear) {
    const testkit::IndexedImage image = Noise(150, 100, 256, 11);
    testkit::GifLzwOptions lzw;
    lzw.clearWhenFull = false;
    const std::vector<int> codes = testkit::GifLzwCodes(image.indices, 8, lzw);
    // Two codes (clear and end) and the first literal define nothing: this many reach past 4,095.
    ASSERT_GT(codes.size(), 4096u - 258u + 3u + 100u);
    testkit::GifOptions options;
    options.lzw = lzw;
    EXPECT_EQ(Decode(Write(image, options)), image.indices);
}

// A reader keeps its map from one GIF to the next; the map of a decoded picture is its own.
TEST(GifReaderKitTest, ColourCountIs256AndEntriesBeyondTheMapKeepTheReadersOwn) {
    const testkit::IndexedImage big = Noise(8, 8, 256, 21);
    const testkit::IndexedImage small = Noise(8, 8, 16, 22);
    GifReader reader;
    GifPicture picture;
    Bytes first = Write(big);
    ASSERT_TRUE(reader.DecodePicture(first.data(), first.size(), picture));
    Bytes second = Write(small);
    GifInfo* info = reader.Open(second.data(), second.size());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->colorCount, 256);
    reader.Close();
    for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = i < 16 ? small.palette[i] : big.palette[i];
        EXPECT_EQ(info->colorMap[i][0], testkit::RedOf(rgb)) << i;
        EXPECT_EQ(info->colorMap[i][1], testkit::GreenOf(rgb)) << i;
        EXPECT_EQ(info->colorMap[i][2], testkit::BlueOf(rgb)) << i;
        EXPECT_EQ(picture.colorMap[3 * i + 1], testkit::GreenOf(big.palette[i])) << i;
    }
}

// Pictures decoded one after the other share nothing: entries past a small map are black, not
// what an earlier GIF left.
TEST(GifReaderKitTest, EachDecodedPictureOwnsItsColourMap) {
    const testkit::IndexedImage big = Noise(8, 8, 256, 21);
    const testkit::IndexedImage small = Noise(8, 8, 16, 22);
    const Bytes first = Write(big), second = Write(small);
    GifPicture bigPicture, smallPicture;
    ASSERT_TRUE(DecodeGifPicture(first.data(), first.size(), bigPicture));
    ASSERT_TRUE(DecodeGifPicture(second.data(), second.size(), smallPicture));
    for (int i = 0; i < 256; ++i) {
        const uint32_t rgb = i < 16 ? small.palette[i] : 0;
        EXPECT_EQ(smallPicture.colorMap[3 * i], testkit::RedOf(rgb)) << i;
        EXPECT_EQ(smallPicture.colorMap[3 * i + 2], testkit::BlueOf(rgb)) << i;
        EXPECT_EQ(bigPicture.colorMap[3 * i + 1], testkit::GreenOf(big.palette[i])) << i;
    }
}

TEST(GifReaderKitTest, LocalMapReplacesTheGlobalOneAndTheImageSizeTheScreens) {
    testkit::IndexedImage image = Noise(6, 4, 4, 31);
    testkit::GifOptions options;
    options.table = testkit::GifColorTable::kBoth;
    options.globalPalette = {0x111111, 0x222222, 0x333333, 0x444444};
    options.screenWidth = 40;
    options.screenHeight = 30;
    Bytes file = Write(image, options);
    GifPicture picture;
    ASSERT_TRUE(DecodeGifPicture(file.data(), file.size(), picture));
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.height, 4);
    EXPECT_EQ(picture.colorMap[3 * 2 + 1], testkit::GreenOf(image.palette[2]));
}

TEST(GifReaderKitTest, FilesWithoutAnImageOrWithABogusCodeSizeGiveNoPicture) {
    const testkit::IndexedImage image = Noise(4, 4, 4, 5);
    testkit::GifOptions noImage;
    noImage.image = false;
    EXPECT_TRUE(Decode(Write(image, noImage)).empty());
    noImage.trailer = false;
    EXPECT_TRUE(Decode(Write(image, noImage)).empty());
    for (int bogus : {0, 1, 12, 200}) {
        testkit::GifOptions options;
        options.codeSizeByte = bogus;
        EXPECT_TRUE(Decode(Write(image, options)).empty()) << bogus;
    }
}

// Damaged copies of written files: every cut and a sweep of flipped bytes decode within bounds
// (the sanitizer build watches), and a cut inside the pixel data keeps the rows before it.
TEST(GifReaderKitTest, TruncatedAndFlippedFilesStayInBounds) {
    for (bool interlaced : {false, true}) {
        const testkit::IndexedImage image = Noise(23, 17, 256, 41);
        testkit::GifOptions options;
        options.interlaced = interlaced;
        const Bytes whole = Write(image, options);
        for (size_t length = 0; length < whole.size(); ++length) {
            Bytes pixels =
                Decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
            if (!pixels.empty()) {
                ASSERT_EQ(pixels.size(), image.indices.size());
            }
        }
        std::mt19937 random(interlaced ? 7 : 8);
        for (int round = 0; round < 400; ++round) {
            Bytes file = whole;
            for (int flips = 0; flips < 1 + round % 4; ++flips)
                file[random() % file.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            Decode(file);
        }
    }
    const testkit::IndexedImage image = Noise(40, 20, 256, 9);
    const Bytes whole = Write(image);
    const Bytes pixels = Decode(Bytes(whole.begin(), whole.end() - 40));
    ASSERT_EQ(pixels.size(), image.indices.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 40, image.indices.begin()));
    EXPECT_EQ(pixels.back(), 255);
}

}  // namespace
