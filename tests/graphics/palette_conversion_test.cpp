/*
 * Tests the in-place palette converters, which turn 256 three-byte triples into 256 little-endian
 * 16-bit entries in 555 or 565 form, read blue-first or red-first, and checks that swapping red
 * and blue is its own inverse. Palette builds a buffer whose triple n is the three seed bytes
 * XORed with n, so every triple differs from the others. Entry reads back the nth 16-bit value
 * from the start of the buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/palette_conversion.h"

namespace {

std::vector<uint8_t> Palette(uint8_t b0, uint8_t b1, uint8_t b2) {
    std::vector<uint8_t> buffer(kPaletteTripleBytes);
    for (int n = 0; n < 256; ++n) {
        // XOR with n leaves triple 0 equal to the seeds, which the first test relies on.
        buffer[3 * n] = static_cast<uint8_t>(b0 ^ n);
        buffer[3 * n + 1] = static_cast<uint8_t>(b1 ^ n);
        buffer[3 * n + 2] = static_cast<uint8_t>(b2 ^ n);
    }
    return buffer;
}

uint16_t Entry(const std::vector<uint8_t>& buffer, int n) {
    // Low byte first: the entries are read as little-endian.
    return static_cast<uint16_t>(buffer[2 * n] | (buffer[2 * n + 1] << 8));
}

struct Case {
    void (*convert)(uint8_t*);
    uint8_t b0, b1, b2;
    uint16_t expected;
};

TEST(PaletteConversion, FirstEntryByOrderAndFormat) {
    // Worked cases: blue-first 0xF8 is blue, 0xF8 >> 3 = 31 = 0x1F; red-first 0xF8 is red, 31 <<
    // 11 = 0xF800 in 565 and 31 << 10 = 0x7C00 in 555; green 0x0C keeps six bits in 565 (3 << 5 =
    // 0x60) but five in 555 (1 << 5 = 0x20).
    const Case cases[] = {
        {BgrPaletteTo555, 255, 255, 255, 0x7FFF}, {RgbPaletteTo555, 255, 255, 255, 0x7FFF},
        {BgrPaletteTo565, 255, 255, 255, 0xFFFF}, {RgbPaletteTo565, 255, 255, 255, 0xFFFF},
        {BgrPaletteTo555, 0xF8, 0, 0, 0x001F},    {BgrPaletteTo565, 0xF8, 0, 0, 0x001F},
        {RgbPaletteTo555, 0xF8, 0, 0, 0x7C00},    {RgbPaletteTo565, 0xF8, 0, 0, 0xF800},
        {RgbPaletteTo565, 0, 0x0C, 0, 0x0060},    {RgbPaletteTo555, 0, 0x0C, 0, 0x0020},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer = Palette(c.b0, c.b1, c.b2);
        c.convert(buffer.data());
        EXPECT_EQ(Entry(buffer, 0), c.expected)
            << int(c.b0) << "," << int(c.b1) << "," << int(c.b2);
    }
}

// Every entry comes from its own triple, although the output overwrites the input as it goes.
TEST(PaletteConversion, EveryEntryFromItsOwnTriple) {
    std::vector<uint8_t> buffer = Palette(0x10, 0x80, 0xF0);
    const std::vector<uint8_t> original = buffer;
    BgrPaletteTo565(buffer.data());
    for (int n = 0; n < 256; ++n) {
        const uint32_t b = original[3 * n], g = original[3 * n + 1], r = original[3 * n + 2];
        ASSERT_EQ(Entry(buffer, n), ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)) << n;
    }
    // Bytes from 512 on, past the 256 two-byte entries, must still hold the input triples.
    for (size_t i = 512; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], original[i]);
}

TEST(PaletteConversion, SwappingTwiceIsTheIdentity) {
    std::vector<uint8_t> buffer = Palette(1, 2, 3);
    const std::vector<uint8_t> original = buffer;
    SwapPaletteRedBlue(buffer.data());
    // The first and third bytes of each triple trade places, as in the last triple, where byte 767
    // takes byte 765.
    EXPECT_EQ(buffer[0], original[2]);
    EXPECT_EQ(buffer[767], original[765]);
    EXPECT_NE(buffer, original);
    SwapPaletteRedBlue(buffer.data());
    EXPECT_EQ(buffer, original);
}

}  // namespace
