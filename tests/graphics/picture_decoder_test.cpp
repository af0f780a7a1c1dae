/*
 * Tests how the canvas classes hold their pixels and how the decoders from MakePictureDecoder
 * behave for TGA, GIF and JPEG. A test picture is written with a testkit writer, decoded into a
 * Picture, and then turned into a canvas that either lends the picture's pixels or copies them.
 * Further tests check kMaxPictureSide in both directions, and check that empty or damaged bytes
 * give nullptr.
 */
#include "graphics/picture_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/picture_limits.h"
#include "testkit/gif_writer.h"
#include "testkit/jpeg_writer.h"
#include "testkit/tga_writer.h"

namespace {

// Every pixel-format class takes pixels either lent (it frees nothing) or handed over (it frees
// them); which one is fixed by the constructor.
TEST(CanvasPixels, LentOrHandedOverByConstructor) {
    // For each bit depth, pairs a constructor taking a raw pointer with one taking a unique_ptr,
    // so both ownership paths are exercised for every class.
    struct Case {
        int bits;
        std::unique_ptr<Canvas> (*lend)(uint8_t*);
        std::unique_ptr<Canvas> (*own)(std::unique_ptr<uint8_t[]>);
    } cases[] = {
        {8,
         [](uint8_t* p) -> std::unique_ptr<Canvas> { return std::make_unique<Canvas8>(4, 2, p); },
         [](std::unique_ptr<uint8_t[]> p) -> std::unique_ptr<Canvas> {
             return std::make_unique<Canvas8>(4, 2, std::move(p));
         }},
        {15,
         [](uint8_t* p) -> std::unique_ptr<Canvas> { return std::make_unique<Canvas15>(4, 2, p); },
         [](std::unique_ptr<uint8_t[]> p) -> std::unique_ptr<Canvas> {
             return std::make_unique<Canvas15>(4, 2, std::move(p));
         }},
        {16,
         [](uint8_t* p) -> std::unique_ptr<Canvas> { return std::make_unique<Canvas16>(4, 2, p); },
         [](std::unique_ptr<uint8_t[]> p) -> std::unique_ptr<Canvas> {
             return std::make_unique<Canvas16>(4, 2, std::move(p));
         }},
        {24,
         [](uint8_t* p) -> std::unique_ptr<Canvas> { return std::make_unique<Canvas24>(4, 2, p); },
         [](std::unique_ptr<uint8_t[]> p) -> std::unique_ptr<Canvas> {
             return std::make_unique<Canvas24>(4, 2, std::move(p));
         }},
        {32,
         [](uint8_t* p) -> std::unique_ptr<Canvas> { return std::make_unique<Canvas32>(4, 2, p); },
         [](std::unique_ptr<uint8_t[]> p) -> std::unique_ptr<Canvas> {
             return std::make_unique<Canvas32>(4, 2, std::move(p));
         }},
    };
    for (const Case& c : cases) {
        // Four by two pixels at up to four bytes each: 32 bytes cover the widest class, and the
        // 0x5A fill shows whether the bytes are left alone.
        std::vector<uint8_t> lent(4 * 2 * 4, 0x5A);
        {
            // The inner scope destroys the canvas before lent[0] is checked.
            std::unique_ptr<Canvas> canvas = c.lend(lent.data());
            EXPECT_EQ(canvas->PixelBytes().data(), lent.data()) << c.bits;
            EXPECT_EQ(canvas->Ownership() & kPixelsNotOwned, kPixelsNotOwned) << c.bits;
        }
        EXPECT_EQ(lent[0], 0x5A);  // still the caller's after the canvas is gone
        auto handed = std::make_unique<uint8_t[]>(4 * 2 * 4);
        // The address is kept because handed is empty once moved into the canvas.
        uint8_t* where = handed.get();
        std::unique_ptr<Canvas> canvas = c.own(std::move(handed));
        EXPECT_EQ(canvas->PixelBytes().data(), where) << c.bits;
        EXPECT_EQ(canvas->bitsPerPixel, c.bits);
        // The canvas frees them (the sanitizer build would report a leak otherwise).
        EXPECT_EQ(canvas->Ownership() & kPixelsNotOwned, 0u) << c.bits;
    }
}

TEST(PictureDecoder, OneDecoderPerKindAndNoneForOthers) {
    // Each of the three known kinds yields a decoder; 0, 4 and -1 yield none.
    for (int32_t kind : {kImageTga, kImageGif, kImageJpeg})
        EXPECT_NE(MakePictureDecoder(kind), nullptr) << kind;
    for (int32_t kind : {0, 4, -1})
        EXPECT_EQ(MakePictureDecoder(kind), nullptr) << kind;
}

// Each format's decoder gives a picture that owns its pixels; a lent canvas shows them, a
// copied one has its own, and the picture's map does not change when another is decoded.
TEST(PictureDecoder, PicturesOfEveryKindOwnTheirPixelsAndMap) {
    testkit::IndexedImage indexed(6, 4);
    // i * 9 wraps as uint8_t, so the 24 pixels reach indices across the whole palette.
    for (int i = 0; i < 24; ++i)
        indexed.indices[i] = uint8_t(i * 9);
    for (int i = 0; i < 256; ++i)
        indexed.palette.push_back(uint32_t(i) << 16 | uint32_t(255 - i));
    testkit::TgaOptions tga;
    // Type 1 at depth 8 is a colour-mapped TGA, giving the same 8-bit picture as the GIF.
    tga.imageType = 1;
    tga.depth = 8;
    tga.attributeBits = 0;
    struct Case {
        int32_t kind;
        std::vector<uint8_t> file;
        int bits;
    } cases[] = {{kImageTga, testkit::WriteTga(indexed, tga), 8},
                 {kImageGif, testkit::WriteGif(indexed), 8},
                 {kImageJpeg, testkit::WriteJpeg(testkit::RgbImage(6, 4, 0xFF406080u)), 24}};
    for (Case& c : cases) {
        std::unique_ptr<Picture> picture = MakePictureDecoder(c.kind)->Decode(c.file);
        ASSERT_NE(picture, nullptr) << c.kind;
        EXPECT_EQ(picture->bitsPerPixel, c.bits);
        EXPECT_EQ(picture->shownWidth, 6);
        EXPECT_EQ(picture->shownHeight, 4);
        // The map is copied now, so that it can be compared after another picture is decoded.
        const std::vector<uint8_t> map = picture->map;
        std::fill(c.file.begin(), c.file.end(), 0);  // the bytes were only read
        // The 16 passed here comes back as the copy's paletteFormat.
        std::unique_ptr<Canvas> lent = picture->LendCanvas(16);
        std::unique_ptr<Canvas> copy = picture->CopyCanvas(16);
        ASSERT_NE(lent, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(lent->PixelBytes().data(), picture->pixels.get());
        EXPECT_NE(copy->PixelBytes().data(), picture->pixels.get());
        EXPECT_EQ(
            std::memcmp(copy->PixelBytes().data(), lent->PixelBytes().data(), picture->pixelBytes),
            0);
        // The clip is inclusive: a 6 by 4 picture gives a right edge of 5 and a bottom edge of 3.
        EXPECT_EQ(copy->clip, Rect(0, 0, 5, 3, 0));
        EXPECT_EQ(copy->paletteFormat, 16);
        testkit::IndexedImage small(2, 2);
        small.palette = {0x102030, 0x405060};
        const std::vector<uint8_t> other = testkit::WriteGif(small);
        // A second, unrelated decode must not touch the first picture's map.
        ASSERT_NE(MakePictureDecoder(kImageGif)->Decode(other), nullptr);
        EXPECT_EQ(picture->map, map);
    }
}

// Every format refuses a picture with a side above the limit, across or down, and takes one of
// exactly that side; a 5000-pixel side is refused by each before any pixel is decoded.
TEST(PictureDecoder, EveryKindRefusesASideAboveTheLimit) {
    struct Size {
        int width, height;
        bool taken;
    };
    // Each limit is tried at exactly the side and one above it, across and down.
    const Size sizes[] = {{kMaxPictureSide, 8, true},
                          {8, kMaxPictureSide, true},
                          {kMaxPictureSide + 1, 8, false},
                          {8, kMaxPictureSide + 1, false},
                          {5000, 8, false},
                          {8, 5000, false}};
    testkit::TgaOptions tga;
    tga.imageType = 1;
    tga.depth = 8;
    tga.attributeBits = 0;
    for (const Size& size : sizes) {
        testkit::IndexedImage indexed(size.width, size.height, 1);
        indexed.palette = {0x000000, 0x336699};
        const testkit::RgbImage rgb(size.width, size.height, 0xFF336699u);
        const struct {
            int32_t kind;
            std::vector<uint8_t> file;
        } cases[] = {{kImageTga, testkit::WriteTga(indexed, tga)},
                     {kImageGif, testkit::WriteGif(indexed)},
                     {kImageJpeg, testkit::WriteJpeg(rgb)}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << c.kind << ", " << size.width << " x " << size.height);
            // An empty file would be refused for the wrong reason, so the writer must produce
            // bytes.
            ASSERT_FALSE(c.file.empty());
            std::unique_ptr<Picture> picture = MakePictureDecoder(c.kind)->Decode(c.file);
            EXPECT_EQ(picture != nullptr, size.taken);
            // Sizes are checked only on pictures that were meant to be taken.
            if (picture == nullptr || !size.taken) continue;
            EXPECT_EQ(picture->shownWidth, size.width);
            EXPECT_EQ(picture->shownHeight, size.height);
        }
    }
}

// Damaged or empty bytes give no picture from any decoder.
TEST(PictureDecoder, NoPictureFromDamagedBytes) {
    // The bytes begin with the GIF signature letters and the JPEG start bytes 0xFF 0xD8, so each
    // decoder's first check may pass before the rest fails.
    const std::vector<uint8_t> junk = {'G', 'I', 'F', 0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int32_t kind : {kImageTga, kImageGif, kImageJpeg}) {
        // An empty vector, the other input that must give no picture.
        EXPECT_EQ(MakePictureDecoder(kind)->Decode({}), nullptr) << kind;
        EXPECT_EQ(MakePictureDecoder(kind)->Decode(junk), nullptr) << kind;
    }
}

}  // namespace
