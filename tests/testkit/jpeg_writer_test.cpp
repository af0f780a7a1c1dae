/*
 * Checks the baseline JPEG writer by taking its output apart byte by byte. WalkJpeg splits a file
 * into its header segments, the unstuffed entropy-coded data, the restart markers it met, and
 * whether the end marker closes the file. The tests compare those pieces with hand-worked values
 * for segment order, table layouts, frame and scan headers, and the bits of flat blocks, using
 * Smooth's gradient as a picture with no flat areas. When djpeg is on the search path, a second
 * fixture decodes the output: it needs a PSNR above 30 dB for each sampling layout, and identical
 * pixels for options that change only the file's layout.
 */
#include "testkit/jpeg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "testkit/scoped_temp_dir.h"

namespace testkit {
namespace {

// Reads a big-endian 16-bit value, high byte first; vector::at throws std::out_of_range when
// either byte lies past the end.
uint32_t Be16(const std::vector<uint8_t>& b, size_t at) {
    return b.at(at) << 8 | b.at(at + 1);
}

// One marker segment: marker is the byte after 0xFF, and payload is what follows the two-byte
// length field, so its size is the length minus 2.
struct Segment {
    uint8_t marker;
    std::vector<uint8_t> payload;
};

// Walks the file marker by marker: every segment before the scan, the scan's entropy-coded
// data (with restart markers noted), then the end marker.
struct Walk {
    // True when every header segment up to SOS parsed and the scan data held only data bytes,
    // stuffing, restarts and EOI; data running off the file's end without EOI still sets it, so
    // endMarker is kept apart.
    bool ok = false;
    std::vector<Segment> segments;
    std::vector<uint8_t> entropy;  // unstuffed, restart markers removed
    // The second bytes (0xD0-0xD7) of the restart markers, in the order met.
    std::vector<uint8_t> restarts;
    // Set only when EOI was found and nothing follows it.
    bool endMarker = false;
};

// Needs SOI (FF D8) first, then reads length-prefixed segments until SOS; each length counts its
// own two bytes, so for APP0 at offset 2 with length 16 the payload is bytes 6-17 and the next
// marker sits at 20.
Walk WalkJpeg(const std::vector<uint8_t>& f) {
    Walk w;
    if (f.size() < 2 || f[0] != 0xFF || f[1] != 0xD8) return w;
    size_t at = 2;
    while (true) {
        // Four bytes are needed here: 0xFF, the marker byte and the two length bytes; any other
        // first byte ends the walk with ok false.
        if (at + 4 > f.size() || f[at] != 0xFF) return w;
        Segment s{f[at + 1], {}};
        const size_t length = Be16(f, at + 2);
        // A length under 2 cannot cover its own field, and one reaching past the end means the
        // segment is cut short.
        if (length < 2 || at + 2 + length > f.size()) return w;
        s.payload.assign(f.begin() + at + 4, f.begin() + at + 2 + length);
        at += 2 + length;
        w.segments.push_back(std::move(s));
        // SOS is the last segment read this way; its entropy-coded data follows with no length of
        // its own.
        if (w.segments.back().marker == 0xDA) break;
    }
    while (at < f.size()) {
        if (f[at] != 0xFF) {
            w.entropy.push_back(f[at++]);
            continue;
        }
        // A 0xFF as the very last byte cannot begin a marker, so the walk fails.
        if (at + 1 >= f.size()) return w;
        const uint8_t next = f[at + 1];
        at += 2;
        // 0xFF 0x00 is a stuffed data byte 0xFF.
        if (next == 0x00) {
            w.entropy.push_back(0xFF);
        } else if (next >= 0xD0 && next <= 0xD7) {
            w.restarts.push_back(next);
        } else if (next == 0xD9) {
            // Bytes after EOI leave endMarker false, while ok still becomes true.
            w.endMarker = at == f.size();
            break;
        } else {
            return w;  // an unstuffed 0xFF in the data
        }
    }
    w.ok = true;
    return w;
}

// Marker bytes of the header segments in file order; SOS is always the last, since the walk stops
// there.
std::vector<uint8_t> Markers(const Walk& w) {
    std::vector<uint8_t> m;
    for (const Segment& s : w.segments)
        m.push_back(s.marker);
    return m;
}

// Red rises from 0 at the left to 255 at the right (x = 99 of 100 gives 255 * 99 / 99), green
// likewise from top to bottom, and blue swings between 28 and 228 along the diagonals, so no block
// is flat; max(1, ...) keeps a one-pixel width or height from dividing by zero.
RgbImage Smooth(int width, int height) {
    RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t r = 255 * x / std::max(1, width - 1);
            const uint32_t g = 255 * y / std::max(1, height - 1);
            const uint32_t b = static_cast<uint32_t>(128 + 100 * std::sin((x + y) / 9.0));
            image.Set(x, y, 0xFF000000 | r << 16 | g << 8 | b);
        }
    }
    return image;
}

TEST(JpegWriterTest, SegmentsComeInOrderWithTheirFields) {
    JpegOptions o;
    o.quality = 50;  // the example tables unscaled
    const auto file = WriteJpeg(Smooth(100, 75), o);
    const Walk w = WalkJpeg(file);
    ASSERT_TRUE(w.ok);
    EXPECT_TRUE(w.endMarker);
    // Default layout: APP0, one DQT holding both tables, SOF0, one DHT holding all four tables,
    // then SOS, with no DRI since no restart interval was set.
    EXPECT_EQ(Markers(w), (std::vector<uint8_t>{0xE0, 0xDB, 0xC0, 0xC4, 0xDA}));
    // APP0: a 16-byte JFIF segment, so that SOI and APP0 make the first 20 bytes.
    EXPECT_EQ(Be16(file, 4), 16u);
    // The identifier follows the length, at bytes 6 to 10, including its zero terminator.
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(file[20], 0xFF);

    const auto& dqt = w.segments[1].payload;
    // Each table is one byte of precision (high nibble) and id (low nibble), then 64 one-byte
    // values: 65 bytes, twice.
    ASSERT_EQ(dqt.size(), 2u * 65);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(dqt[t * 65], t);
        for (int k = 0; k < 64; ++k) {
            // Values are stored in zigzag order: entry k holds the natural-order value at position
            // zigzag[k].
            EXPECT_EQ(dqt[t * 65 + 1 + k], JpegExampleQuant(t)[JpegZigZag()[k]]);
        }
    }
    const auto& sof = w.segments[2].payload;
    // Precision 8, height 75 and width 100 as big-endian pairs, 3 components; then for each its
    // id, sampling as horizontal << 4 | vertical, and quantisation table: luminance 2x2 (0x22)
    // with table 0, both chroma 1x1 with table 1.
    const std::vector<uint8_t> expectedSof = {8, 0, 75,   0, 100, 3,    1, 0x22,
                                              0, 2, 0x11, 1, 3,   0x11, 1};
    EXPECT_EQ(sof, expectedSof);

    const auto& dht = w.segments[3].payload;
    size_t at = 0;
    std::vector<int> classes;
    // Each table is a class/id byte, 16 code-length counts, and as many symbols as the counts add
    // up to; landing exactly on the payload's end shows the tables fill it with nothing left over.
    while (at < dht.size()) {
        classes.push_back(dht[at]);
        size_t symbols = 0;
        for (int i = 1; i <= 16; ++i)
            symbols += dht[at + i];
        at += 17 + symbols;
    }
    EXPECT_EQ(at, dht.size());
    // DC then AC for table 0, then DC then AC for table 1, with the class in the high nibble.
    EXPECT_EQ(classes, (std::vector<int>{0x00, 0x10, 0x01, 0x11}));

    const auto& sos = w.segments[4].payload;
    // Three components with DC << 4 | AC Huffman selectors, then spectral range 0-63 and
    // approximation 0: one sequential scan of all coefficients.
    EXPECT_EQ(sos, (std::vector<uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    EXPECT_TRUE(w.restarts.empty());
}

TEST(JpegWriterTest, ZigZagAndExampleTablesAreWellFormed) {
    const auto& zigzag = JpegZigZag();
    ASSERT_EQ(zigzag.size(), 64u);
    // The zigzag walks the first anti-diagonals in turn: 0, 1, 8, 16, 9, 2, ...
    EXPECT_EQ(std::vector<int>(zigzag.begin(), zigzag.begin() + 10),
              (std::vector<int>{0, 1, 8, 16, 9, 2, 3, 10, 17, 24}));
    EXPECT_EQ(zigzag[63], 63);
    // 64 distinct values mean no position is visited twice.
    EXPECT_EQ(std::set<int>(zigzag.begin(), zigzag.end()).size(), 64u);
    for (int t = 0; t < 2; ++t) {
        for (bool ac : {false, true}) {
            const JpegHuffmanCodes& spec = JpegExampleHuffman(ac, t);
            size_t total = 0;
            uint32_t code = 0;  // no length may run out of codes
            for (int length = 1; length <= 16; ++length) {
                total += spec.counts[length - 1];
                // Canonical code assignment: once this length's codes are added, the running code
                // shifts to the next length. With no 1-bit codes and three 2-bit codes, code goes
                // 0, then (0 + 3) << 1 = 6, within 2 << 2 = 8. A larger value would need more
                // codes than the length's bits allow.
                code = (code + spec.counts[length - 1]) << 1;
                EXPECT_LE(code, 2u << length);
            }
            // The counts must account for exactly the listed symbols.
            EXPECT_EQ(total, spec.symbols.size());
            std::set<uint8_t> symbols(spec.symbols.begin(), spec.symbols.end());
            EXPECT_EQ(symbols.size(), spec.symbols.size());
            if (ac) {
                // End of block, 16 zeros, and every run 0-15 with every size 1-10.
                EXPECT_EQ(symbols.size(), 162u);
                EXPECT_TRUE(symbols.count(0x00) && symbols.count(0xF0));
                for (int run = 0; run < 16; ++run) {
                    for (int size = 1; size <= 10; ++size)
                        EXPECT_TRUE(symbols.count(run << 4 | size));
                }
            } else {
                // DC symbols are the magnitude categories, twelve (0-11) for 8-bit samples.
                EXPECT_EQ(symbols.size(), 12u);
            }
        }
    }
}

TEST(JpegWriterTest, FlatBlocksGiveTheHandWorkedEntropyBits) {
    JpegOptions o;
    // One component uses only the luminance tables, so each block is one DC code followed by its
    // AC codes.
    o.components = 1;
    o.quality = 50;
    // Level 128: DC difference 0 (code 00) and end of block (code 1010), padded with ones.
    const Walk mid = WalkJpeg(WriteJpeg(RgbImage(8, 8, 0xFF808080), o));
    ASSERT_TRUE(mid.ok);
    // Six bits 001010 plus two padding ones give 0010 1011.
    EXPECT_EQ(mid.entropy, (std::vector<uint8_t>{0x2B}));
    // Level 136: DC 8 x 8 = 64, quantised by 16 to 4: size 3 (code 100), bits 100, then 1010.
    const Walk bright = WalkJpeg(WriteJpeg(RgbImage(8, 8, 0xFF888888), o));
    ASSERT_TRUE(bright.ok);
    // The ten bits 100 100 1010 plus six padding ones give 1001 0010 and 1011 1111.
    EXPECT_EQ(bright.entropy, (std::vector<uint8_t>{0x92, 0xBF}));
    // A second block repeats the DC: difference 0 again, 16 bits in all.
    const Walk two = WalkJpeg(WriteJpeg(RgbImage(16, 8, 0xFF888888), o));
    // The second block adds 00 and 1010 to the first's ten bits: 1001 0010 1000 1010, two whole
    // bytes and so no padding.
    EXPECT_EQ(two.entropy, (std::vector<uint8_t>{0x92, 0x8A}));
}

TEST(JpegWriterTest, OptionsShapeTheSegments) {
    struct Case {
        const char* name;
        JpegOptions options;
        std::vector<uint8_t> markers;
    };
    JpegOptions grey;
    grey.components = 1;
    JpegOptions split;
    split.oneDqtSegment = false;
    split.oneDhtSegment = false;
    JpegOptions extras;
    extras.segmentsBeforeApp0 = {{0xE1, {'E', 'x', 'i', 'f', 0, 0}}};
    extras.segmentsAfterApp0 = {JpegComment("made by the test kit")};
    extras.restartInterval = 2;
    JpegOptions bare;
    bare.jfif = false;
    bare.frameMarker = 0xC2;
    // A single component still gets one DQT and one DHT. Split tables give one DQT per
    // quantisation table and one DHT per Huffman table. Extra segments land before and after APP0
    // as asked, and a restart interval adds DRI just before SOS. Without JFIF there is no APP0,
    // and the frame marker is written as given.
    const Case cases[] = {
        {"grey", grey, {0xE0, 0xDB, 0xC0, 0xC4, 0xDA}},
        {"split tables", split, {0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}},
        {"extra segments", extras, {0xE1, 0xE0, 0xFE, 0xDB, 0xC0, 0xC4, 0xDD, 0xDA}},
        {"no JFIF, progressive label", bare, {0xDB, 0xC2, 0xC4, 0xDA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = WalkJpeg(WriteJpeg(Smooth(20, 20), c.options));
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(Markers(w), c.markers);
    }
}

TEST(JpegWriterTest, FourComponentsCarryTheAlphaWithTheLuminanceTables) {
    JpegOptions o;
    o.components = 4;
    // Component 4 is sampled like the luminance, 2x1, so the MCU is 16x8.
    o.sampling = {{2, 1}, {1, 1}, {1, 1}, {2, 1}};
    const Walk w = WalkJpeg(WriteJpeg(Smooth(20, 10), o));
    ASSERT_TRUE(w.ok);
    // The fourth component's SOF entry (id 4, 0x21, table 0) and its SOS selectors 0x00 show that
    // it reuses the luminance quantisation and Huffman tables.
    const std::vector<uint8_t> sof = {8, 0,    10, 0, 20,   4, 1, 0x21, 0,
                                      2, 0x11, 1,  3, 0x11, 1, 4, 0x21, 0};
    EXPECT_EQ(w.segments[2].payload, sof);
    EXPECT_EQ(w.segments[4].payload,
              (std::vector<uint8_t>{4, 1, 0x00, 2, 0x11, 3, 0x11, 4, 0x00, 0, 63, 0}));
}

TEST(JpegWriterTest, SixteenBitTablesAndThumbnails) {
    JpegOptions o;
    o.components = 1;
    o.quality = 50;
    o.sixteenBitQuant = true;
    const Walk high = WalkJpeg(WriteJpeg(Smooth(8, 8), o));
    // One table at 16-bit precision: a byte of precision and id, then 64 two-byte values, 129
    // bytes; 0x10 is precision 1 with table 0.
    ASSERT_EQ(high.segments[1].payload.size(), 129u);
    EXPECT_EQ(high.segments[1].payload[0], 0x10);
    EXPECT_EQ(Be16(high.segments[1].payload, 1), 16u);  // high byte first
    o.quantLowByteFirst = true;
    o.thumbnailWidth = 2;
    o.thumbnailHeight = 3;
    const auto file = WriteJpeg(Smooth(8, 8), o);
    // The 2 x 3 thumbnail adds its 6 pixels at 3 bytes each to the 16-byte APP0: 34.
    EXPECT_EQ(Be16(file, 4), 16u + 2 * 3 * 3);
    // The thumbnail's width and height sit at bytes 18 and 19, right after the density fields.
    EXPECT_EQ(file[18], 2);
    EXPECT_EQ(file[19], 3);
    const Walk low = WalkJpeg(file);
    // Low byte first turns the same value 16 into the bytes 16, 0.
    EXPECT_EQ(low.segments[1].payload[1], 16);
    EXPECT_EQ(low.segments[1].payload[2], 0);
}

TEST(JpegWriterTest, RestartMarkersCountThroughTheEightNumbers) {
    JpegOptions o;
    o.components = 1;
    o.restartInterval = 1;
    const Walk w = WalkJpeg(WriteJpeg(Smooth(80, 8), o));  // 10 blocks
    ASSERT_TRUE(w.ok);
    // An interval of one MCU puts a marker between each pair of the 10 MCUs, 9 in all, numbered
    // modulo 8 so the ninth wraps back to 0xD0; none follows the last MCU.
    EXPECT_EQ(w.restarts,
              (std::vector<uint8_t>{0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD0}));
    // DRI sits after APP0, DQT, SOF0 and DHT, carrying the interval as a big-endian count of MCUs.
    EXPECT_EQ(w.segments[4].marker, 0xDD);
    EXPECT_EQ(Be16(w.segments[4].payload, 0), 1u);
    o.components = 3;
    o.restartInterval = 3;
    const Walk colour = WalkJpeg(WriteJpeg(Smooth(100, 75), o));  // 7 x 5 MCUs of 16 x 16
    // 35 MCUs in intervals of 3 make 12 intervals, and so 11 markers between them.
    EXPECT_EQ(colour.restarts.size(), 11u);
}

TEST(JpegWriterTest, RefusesWhatItCannotEncode) {
    JpegOptions o;
    o.components = 2;
    // Refusal shows as an empty result; two components are not among the accepted counts.
    EXPECT_TRUE(WriteJpeg(Smooth(8, 8), o).empty());
    o.components = 3;
    o.sampling = {{3, 1}, {2, 1}, {1, 1}};  // 3 is not a multiple of 2
    EXPECT_TRUE(WriteJpeg(Smooth(8, 8), o).empty());
    o.sampling = {{4, 3}, {1, 1}, {1, 1}};  // 14 blocks per MCU
    EXPECT_TRUE(WriteJpeg(Smooth(8, 8), o).empty());
    o.sampling = {{4, 2}, {1, 1}, {1, 1}};
    // 4 x 2 + 1 + 1 = 10 blocks per MCU is accepted while 14 was refused.
    EXPECT_FALSE(WriteJpeg(Smooth(8, 8), o).empty());
}

// Cross-check with libjpeg-turbo's decoder when it is installed.
class JpegWriterDjpegTest : public testing::Test {
protected:
    void SetUp() override {
        // The shell's command -v looks djpeg up on the search path; without it, every test of this
        // fixture is skipped rather than failed.
        if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "djpeg is not installed";
        }
    }

    // The decoded samples (1 or 3 per pixel), or empty when djpeg fails.
    std::vector<uint8_t> Decode(const std::vector<uint8_t>& jpeg, int* width, int* height) {
        // The JPEG goes into the fixture's temporary folder; djpeg's error output is discarded,
        // and a non-zero exit gives the empty result.
        if (!WriteTextFile(dir_.File("in.jpg"), std::string(jpeg.begin(), jpeg.end()))) return {};
        const std::string command = "djpeg -pnm -outfile " + dir_.File("out.pnm") + " " +
                                    dir_.File("in.jpg") + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) return {};
        std::ifstream file(dir_.File("out.pnm"), std::ios::binary);
        std::string magic;
        int maxValue = 0;
        // Reads the PNM header (magic, width, height, maximum value); get() skips the single
        // whitespace byte that ends it before the raw samples.
        file >> magic >> *width >> *height >> maxValue;
        file.get();
        std::vector<uint8_t> samples((std::istreambuf_iterator<char>(file)), {});
        const size_t perPixel = magic == "P6" ? 3 : 1;
        // P6 carries three samples per pixel, anything else one; a block of any other size gives
        // the empty result.
        if (samples.size() != perPixel * *width * *height) return {};
        return samples;
    }

    ScopedTempDir dir_;
};

// Peak signal-to-noise ratio in decibels for 8-bit samples: 10 log10(255² / mean squared error). A
// grey decode is compared with the source's BT.601 luminance, a colour one channel by channel.
// Identical samples make the error zero and the ratio infinite, which passes any lower bound.
double Psnr(const RgbImage& image, const std::vector<uint8_t>& samples, bool grey) {
    double squared = 0;
    size_t count = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        if (grey) {
            const double y = 0.299 * RedOf(p) + 0.587 * GreenOf(p) + 0.114 * BlueOf(p);
            squared += (y - samples[i]) * (y - samples[i]);
            ++count;
            continue;
        }
        const int channels[3] = {RedOf(p), GreenOf(p), BlueOf(p)};
        for (int c = 0; c < 3; ++c) {
            const double d = channels[c] - samples[3 * i + c];
            squared += d * d;
            ++count;
        }
    }
    return 10 * std::log10(255.0 * 255.0 / (squared / count));
}

TEST_F(JpegWriterDjpegTest, DecodesCloseToTheSource) {
    struct Case {
        const char* name;
        int components;
        std::vector<JpegSampling> sampling;
        int restart;
    };
    // Each sampling layout, with and without restart intervals, must decode at the source's size
    // and stay close to its pixels.
    const Case cases[] = {
        {"4:2:0", 3, {{2, 2}, {1, 1}, {1, 1}}, 0},
        {"4:2:2 with restarts", 3, {{2, 1}, {1, 1}, {1, 1}}, 1},
        {"4:4:4", 3, {{1, 1}, {1, 1}, {1, 1}}, 5},
        {"4:4:0", 3, {{1, 2}, {1, 1}, {1, 1}}, 0},
        {"4x1 luminance", 3, {{4, 1}, {1, 1}, {1, 1}}, 0},
        {"grey", 1, {}, 0},
        {"grey sampled 2x2, not interleaved", 1, {{2, 2}}, 3},
    };
    const RgbImage image = Smooth(100, 75);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegOptions o;
        o.components = c.components;
        o.sampling = c.sampling;
        o.restartInterval = c.restart;
        o.quality = 90;
        int width = 0, height = 0;
        const auto samples = Decode(WriteJpeg(image, o), &width, &height);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 75);
        // Above 30 dB at quality 90 counts as close to the source.
        EXPECT_GT(Psnr(image, samples, c.components == 1), 30.0);
    }
}

TEST_F(JpegWriterDjpegTest, LayoutChoicesDoNotChangeThePicture) {
    // 37 x 29 leaves partly filled blocks and MCUs at the right and bottom edges.
    const RgbImage image = Smooth(37, 29);
    int width = 0, height = 0;
    // Default options give the reference decode.
    const auto reference = Decode(WriteJpeg(image, {}), &width, &height);
    ASSERT_FALSE(reference.empty());
    JpegOptions split;
    split.oneDqtSegment = false;
    split.oneDhtSegment = false;
    JpegOptions restarts;
    restarts.restartInterval = 1;
    JpegOptions wide;
    wide.sixteenBitQuant = true;
    JpegOptions commented;
    commented.segmentsAfterApp0 = {JpegComment("note")};
    commented.thumbnailWidth = 1;
    commented.thumbnailHeight = 1;
    for (const JpegOptions& o : {split, restarts, wide, commented}) {
        // Split tables, restarts, 16-bit quantisation values, a comment and a thumbnail change
        // only the file's layout, so djpeg must produce byte-identical samples.
        EXPECT_EQ(Decode(WriteJpeg(image, o), &width, &height), reference);
    }
}

}  // namespace
}  // namespace testkit
