/*
 * Checks the TGA bytes written by WriteTga, WriteTgaRaw and TgaPixel555 against the format's
 * layout: the 18-byte header, the id field, the colour map, the pixel data and the optional
 * footer. Colours go in as 0xAARRGGBB and come out as blue, green, red and, at 32 bits, alpha.
 * Run-length output is compared byte for byte only in one small case. Otherwise Unpack expands it
 * on its own, and the result must equal the uncompressed file written with the same options.
 */
#include "testkit/tga_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testkit {
namespace {

// Little-endian 16-bit read, returned as uint32_t so it compares directly with unsigned literals.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

// Four pixels with distinct channels and alphas of 0xFF, 0x80, 0x00 and 0xFF, so row order,
// channel order and alpha all show in the output.
RgbImage TwoByTwo() {
    RgbImage image(2, 2);
    image.Set(0, 0, 0xFF102030);
    image.Set(1, 0, 0x80405060);
    image.Set(0, 1, 0x00708090);
    image.Set(1, 1, 0xFFA0B0C0);
    return image;
}

// Expands run-length packets into 'count' pixels of 'bpp' bytes; also reports whether a packet
// crossed a row end.
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& file, size_t at, size_t count, int bpp,
                            int width, bool* crossed) {
    std::vector<uint8_t> pixels;
    *crossed = false;
    size_t done = 0;
    while (done < count) {
        const uint8_t head = file.at(at++);
        // The low seven bits hold the count minus one, so a packet covers 1 to 128 pixels; bit 7
        // marks a run, whose one stored pixel repeats n times.
        const size_t n = (head & 0x7F) + 1;
        // done % width is the column where the packet starts; for example, a 3-pixel packet
        // starting at column 5 of a 7-wide row ends past that row.
        if ((done % width) + n > static_cast<size_t>(width)) *crossed = true;
        for (size_t i = 0; i < n; ++i) {
            const size_t from = (head & 0x80) ? at : at + i * bpp;
            for (int k = 0; k < bpp; ++k)
                pixels.push_back(file.at(from + k));
        }
        // A run uses up one pixel's bytes; a raw packet uses up n of them.
        at += (head & 0x80) ? bpp : n * bpp;
        done += n;
    }
    // The packets must end exactly at the end of the file, so nothing, not even a footer, may
    // follow the pixels.
    EXPECT_EQ(at, file.size());
    return pixels;
}

// One header expectation: the options to write with, and the descriptor byte (file[17]) that
// should result.
struct HeaderCase {
    const char* name;
    uint8_t type;
    int depth;
    bool topDown;
    int mapEntries;
    int mapBits;
    int mapFirst;
    const char* id;
    uint8_t descriptor;
};

TEST(TgaWriterTest, HeaderFieldsSitAtTheirOffsets) {
    // In the descriptor, bit 5 marks top-down and the low bits give the alpha bits. So 32-bit
    // top-down gives 0x20 | 8 = 0x28 and 16-bit gives 1. An 8-bit mapped image has 0 alpha bits
    // even with 32-bit map entries.
    const HeaderCase cases[] = {
        {"true colour 24 bottom-up", 2, 24, false, 0, 24, 0, "", 0x00},
        {"true colour 32 top-down", 2, 32, true, 0, 24, 0, "", 0x28},
        {"16 bits with a map", 2, 16, false, 4, 24, 0, "", 0x01},
        {"15 bits", 2, 15, false, 0, 24, 0, "", 0x00},
        {"mapped with id", 1, 8, false, 3, 24, 5, "hello", 0x00},
        {"mapped 32-bit entries", 1, 8, true, 2, 32, 0, "", 0x20},
        {"grey", 3, 8, false, 0, 24, 0, "", 0x00},
        {"run-length true colour", 10, 24, false, 0, 24, 0, "", 0x00},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TgaOptions o;
        o.imageType = c.type;
        o.depth = c.depth;
        o.topDown = c.topDown;
        o.id = c.id;
        o.xOrigin = 3;
        o.yOrigin = 4;
        // With mapEntries at zero the map is empty, and the map fields (first index, length, entry
        // bits) must then all be written as zero.
        o.colorMap.assign(c.mapEntries, 0xFF112233);
        o.colorMapEntryBits = c.mapBits;
        o.colorMapFirst = c.mapFirst;
        std::vector<uint8_t> file;
        // Type 1 is colour-mapped and needs an index image; every other case writes a 5 × 3 grey
        // RGB image.
        if (c.type == 1) {
            IndexedImage image(5, 3);
            file = WriteTga(image, o);
        } else {
            RgbImage image(5, 3, 0xFF808080);
            file = WriteTga(image, o);
        }
        ASSERT_GE(file.size(), 18u);
        EXPECT_EQ(file[0], strlen(c.id));
        EXPECT_EQ(file[1], c.mapEntries ? 1 : 0);
        EXPECT_EQ(file[2], c.type);
        EXPECT_EQ(Le16(file, 3), static_cast<uint32_t>(c.mapEntries ? c.mapFirst : 0));
        EXPECT_EQ(Le16(file, 5), static_cast<uint32_t>(c.mapEntries));
        EXPECT_EQ(file[7], c.mapEntries ? c.mapBits : 0);
        EXPECT_EQ(Le16(file, 8), 3u);
        EXPECT_EQ(Le16(file, 10), 4u);
        EXPECT_EQ(Le16(file, 12), 5u);
        EXPECT_EQ(Le16(file, 14), 3u);
        EXPECT_EQ(file[16], c.depth);
        EXPECT_EQ(file[17], c.descriptor);
        EXPECT_EQ(std::string(file.begin() + 18, file.begin() + 18 + strlen(c.id)), c.id);
        // Only uncompressed types (below 8) have a fixed size: 18 + id + map + 5 × 3 × bytes per
        // pixel. Here 15 bits rounds up to 2 bytes and 24-bit map entries take 3.
        if (c.type < 8) {
            const size_t mapBytes = c.mapEntries * ((c.mapBits + 7) / 8);
            EXPECT_EQ(file.size(), 18 + strlen(c.id) + mapBytes + 5 * 3 * ((c.depth + 7) / 8));
        }
    }
}

TEST(TgaWriterTest, TrueColourPixelsAreBlueGreenRedInStoredRowOrder) {
    TgaOptions o;
    // Default options write 24-bit true colour bottom-up, so the bottom row (0x708090, 0xA0B0C0)
    // comes first, each pixel as blue, green, red.
    const auto bottomUp = WriteTga(TwoByTwo(), o);
    const std::vector<uint8_t> bottomFirst = {0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0,
                                              0x30, 0x20, 0x10, 0x60, 0x50, 0x40};
    EXPECT_EQ(std::vector<uint8_t>(bottomUp.begin() + 18, bottomUp.end()), bottomFirst);

    o.topDown = true;
    o.depth = 32;
    // Top-down at 32 bits keeps row 0 first and adds each pixel's alpha after its red.
    const auto topDown = WriteTga(TwoByTwo(), o);
    const std::vector<uint8_t> topFirst = {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0x80,
                                           0x90, 0x80, 0x70, 0x00, 0xC0, 0xB0, 0xA0, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(topDown.begin() + 18, topDown.end()), topFirst);
}

TEST(TgaWriterTest, FifteenAndSixteenBitPixelsAreFiveFiveFive) {
    EXPECT_EQ(TgaPixel555(0xFFFF8040, false), 0x7E08);  // red 31, green 16, blue 8
    // Each channel keeps its top five bits: 31 << 10 | 16 << 5 | 8 = 0x7E08. With the flag, bit 15
    // comes from alpha: 0xFF sets it and 0x7F leaves it clear.
    EXPECT_EQ(TgaPixel555(0xFFFF8040, true), 0xFE08);
    EXPECT_EQ(TgaPixel555(0x7FFF8040, true), 0x7E08);
    EXPECT_EQ(TgaPixel555(0xFF070707, false), 0x0000);  // low bits dropped, never rounded
    RgbImage image(1, 1, 0xFFFF8040);
    TgaOptions o;
    // At depth 16 the writer sets bit 15 from alpha, giving 0xFE08 in a 20-byte file (18 + 2).
    o.depth = 16;
    const auto file = WriteTga(image, o);
    ASSERT_EQ(file.size(), 20u);
    EXPECT_EQ(Le16(file, 18), 0xFE08u);
}

TEST(TgaWriterTest, ColourMapFollowsTheIdFieldAndPrecedesThePixels) {
    IndexedImage image(3, 1);
    image.indices = {0, 2, 1};
    image.palette = {0x102030, 0x405060, 0x708090};
    TgaOptions o;
    // With no colorMap set, the image's palette becomes a 24-bit map written right after the id,
    // followed by one index byte per pixel.
    o.imageType = 1;
    o.depth = 8;
    o.id = "ab";
    const auto file = WriteTga(image, o);
    const std::vector<uint8_t> expected = {'a',  'b',  0x30, 0x20, 0x10, 0x60, 0x50,
                                           0x40, 0x90, 0x80, 0x70, 0,    2,    1};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()), expected);

    // An explicit colorMap replaces the palette; its one entry is written as a 5-5-5 value with
    // the alpha bit, at offset 20, just past the 2-byte id.
    o.colorMapEntryBits = 16;
    o.colorMap = {0xFFFF8040};
    const auto sixteen = WriteTga(image, o);
    EXPECT_EQ(Le16(sixteen, 5), 1u);
    EXPECT_EQ(Le16(sixteen, 20), 0xFE08u);
}

TEST(TgaWriterTest, GreyStoresLuminance) {
    RgbImage image(2, 1);
    image.Set(0, 0, 0xFF404040);
    image.Set(1, 0, 0xFFFF0000);
    TgaOptions o;
    o.imageType = 3;
    o.depth = 8;
    const auto file = WriteTga(image, o);
    ASSERT_EQ(file.size(), 20u);
    EXPECT_EQ(file[18], 0x40);
    EXPECT_EQ(file[19], 76);  // 0.299 x 255
}

TEST(TgaWriterTest, RunLengthPacketsExpandToTheUncompressedPixels) {
    // Row 1 starts with three equal pixels and ends with four distinct ones, and row 2 is all row
    // 1's first colour. Bottom-up storage puts row 2 just before row 1, so a run allowed to cross
    // rows covers ten equal pixels.
    RgbImage image(7, 3, 0xFF000000);
    for (int x = 0; x < 7; ++x)
        image.Set(x, 1, 0xFF000000 | (x < 3 ? 0xABCDEF : x * 0x010203));
    for (int x = 0; x < 7; ++x)
        image.Set(x, 2, 0xFFABCDEF);
    // Every index is 1 except a single 0 at (2, 1), so the stored data is long runs broken once.
    IndexedImage indexed(7, 3, 1);
    indexed.palette = {0, 0xFFFFFF};
    indexed.Set(2, 1, 0);
    struct Case {
        uint8_t type;
        int depth;
        bool cross;
    };
    for (Case c : {Case{10, 24, false}, Case{10, 32, true}, Case{10, 16, false}, Case{11, 8, false},
                   Case{9, 8, true}}) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " depth " << c.depth);
        TgaOptions packed;
        packed.imageType = c.type;
        packed.depth = c.depth;
        packed.rlePacketsCrossRows = c.cross;
        TgaOptions plain = packed;
        // Subtracting 8 gives the matching uncompressed type (10 to 2, 11 to 3, 9 to 1), written
        // with the same other options for comparison.
        plain.imageType = c.type - 8;
        const bool mapped = c.type == 9;
        const auto p = mapped ? WriteTga(indexed, packed) : WriteTga(image, packed);
        const auto u = mapped ? WriteTga(indexed, plain) : WriteTga(image, plain);
        ASSERT_FALSE(p.empty());
        // A mapped file carries its two-entry 24-bit palette, 6 bytes, before the pixels.
        const size_t start = 18 + (mapped ? 6 : 0);
        bool crossed = false;
        // 21 pixels is the whole 7 × 3 image; bytes per pixel round up, so 16 bits gives 2.
        const auto unpacked = Unpack(p, start, 21, (c.depth + 7) / 8, 7, &crossed);
        EXPECT_EQ(unpacked, std::vector<uint8_t>(u.begin() + start, u.end()));
        EXPECT_LT(p.size(), u.size());
        // Packets cross a row end exactly when rlePacketsCrossRows asks for it.
        EXPECT_EQ(crossed, c.cross);
    }
}

TEST(TgaWriterTest, RunAndRawPacketsAreCodedAsTheFormatSays) {
    RgbImage image(5, 1);
    image.pixels = {0xFF000001, 0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003};
    TgaOptions o;
    o.imageType = 10;
    const auto file = WriteTga(image, o);
    // Three equal pixels become run header 0x80 | (3 - 1) with one BGR value. The last two differ
    // and form raw header 0x01, followed by both values.
    const std::vector<uint8_t> expected = {0x82, 1, 0, 0, 0x01, 2, 0, 0, 3, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()), expected);

    RgbImage wide(300, 1, 0xFF000005);
    const auto runs = WriteTga(wide, o);
    // 300 equal pixels split into runs of 128, 128 and 44, with headers 0xFF, 0xFF and 0x80 | 43 =
    // 0xAB.
    const std::vector<uint8_t> expectedRuns = {0xFF, 5, 0, 0, 0xFF, 5, 0, 0, 0xAB, 5, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(runs.begin() + 18, runs.end()), expectedRuns);
}

TEST(TgaWriterTest, FooterEndsTheFile) {
    TgaOptions o;
    o.footer = true;
    const auto file = WriteTga(RgbImage(1, 1), o);
    // 18 header bytes, one 3-byte pixel and the 26-byte TGA 2.0 footer: two 4-byte offsets and an
    // 18-byte signature that ends in NUL.
    ASSERT_EQ(file.size(), 18u + 3 + 26);
    EXPECT_EQ(std::string(file.end() - 18, file.end() - 1), "TRUEVISION-XFILE.");
    EXPECT_EQ(file.back(), 0);
}

TEST(TgaWriterTest, CombinationsItCannotWriteGiveNothing) {
    TgaOptions o;
    o.depth = 8;  // true colour at 8 bits
    // An empty vector is how WriteTga and WriteTgaRaw refuse options they cannot write.
    EXPECT_TRUE(WriteTga(RgbImage(1, 1), o).empty());
    o.depth = 12;
    // A depth of 12 is refused even for raw values.
    EXPECT_TRUE(WriteTgaRaw(1, 1, {0}, o).empty());
    o.depth = 24;
    EXPECT_TRUE(WriteTgaRaw(2, 2, {0}, o).empty());  // too few values
    o.imageType = 1;
    o.depth = 8;
    EXPECT_TRUE(WriteTga(IndexedImage(1, 1), o).empty());  // no palette and no map
}

TEST(TgaWriterTest, RawValuesAreWrittenAsGiven) {
    TgaOptions o;
    // An image type outside the ones tested above is still written into byte 2 unchanged.
    o.imageType = 128;
    o.depth = 16;
    o.topDown = true;
    const auto file = WriteTgaRaw(2, 1, {0x1234, 0xABCD}, o);
    EXPECT_EQ(file[2], 128);
    // The values are stored little-endian, two bytes each at depth 16, in the order given.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 18, file.end()),
              (std::vector<uint8_t>{0x34, 0x12, 0xCD, 0xAB}));
}

}  // namespace
}  // namespace testkit
