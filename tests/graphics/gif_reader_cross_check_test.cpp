// GIFs written by ImageMagick decode to the pixels ImageMagick reads back from them. Skipped when
// ImageMagick is not installed (scripts/deps installs it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/gif_reader.h"
#include "testkit/scoped_temp_dir.h"

namespace {

// The ImageMagick converter on the path, or "" when there is none.
std::string ImageMagick() {
    // Each candidate is run with -version and its output searched for "ImageMagick", so an
    // unrelated program that happens to be called convert is not taken; the first candidate that
    // passes is returned.
    for (const char* name : {"magick", "convert-im6.q16", "convert"}) {
        std::string probe = std::string(name) + " -version 2>/dev/null | grep -q ImageMagick";
        if (std::system(probe.c_str()) == 0) return name;
    }
    return "";
}

// A picture of at most 'colors' distinct colours, as a binary PPM.
std::string Ppm(int width, int height, int colors) {
    // Each pixel's three bytes come from one index i below colors, so the picture has at most
    // colors distinct colours; for example x = 1, y = 1 gives (7 + 13 + 1) % 2 = 1 when colors is
    // 2.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = (x * 7 + y * 13 + x * y) % colors;
            ppm += static_cast<char>(i);
            ppm += static_cast<char>((i * 37) & 0xFF);
            ppm += static_cast<char>(255 - i);
        }
    }
    return ppm;
}

struct CrossCase {
    int colors;
    bool interlaced;
};

class GifCrossCheckTest : public testing::TestWithParam<CrossCase> {};

TEST_P(GifCrossCheckTest, DecodesToThePixelsImageMagickReadsBack) {
    const std::string tool = ImageMagick();
    if (tool.empty()) GTEST_SKIP() << "ImageMagick is not installed";
    const CrossCase c = GetParam();
    const int width = 37, height = 23;  // odd sizes: the interlace passes end unevenly
    testkit::ScopedTempDir dir;
    ASSERT_TRUE(testkit::WriteTextFile(dir.File("in.ppm"), Ppm(width, height, c.colors)));
    // Interlacing is asked for explicitly in both directions, so each case exercises exactly one
    // row layout.
    const std::string write = tool + " " + dir.File("in.ppm") +
                              (c.interlaced ? " -interlace GIF " : " -interlace none ") +
                              dir.File("out.gif");
    ASSERT_EQ(std::system(write.c_str()), 0) << write;
    // Raw 8-bit rgb output has no header, only three bytes per pixel row after row, which is the
    // layout the decoded pixels are rebuilt into below.
    const std::string read =
        tool + " " + dir.File("out.gif") + " -depth 8 rgb:" + dir.File("out.rgb");
    ASSERT_EQ(std::system(read.c_str()), 0) << read;

    const std::string gif = testkit::ReadTextFile(dir.File("out.gif"));
    const std::string expected = testkit::ReadTextFile(dir.File("out.rgb"));
    ASSERT_GT(gif.size(), 13u);
    // In the GIF screen descriptor, bit 7 of this byte says a global table follows, and its low
    // three bits n give 2 << n entries; for example, n = 3 means 16.
    const int flags = static_cast<uint8_t>(gif[10]);  // the global table: all our colours
    ASSERT_TRUE(flags & 0x80);
    // The table must be exactly the size of the colour count, so each case tests the table size it
    // is named for.
    EXPECT_EQ(2 << (flags & 7), c.colors);
    GifPicture picture;
    ASSERT_TRUE(
        DecodeGifPicture(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), picture));
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    std::string rgb;
    // Each decoded index selects three bytes of the picture's colour map, which rebuilds the same
    // RGB stream ImageMagick wrote.
    for (int i = 0; i < width * height; ++i)
        rgb.append(reinterpret_cast<const char*>(picture.colorMap.data() + 3 * picture.pixels[i]),
                   3);
    EXPECT_EQ(rgb, expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, GifCrossCheckTest,
                         testing::Values(CrossCase{2, false}, CrossCase{2, true},
                                         CrossCase{16, false}, CrossCase{16, true},
                                         CrossCase{256, false}, CrossCase{256, true}),
                         [](const testing::TestParamInfo<CrossCase>& info) {
                             // Names come out as, for example, "16Interlaced" or "2Plain".
                             return std::to_string(info.param.colors) +
                                    (info.param.interlaced ? "Interlaced" : "Plain");
                         });

}  // namespace
