// The JPEG decoder on pictures from the test kit's writer: exact solid colours, segment layouts
// that must decode alike, the refused forms, four components, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/picture_limits.h"
#include "testkit/jpeg_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testkit::JpegOptions;
using testkit::RgbImage;

// Builds a test picture in which every channel varies: red ramps across from 40 to under 210,
// green ramps down from 60 to under 210, blue alternates 200 and 70 in 9 × 7 cells, and the fourth
// byte is (5x + 2y) & 255, so it wraps many times over the picture.
RgbImage Photo(int width, int height) {
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = 40 + (x * 170) / width, g = 60 + (y * 150) / height;
            const uint32_t b = ((x / 9 + y / 7) & 1) ? 200 : 70, a = (x * 5 + y * 2) & 255;
            image.Set(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
    }
    return image;
}

// The result of one decode, with the picture copied out so it outlives the decoder; image holds
// width × height × components bytes and stays empty when the decoder gave no picture.
struct Decoded {
    int32_t status = -1;
    Bytes image;
    int32_t imageWidth = 0, imageHeight = 0, components = 0;
};

// Decodes in a local decoder and copies its picture before the decoder goes out of scope; for the
// default 48 × 40 three-component photo that is 48 × 40 × 3 = 5760 bytes.
Decoded DecodeFile(const Bytes& file) {
    JpegDecoder d;
    d.DecodeBytes(file.data(), file.size());
    Decoded out{d.Status(), {}, d.ImageWidth(), d.ImageHeight(), d.ComponentCount()};
    if (d.Image() != nullptr) {
        out.image.assign(d.Image(), d.Image() + static_cast<size_t>(out.imageWidth) *
                                                    out.imageHeight * out.components);
    }
    return out;
}

// Writes the image with the kit's writer and decodes the bytes; an empty file is reported as a
// failed expectation but is still passed to the decoder.
Decoded DecodeWith(const JpegOptions& options, const RgbImage& image = Photo(48, 40)) {
    const Bytes file = testkit::WriteJpeg(image, options);
    EXPECT_FALSE(file.empty());
    return DecodeFile(file);
}

// A grey picture's DC-only blocks come back exactly at the highest quality.
TEST(JpegKitTest, SolidGreyIsExact) {
    // Both ends of the range and their neighbours are included, so a value that rounds or clamps
    // off by one at either end shows up.
    for (uint32_t v : {0u, 1u, 77u, 128u, 200u, 254u, 255u}) {
        JpegOptions o;
        o.components = 1;
        o.quality = 100;
        // 20 × 12 is not a multiple of 8 in either direction, so the right and bottom edges lie in
        // partly filled blocks.
        const Decoded d = DecodeWith(o, RgbImage(20, 12, 0xFF000000u | v * 0x010101u));
        ASSERT_EQ(d.status, 0) << v;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(d.image[static_cast<size_t>(y) * d.imageWidth + x], v) << x << "," << y;
        }
    }
}

// A solid colour gives one pixel value everywhere, near the colour (the colour tables truncate).
TEST(JpegKitTest, SolidColourIsUniform) {
    // Pure primaries, a mixed colour, white and black, each checked for uniformity and for
    // nearness to the source.
    for (uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x336699u, 0xFFFFFFu, 0x000000u}) {
        JpegOptions o;
        o.quality = 100;
        const Decoded d = DecodeWith(o, RgbImage(33, 17, 0xFF000000u | rgb));
        ASSERT_EQ(d.status, 0);
        const uint8_t* first = d.image.data();
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 33; ++x) {
                // Three bytes per pixel with a row stride of imageWidth pixels; every pixel must
                // equal the first byte for byte.
                const uint8_t* p = first + (static_cast<size_t>(y) * d.imageWidth + x) * 3;
                ASSERT_TRUE(std::equal(p, p + 3, first)) << std::hex << rgb;
            }
        }
        // The decoded bytes are in blue, green, red order, so byte 2 is held against red and byte
        // 0 against blue.
        EXPECT_NEAR(first[2], (rgb >> 16) & 255, 3) << std::hex << rgb;
        EXPECT_NEAR(first[1], (rgb >> 8) & 255, 3) << std::hex << rgb;
        EXPECT_NEAR(first[0], rgb & 255, 3) << std::hex << rgb;
    }
}

// A named change to the writer's options; the name also becomes the test's suffix.
struct LayoutPair {
    const char* name;
    void (*change)(JpegOptions&);
};

// Each change alters only how the file is laid out (segment grouping, restart markers, quantiser
// precision, an extra comment, a missing end marker), so each must decode to exactly the plain
// layout's bytes.
const LayoutPair kAlike[] = {
    {"QuantTablesOneSegmentEach", [](JpegOptions& o) { o.oneDqtSegment = false; }},
    {"HuffmanTablesOneSegmentEach", [](JpegOptions& o) { o.oneDhtSegment = false; }},
    {"RestartEveryMcu", [](JpegOptions& o) { o.restartInterval = 1; }},
    {"RestartEverySevenMcus", [](JpegOptions& o) { o.restartInterval = 7; }},
    {"SixteenBitQuantHighByteFirst", [](JpegOptions& o) { o.sixteenBitQuant = true; }},
    {"CommentAfterApp0",
     [](JpegOptions& o) { o.segmentsAfterApp0 = {testkit::JpegComment("a comment")}; }},
    {"NoEndMarker", [](JpegOptions& o) { o.endMarker = false; }},
};

class JpegAlikeTest : public testing::TestWithParam<LayoutPair> {};

// Both option sets start from the same plain options, so the named change is the only difference,
// checked for one, three and four components.
TEST_P(JpegAlikeTest, DecodesLikeThePlainLayout) {
    for (int components : {1, 3, 4}) {
        JpegOptions plain;
        plain.components = components;
        JpegOptions changed = plain;
        GetParam().change(changed);
        const Decoded a = DecodeWith(plain), b = DecodeWith(changed);
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0) << components;
        EXPECT_EQ(a.image, b.image) << components;
    }
}

// Gives each instance its row's name instead of an index; GoogleTest needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, JpegAlikeTest, testing::ValuesIn(kAlike),
                         [](const testing::TestParamInfo<LayoutPair>& info) {
                             return std::string(info.param.name);
                         });

// Each case starts from default options, makes one change and expects a status: no JFIF segment,
// an APP1 segment placed before APP0, a thumbnail in APP0, and a progressive frame marker (0xC2).
TEST(JpegKitTest, RefusedForms) {
    struct Case {
        int32_t status;
        void (*change)(JpegOptions&);
    };
    const Case cases[] = {
        {JpegDecoder::kNotJfif, [](JpegOptions& o) { o.jfif = false; }},
        {JpegDecoder::kNotJfif,
         [](JpegOptions& o) {
             o.segmentsBeforeApp0 = {{0xE1, {'E', 'x', 'i', 'f', 0, 0}}};
         }},
        {JpegDecoder::kMarkerExpected,
         [](JpegOptions& o) { o.thumbnailWidth = o.thumbnailHeight = 2; }},
        {JpegDecoder::kUnhandledMarker, [](JpegOptions& o) { o.frameMarker = 0xC2; }},
    };
    for (const Case& c : cases) {
        JpegOptions o;
        c.change(o);
        EXPECT_EQ(DecodeWith(o).status, c.status);
    }
}

// A side above the limit, across or down, is refused with its own status before the picture is
// allocated; a side of exactly the limit decodes.
TEST(JpegKitTest, ASideAboveTheLimitIsRefused) {
    JpegOptions grey;
    grey.components = 1;
    // Either side one past the limit, a width of 5000, and each side exactly at the limit, which
    // must still decode.
    const struct {
        int width, height;
        int32_t status;
    } cases[] = {{kMaxPictureSide + 1, 8, JpegDecoder::kTooLarge},
                 {8, kMaxPictureSide + 1, JpegDecoder::kTooLarge},
                 {5000, 16, JpegDecoder::kTooLarge},
                 {kMaxPictureSide, 8, JpegDecoder::kOk},
                 {8, kMaxPictureSide, JpegDecoder::kOk}};
    for (const auto& c : cases) {
        const Decoded d = DecodeWith(grey, RgbImage(c.width, c.height, 0xFF808080u));
        EXPECT_EQ(d.status, c.status) << c.width << " x " << c.height;
        // A refused size must leave no picture, and an accepted one must give one.
        EXPECT_EQ(d.image.empty(), c.status != JpegDecoder::kOk) << c.width << " x " << c.height;
    }
}

// Entries stored low byte first (as some readers take them) are not what encoders write: read
// high byte first they give other tables, and so another picture.
TEST(JpegKitTest, SixteenBitEntriesAreReadHighByteFirst) {
    // Sixteen-bit entries written high byte first must give the same picture as the default
    // eight-bit tables; written low byte first they must give a different picture.
    JpegOptions high;
    high.sixteenBitQuant = true;
    JpegOptions low = high;
    low.quantLowByteFirst = true;
    EXPECT_EQ(DecodeWith(high).image, DecodeWith(JpegOptions{}).image);
    EXPECT_NE(DecodeWith(low).image, DecodeWith(JpegOptions{}).image);
}

TEST(JpegKitTest, FourComponentsGiveA32BitCanvasWithTheFourthByteKept) {
    const RgbImage image = Photo(40, 24);
    JpegOptions o;
    o.components = 4;
    o.quality = 95;
    // With every component sampled 1 × 1 no chroma is averaged, so error comes only from
    // quantising.
    o.sampling = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    const Bytes file = testkit::WriteJpeg(image, o);
    JpegDecoder d;
    d.DecodeBytes(file.data(), file.size());
    ASSERT_EQ(d.Status(), 0);
    std::unique_ptr<Canvas> canvas(d.MakeCanvas());
    ASSERT_NE(dynamic_cast<Canvas32*>(canvas.get()), nullptr);
    EXPECT_EQ(canvas->width, 40);
    EXPECT_EQ(canvas->height, 24);
    // 40 × 24 is a whole number of 8 × 8 blocks, so the canvas is not padded and the clip ends at
    // the last column and row, 39 and 23.
    EXPECT_EQ(canvas->clip.right, 39);
    EXPECT_EQ(canvas->clip.bottom, 23);
    EXPECT_EQ(canvas->bitsPerPixel, 32);
    // Mean difference per channel (blue, green, red, the fourth) from the source.
    double error[4] = {};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t got = canvas->ReadPixel(canvas->PixelAddress(x, y));
            const uint32_t want = image.At(x, y);
            for (int c = 0; c < 4; ++c)
                error[c] += std::abs(static_cast<int>((got >> (8 * c)) & 255) -
                                     static_cast<int>((want >> (8 * c)) & 255)) /
                            (40.0 * 24);
        }
    }
    EXPECT_LT(std::max({error[0], error[1], error[2]}), 4.0);
    EXPECT_LT(error[3], 1.0);  // the fourth component is stored as decoded
}

// The canvas is the picture rounded up to whole MCUs of 8 × the largest sampling factor: with 2 ×
// 2 luma the MCU is 16 × 16, so 100 × 75 becomes 112 × 80; with 4 × 1 it is 32 × 8, so 33 × 17
// becomes 64 × 24.
TEST(JpegKitTest, SamplingLayoutsRoundTheCanvas) {
    struct Case {
        std::vector<testkit::JpegSampling> sampling;
        int components, width, height, canvasWidth, canvasHeight;
    };
    const Case cases[] = {
        {{{2, 2}, {1, 1}, {1, 1}}, 3, 100, 75, 112, 80},
        {{{2, 1}, {1, 1}, {1, 1}}, 3, 100, 75, 112, 80},
        {{{1, 1}, {1, 1}, {1, 1}}, 3, 100, 75, 104, 80},
        {{{1, 1}}, 1, 100, 75, 104, 80},
        {{{4, 1}, {2, 1}, {1, 1}}, 3, 33, 17, 64, 24},
        {{{2, 2}, {2, 2}, {1, 1}}, 3, 9, 9, 16, 16},
    };
    for (const Case& c : cases) {
        JpegOptions o;
        o.components = c.components;
        o.sampling = c.sampling;
        o.quality = 90;
        const RgbImage image = Photo(c.width, c.height);
        const Bytes file = testkit::WriteJpeg(image, o);
        JpegDecoder d;
        d.DecodeBytes(file.data(), file.size());
        ASSERT_EQ(d.Status(), 0) << c.canvasWidth;
        std::unique_ptr<Canvas> canvas(d.MakeCanvas());
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->width, c.canvasWidth);
        EXPECT_EQ(canvas->height, c.canvasHeight);
        // The clip keeps the picture's own last column and row, 99 and 74 in the first case, so
        // the padding is outside it.
        EXPECT_EQ(canvas->clip.right, c.width - 1);
        EXPECT_EQ(canvas->clip.bottom, c.height - 1);
        // Within the picture the colours stay near the source (chroma is averaged when sampled).
        double error = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint32_t got = canvas->ReadPixel(canvas->PixelAddress(x, y));
                const uint32_t want = image.At(x, y);
                // The expected value for one component is a luma mix with weights 299, 587 and 114
                // per thousand; there the whole pixel value is compared with it once for each of
                // the three shifts.
                const int grey =
                    (299 * ((want >> 16) & 255) + 587 * ((want >> 8) & 255) + 114 * (want & 255)) /
                    1000;
                for (int shift : {0, 8, 16})
                    error += std::abs(
                        static_cast<int>(c.components == 1 ? got : (got >> shift) & 255) -
                        (c.components == 1 ? grey : static_cast<int>((want >> shift) & 255)));
            }
        }
        // Mean difference per pixel per channel must stay under 12.
        EXPECT_LT(error / (c.width * c.height * 3), 12.0) << c.canvasWidth;
    }
}

// Every truncation and seeded byte flips of small pictures: the decoder stays in bounds (the
// sanitizer build watches) and gives either a status or a picture that becomes a canvas.
TEST(JpegKitTest, DamagedFilesStayInBounds) {
    // One file per component count; only the three-component file has restart markers, every two
    // MCUs, so damage also lands in them.
    std::vector<Bytes> files;
    for (int components : {1, 3, 4}) {
        JpegOptions o;
        o.components = components;
        o.restartInterval = components == 3 ? 2 : 0;
        files.push_back(testkit::WriteJpeg(Photo(26, 19), o));
    }
    // A failed decode must leave no picture; a successful one must give a canvas, except with two
    // components, where no canvas is required.
    auto check = [](const Bytes& file) {
        JpegDecoder d;
        d.DecodeBytes(file.data(), file.size());
        if (d.Status() != 0) {
            EXPECT_EQ(d.Image(), nullptr);
            return;
        }
        std::unique_ptr<Canvas> canvas(d.MakeCanvas());
        if (d.ComponentCount() != 2) {
            EXPECT_NE(canvas, nullptr);
        }
    };
    // A fixed seed, so the same flips are made on every run.
    std::mt19937 random(1234);
    for (const Bytes& file : files) {
        // Every prefix, from no bytes up to one byte short of the whole file.
        for (size_t n = 0; n < file.size(); ++n)
            check(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
        for (int round = 0; round < 1500; ++round) {
            Bytes damaged = file;
            // One to four flips, cycling with the round; each XOR value is between 1 and 255, so a
            // single flip always changes its byte.
            for (int flips = 1 + round % 4; flips > 0; --flips)
                damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            check(damaged);
        }
    }
}

}  // namespace
