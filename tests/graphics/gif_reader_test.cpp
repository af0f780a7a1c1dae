#include "graphics/gif_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
    GifInfo* info = GifReader::Open(file.data(), file.size());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->colorCount, 256);
    EXPECT_EQ(info->width, 2);
    GifReader::Close();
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
    EXPECT_EQ(GifReader::Open(file.data(), file.size()), nullptr);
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
                EXPECT_LE(pixels.size(), static_cast<size_t>(GifReader::kMaxPixels));
            }
        }
    }
}

}  // namespace
