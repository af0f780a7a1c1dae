/*
 * Tests the canvas classes for 1, 8, 15, 16, 24 and 32 bits per pixel: pixel layout and
 * addressing, how colours and palette triples reduce to each format, the default 8-bit palette and
 * nearest-colour search, and palette bounds. It also covers canvases over lent memory, over a
 * caller's row table or over a surface, and copies and compatibles that keep the class, as well as
 * pattern spans that wrap. Most checks write with RunSpan or SetColor and read back with ReadPixel
 * or the raw bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "graphics/canvas1.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "platform/memory_surface.h"

namespace {

TEST(PixelFormatsTest, OneBitPixelZeroIsBitSevenOfByteZero) {
    uint8_t bits[2] = {};
    Canvas1 c(16, 1, bits);
    c.color = 1;
    // Writes one pixel of the current colour at the given address.
    c.RunSpan(0, c.PixelAddress(0, 0), 1);
    EXPECT_EQ(bits[0], 0x80);
    EXPECT_EQ(c.ReadPixel(c.PixelAddress(0, 0)), 1u);
    EXPECT_EQ(c.ReadPixel(c.PixelAddress(1, 0)), 0u);
    // Rows follow with no padding: row 1 of a 12-wide canvas starts at bit 12.
    uint8_t two[3] = {};
    Canvas1 narrow(12, 2, two);
    narrow.color = 1;
    narrow.RunSpan(0, narrow.PixelAddress(0, 1), 1);
    // Row 1 of a 12-wide canvas starts at bit 12, which is bit 4 of byte 1 counting from the top:
    // 0x80 >> 4 = 0x08.
    EXPECT_EQ(two[1], 0x08);
}

TEST(PixelFormatsTest, ColoursTruncatePerFormat) {
    Canvas15 c15(1, 1);
    Canvas16 c16(1, 1);
    Canvas24 c24(1, 1);
    Canvas32 c32(1, 1);
    Canvas1 c1(8, 1);
    EXPECT_EQ(c16.SetColor(0xFFFFFF), 0xFFFFu);
    EXPECT_EQ(c15.SetColor(0xFFFFFF), 0x7FFFu);
    // Green 252 keeps six bits in 16-bit (63 << 5 = 0x07E0) and five in 15-bit (31 << 5 = 0x03E0);
    // 251 drops to 62 << 5 = 0x07C0.
    EXPECT_EQ(c16.SetColorRGB(0, 252, 0), 0x07E0u);
    EXPECT_EQ(c15.SetColorRGB(0, 252, 0), 0x03E0u);
    EXPECT_EQ(c16.SetColorRGB(0, 251, 0), 0x07C0u);
    // The top byte is dropped for 24 bits.
    EXPECT_EQ(c24.SetColor(0xFF123456), 0x123456u);
    EXPECT_EQ(c32.SetColorRGB(1, 2, 3), 0x010203u);
    // 78, 154, 27 is light and 77, 154, 27 is not, so the red threshold lies between 77 and 78.
    EXPECT_EQ(c1.SetColorRGB(78, 154, 27), 1u);
    EXPECT_EQ(c1.SetColorRGB(77, 154, 27), 0u);
    c1.SetColorIndex(0x100);
    EXPECT_EQ(c1.color, 0u);
    EXPECT_EQ(Canvas1::IsLightColor(128, 128, 128), 1);
    EXPECT_EQ(Canvas1::IsLightColor(127, 127, 127), 0);
    // The top byte is dropped and bytes 0 and 2 trade places.
    EXPECT_EQ(SwapRedBlue(0xAA112233), 0x332211u);
}

TEST(PixelFormatsTest, DefaultPaletteAndNearestColour) {
    Canvas8 c(4, 4);
    c.SetColorIndex(300);
    // The index is taken mod 256: 300 gives 44.
    EXPECT_EQ(c.color, 44u);
    EXPECT_EQ(c.FindNearestColor(0, 0, 0), 0u);
    uint8_t rgb[3];
    c.GetPaletteEntry(247, rgb);
    EXPECT_EQ(rgb[0], 62);
    EXPECT_EQ(rgb[1], 62);
    EXPECT_EQ(rgb[2], 62);
    c.GetPaletteEntry(250 + 256, rgb);  // index taken mod 256: (0, 63, 0)
    EXPECT_EQ(rgb[1], 63);
    // Two entries equally near: the lower index wins.
    c.palette[10] = 0x000020;
    c.palette[11] = 0x000020;
    c.palette[0] = 0xFFFFFF;
    EXPECT_LT(c.FindNearestColor(32, 0, 0), 11u);
    EXPECT_EQ(c.paletteFormat, 18);
}

TEST(PixelFormatsTest, Canvas8PixelTestsAndPaletteBounds) {
    Canvas8 c(4, 4);
    c.color = 255;
    // x = 4 lies outside a 4-wide canvas and reads as -1.
    EXPECT_EQ(c.IsPixelColor(4, 0), -1);
    EXPECT_EQ(c.IsPixelColor(0, 0), 0);
    c.clip = Rect(1, 1, 3, 3, 0);
    EXPECT_EQ(c.IsPixelColor(0, 0), 1);  // outside the clip it reads -1: low byte 255
    c.keyColor = 0;
    // The pixel at (2, 2) is still 0, which equals the key.
    EXPECT_EQ(c.IsPixelKey(2, 2), 1);
    // At most 256 entries, whatever count says.
    uint8_t triples[3 * 300] = {};
    triples[0] = 200;
    c.paletteFormat = 24;
    // Starting at 250 with a count of 300, only entries 250 to 255 are written.
    c.SetPaletteRGB(triples, 250, 300);
    // Triple 0 is (200, 0, 0), so with paletteFormat 24 the entry is 200 << 16.
    EXPECT_EQ(c.palette[250], 200u << 16);
    uint32_t entries[20] = {};
    // The zeros overwrite entry 250 again; entries past 255 are not written.
    c.SetPaletteEntries(entries, 250, 20);
    EXPECT_EQ(c.palette[250], 0u);
}

TEST(PixelFormatsTest, PalettelessCanvasesGiveBlack) {
    plat::MemorySurface s(4, 4, 8);
    // A canvas over an 8-bit surface has no palette of its own.
    Canvas8 overSurface(&s);
    EXPECT_EQ(overSurface.palette, nullptr);
    EXPECT_EQ(overSurface.FindNearestColor(9, 9, 9), 0u);
    uint8_t rgb[3] = {1, 1, 1};
    overSurface.GetPaletteEntry(3, rgb);
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);
    const uint8_t triple[3] = {1, 2, 3};
    overSurface.SetPaletteRGB(triple, 0, 1);  // nothing to write into: ignored
    Canvas16 c16(2, 2);
    // A 16-bit canvas without a palette gives black for any index.
    c16.SetColorIndex(5);
    EXPECT_EQ(c16.color, 0u);
}

TEST(PixelFormatsTest, Canvas16PaletteHoldsFirstPlusCountEntries) {
    Canvas16 c(2, 2);
    c.paletteFormat = 16;
    const uint8_t bgr[6] = {0, 0, 255, 255, 0, 0};  // red, then blue
    // The third byte of a triple is red: (0, 0, 255) gives 0xF800. The palette grows to first +
    // count = 12, and entries below 10 stay zero.
    c.SetPaletteRGB(bgr, 10, 2);
    EXPECT_EQ(c.paletteSize, 12u);
    EXPECT_EQ(c.palette[0], 0u);
    EXPECT_EQ(c.palette[10], 0xF800u);
    EXPECT_EQ(c.palette[11], 0x001Fu);
    c.SetColorIndex(200);  // beyond the stored entries: black, never read out of bounds
    EXPECT_EQ(c.color, 0u);
    // 266 mod 256 = 10, which is the red entry.
    c.SetColorIndex(10 + 256);
    EXPECT_EQ(c.color, 0xF800u);
    uint8_t rgb[3];
    c.GetPaletteEntry(10, rgb);
    // Red 31 in five bits comes back as 62 on the 0-63 scale.
    EXPECT_EQ(rgb[0], 62);
}

TEST(PixelFormatsTest, LowScalePalettesOfTrueColourCanvases) {
    // The fourth triple, (63, 32, 1), is on the 0-63 scale. 15-bit halves it to 31, 16, 0; 24-bit
    // multiplies by 4 to 252, 128, 4; and reading it back gives 63, 32, 1.
    const uint8_t sixtyThree[3 * 4] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 63, 32, 1};
    Canvas15 c15(1, 1);
    Canvas24 c24(1, 1);
    Canvas32 c32(1, 1);
    c15.SetPaletteRGB(sixtyThree, 3, 1);
    c24.SetPaletteRGB(sixtyThree, 3, 1);
    c32.SetPaletteRGB(sixtyThree, 3, 1);
    EXPECT_EQ(c15.palette[3], (31u << 10) | (16u << 5) | 0u);
    EXPECT_EQ(c24.palette[3], (252u << 16) | (128u << 8) | 4u);
    c24.SetColorIndex(3);
    EXPECT_EQ(c24.color, 0xFC8004u);
    uint8_t rgb[3];
    c32.GetPaletteEntry(3, rgb);
    EXPECT_EQ(rgb[0], 63);
    EXPECT_EQ(rgb[1], 32);
    EXPECT_EQ(rgb[2], 1);
}

TEST(PixelFormatsTest, ConstructorsClearAndCompatiblesKeepTheClass) {
    struct Case {
        std::unique_ptr<Canvas> canvas;
        int bits;
        int bytes;
    };
    Case cases[] = {{std::make_unique<Canvas8>(5, 3), 8, 1},
                    {std::make_unique<Canvas15>(5, 3), 15, 2},
                    {std::make_unique<Canvas16>(5, 3), 16, 2},
                    {std::make_unique<Canvas24>(5, 3), 24, 3},
                    {std::make_unique<Canvas32>(5, 3), 32, 4}};
    for (Case& c : cases) {
        EXPECT_EQ(c.canvas->bitsPerPixel, c.bits);
        // Rows carry no padding: pitch is width times bytes per pixel.
        EXPECT_EQ(c.canvas->pitch, 5 * c.bytes);
        EXPECT_EQ(c.canvas->ReadPixel(c.canvas->PixelAddress(4, 2)), 0u);
        EXPECT_EQ(c.canvas->StepRight(c.canvas->PixelAddress(1, 1), 3),
                  c.canvas->PixelAddress(4, 1));
        // NextRow moves one pitch down and the given count of pixels back: from (5, 0), one past
        // the end of row 0, it reaches (1, 1).
        EXPECT_EQ(c.canvas->NextRow(c.canvas->PixelAddress(4, 0) + c.bytes, 4),
                  c.canvas->PixelAddress(1, 1));
        std::unique_ptr<Canvas> twin(c.canvas->CreateCompatible(2, 2));
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->bitsPerPixel, c.bits);
        // The compatible canvas shares the original's span routines.
        EXPECT_EQ(twin->spanCache, c.canvas->spanCache);
        std::unique_ptr<Canvas> alias(c.canvas->CreateAlias());
        EXPECT_EQ(alias->PixelBytes().data(), c.canvas->PixelBytes().data());
    }
    Canvas1 mono(8, 2);
    // Given a null row table and null memory, a one-bit canvas makes nothing; without those
    // arguments, as below, it makes a canvas.
    EXPECT_EQ(mono.CreateCompatible(1, 1, nullptr, nullptr), nullptr);
    std::unique_ptr<Canvas> monoTwin = mono.CreateCompatible(12, 3);
    ASSERT_NE(monoTwin, nullptr);
    EXPECT_EQ(monoTwin->bitsPerPixel, 1);
    EXPECT_EQ(monoTwin->width, 12);
    EXPECT_EQ(monoTwin->height, 3);
    EXPECT_EQ(monoTwin->pitch, 12);  // rows are width bits apart
    EXPECT_EQ(monoTwin->spanCache, mono.spanCache);
}

// Over a row table of the caller's, used as it is: here row 0 lies after row 1 in memory. A
// pixel drawn at (1, 0) lands at row 0's offset plus one pixel of the class (for one bit, bit
// offsets, the most significant bit first).
TEST(PixelFormatsTest, CanvasesOverACallersRowTableUseItUnchanged) {
    struct Case {
        int bits;
        int bytes;
        uint32_t value;  // a pixel value of the class
        std::unique_ptr<Canvas> (*make)();
    };
    const Case cases[] = {
        {8, 1, 0xA5, [] { return std::unique_ptr<Canvas>(new Canvas8(1, 1)); }},
        {15, 2, 0x7C1F, [] { return std::unique_ptr<Canvas>(new Canvas15(1, 1)); }},
        {16, 2, 0xF81F, [] { return std::unique_ptr<Canvas>(new Canvas16(1, 1)); }},
        {24, 3, 0x123456, [] { return std::unique_ptr<Canvas>(new Canvas24(1, 1)); }},
        {32, 4, 0x123456, [] { return std::unique_ptr<Canvas>(new Canvas32(1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const int pitch = 4 * c.bytes;
        std::vector<uint8_t> memory(2 * pitch, 0);
        // Row 0 starts at offset pitch and row 1 at offset 0.
        int32_t rows[2] = {pitch, 0};
        const std::unique_ptr<Canvas> maker = c.make();
        std::unique_ptr<Canvas> canvas = maker->CreateCompatible(4, 2, rows, memory.data());
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->bitsPerPixel, c.bits);
        EXPECT_EQ(canvas->spanCache, maker->spanCache);
        canvas->color = c.value;
        canvas->RunSpan(0, canvas->PixelAddress(1, 0), 1);
        uint32_t stored = 0;
        for (int i = 0; i < c.bytes; ++i)
            stored |= uint32_t{memory[pitch + c.bytes + i]} << (8 * i);
        EXPECT_EQ(stored, c.value);
        for (int i = 0; i < 2 * pitch; ++i)
            if (i < pitch + c.bytes || i >= pitch + 2 * c.bytes) {
                EXPECT_EQ(memory[i], 0) << i;
            }
    }
    uint8_t bits[4] = {};
    // For one bit the offsets count bits: row 0 at bit 16 is byte 2, and pixel 1 there is bit 6,
    // which is 0x40.
    int32_t monoRows[2] = {16, 0};
    Canvas1 mono(16, 2, monoRows, bits);
    mono.color = 1;
    mono.RunSpan(0, mono.PixelAddress(1, 0), 1);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[2], 0x40);
}

// A copy of each class: its own pixels, holding the source's, in the source's class (bits and
// span routines); drawing into it leaves the source alone.
TEST(PixelFormatsTest, CopiesOfEachClassOwnTheirPixelsAndKeepTheClass) {
    auto check = [](auto& source, uint32_t value) {
        SCOPED_TRACE(source.bitsPerPixel);
        source.color = value;
        source.RunSpan(0, source.PixelAddress(3, 1), 1);
        // Uses the class's copy constructor, so copy has the source's exact type.
        auto copy(source);
        EXPECT_EQ(copy.bitsPerPixel, source.bitsPerPixel);
        EXPECT_EQ(copy.spanCache, source.spanCache);
        EXPECT_NE(copy.PixelBytes().data(), source.PixelBytes().data());
        EXPECT_EQ(copy.ReadPixel(copy.PixelAddress(3, 1)), value);
        copy.color = 0;
        copy.RunSpan(0, copy.PixelAddress(3, 1), 1);
        EXPECT_EQ(copy.ReadPixel(copy.PixelAddress(3, 1)), 0u);
        EXPECT_EQ(source.ReadPixel(source.PixelAddress(3, 1)), value);
    };
    Canvas1 c1(16, 2);
    Canvas8 c8(8, 2);
    Canvas15 c15(8, 2);
    Canvas16 c16(8, 2);
    Canvas24 c24(8, 2);
    Canvas32 c32(8, 2);
    check(c1, 1);
    check(c8, 0x5A);
    check(c15, 0x7C1F);
    check(c16, 0xF81F);
    check(c24, 0x123456);
    check(c32, 0x123456);
}

// SetColor takes red, green and blue from bits 16-23, 8-15 and 0-7: a one-bit canvas's light
// test, and the nearest entry of the default palette (248-255 hold the pure colours on its 0-63
// scale).
TEST(PixelFormatsTest, SetColorOfOneAndEightBitCanvases) {
    Canvas1 c1(8, 1);
    EXPECT_EQ(c1.SetColor(0xFF4E9A1B), 1u);  // 78, 154, 27: just above every threshold
    EXPECT_EQ(c1.SetColor(0x4D9A1B), 0u);
    EXPECT_EQ(c1.SetColor(0x4E991B), 0u);
    EXPECT_EQ(c1.SetColor(0x4E9A1A), 0u);
    Canvas8 c8(4, 4);
    // The pure colours at 0-63 scale map to 248-255: 0x3F0000 gives 249, 0x003F00 gives 250, and
    // 0x3F gives 251 with the top byte ignored.
    EXPECT_EQ(c8.SetColor(0x3F0000), 249u);
    EXPECT_EQ(c8.color, 249u);
    EXPECT_EQ(c8.SetColor(0x003F00), 250u);
    EXPECT_EQ(c8.SetColor(0xFF00003F), 251u);
}

// What a one-bit canvas has no palette for: its entries read black, and setting them, as
// ready-made entries or as triples, changes nothing. Nor do a 15-bit canvas's ready-made entries
// (only 8-bit canvases take them).
TEST(PixelFormatsTest, PaletteOperationsTheClassesLeaveAlone) {
    Canvas1 mono(8, 1);
    const uint8_t triples[3 * 4] = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
    const uint32_t entries[4] = {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF};
    mono.SetPaletteRGB(triples, 0, 4);
    mono.SetPaletteEntries(entries, 0, 4);
    EXPECT_EQ(mono.palette, nullptr);
    for (int i : {0, 3, 255}) {
        uint8_t rgb[3] = {9, 9, 9};
        mono.GetPaletteEntry(i, rgb);
        EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0) << i;
    }
    Canvas15 c15(1, 1);
    c15.SetPaletteEntries(entries, 0, 4);
    // A 15-bit canvas ignores ready-made entries, whether its palette is still null or, as below,
    // already allocated, where entry 2 keeps the value from the triples.
    EXPECT_EQ(c15.palette, nullptr);
    c15.SetPaletteRGB(triples, 0, 4);
    ASSERT_NE(c15.palette, nullptr);
    c15.SetPaletteEntries(std::array<uint32_t, 1>{0}.data(), 2, 1);
    EXPECT_EQ(c15.palette[2] & 0x7FFF, 0x7FFFu);  // 63 >> 1 = 31 in each part
}

TEST(PixelFormatsTest, ScreenCanvasOverASurfaceDrawsIntoItsMemory) {
    plat::MemorySurface s(6, 2, 16);
    Canvas16 screen(&s);
    screen.SetColorRGB(255, 0, 0);
    screen.RunSpan(0, screen.PixelAddress(1, 1), 3);
    // The surface's row 1 starts Pitch() bytes past Memory(); the span of 3 from x = 1 covers
    // columns 1 to 3.
    const uint16_t* row = reinterpret_cast<const uint16_t*>(s.Memory() + s.Pitch());
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[1], 0xF800);
    EXPECT_EQ(row[3], 0xF800);
    EXPECT_EQ(row[4], 0);
}

TEST(PixelFormatsTest, PatternSpanWrapsAcrossTheSourceRow) {
    Canvas16 dest(20, 1), tile(4, 1);
    for (int x = 0; x < 4; ++x)
        reinterpret_cast<uint16_t*>(tile.Row(0))[x] = uint16_t(x + 1);
    dest.SetPattern(&tile);
    // The pattern starts at column 2 of the 4-wide tile and wraps to column 0 after column 3.
    PixelAddr src = dest.PatternStart(2, 0);
    dest.PatternSpan(src, dest.PixelAddress(0, 0), 11);
    const uint16_t want[11] = {3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1};
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(dest.ReadPixel(dest.PixelAddress(x, 0)), want[x]) << x;
    // After 11 pixels from column 2, sourceX is (2 + 11) & 3 = 1.
    EXPECT_EQ(dest.sourceX, (2 + 11) & 3);
}

}  // namespace
