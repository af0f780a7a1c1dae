// The decoder against the reference copy of its earlier form, byte for byte, over random
// pictures, every sampling layout, restart intervals and damaged data; and the two forms of the
// inverse transform against each other and the plain formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/jpeg_decoder.h"
#include "graphics/jpeg_idct.h"
#include "testkit/jpeg_writer.h"
#include "tests/graphics/jpeg_reference_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an opaque picture from ramps in x, y and x+y, a 9 by 7 checker shifted by a random phase
// that adds 60, and optional grain. Each channel is masked with & 255, so it wraps instead of
// clipping. Example: phase 0, x = 10, y = 0 gives (1 + 0) & 1 = 1, so edge 60 and red 30 + 60 =
// 90. The caller's generator is advanced once for the phase and once per pixel when noise is
// nonzero, so this changes every later draw in the test.
testkit::RgbImage RandomPicture(int width, int height, std::mt19937& random, int noise) {
    testkit::RgbImage image(width, height);
    const int phase = static_cast<int>(random() % 64);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int edge = ((x / 9 + y / 7 + phase) & 1) ? 60 : 0;
            // Noise 0 draws nothing per pixel, so grain-free pictures use fewer random numbers
            // than grainy ones.
            const int grain = noise ? static_cast<int>(random() % noise) : 0;
            const uint32_t r = (x * 3 + phase + edge + grain) & 255;
            const uint32_t g = (y * 2 + edge + grain) & 255;
            const uint32_t b = (x + y + grain * 2) & 255;
            image.Set(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    return image;
}

// Both decoders get the same bytes. Status, both size pairs and whether a picture exists must
// agree before the picture bytes are compared. SCOPED_TRACE tags any failure with the case label.
void ExpectSameDecode(const Bytes& file, const char* what) {
    SCOPED_TRACE(what);
    JpegDecoder ours;
    jpeg_reference::JpegDecoder reference;
    ours.DecodeBytes(file.data(), file.size());
    reference.DecodeBytes(file.data(), file.size());
    ASSERT_EQ(ours.Status(), reference.Status());
    ASSERT_EQ(ours.Width(), reference.Width());
    ASSERT_EQ(ours.Height(), reference.Height());
    ASSERT_EQ(ours.ImageWidth(), reference.ImageWidth());
    ASSERT_EQ(ours.ImageHeight(), reference.ImageHeight());
    ASSERT_EQ(ours.Image() == nullptr, reference.Image() == nullptr);
    if (!ours.Image()) return;
    // The compared length is the padded picture (ImageWidth by ImageHeight by component count),
    // not Width by Height. Example: 112 * 80 * 3 = 26880 bytes. The reference buffer is read over
    // this same length, which relies on the matching sizes asserted above.
    const size_t bytes = static_cast<size_t>(ours.ImageWidth()) * ours.ImageHeight() *
                         static_cast<size_t>(ours.ComponentCount());
    const uint8_t* a = ours.Image();
    const uint8_t* b = reference.Image();
    // std::mismatch returns the end pointer when nothing differs, so at == bytes means the two
    // pictures are identical.
    const auto at = std::mismatch(a, a + bytes, b).first - a;
    ASSERT_EQ(static_cast<size_t>(at), bytes) << "first difference at byte " << at;
}

// Component count plus per-component sampling factors for the test writer. An empty list leaves
// sampling to the writer.
struct Layout {
    int components;
    std::vector<testkit::JpegSampling> sampling;
};

// Eight layouts, with the all-1x1 colour layout listed twice. Rounds pick round % 8, so each entry
// is used 5 times in 40 rounds. The function-local static is built once.
const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {3, {{2, 2}, {1, 1}, {1, 1}}},
        {3, {{1, 1}, {1, 1}, {1, 1}}},
        {3, {{2, 1}, {1, 1}, {1, 1}}},
        {3, {{1, 2}, {1, 1}, {1, 1}}},
        {1, {}},
        {4, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}},
        {3, {{1, 1}, {1, 1}, {1, 1}}},
        {3, {{4, 1}, {2, 1}, {1, 1}}},
    };
    return layouts;
}

TEST(JpegDecoderReferenceTest, SameBytesOnRandomPictures) {
    // A fixed seed makes every run produce the same pictures, options and sizes.
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        const Layout& layout = Layouts()[round % Layouts().size()];
        testkit::JpegOptions options;
        options.components = layout.components;
        options.sampling = layout.sampling;
        // Quality 5 to 100 inclusive.
        options.quality = 5 + static_cast<int>(random() % 96);
        // Every third round gets a restart interval of 1 to 5, and the rest get none.
        options.restartInterval = round % 3 == 0 ? 1 + static_cast<int>(random() % 5) : 0;
        // Widths 1 to 90 and heights 1 to 70, so most sizes are not whole blocks and the padding
        // paths run.
        const int width = 1 + static_cast<int>(random() % 90);
        const int height = 1 + static_cast<int>(random() % 70);
        const Bytes file = testkit::WriteJpeg(
            RandomPicture(width, height, random, static_cast<int>(random() % 3) * 40), options);
        ASSERT_FALSE(file.empty());
        ExpectSameDecode(file, "clean");
    }
}

// Damaged entropy data: changed bytes, stray and wrong restart markers, FF bytes, cut ends. The
// reference's way through each (what it skips, where a restart resumes) must be followed.
TEST(JpegDecoderReferenceTest, SameBytesOnDamagedData) {
    // This uses its own seed, so the damaged files do not depend on the clean test.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const Layout& layout = Layouts()[round % Layouts().size()];
        testkit::JpegOptions options;
        options.components = layout.components;
        options.sampling = layout.sampling;
        // Quality 30 to 99. Sizes are 8 to 67 wide and 8 to 46 high, always with grain 40.
        options.quality = 30 + static_cast<int>(random() % 70);
        // Even rounds get a restart interval of 1 to 4, and odd rounds get none.
        options.restartInterval = round % 2 == 0 ? 1 + static_cast<int>(random() % 4) : 0;
        Bytes file =
            testkit::WriteJpeg(RandomPicture(8 + static_cast<int>(random() % 60),
                                             8 + static_cast<int>(random() % 40), random, 40),
                               options);
        ASSERT_FALSE(file.empty());
        // The scan's data begin after the last FF DA segment.
        size_t start = 0;
        for (size_t i = 0; i + 3 < file.size(); ++i) {
            if (file[i] == 0xFF && file[i + 1] == 0xDA) {
                // The length field counts its own two bytes, so data start two bytes after the
                // marker plus that length. Example: FF DA at offset 600 with length 12 gives a
                // start of 614.
                start = i + 2 + ((file[i + 2] << 8) | file[i + 3]);
                break;
            }
        }
        ASSERT_GT(start, 0u);
        // One to four edits. The loop stops once cuts or deletions leave fewer than three bytes
        // past the start.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && file.size() > start + 2; ++e) {
            // at lies in [start, size - 2], so the restart case can always write at + 1.
            const size_t at = start + random() % (file.size() - start - 1);
            // The six kinds are: a random byte, a restart marker FF D0 to D7 dropped anywhere, a
            // lone FF, a cut at this point, one byte deleted, and FF plus a random byte inserted
            // (a stuffed zero, a restart or another marker).
            switch (random() % 6) {
                case 0:
                    file[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    file[at] = 0xFF;
                    file[at + 1] = static_cast<uint8_t>(0xD0 + random() % 8);
                    break;
                case 2:
                    file[at] = 0xFF;
                    break;
                case 3:
                    file.resize(at);
                    break;
                case 4:
                    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at),
                                {uint8_t{0xFF}, static_cast<uint8_t>(random())});
                    break;
            }
        }
        // Only agreement is checked. Both decoders may fail, as long as they fail the same way.
        ExpectSameDecode(file, "damaged");
    }
}

// Old-style reference transform, written out as the formula reads.
void FormulaIdct(const int16_t* in, const float* quant, uint8_t* out) {
    // The clamp keeps huge sums inside int32 before conversion. (t + 4) >> 3 divides by 8,
    // rounding ties up, and 128 re-centres the result. Example: v = 80 gives 84 >> 3 = 10, then
    // 138; v = -1000 gives -996 >> 3 = -125, then 3.
    auto descale = [](float v) {
        const int32_t t = static_cast<int32_t>(std::clamp(v, -65536.0f, 65536.0f));
        return static_cast<uint8_t>(std::clamp(((t + 4) >> 3) + 128, 0, 255));
    };
    float work[64];
    // c walks columns. Offsets 0, 8, …, 56 are the eight rows of that column.
    for (int c = 0; c < 8; ++c) {
        const int16_t* s = in + c;
        const float* q = quant + c;
        float* w = work + c;
        float t0 = s[0] * q[0], t1 = s[16] * q[16], t2 = s[32] * q[32], t3 = s[48] * q[48];
        float t10 = t0 + t2, t11 = t0 - t2;
        float t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
        t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
        float t4 = s[8] * q[8], t5 = s[24] * q[24], t6 = s[40] * q[40], t7 = s[56] * q[56];
        const float z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
        t7 = z11 + z13;
        t11 = (z11 - z13) * 1.414213562f;
        const float z5 = (z10 + z12) * 1.847759065f;
        t10 = 1.082392200f * z12 - z5;
        t12 = -2.613125930f * z10 + z5;
        t6 = t12 - t7, t5 = t11 - t6, t4 = t10 + t5;
        // Outputs pair up mirrored rows: 0 with 7, 1 with 6, 2 with 5, and 3 with 4.
        w[0] = t0 + t7, w[56] = t0 - t7, w[8] = t1 + t6, w[48] = t1 - t6;
        w[16] = t2 + t5, w[40] = t2 - t5, w[32] = t3 + t4, w[24] = t3 - t4;
    }
    // No dequantisation here, because the column pass already applied it.
    for (int r = 0; r < 8; ++r) {
        const float* w = work + 8 * r;
        uint8_t* o = out + 8 * r;
        float t10 = w[0] + w[4], t11 = w[0] - w[4];
        float t13 = w[2] + w[6], t12 = (w[2] - w[6]) * 1.414213562f - t13;
        const float t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
        const float z13 = w[5] + w[3], z10 = w[5] - w[3], z11 = w[1] + w[7], z12 = w[1] - w[7];
        const float t7 = z11 + z13;
        t11 = (z11 - z13) * 1.414213562f;
        const float z5 = (z10 + z12) * 1.847759065f;
        t10 = 1.082392200f * z12 - z5;
        t12 = -2.613125930f * z10 + z5;
        const float t6 = t12 - t7, t5 = t11 - t6, t4 = t10 + t5;
        o[0] = descale(t0 + t7), o[7] = descale(t0 - t7);
        o[1] = descale(t1 + t6), o[6] = descale(t1 - t6);
        o[2] = descale(t2 + t5), o[5] = descale(t2 - t5);
        o[4] = descale(t3 + t4), o[3] = descale(t3 - t4);
    }
}

TEST(JpegInverseDctTest, BothFormsGiveTheFormulasBytes) {
    std::mt19937 random(3);
    // On every fourth round quant factors reach 65535 (otherwise 120), each scaled by 0.25 to
    // 2.23. This pushes sums far past 8-bit range and into the descale clamps.
    for (int round = 0; round < 20000; ++round) {
        alignas(16) int16_t block[64] = {};
        float quant[64];
        for (float& q : quant)
            q = static_cast<float>(1 + random() % (round % 4 == 0 ? 65535 : 120)) *
                (0.25f + static_cast<float>(random() % 100) / 50.0f);
        // Sparse blocks (only DC, a few coefficients, whole zero rows or columns) and dense ones,
        // some with values far beyond what 8-bit samples give.
        const int count = round % 5 == 0 ? 0 : static_cast<int>(random() % (round % 3 ? 6 : 64));
        // DC from -2048 to 2047.
        block[0] = static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048);
        for (int i = 0; i < count; ++i) {
            // Every seventh round draws coefficients over the whole int16 range, and otherwise
            // from -256 to 255.
            const int range = round % 7 == 0 ? 65536 : 512;
            block[random() % 64] =
                static_cast<int16_t>(static_cast<int>(random() % range) - range / 2);
        }
        // A row stride of 13 (and 11 below) is not 8, so a form that ignores its stride puts row r
        // at 8r and fails the compare. Bytes past the eighth in each row are not checked.
        uint8_t expected[64], plain[8 * 13];
        FormulaIdct(block, quant, expected);
        JpegInverseDctPlain(block, quant, plain, 13);
        for (int r = 0; r < 8; ++r)
            ASSERT_EQ(std::memcmp(plain + 13 * r, expected + 8 * r, 8), 0) << "round " << round;
#if defined(WARDHALL_JPEG_IDCT_SSE2)
        uint8_t sse[8 * 11];
        JpegInverseDctSse2(block, quant, sse, 11);
        for (int r = 0; r < 8; ++r)
            ASSERT_EQ(std::memcmp(sse + 11 * r, expected + 8 * r, 8), 0) << "round " << round;
#endif
        // With no coefficient beyond DC, all 64 outputs must equal the single value JpegDcSample
        // gives for DC and quant[0].
        if (count == 0) {
            const uint8_t dc = JpegDcSample(block[0], quant[0]);
            for (uint8_t v : expected)
                ASSERT_EQ(v, dc);
        }
    }
}

}  // namespace
