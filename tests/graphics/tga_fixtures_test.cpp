// Pictures that broke the TGA reader, kept as files under tests/graphics/data.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/tga_layout.h"
#include "platform/debug_output.h"
#include "testkit/build_paths.h"

namespace {

std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream in(std::string(WARDHALL_SOURCE_DIR) + "/tests/graphics/data/" + name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint16_t Rgb555To565(uint32_t r, uint32_t g, uint32_t b) {
    const auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
    return static_cast<uint16_t>(((widen(r) >> 3) << 11) | ((widen(g) >> 2) << 5) |
                                 (widen(b) >> 3));
}

// Eight 15-bit entries take 16 bytes, not 15: the indices after them read back as written.
TEST(TgaFixtures, FifteenBitMapEntriesTakeTwoBytesEach) {
    const std::vector<uint8_t> bytes = Fixture("tga_map15_eight_entries.tga");
    ASSERT_EQ(bytes.size(), 38u);
    TgaLayout layout;
    ASSERT_TRUE(ReadTgaLayout(bytes.data(), bytes.size(), layout));
    EXPECT_EQ(layout.mapBytes, 16u);
    EXPECT_EQ(layout.pixelOffset, 34u);
    ImageFile picture(bytes.data(), bytes.size(), 0);
    std::unique_ptr<Canvas> canvas = picture.TakeCanvas(16);
    ASSERT_NE(canvas, nullptr);
    // Stored top row first: 1 2 / 3 4.
    EXPECT_EQ(canvas->GetPixel(0, 0), 1u);
    EXPECT_EQ(canvas->GetPixel(1, 0), 2u);
    EXPECT_EQ(canvas->GetPixel(0, 1), 3u);
    EXPECT_EQ(canvas->GetPixel(1, 1), 4u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(canvas->palette[i], Rgb555To565(i * 4, i * 2, i)) << i;
}

// A run-length picture whose file ends inside its colour map is refused before the map is read.
TEST(TgaFixtures, RunLengthFileEndingInsideItsMapIsRefusedAtTheHeader) {
    const std::vector<uint8_t> bytes = Fixture("tga_map15_rle_ends_in_map.tga");
    ASSERT_EQ(bytes.size(), 18u + 960u);
    TgaLayout layout;
    const int saved = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture capture;
    EXPECT_FALSE(ReadTgaLayout(bytes.data(), bytes.size(), layout));
    EXPECT_TRUE(capture.Contains("colour map past the end")) << capture.Text();
    ImageFile picture(bytes.data(), bytes.size(), 0);
    EXPECT_EQ(picture.TakeCanvas(16), nullptr);
    gnDebugLevel = saved;
}

}  // namespace
