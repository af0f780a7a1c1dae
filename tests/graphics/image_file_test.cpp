/*
 * Exercises ImageFile, which gets picture bytes from a drive file, a library member, an open
 * library entry, caller's bytes or a program resource, or wraps an existing canvas. GetCanvas
 * returns one kept canvas that lends the decoded pixels, while TakeCanvas returns a fresh copy the
 * caller owns. TGA files are built by the test kit with exact header options, so the tests can pin
 * down the depth-to-canvas mapping, palette conversion to the requested screen format, bottom-up
 * row order, run-length packets, refused headers and bounded reads of damaged copies. Save writes
 * wrapped canvases back as TGA and must leave an existing file alone when it fails.
 */
#include "graphics/image_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas8.h"
#include "picture_fixture.h"
#include "platform/resource_module.h"
#include "testkit/gif_writer.h"
#include "testkit/jpeg_writer.h"
#include "testkit/scoped_file_size_limit.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/tga_writer.h"
#include "windows/resource32.h"

namespace {

using testkit::TgaOptions;

// Packs four characters little-endian, with the first character in the low byte, to give the value
// PictureKind returns for an extension such as ".GIF".
constexpr uint32_t Word(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Values top row first: value of (x, y) = seed + y * width + x, cut to the depth.
std::vector<uint32_t> Ramp(int w, int h, uint32_t seed, uint32_t mask) {
    std::vector<uint32_t> values;
    for (int i = 0; i < w * h; ++i)
        values.push_back((seed + uint32_t(i) * 0x010203u) & mask);
    return values;
}

// The canvas's pixels row by row from canvas row 0.
std::vector<uint32_t> Pixels(const Canvas& c) {
    std::vector<uint32_t> values;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            values.push_back(c.GetPixel(x, y));
    return values;
}

// The stored order of a bottom-up file: the last row first.
std::vector<uint32_t> BottomFirst(const std::vector<uint32_t>& values, int w, int h) {
    std::vector<uint32_t> out;
    // Copies rows from h - 1 down to 0. A bottom-up TGA stores its rows in this order, and the
    // canvas then reads them back from row 0.
    for (int y = h - 1; y >= 0; --y)
        out.insert(out.end(), values.begin() + y * w, values.begin() + (y + 1) * w);
    return out;
}

TgaOptions Options(uint8_t type, int depth) {
    TgaOptions o;
    o.imageType = type;
    o.depth = depth;
    // Attribute bits are cleared so that only the type and depth chosen by each test vary.
    o.attributeBits = 0;
    return o;
}

std::vector<uint32_t> Map(int n) {
    std::vector<uint32_t> map;
    for (int i = 0; i < n; ++i)
        map.push_back(0xFF000000u | (uint32_t(i * 0x030507 + 0x102030) & 0xFFFFFF));
    return map;
}

uint32_t To565(uint32_t rgb) {
    // Keeps the top 5 bits of red, 6 of green and 5 of blue; for example, 0xFF0000 gives 31 << 11
    // = 0xF800.
    return (((rgb >> 19) & 31) << 11) | (((rgb >> 10) & 63) << 5) | ((rgb >> 3) & 31);
}

// ---- names ----------------------------------------------------------------------------------

TEST(PictureKind, ExtensionAfterTheFirstSingleDot) {
    // Each case pairs a name with the packed upper-case extension PictureKind reports and the kind
    // ImageKindOfName derives; TGA is the fallback kind.
    struct Case {
        const char* name;
        uint32_t word;
        int32_t kind;
    } cases[] = {
        {"a..b.gif", Word(".GIF"), kImageGif},
        {"inv012.gif", Word(".GIF"), kImageGif},
        {"STILL.Jpg", Word(".JPG"), kImageJpeg},
        {"x.jpeg", Word(".JPE"), kImageTga},
        {"tile.tga", Word(".TGA"), kImageTga},
        {"a.g", uint32_t('.') | uint32_t('G') << 8, kImageTga},
        {"a..gif", 0, kImageTga},
        {"noext", 0, kImageTga},
        {"x.gif.tga", Word(".GIF"), kImageGif},
        {"", 0, kImageTga},
    };
    // A dot followed by another dot is passed over ("a..b.gif" still finds .GIF, while "a..gif"
    // finds nothing). Only four characters from the dot count, so "x.jpeg" gives .JPE and falls
    // back to TGA, and the first single-dot extension wins in "x.gif.tga".
    for (const Case& c : cases) {
        EXPECT_EQ(PictureKind(c.name), c.word) << c.name;
        EXPECT_EQ(ImageKindOfName(c.name), c.kind) << c.name;
    }
    // A null name gives 0, like a name without an extension.
    EXPECT_EQ(PictureKind(nullptr), 0u);
}

// ---- decoding by depth ----------------------------------------------------------------------

class ImageFileTest : public PictureFixture {
protected:
    // The format is the screen format palettes are converted to. The canvas is taken, so it
    // outlives the ImageFile made here.
    std::unique_ptr<Canvas> Decode(const std::vector<uint8_t>& bytes, int format = 16) {
        ImageFile picture(bytes.data(), bytes.size(), 0);
        return picture.TakeCanvas(format);
    }
};

TEST_F(ImageFileTest, DepthGivesTheCanvasClassAndThePixelsAsStored) {
    // Each case gives the file depth, whether a colour map is attached, the canvas depth expected,
    // and the mask applied to the ramp values.
    struct Case {
        int depth;
        bool map;
        int bits;
        uint32_t mask;
    } cases[] = {{16, false, 15, 0x7FFF},
                 {16, true, 16, 0xFFFF},
                 {24, false, 24, 0xFFFFFF},
                 {32, false, 32, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        TgaOptions o = Options(2, c.depth);
        // Attaching a colour map to a 16-bit true-colour file changes the expected canvas from 15
        // bits to 16.
        if (c.map) o.colorMap = Map(4);
        const std::vector<uint32_t> values = Ramp(5, 3, 0x123456, c.mask);
        auto canvas = Decode(testkit::WriteTgaRaw(5, 3, values, o));
        ASSERT_NE(canvas, nullptr) << c.depth;
        EXPECT_EQ(canvas->bitsPerPixel, c.bits);
        // Files are bottom-up unless told otherwise, so canvas row 0 holds the last row handed to
        // the writer.
        EXPECT_EQ(Pixels(*canvas), BottomFirst(values, 5, 3)) << c.depth;
    }
}

TEST_F(ImageFileTest, SixteenBitMapBecomesThePaletteInFileOrder) {
    TgaOptions o = Options(1, 16);
    o.colorMap = Map(6);
    // With the map starting at index 2, its six entries land at 2 to 7, so the palette holds 8
    // entries.
    o.colorMapFirst = 2;
    auto canvas = Decode(testkit::WriteTgaRaw(2, 2, {0, 1, 2, 3}, o), 16);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->bitsPerPixel, 16);
    ASSERT_EQ(canvas->paletteSize, 8u);
    EXPECT_EQ(canvas->paletteFormat, 16);
    // File entry i appears at palette index 2 + i, converted to 5-6-5 because format 16 was asked
    // for.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(canvas->palette[2 + i], To565(o.colorMap[i] & 0xFFFFFF)) << i;
}

TEST_F(ImageFileTest, EightBitMapStoredBlueFirstGivesRedGreenBlueEntries) {
    testkit::IndexedImage image(4, 2);
    for (int i = 0; i < 8; ++i)
        image.indices[i] = uint8_t(i * 30);
    for (int i = 0; i < 256; ++i)
        image.palette.push_back(uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2));
    const std::vector<uint8_t> bytes = testkit::WriteTga(image, Options(1, 8));
    ImageFile picture(bytes.data(), bytes.size(), 0);
    for (int round = 0; round < 2; ++round) {  // a second canvas must not see a swapped map
        std::unique_ptr<Canvas> canvas = picture.TakeCanvas(16);
        ASSERT_NE(canvas, nullptr);
        ASSERT_EQ(canvas->bitsPerPixel, 8);
        EXPECT_EQ(canvas->paletteFormat, 16);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(canvas->palette[i], To565(image.palette[i])) << round << " " << i;
        // Pixel (1, 0) is the second pixel of the bottom row, index 4 + 1 = 5 in the image's
        // order, hence 5 * 30.
        EXPECT_EQ(canvas->GetPixel(1, 0), 5u * 30);  // row 0 is the bottom row
    }
    // The picture keeps its map as red, green, blue triples from the first canvas on.
    const Picture* decoded = picture.Decoded();
    ASSERT_NE(decoded, nullptr);
    // The map holds three bytes per entry, 768 in all for 256 entries.
    ASSERT_EQ(decoded->map.size(), 3u * 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(decoded->map[3 * i], testkit::RedOf(image.palette[i])) << i;
}

TEST_F(ImageFileTest, GreyPictureGetsAGreyRampInTheScreenFormat) {
    testkit::RgbImage image(3, 1, 0xFF808080u);
    auto canvas = Decode(testkit::WriteTga(image, Options(3, 8)), 15);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->paletteFormat, 15);
    // In 5-5-5, grey level i keeps its top five bits in each channel; for example, 255 gives
    // 0x7FFF and 8 gives 0x0421.
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(canvas->palette[i], ((i >> 3) << 10) | ((i >> 3) << 5) | (i >> 3)) << i;
}

TEST_F(ImageFileTest, MapsOfOtherEntrySizesAreConverted) {
    // Pure red, green and blue stored as 15-, 16- or 32-bit entries must all convert to 0xF800,
    // 0x07E0 and 0x001F in 5-6-5.
    for (int bits : {15, 16, 32}) {
        TgaOptions o = Options(1, 8);
        o.colorMap = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
        o.colorMapEntryBits = bits;
        auto canvas = Decode(testkit::WriteTgaRaw(3, 1, {0, 1, 2}, o), 16);
        ASSERT_NE(canvas, nullptr) << bits;
        EXPECT_EQ(canvas->palette[0], 0xF800u) << bits;
        EXPECT_EQ(canvas->palette[1], 0x07E0u) << bits;
        EXPECT_EQ(canvas->palette[2], 0x001Fu) << bits;
    }
}

TEST_F(ImageFileTest, MapPastTheLastPaletteEntryIsCut) {
    TgaOptions o = Options(1, 8);
    o.colorMap = Map(200);
    // A 200-entry map starting at 100 would reach index 299. Only 256 entries are kept, so palette
    // entry 255 comes from file entry 155.
    o.colorMapFirst = 100;
    auto canvas = Decode(testkit::WriteTgaRaw(1, 1, {255}, o), 16);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->paletteSize, 256u);
    EXPECT_EQ(canvas->palette[255], To565(o.colorMap[155] & 0xFFFFFF));
}

TEST_F(ImageFileTest, RunLengthTypesGiveTheSamePixelsAsUnpacked) {
    struct Case {
        uint8_t type;
        int depth;
        uint32_t mask;
    } cases[] = {{9, 8, 0xFF}, {10, 16, 0x7FFF}, {10, 24, 0xFFFFFF}, {11, 8, 0xFF}};
    for (const Case& c : cases) {
        std::vector<uint32_t> values = Ramp(7, 4, 9, c.mask);
        // Filling pixels 3 to 16 with one value makes a run longer than a 7-pixel row, so packets
        // that cross row ends must decode correctly.
        std::fill(values.begin() + 3, values.begin() + 17, values[3]);  // runs across rows
        TgaOptions o = Options(c.type, c.depth);
        o.rlePacketsCrossRows = true;
        // Type 9 is colour-mapped and needs a full map for its 8-bit values; types 10 and 11 carry
        // true colour and grey directly.
        if (c.type == 9) o.colorMap = Map(256);
        auto canvas = Decode(testkit::WriteTgaRaw(7, 4, values, o));
        ASSERT_NE(canvas, nullptr) << int(c.type);
        EXPECT_EQ(Pixels(*canvas), BottomFirst(values, 7, 4)) << int(c.type);
    }
}

TEST_F(ImageFileTest, RefusedTypesDepthsAndMaps) {
    // Each file breaks one rule and must give no canvas: an image type of 128, a 15-bit
    // true-colour depth, a map entry size rewritten in the header, and a 0 by 0 picture.
    std::vector<uint8_t> type128 = testkit::WriteTgaRaw(2, 2, {1, 2, 3, 4}, Options(2, 24));
    type128[2] = 128;
    std::vector<uint8_t> depth15 = testkit::WriteTgaRaw(2, 2, {1, 2, 3, 4}, Options(2, 15));
    std::vector<uint8_t> mapBits = testkit::WriteTgaRaw(1, 1, {0}, [] {
        TgaOptions o = Options(1, 8);
        o.colorMap = Map(2);
        return o;
    }());
    mapBits[7] = 8;  // one-byte entries: what they mean is not known
    std::vector<uint8_t> empty = testkit::WriteTgaRaw(0, 0, {}, Options(2, 24));
    for (const auto* bytes : {&type128, &depth15, &mapBits, &empty})
        EXPECT_EQ(Decode(*bytes), nullptr);
}

// ---- ownership ------------------------------------------------------------------------------

TEST_F(ImageFileTest, HandedOverCanvasOutlivesTheImageFileAndKeptOneStays) {
    const std::vector<uint32_t> values = Ramp(4, 4, 77, 0xFFFFFF);
    // The file is put on the test drive, so the ImageFile reads it by name.
    PutFile("pic.tga", testkit::WriteTgaRaw(4, 4, values, Options(2, 24)));
    std::unique_ptr<Canvas> first, second;
    {
        ImageFile picture("pic.tga", 0);
        Canvas* kept = picture.GetCanvas(16);
        ASSERT_NE(kept, nullptr);
        // GetCanvas hands back the same kept canvas on every call, and it does so even when a
        // different format is asked for later.
        EXPECT_EQ(picture.GetCanvas(16), kept);
        first = picture.TakeCanvas(16);
        // Each TakeCanvas call builds a new canvas, distinct from the kept one and from the
        // others.
        second = picture.TakeCanvas(16);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first.get(), second.get());
        EXPECT_NE(first.get(), kept);
        EXPECT_EQ(picture.GetCanvas(24), kept);
        EXPECT_TRUE(picture.BottomUp());
        ASSERT_NE(picture.Decoded(), nullptr);
        EXPECT_EQ(picture.Decoded()->width, 4);
        // The kept canvas lends the picture's pixels; a handed-over one owns its own.
        EXPECT_EQ(kept->PixelBytes().data(), picture.Decoded()->pixels.get());
        EXPECT_EQ(kept->Ownership() & kPixelsNotOwned, kPixelsNotOwned);
        EXPECT_EQ(first->Ownership() & kPixelsNotOwned, 0u);
    }
    // The handed-over canvases still hold the right pixels after the ImageFile is destroyed,
    // because they own copies.
    EXPECT_EQ(Pixels(*first), BottomFirst(values, 4, 4));
    EXPECT_EQ(Pixels(*second), BottomFirst(values, 4, 4));
}

// The caller's bytes are only lent: drawing on the kept canvas never writes into them.
TEST_F(ImageFileTest, KeptCanvasOverCallersBytesLeavesThemAlone) {
    const std::vector<uint8_t> bytes =
        testkit::WriteTgaRaw(3, 2, Ramp(3, 2, 0x1234, 0xFFFFFF), Options(2, 24));
    const std::vector<uint8_t> before = bytes;
    ImageFile picture(bytes.data(), bytes.size(), 0);
    Canvas* canvas = picture.GetCanvas(16);
    ASSERT_NE(canvas, nullptr);
    canvas->SetColor(0xABCDEF);
    canvas->Plot(1, 1);
    // The plotted colour reads back through the canvas, so the kept canvas draws into a buffer of
    // its own and not into the caller's vector.
    EXPECT_EQ(canvas->GetPixel(1, 1), 0xABCDEFu);
    EXPECT_EQ(bytes, before);
}

TEST_F(ImageFileTest, TopDownDescriptorClearsTheBottomUpFlag) {
    TgaOptions o = Options(2, 24);
    // With topDown set, rows are stored in the order given, so no reversal is expected.
    o.topDown = true;
    const std::vector<uint32_t> values = Ramp(3, 2, 5, 0xFFFFFF);
    const std::vector<uint8_t> bytes = testkit::WriteTgaRaw(3, 2, values, o);
    ImageFile picture(bytes.data(), bytes.size(), 0);
    EXPECT_FALSE(picture.BottomUp());
    Canvas* canvas = picture.GetCanvas(16);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(Pixels(*canvas), values);
}

// ---- where the bytes come from --------------------------------------------------------------

TEST_F(ImageFileTest, MissingFileIsReadFromTheMainLibraryCapitalised) {
    const std::vector<uint32_t> values = Ramp(2, 2, 1, 0xFFFFFF);
    InstallGraphicsLibrary(
        {{"TILE.TGA", Bytes(testkit::WriteTgaRaw(2, 2, values, Options(2, 24))), true}});
    // The library member has only an upper-case name, yet the lower-case name finds it.
    ImageFile picture("tile.tga", 0);
    Canvas* canvas = picture.GetCanvas(16);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(Pixels(*canvas), BottomFirst(values, 2, 2));

    // A plain file of the name comes first.
    const std::vector<uint32_t> other = Ramp(2, 2, 99, 0xFFFFFF);
    PutFile("TILE.TGA", testkit::WriteTgaRaw(2, 2, other, Options(2, 24)));
    ImageFile plain("tile.tga", 0);
    ASSERT_NE(plain.GetCanvas(16), nullptr);
    EXPECT_EQ(Pixels(*plain.GetCanvas(16)), BottomFirst(other, 2, 2));

    // A name found neither on the drive nor in the library gives no canvas.
    ImageFile missing("none.tga", 0);
    EXPECT_EQ(missing.GetCanvas(16), nullptr);
}

TEST_F(ImageFileTest, NamedLibraryMemberAndOpenLibraryEntry) {
    const std::vector<uint32_t> values = Ramp(3, 1, 4, 0xFFFFFF);
    PutLibrary("STILLS.LS",
               {{"pic.tga", Bytes(testkit::WriteTgaRaw(3, 1, values, Options(2, 24)))}});
    // The library and member names are matched regardless of the case they are given in.
    ImageFile named("stills.ls", "PIC.TGA", 0);
    ASSERT_NE(named.GetCanvas(16), nullptr);
    EXPECT_EQ(Pixels(*named.GetCanvas(16)), values);
    EXPECT_EQ(files.OpenCount(), 0);  // the library was closed again

    // The entry is opened and closed by the test; the ImageFile reads the member from it without
    // closing it.
    FileEntry* library = files.Open("STILLS.LS", plat::OF_READ);
    ImageFile open(library, "pic.tga", 0);
    ASSERT_NE(open.GetCanvas(16), nullptr);
    EXPECT_EQ(Pixels(*open.GetCanvas(16)), values);
    files.Close(library);

    // Naming a library that does not exist gives no canvas.
    ImageFile wrongLibrary("nolib.ls", "pic.tga", 0);
    EXPECT_EQ(wrongLibrary.GetCanvas(16), nullptr);
}

testkit::IndexedImage GifImage() {
    testkit::IndexedImage image(5, 3);
    for (int i = 0; i < 15; ++i)
        image.indices[i] = uint8_t(i * 17);
    for (int i = 0; i < 256; ++i)
        image.palette.push_back(uint32_t(255 - i) << 16 | uint32_t(i) << 8 | uint32_t(i ^ 0x5A));
    return image;
}

// GIF rows are stored top first, so the pixels are compared with the indices directly, not through
// BottomFirst.
TEST_F(ImageFileTest, GifIsDecodedIntoEightBitsTopRowFirst) {
    const testkit::IndexedImage image = GifImage();
    PutFile("a..b.gif", testkit::WriteGif(image));
    std::unique_ptr<Canvas> handed;
    {
        ImageFile gif("a..b.gif", 0);
        // The kind is decided by the ".gif" found after the double dot is passed over.
        EXPECT_EQ(gif.Kind(), kImageGif);
        ASSERT_NE(gif.Decoded(), nullptr);
        EXPECT_EQ(gif.Decoded()->width, 5);
        EXPECT_EQ(gif.Decoded()->mapCount, 256);
        Canvas* kept = gif.GetCanvas(16);
        ASSERT_NE(kept, nullptr);
        handed = gif.TakeCanvas(16);
        ASSERT_NE(handed, nullptr);
        EXPECT_NE(handed.get(), kept);
    }
    // A GIF gives an 8-bit indexed canvas whose palette is the file's map converted to 5-6-5.
    ASSERT_EQ(handed->bitsPerPixel, 8);
    EXPECT_EQ(handed->paletteFormat, 16);
    std::vector<uint32_t> indices(image.indices.begin(), image.indices.end());
    EXPECT_EQ(Pixels(*handed), indices);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(handed->palette[i], To565(image.palette[i])) << i;
}

TEST_F(ImageFileTest, JpegIsDecodedAtConstructionAndCanBeHandedOver) {
    testkit::RgbImage colour(16, 8, 0xFF3080C0u);
    PutLibrary("STILLS.LS", {{"x.jpg", Bytes(testkit::WriteJpeg(colour))}});
    ImageFile jpeg("stills.ls", "x.jpg", 0);
    EXPECT_EQ(jpeg.Kind(), kImageJpeg);
    ASSERT_TRUE(jpeg.HasPicture());
    std::unique_ptr<Canvas> handed = jpeg.TakeCanvas(16);
    ASSERT_NE(handed, nullptr);
    // The decoder pads to whole blocks and clips to the picture.
    EXPECT_EQ(handed->clip.right, 15);
    EXPECT_EQ(handed->clip.bottom, 7);
    // Like every other kind, a handed-over canvas is a copy: the kept one is there still.
    Canvas* kept = jpeg.GetCanvas(16);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, handed.get());
    EXPECT_EQ(Pixels(*kept), Pixels(*handed));

    testkit::JpegOptions grey;
    grey.components = 1;
    PutFile("grey.jpg", testkit::WriteJpeg(testkit::RgbImage(8, 8, 0xFF808080u), grey));
    ImageFile greyJpeg("grey.jpg", 0);
    // A one-component JPEG gives an 8-bit canvas with a grey ramp in the requested 5-5-5 format,
    // so entry 255 is white.
    Canvas* canvas = greyJpeg.GetCanvas(15);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->bitsPerPixel, 8);
    EXPECT_EQ(canvas->paletteFormat, 15);
    EXPECT_EQ(canvas->palette[255], 0x7FFFu);
    // A missing JPEG leaves no picture at all, as well as no canvas.
    ImageFile missing("none.jpg", 0);
    EXPECT_EQ(missing.GetCanvas(16), nullptr);
    EXPECT_FALSE(missing.HasPicture());
}

// A JPEG member of a library that is open already is decoded like a TGA or GIF one.
TEST_F(ImageFileTest, JpegMemberOfAnOpenLibrary) {
    testkit::RgbImage colour(16, 8, 0xFF3080C0u);
    PutLibrary("STILLS.LS", {{"x.jpg", Bytes(testkit::WriteJpeg(colour))}});
    // The same member is read once through the library name and once through an open entry.
    ImageFile named("stills.ls", "x.jpg", 0);
    FileEntry* library = files.Open("STILLS.LS", plat::OF_READ);
    ImageFile open(library, "x.jpg", 0);
    // The entry is closed before any canvas is asked for, so the test relies on the member being
    // read during construction.
    files.Close(library);
    EXPECT_EQ(open.Kind(), kImageJpeg);
    Canvas* fromOpen = open.GetCanvas(16);
    ASSERT_NE(fromOpen, nullptr);
    ASSERT_NE(named.GetCanvas(16), nullptr);
    // A three-component JPEG gives a 24-bit canvas.
    EXPECT_EQ(fromOpen->bitsPerPixel, 24);
    EXPECT_EQ(Pixels(*fromOpen), Pixels(*named.GetCanvas(16)));
}

// The bytes constructor takes every kind the names do.
TEST_F(ImageFileTest, CallersBytesOfEveryKind) {
    const testkit::IndexedImage image = GifImage();
    const std::vector<uint8_t> gifBytes = testkit::WriteGif(image);
    // The bytes constructor is given the kind explicitly, where a file name would have supplied
    // it.
    ImageFile gif(gifBytes.data(), gifBytes.size(), kImageGif);
    std::unique_ptr<Canvas> canvas = gif.TakeCanvas(16);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(Pixels(*canvas), std::vector<uint32_t>(image.indices.begin(), image.indices.end()));
    const std::vector<uint8_t> jpegBytes = testkit::WriteJpeg(testkit::RgbImage(8, 8, 0xFF204060u));
    ImageFile jpeg(jpegBytes.data(), jpegBytes.size(), kImageJpeg);
    ASSERT_NE(jpeg.GetCanvas(16), nullptr);
    EXPECT_EQ(jpeg.GetCanvas(16)->bitsPerPixel, 24);
}

// ---- damaged files --------------------------------------------------------------------------

std::vector<std::vector<uint8_t>> DamageSources() {
    // There are four sources: 8-bit mapped with an id field, 16-bit mapped, plain 24-bit, and
    // 24-bit run-length data whose runs cross rows. Each must decode whole before it is damaged.
    TgaOptions mapped = Options(1, 8);
    mapped.colorMap = Map(256);
    mapped.id = "an id field";
    TgaOptions mapped16 = Options(1, 16);
    mapped16.colorMap = Map(16);
    TgaOptions packed = Options(10, 24);
    packed.rlePacketsCrossRows = true;
    std::vector<uint32_t> runs(48, 0x102030);
    // One different value breaks the long run, so the packed data holds more than a single run.
    runs[5] = 7;
    return {testkit::WriteTgaRaw(6, 8, std::vector<uint32_t>(48, 3), mapped),
            testkit::WriteTgaRaw(6, 8, Ramp(6, 8, 0, 0xFFFF), mapped16),
            testkit::WriteTgaRaw(6, 8, Ramp(6, 8, 0, 0xFFFFFF), Options(2, 24)),
            testkit::WriteTgaRaw(6, 8, runs, packed)};
}

// Reads every pixel and palette entry the canvas claims to have.
uint64_t Touch(const Canvas& c) {
    uint64_t sum = 0;
    // Sums every pixel and palette entry, so each claimed entry is actually read.
    for (uint32_t v : Pixels(c))
        sum += v;
    // Reading up to the palette size the canvas claims means an oversized claim would read past
    // the palette buffer.
    for (uint32_t i = 0; i < c.paletteSize; ++i)
        sum += c.palette[i];
    return sum;
}

TEST_F(ImageFileTest, TruncatedFilesGiveNoCanvas) {
    for (const auto& whole : DamageSources()) {
        ASSERT_FALSE(whole.empty());
        ASSERT_NE(Decode(whole), nullptr);
        // Every prefix shorter than the whole file, from 0 bytes up, must be refused outright
        // rather than give a partly filled canvas.
        for (size_t size = 0; size < whole.size(); ++size) {
            // An exact-size heap copy, so that a read past it is caught.
            std::unique_ptr<uint8_t[]> cut(new uint8_t[std::max<size_t>(size, 1)]);
            std::memcpy(cut.get(), whole.data(), size);
            ImageFile picture(cut.get(), size, 0);
            std::unique_ptr<Canvas> canvas = picture.TakeCanvas(16);
            ASSERT_EQ(canvas, nullptr) << size << " of " << whole.size();
        }
    }
}

TEST_F(ImageFileTest, FlippedBytesNeverReadOutOfBounds) {
    std::mt19937 random(1234);
    int made = 0;
    for (const auto& whole : DamageSources()) {
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> bytes = whole;
            // The first 144 rounds flip each of the 8 bits of the 18 TGA header bytes in turn
            // (round / 8 picks the byte, round % 8 the bit). Later rounds flip one bit at a random
            // offset.
            const size_t at = round < 18 * 8 ? size_t(round / 8) : random() % bytes.size();
            bytes[at] ^= uint8_t(1u << (round % 8));
            // The exact-size heap copy puts the end of the data right at the end of the
            // allocation.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
            std::memcpy(copy.get(), bytes.data(), bytes.size());
            ImageFile picture(copy.get(), bytes.size(), 0);
            Canvas* kept = picture.GetCanvas(16);
            std::unique_ptr<Canvas> handed = picture.TakeCanvas(16);
            if (kept == nullptr) continue;
            ++made;
            // This comparison always holds; what matters is that Touch read every pixel and
            // palette entry of both canvases.
            EXPECT_GE(Touch(*kept) + Touch(*handed), 0u);
        }
    }
    // At least one damaged file must still decode, or the reads above would never have run.
    EXPECT_GT(made, 0);
}

// ---- writing --------------------------------------------------------------------------------

std::vector<uint8_t> ReadBack(testkit::TempDrive& drive, const char* name) {
    const std::string text = drive.Get(name);
    // The file text from the drive is turned into bytes for exact comparison.
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A wrapped canvas belongs to the caller who wrapped it: it is lent, never handed over (a
// handed-over one would be deleted twice).
TEST_F(ImageFileTest, WrappedCanvasIsLentNeverHandedOver) {
    // The canvas lives on the stack, so the wrapper may lend it but must never own it.
    Canvas16 screen(4, 4);
    ImageFile wrapper(&screen);
    EXPECT_EQ(wrapper.GetCanvas(16), &screen);
    // Asking to take the canvas gives null and leaves the wrapped canvas in place for later
    // GetCanvas calls.
    EXPECT_EQ(wrapper.TakeCanvas(16), nullptr);
    EXPECT_EQ(wrapper.GetCanvas(16), &screen);
}

TEST_F(ImageFileTest, ScreenDumpIsBottomRowFirstIn555) {
    Canvas16 screen(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // The colour mixes x and y into 16 bits, so rows differ from each other.
            screen.color = uint32_t(x * 97 + y * 31) & 0xFFFF;
            screen.Plot(x, y);
        }
    }
    ImageFile dump(&screen);
    ASSERT_TRUE(dump.Save("SCRN0000.TGA"));
    const std::vector<uint8_t> file = ReadBack(drive, "SCRN0000.TGA");
    // The file is the 18-byte header plus 640 * 480 pixels at two bytes each, 614400 bytes.
    ASSERT_EQ(file.size(), 18u + 614400u);
    // This TGA header has type 2 (uncompressed true colour), width 0x280 = 640, height 0x1E0 = 480
    // and 16 bits per pixel. Its descriptor byte of 0 means bottom-up with no attribute bits.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 2, 0xE0, 1, 16, 0};
    EXPECT_EQ(std::memcmp(file.data(), header, 18), 0);
    // The test kit's writer, given the same values as 5-5-5, writes the same file.
    std::vector<uint32_t> values;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint32_t v = screen.GetPixel(x, y);
            // Converting 5-6-5 to 5-5-5 moves red and green down one bit, dropping green's lowest
            // bit, and keeps blue; for example, 0xF800 becomes 0x7C00.
            values.push_back(((v >> 1) & 0xFFE0) | (v & 0x1F));
        }
    }
    EXPECT_EQ(file, testkit::WriteTgaRaw(640, 480, values, Options(2, 16)));
    // The first pixel on disk is read little-endian and must be the first pixel of the last screen
    // row, since rows are written bottom first.
    const uint32_t firstOnDisk = file[18] | (file[19] << 8);
    EXPECT_EQ(firstOnDisk, values[479 * 640]);
}

TEST_F(ImageFileTest, WriteThenReadKeepsThePixels) {
    struct Case {
        Canvas* canvas;
        int readBits;
    };
    Canvas15 c15(5, 3);
    Canvas16 c16(5, 3);
    Canvas24 c24(5, 3);
    std::unique_ptr<Canvas> c32(
        Decode(testkit::WriteTgaRaw(5, 3, Ramp(5, 3, 1, 0xFFFFFFFF), Options(2, 32))));
    ASSERT_NE(c32, nullptr);
    for (Canvas* c :
         {static_cast<Canvas*>(&c15), static_cast<Canvas*>(&c16), static_cast<Canvas*>(&c24)}) {
        for (int i = 0; i < 15; ++i) {
            // The fifteen colours fill each 5 by 3 canvas row after row.
            c->SetColor(0x9F3Cu * uint32_t(i) + 0x11);
            c->Plot(i % 5, i / 5);
        }
    }
    // Row 0 of the 16-bit canvas gets white, pure red, pure green, pure blue, and green's lowest
    // bit alone.
    const uint32_t v565[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0020};
    for (int i = 0; i < 5; ++i) {
        c16.color = v565[i];
        c16.Plot(i, 0);
    }
    // A 16-bit canvas is saved as 5-5-5 and reads back as a 15-bit canvas; the other depths read
    // back at their own depth.
    const Case cases[] = {{&c15, 15}, {&c16, 15}, {&c24, 24}, {c32.get(), 32}};
    for (const Case& c : cases) {
        ImageFile writer(c.canvas);
        ASSERT_TRUE(writer.Save("OUT.TGA"));
        ImageFile reader("OUT.TGA", 0);
        Canvas* back = reader.GetCanvas(16);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->bitsPerPixel, c.readBits);
        EXPECT_TRUE(reader.BottomUp());
        // The saved file is bottom-up, so the reader's row 0 is the canvas's last row.
        std::vector<uint32_t> expected = BottomFirst(Pixels(*c.canvas), 5, 3);
        if (c.canvas->bitsPerPixel == 16) {
            for (uint32_t& v : expected)
                v = ((v >> 1) & 0xFFE0) | (v & 0x1F);
        }
        EXPECT_EQ(Pixels(*back), expected) << c.canvas->bitsPerPixel;
    }
    // The 5-6-5 to 5-5-5 values: the lowest green bit goes, red and green move down one bit.
    ASSERT_TRUE(ImageFile(&c16).Save("OUT.TGA"));
    ImageFile again("OUT.TGA", 0);
    Canvas* back = again.GetCanvas(16);
    ASSERT_NE(back, nullptr);
    // Reading row 2 of the read-back canvas gives row 0 of the 16-bit canvas. Green's lowest bit
    // alone (0x0020) becomes 0 in 5-5-5.
    const uint32_t v555[] = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x0000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back->GetPixel(i, 2), v555[i]) << i;
}

// A picture that does not fit on the disk leaves the old file as it was, and a replaced file
// keeps its permissions.
TEST_F(ImageFileTest, AFailedWriteKeepsTheOldFile) {
    Canvas24 small(2, 2), large(64, 64);
    ASSERT_TRUE(ImageFile(&small).Save("OUT.TGA"));
    const std::string host = drive.Host("OUT.TGA");
    const std::string before = testkit::ReadTextFile(host);
    // A 2 by 2, 24-bit picture is 18 header bytes plus 4 * 3 pixel bytes.
    ASSERT_EQ(before.size(), 18u + 12u);
    {
        // The limit is the old size plus 100 bytes, far below the 64 * 64 * 3 pixel bytes of the
        // large picture, so its save must fail.
        testkit::ScopedFileSizeLimit full(before.size() + 100);
        EXPECT_FALSE(ImageFile(&large).Save("OUT.TGA"));
    }
    EXPECT_EQ(testkit::ReadTextFile(host), before);
    using std::filesystem::perms;
    // The permissions are narrowed to owner read and write, and a later replacing save must leave
    // exactly these.
    std::filesystem::permissions(host, perms::owner_read | perms::owner_write);
    EXPECT_TRUE(ImageFile(&small).Save("OUT.TGA"));
    EXPECT_EQ(std::filesystem::status(host).permissions(), perms::owner_read | perms::owner_write);
}

// A read-only picture file is refused and kept.
TEST_F(ImageFileTest, AReadOnlyFileIsNotReplaced) {
    Canvas24 small(2, 2), other(3, 3);
    ASSERT_TRUE(ImageFile(&small).Save("OUT.TGA"));
    const std::string host = drive.Host("OUT.TGA");
    const std::string before = testkit::ReadTextFile(host);
    // With only owner read permission, the save must fail and the contents must stay as they were.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read);
    EXPECT_FALSE(ImageFile(&other).Save("OUT.TGA"));
    EXPECT_EQ(testkit::ReadTextFile(host), before);
}

TEST_F(ImageFileTest, DepthsWithoutATrueColourLayoutAreNotWritten) {
    Canvas8 eight(4, 4);
    // An 8-bit canvas is not saved, and no file is created for it.
    EXPECT_FALSE(ImageFile(&eight).Save("EIGHT.TGA"));
    EXPECT_FALSE(drive.Exists("EIGHT.TGA"));
    Canvas16 sixteen(2, 2);
    // The kind given with a canvas counts: a 16-bit canvas tagged as GIF is not written as TGA.
    ImageFile gifKind(&sixteen, kImageGif);
    EXPECT_FALSE(gifKind.Save("GIF.TGA"));
    EXPECT_FALSE(drive.Exists("GIF.TGA"));
    EXPECT_FALSE(ImageFile(static_cast<Canvas*>(nullptr)).Save("NONE.TGA"));
}

}  // namespace

namespace {

TEST_F(ImageFileTest, ProgramResourceIsATgaOwnedByTheImageFile) {
    const std::vector<uint32_t> values = Ramp(2, 3, 8, 0xFFFFFF);
    plat::ResourceModule module;
    // Resource 7 of type "TGA" holds a 2 by 3 bottom-up file; the id constructor reaches it
    // through the source set below.
    module.Add("TGA", 7, testkit::WriteTgaRaw(2, 3, values, Options(2, 24)));
    Resource32 resources(&module);
    // The install puts the resources into pgRes for its lifetime, and the optional lets the test
    // end that lifetime before the test does.
    std::optional<testkit::ScopedInstall<Resource32>> installRes(std::in_place, pgRes, &resources);
    SetTgaResourceSource(
        [](int id, int* size) { return pgRes ? pgRes->GetTGA(id, size) : nullptr; });
    {
        ImageFile picture(7);
        EXPECT_TRUE(picture.HasPicture());
        EXPECT_TRUE(picture.BottomUp());
        Canvas* canvas = picture.GetCanvas(16);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(Pixels(*canvas), BottomFirst(values, 2, 3));
        // Id 8 has no resource, so it gives no canvas.
        ImageFile missing(8);
        EXPECT_EQ(missing.GetCanvas(16), nullptr);
    }
    installRes.reset();
    // Once the resources are uninstalled, the same id no longer gives a canvas.
    ImageFile withoutResources(7);
    EXPECT_EQ(withoutResources.GetCanvas(16), nullptr);
    // Clearing the source means later tests see no resources.
    SetTgaResourceSource(nullptr);
}

}  // namespace
