// The JPEG decoder against pictures written by cjpeg and decoded by djpeg (both skipped when the
// tools are absent), status codes on rewritten segments, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "graphics/canvas24.h"
#include "graphics/canvas8.h"
#include "graphics/jpeg_decoder.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture as interleaved samples (1 or 3 per pixel), rows top first.
struct Picture {
    // The picture fields hold the width in pixels.
    int width = 0;
    int height = 0;
    int channels = 3;
    // width * height * channels samples with no row padding.
    Bytes samples;
};

// Runs "command -v" through the shell with output discarded. Exit status 0 means the tool is on
// the path.
bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

bool HaveJpegTools() {
    // The static runs the two shell probes once per process.
    static const bool have = HaveTool("cjpeg") && HaveTool("djpeg");
    return have;
}

// GTEST_SKIP returns from the enclosing function, so this must sit in the test body. The call site
// supplies the semicolon.
#define REQUIRE_JPEG_TOOLS() \
    if (!HaveJpegTools()) GTEST_SKIP() << "cjpeg/djpeg (libjpeg-turbo-progs) not installed"

// Reads the whole file. If it cannot be opened, the iterator meets end at once and the result is
// empty.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// trunc replaces any earlier contents. Write errors are not reported.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Smooth gradients with a few hard edges and some texture: photo-like enough to exercise every
// coefficient, deterministic.
Picture PhotoLike(int width, int height, int channels) {
    // The fixed seed 7 makes every call of the same size produce the same samples, which lets
    // tests compare two encodes of one picture. Channels are a horizontal ramp, a vertical ramp
    // and a wrapping diagonal. Halved and offset by 40, plus a 13 by 11 checker of 40 and noise of
    // -4 to 4, values stay within 36 to 211. Grey pictures use only the horizontal ramp.
    Picture p{width, height, channels, Bytes(static_cast<size_t>(width) * height * channels)};
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 9) - 4;
            const int edge = ((x / 13 + y / 11) & 1) ? 40 : 0;
            // The max(…, 1) keeps a 1-pixel size from dividing by zero. Example: width 100, x = 99
            // gives 255, then 127 + 40 = 167 before edge and noise.
            const int v[3] = {(x * 255) / std::max(width - 1, 1),
                              (y * 255) / std::max(height - 1, 1), ((x + y) * 3) & 255};
            for (int c = 0; c < channels; ++c) {
                p.samples[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<uint8_t>(std::clamp(v[c] / 2 + 40 + edge + noise, 0, 255));
            }
        }
    }
    return p;
}

Bytes Pnm(const Picture& p) {
    // P5 for one channel and P6 for three, with maxval 255 and one newline before the raw samples.
    std::string head = (p.channels == 1 ? "P5\n" : "P6\n") + std::to_string(p.width) + " " +
                       std::to_string(p.height) + "\n255\n";
    Bytes out(head.begin(), head.end());
    out.insert(out.end(), p.samples.begin(), p.samples.end());
    return out;
}

// Reads magic, width, height and maxval as whitespace-separated tokens. in.get() eats the single
// byte after maxval, and tellg then marks where samples start. Any magic other than P5 is taken as
// three channels.
Picture ParsePnm(const Bytes& bytes) {
    Picture p;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    p.channels = magic == "P5" ? 1 : 3;
    const size_t offset = static_cast<size_t>(in.tellg());
    p.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
    return p;
}

// Fixed file names inside one temporary directory, so each call overwrites the previous files. The
// directory lives as long as the object.
class JpegTools {
public:
    // options go into the shell command as written.
    Bytes Encode(const Picture& p, const std::string& options) {
        WriteFile(dir_.File("in.pnm"), Pnm(p));
        Run("cjpeg " + options + " -outfile " + dir_.File("out.jpg") + " " + dir_.File("in.pnm"));
        return ReadFile(dir_.File("out.jpg"));
    }
    // The reference decode: float transform, replicating upsampling.
    Picture Decode(const Bytes& jpeg) {
        // Output is forced to PNM so ParsePnm can read it back.
        WriteFile(dir_.File("ref.jpg"), jpeg);
        Run("djpeg -dct float -nosmooth -pnm -outfile " + dir_.File("ref.pnm") + " " +
            dir_.File("ref.jpg"));
        return ParsePnm(ReadFile(dir_.File("ref.pnm")));
    }

private:
    // stderr is discarded. A failed ASSERT here returns only from Run, and the caller then reads
    // whatever file is present.
    static void Run(const std::string& command) {
        ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
    }
    testkit::ScopedTempDir dir_;
};

// Segments up to and including the scan header, and the entropy-coded bytes behind it.
struct JpegSegments {
    // marker is the byte after FF. payload excludes the two length bytes.
    struct Segment {
        uint8_t marker = 0;
        Bytes payload;
    };
    std::vector<Segment> segments;
    Bytes tail;

    // Starts at 2 to skip the start-of-image marker, whose bytes are not checked. It stops after
    // SOS, at any byte that is not FF, or when fewer than 4 bytes remain. tail keeps the rest:
    // entropy data and the end marker. Example: FF E0 00 10 gives a 16 - 2 = 14 byte payload.
    explicit JpegSegments(const Bytes& file) {
        size_t p = 2;
        while (p + 4 <= file.size() && file[p] == 0xFF) {
            const uint8_t marker = file[p + 1];
            const size_t length = (file[p + 2] << 8) | file[p + 3];
            segments.push_back(
                {marker, Bytes(file.begin() + static_cast<std::ptrdiff_t>(p + 4),
                               file.begin() + static_cast<std::ptrdiff_t>(p + 2 + length))});
            p += 2 + length;
            if (marker == 0xDA) break;
        }
        tail.assign(file.begin() + static_cast<std::ptrdiff_t>(p), file.end());
    }
    // Returns the first segment with this marker, or nullptr. Callers dereference it directly, so
    // the marker must exist.
    Segment* Find(uint8_t marker) {
        for (Segment& s : segments) {
            if (s.marker == marker) return &s;
        }
        return nullptr;
    }
    // Returns segments.size() when the marker is absent.
    size_t IndexOf(uint8_t marker) const {
        for (size_t i = 0; i < segments.size(); ++i) {
            if (segments[i].marker == marker) return i;
        }
        return segments.size();
    }
    // Each length is recomputed as payload + 2, so resized payloads stay self-consistent. Cases
    // that need a disagreement change the contents instead. Example: a 14-byte APP0 is written as
    // FF E0 00 10.
    Bytes Join() const {
        Bytes out{0xFF, 0xD8};
        for (const Segment& s : segments) {
            const size_t length = s.payload.size() + 2;
            out.insert(out.end(), {0xFF, s.marker, static_cast<uint8_t>(length >> 8),
                                   static_cast<uint8_t>(length)});
            out.insert(out.end(), s.payload.begin(), s.payload.end());
        }
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    }
};

struct Difference {
    int largest = 0;
    double mean = 0;
};

// Largest and mean absolute difference per sample over the real picture size between the
// decoder's picture (taken in red, green, blue order) and the reference.
Difference Compare(const JpegDecoder& d, const Picture& ref) {
    int largest = 0;
    double sum = 0;
    // Component count of the decoder's picture, used as its bytes per pixel.
    const int bpp = d.ComponentCount();
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            // Rows are ImageWidth wide (padded), but only the reference's real width and height
            // are visited, so padding is never compared.
            const uint8_t* px = d.Image() + (static_cast<size_t>(y) * d.ImageWidth() + x) * bpp;
            const uint8_t* r =
                ref.samples.data() + (static_cast<size_t>(y) * ref.width + x) * ref.channels;
            for (int c = 0; c < ref.channels; ++c) {
                const int ours = ref.channels == 1 ? px[0] : px[2 - c];  // ours is blue, green, red
                largest = std::max(largest, std::abs(ours - r[c]));
                sum += std::abs(ours - r[c]);
            }
        }
    }
    // Mean over every compared sample. Example: 100 * 75 * 3 = 22500.
    return {largest, sum / (static_cast<double>(ref.width) * ref.height * ref.channels)};
}

int LargestDifference(const JpegDecoder& d, const Picture& ref) {
    return Compare(d, ref).largest;
}

// imageWidth and imageHeight are the expected padded sizes, rounded up to whole MCUs. Example: 2x2
// colour at 100 by 75 gives 16-pixel MCUs, so 112 by 80. 1x1 gives 8 pixels, so 104 by 80. 4x1 at
// 70 by 20 gives 32 by 8, so 96 by 24. Grey stays at 8 by 8 even when asked for 2x2: 61 by 33
// gives 64 by 40.
struct OracleCase {
    const char* name;
    int width, height, channels;
    const char* options;
    int imageWidth, imageHeight;
};

class JpegOracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(JpegOracleTest, MatchesTheReferenceFloatDecode) {
    REQUIRE_JPEG_TOOLS();
    const OracleCase& c = GetParam();
    JpegTools tools;
    const Bytes jpeg = tools.Encode(PhotoLike(c.width, c.height, c.channels), c.options);
    const Picture ref = tools.Decode(jpeg);
    JpegDecoder d;
    d.DecodeBytes(jpeg.data(), jpeg.size());
    ASSERT_EQ(d.Status(), JpegDecoder::kOk);
    EXPECT_EQ(d.Width(), c.width);
    EXPECT_EQ(d.Height(), c.height);
    EXPECT_EQ(d.ImageWidth(), c.imageWidth);
    EXPECT_EQ(d.ImageHeight(), c.imageHeight);
    // This confirms the reference decode produced a full-size picture before comparing.
    ASSERT_EQ(ref.width, c.width);
    // The reference rounds where this decoder truncates, in the transform's output and in the
    // colour tables: grey differs by at most 1; in colour a luminance and a chroma step of 1 and
    // the table's truncation add up to at most 4 in red or blue.
    const Difference diff = Compare(d, ref);
    EXPECT_LE(diff.largest, c.channels == 1 ? 1 : 4);
    // The mean bound keeps small errors from being widespread even when each stays within the
    // largest bound.
    EXPECT_LT(diff.mean, 1.0);
}

// Each case is named from its name field.
INSTANTIATE_TEST_SUITE_P(
    Layouts, JpegOracleTest,
    testing::Values(OracleCase{"s420", 100, 75, 3, "-sample 2x2 -quality 85", 112, 80},
                    OracleCase{"s422", 100, 75, 3, "-sample 2x1 -quality 85", 112, 80},
                    OracleCase{"s444", 100, 75, 3, "-sample 1x1 -quality 85", 104, 80},
                    OracleCase{"grey", 100, 75, 1, "-grayscale -quality 85", 104, 80},
                    OracleCase{"s420restart", 100, 75, 3, "-sample 2x2 -restart 1b", 112, 80},
                    OracleCase{"greyrestart", 61, 33, 1, "-restart 3b", 64, 40},
                    OracleCase{"greySampled2x2", 61, 33, 1, "-grayscale -sample 2x2", 64, 40},
                    OracleCase{"s440", 40, 40, 3, "-sample 1x2 -quality 60", 40, 48},
                    OracleCase{"s411", 70, 20, 3, "-sample 4x1 -quality 95", 96, 24}),
    [](const testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

// A fresh temporary directory per call. The input is always the deterministic PhotoLike picture,
// 100 by 75 colour by default.
Bytes CjpegFile(const std::string& options, int width = 100, int height = 75, int channels = 3) {
    JpegTools tools;
    return tools.Encode(PhotoLike(width, height, channels), options);
}

// Returns the padded picture bytes, or an empty vector when there is no picture. status is filled
// only when given. Equal results mean equal length and bytes.
Bytes ImageOf(const Bytes& jpeg, int32_t* status = nullptr) {
    JpegDecoder d;
    d.DecodeBytes(jpeg.data(), jpeg.size());
    if (status) *status = d.Status();
    if (d.Image() == nullptr) return {};
    return Bytes(d.Image(), d.Image() + static_cast<size_t>(d.ImageWidth()) * d.ImageHeight() *
                                            d.ComponentCount());
}

// Restarts reset the decoder's prediction state. The output must still match the unrestarted file
// byte for byte.
TEST(JpegDecoderTest, RestartIntervalOfOneDecodesLikeNoRestarts) {
    REQUIRE_JPEG_TOOLS();
    const Bytes plain = ImageOf(CjpegFile("-sample 2x2"));
    const Bytes restarts = ImageOf(CjpegFile("-sample 2x2 -restart 1b"));
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain, restarts);
}

// The same file is rewritten two ways. One joins every quantisation table into one DQT. The other
// splits each DQT into 65-byte pieces, which is one precision and id byte plus 64 one-byte
// entries. Both must decode with status 0 to the same bytes as the untouched file.
TEST(JpegDecoderTest, OneOrTwoQuantisationSegmentsDecodeAlike) {
    REQUIRE_JPEG_TOOLS();
    const Bytes file = CjpegFile("-sample 2x2");
    JpegSegments split(file);
    JpegSegments joined(file);
    // Gather every table into the first DQT segment.
    std::vector<JpegSegments::Segment> kept;
    Bytes tables;
    for (const auto& s : joined.segments) {
        if (s.marker == 0xDB) {
            tables.insert(tables.end(), s.payload.begin(), s.payload.end());
            // The first DQT met leaves an empty placeholder in its place. Later DQTs only add
            // bytes, and the placeholder is filled after the loop.
            if (std::none_of(kept.begin(), kept.end(), [](auto& k) { return k.marker == 0xDB; }))
                kept.push_back({0xDB, {}});
        } else {
            kept.push_back(s);
        }
    }
    joined.segments = kept;
    joined.Find(0xDB)->payload = tables;
    // And the other way: one table per segment.
    std::vector<JpegSegments::Segment> each;
    for (const auto& s : split.segments) {
        if (s.marker != 0xDB) {
            each.push_back(s);
            continue;
        }
        for (size_t p = 0; p < s.payload.size(); p += 65)
            each.push_back({0xDB, Bytes(s.payload.begin() + p, s.payload.begin() + p + 65)});
    }
    split.segments = each;
    // More than one table's worth of bytes confirms the split really made several segments.
    ASSERT_GT(tables.size(), 65u);
    int32_t a = -1, b = -1;
    const Bytes one = ImageOf(joined.Join(), &a), two = ImageOf(split.Join(), &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(one, two);
    EXPECT_EQ(one, ImageOf(file));
}

TEST(JpegDecoderTest, CommentAfterApp0DecodesAndExifIsRefused) {
    REQUIRE_JPEG_TOOLS();
    JpegSegments commented(CjpegFile(""));
    // Inserted at index 1, after the first segment, which is the APP0 this test's name refers to.
    commented.segments.insert(commented.segments.begin() + 1, {0xFE, Bytes{'h', 'i'}});
    int32_t status = -1;
    EXPECT_EQ(ImageOf(commented.Join(), &status), ImageOf(CjpegFile("")));
    EXPECT_EQ(status, 0);

    JpegSegments exif(CjpegFile(""));
    // An APP1 before everything means the file no longer opens with APP0, which gives kNotJfif.
    exif.segments.insert(exif.segments.begin(), {0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0, 'M', 'M'}});
    ImageOf(exif.Join(), &status);
    EXPECT_EQ(status, JpegDecoder::kNotJfif);
}

TEST(JpegDecoderTest, ThumbnailInApp0IsRefused) {
    REQUIRE_JPEG_TOOLS();
    JpegSegments s(CjpegFile(""));
    Bytes& app0 = s.Find(0xE0)->payload;
    // 14 bytes: the JFIF identifier, version, units, two densities, then thumbnail width and
    // height at 12 and 13.
    ASSERT_EQ(app0.size(), 14u);
    // This declares a 2 by 2 thumbnail and appends its 2 * 2 * 3 = 12 bytes. The segment length
    // covers them, yet the decoder refuses the file.
    app0[12] = 2, app0[13] = 2;
    app0.insert(app0.end(), 12, 0x80);
    int32_t status = -1;
    ImageOf(s.Join(), &status);
    EXPECT_EQ(status, JpegDecoder::kMarkerExpected);
}

TEST(JpegDecoderTest, ProgressiveIsRefused) {
    REQUIRE_JPEG_TOOLS();
    int32_t status = -1;
    EXPECT_TRUE(ImageOf(CjpegFile("-progressive"), &status).empty());
    EXPECT_EQ(status, JpegDecoder::kUnhandledMarker);
}

// Entries above 255 are stored in 16 bits, high byte first; the encoder then labels the frame
// extended (0xC1), which is relabelled baseline here.
TEST(JpegDecoderTest, SixteenBitQuantisationEntries) {
    REQUIRE_JPEG_TOOLS();
    JpegTools tools;
    JpegSegments s(tools.Encode(PhotoLike(48, 32, 3), "-quality 3 -sample 1x1"));
    ASSERT_NE(s.Find(0xC1), nullptr);
    ASSERT_EQ(s.Find(0xDB)->payload[0] >> 4, 1);
    const Picture ref = tools.Decode(s.Join());
    s.Find(0xC1)->marker = 0xC0;
    JpegDecoder d;
    const Bytes file = s.Join();
    d.DecodeBytes(file.data(), file.size());
    ASSERT_EQ(d.Status(), 0);
    EXPECT_LE(LargestDifference(d, ref), 4);
}

// One rewrite of a valid 4:2:0 file per status code.
struct StatusCase {
    // The case name, used for the test name.
    const char* name;
    // The expected status, written as a raw number.
    int32_t status;
    // Applied to the parsed segments before they are joined.
    void (*edit)(JpegSegments&);
    // Lets a case leave a segment itself incomplete.
    size_t cut = 0;  // bytes then cut from the end of the file
};

// SOS payload byte 0 is the scan's component count.
void SetScanCount(JpegSegments& s, int count) {
    Bytes& p = s.Find(0xDA)->payload;
    p[0] = static_cast<uint8_t>(count);
}

// Frame payload: precision, height (bytes 1 and 2), width (3 and 4), count (5), then 3 bytes per
// component (id, sampling byte with horizontal in the high nibble, quant table), so the first
// component's bytes are 6 to 8. Scan payload: count, then an id and a table byte per component at
// 1-2, 3-4 and 5-6. DHT payload: class and id byte, then 16 code counts at bytes 1 to 16, then the
// symbols.
const StatusCase kStatusCases[] = {
    {"NoFrame", 2, [](JpegSegments& s) { s.segments.erase(s.segments.begin() + s.IndexOf(0xC0)); }},
    {"FrameLength", 3, [](JpegSegments& s) { s.Find(0xC0)->payload.push_back(0); }},
    {"FiveComponents", 3,
     [](JpegSegments& s) {
         Bytes& f = s.Find(0xC0)->payload;
         f[5] = 5;
         // Two more components with ids 4 and 5, so the length matches a count of 5.
         f.insert(f.end(), {4, 0x11, 1, 5, 0x11, 1});
     }},
    {"ZeroSampling", 3, [](JpegSegments& s) { s.Find(0xC0)->payload[7] = 0x20; }},
    {"SamplingAboveFour", 3, [](JpegSegments& s) { s.Find(0xC0)->payload[7] = 0x52; }},
    {"TwelveBlocksPerMcu", 3,
     [](JpegSegments& s) {
         Bytes& f = s.Find(0xC0)->payload;
         // Three 2x2 components give 4 + 4 + 4 = 12 blocks per MCU.
         f[7] = 0x22, f[10] = 0x22, f[13] = 0x22;
     }},
    {"UnevenSampling", 3,
     [](JpegSegments& s) {
         Bytes& f = s.Find(0xC0)->payload;
         f[7] = 0x31, f[10] = 0x21;  // 3 across is no whole multiple of 2
     }},
    {"ZeroWidth", 3,
     [](JpegSegments& s) { s.Find(0xC0)->payload[3] = s.Find(0xC0)->payload[4] = 0; }},
    {"ScanCountZero", 4, [](JpegSegments& s) { SetScanCount(s, 0); }},
    {"ScanLength", 4, [](JpegSegments& s) { s.Find(0xDA)->payload.push_back(0); }},
    {"ScanFewerThanFrame", 4,
     [](JpegSegments& s) {
         Bytes& p = s.Find(0xDA)->payload;
         p[0] = 2;
         // Drops the third component's 2 bytes, so the shorter count keeps a consistent length.
         p.erase(p.begin() + 5, p.begin() + 7);
     }},
    {"ScanMoreThanFrame", 5,
     [](JpegSegments& s) {
         Bytes& p = s.Find(0xDA)->payload;
         p[0] = 4;
         // A fourth scan component with id 9 after the third, using tables 0.
         p.insert(p.begin() + 7, {9, 0x00});
     }},
    {"ScanUnknownId", 6, [](JpegSegments& s) { s.Find(0xDA)->payload[3] = 99; }},
    {"ScanSameIdTwice", 6,
     [](JpegSegments& s) { s.Find(0xDA)->payload[3] = s.Find(0xDA)->payload[1]; }},
    {"HuffmanIndex", 7, [](JpegSegments& s) { s.Find(0xC4)->payload[0] = 0x02; }},
    {"ScanTableNumber", 7, [](JpegSegments& s) { s.Find(0xDA)->payload[2] = 0x20; }},
    {"HuffmanTooManyCodes", 8,
     [](JpegSegments& s) {
         Bytes& h = s.Find(0xC4)->payload;
         // Count 10 for 15-bit codes and 255 for 16-bit codes.
         h[16] = 255, h[15] = 10;
     }},
    {"HuffmanPastSegment", 8, [](JpegSegments& s) { s.Find(0xC4)->payload.resize(20); }},
    {"HuffmanOverSubscribed", 8,
     [](JpegSegments& s) {
         Bytes& h = s.Find(0xC4)->payload;
         std::fill(h.begin() + 1, h.begin() + 17, 0);
         // Two 1-bit codes exist at most. The payload keeps exactly three symbols so only the
         // over-subscription is wrong.
         h[1] = 3;  // three codes of one bit
         h.resize(17 + 3);
     }},
    {"QuantIndex", 9, [](JpegSegments& s) { s.Find(0xDB)->payload[0] = 0x02; }},
    {"FrameQuantSelector", 9, [](JpegSegments& s) { s.Find(0xC0)->payload[8] = 2; }},
    {"RestartLength", 10,
     [](JpegSegments& s) {
         // A DRI with a 3-byte payload, so its length is 5 rather than 4.
         s.segments.insert(s.segments.begin() + 1, {0xDD, Bytes{0, 1, 0}});
     }},
    {"NoMarker", 11,
     [](JpegSegments& s) {
         Bytes& app0 = s.Find(0xE0)->payload;
         app0.push_back(0x00);  // the APP0 grows by one byte: reading resumes on a non-marker
     }},
    {"TruncatedSegment", 11,
     [](JpegSegments& s) {
         // Keeps everything up to the frame and drops the scan data. The 5-byte cut below then
         // leaves the frame segment itself incomplete.
         s.segments.resize(s.IndexOf(0xC0) + 1);
         s.tail.clear();
     },
     5},
    {"SofTwo", 12, [](JpegSegments& s) { s.Find(0xC0)->marker = 0xC2; }},
    {"ArithmeticFrame", 12, [](JpegSegments& s) { s.Find(0xC0)->marker = 0xC9; }},
    {"HugePicture", 16,
     [](JpegSegments& s) {
         Bytes& f = s.Find(0xC0)->payload;
         // Height and width both 65535.
         f[1] = f[2] = f[3] = f[4] = 0xFF;
     }},
};

class JpegStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(JpegStatusTest, GivesItsStatusAndNoPicture) {
    REQUIRE_JPEG_TOOLS();
    // The base file is encoded once and copied for every case by the JpegSegments constructor.
    static const Bytes base = CjpegFile("-sample 2x2");
    JpegSegments s(base);
    GetParam().edit(s);
    Bytes file = s.Join();
    file.resize(file.size() - GetParam().cut);
    JpegDecoder d;
    d.DecodeBytes(file.data(), file.size());
    EXPECT_EQ(d.Status(), GetParam().status);
    EXPECT_EQ(d.Image(), nullptr);
    // No picture means no canvas either.
    EXPECT_EQ(d.MakeCanvas(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Codes, JpegStatusTest, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& info) {
                             return std::string(info.param.name);
                         });

// Needs no tools. The same decoder is reused, so each call must set its own status. Ten bytes
// containing "JFIF" are still too short, and 40 bytes with "JFXX" at offset 6 fail the identifier
// check.
TEST(JpegDecoderTest, ShortOrMissingDataAndTheJfifCheck) {
    JpegDecoder d;
    d.DecodeBytes(nullptr, 0);
    EXPECT_EQ(d.Status(), JpegDecoder::kNoData);
    const Bytes shortFile{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
    d.DecodeBytes(shortFile.data(), shortFile.size());
    EXPECT_EQ(d.Status(), JpegDecoder::kNotJfif);
    Bytes notJfif(40, 0);
    notJfif[6] = 'J', notJfif[7] = 'F', notJfif[8] = 'X', notJfif[9] = 'X';
    d.DecodeBytes(notJfif.data(), notJfif.size());
    EXPECT_EQ(d.Status(), JpegDecoder::kNotJfif);
}

TEST(JpegDecoderTest, ColourCanvasIsRoundedAndClipped) {
    REQUIRE_JPEG_TOOLS();
    JpegTools tools;
    const Bytes jpeg = tools.Encode(PhotoLike(100, 75, 3), "-sample 2x2");
    const Picture ref = tools.Decode(jpeg);
    JpegDecoder d;
    d.DecodeBytes(jpeg.data(), jpeg.size());
    std::unique_ptr<Canvas> canvas(d.MakeCanvas());
    ASSERT_NE(canvas, nullptr);
    EXPECT_NE(dynamic_cast<Canvas24*>(canvas.get()), nullptr);
    // MakeCanvas takes the picture, so the decoder no longer holds one.
    EXPECT_EQ(d.Image(), nullptr);  // the canvas took the picture
    // The canvas keeps the padded 112 by 80 size, and its inclusive clip marks the real 100 by 75
    // area.
    EXPECT_EQ(canvas->width, 112);
    EXPECT_EQ(canvas->height, 80);
    EXPECT_EQ(canvas->clip.left, 0);
    EXPECT_EQ(canvas->clip.top, 0);
    EXPECT_EQ(canvas->clip.right, 99);
    EXPECT_EQ(canvas->clip.bottom, 74);
    // A pixel reads back as 0x00RRGGBB near the reference's red, green, blue.
    const uint32_t px = canvas->ReadPixel(canvas->PixelAddress(50, 40));
    // Reference samples are unpadded: (40 * 100 + 50) * 3.
    const uint8_t* r = ref.samples.data() + (40 * 100 + 50) * 3;
    EXPECT_NEAR(static_cast<int>((px >> 16) & 255), r[0], 3);
    EXPECT_NEAR(static_cast<int>((px >> 8) & 255), r[1], 3);
    EXPECT_NEAR(static_cast<int>(px & 255), r[2], 3);
}

TEST(JpegDecoderTest, GreyCanvasHasOneBytePerPixelAndAGreyRamp) {
    REQUIRE_JPEG_TOOLS();
    const Bytes jpeg = CjpegFile("-grayscale", 30, 20, 1);
    JpegDecoder d;
    d.DecodeBytes(jpeg.data(), jpeg.size());
    // The argument 16 shows up as paletteFormat. Each palette entry is grey level i packed by
    // RgbTo565.
    std::unique_ptr<Canvas> canvas(d.MakeCanvas(16));
    auto* grey = dynamic_cast<Canvas8*>(canvas.get());
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->bitsPerPixel, 8);
    // One byte per pixel across the padded width of 32 for a 30-pixel picture.
    EXPECT_EQ(grey->pitch, 32);
    EXPECT_EQ(grey->paletteFormat, 16);
    for (uint32_t i : {0u, 1u, 77u, 128u, 255u})
        EXPECT_EQ(grey->palette[i], RgbTo565(i * 0x010101u)) << i;
    EXPECT_EQ(grey->clip.right, 29);
    EXPECT_EQ(grey->clip.bottom, 19);
}

TEST(JpegDecoderTest, LoadsFromALibraryTheMainLibraryOrAPlainFile) {
    REQUIRE_JPEG_TOOLS();
    const Bytes jpeg = CjpegFile("-sample 2x2", 40, 30);
    const std::string data(jpeg.begin(), jpeg.end());
    // One picture is stored three ways: in PICS.LS, in GRAPHICS.LS (the library opened as
    // gGraphicsLibrary), and as a plain file. Names are looked up in lower case, though stored in
    // upper case.
    testkit::TempDrive drive('C');
    FileManager files(16);
    ASSERT_TRUE(testkit::WriteLibraryFile(drive.Host("PICS.LS"), {{"PHOTO.JPG", data, true}}));
    ASSERT_TRUE(testkit::WriteLibraryFile(drive.Host("GRAPHICS.LS"), {{"BACK.JPG", data}}));
    drive.Put("PLAIN.JPG", data);
    // This installs the local file manager as pgFileManager for this scope.
    testkit::ScopedInstall installFiles(pgFileManager, &files);
    gGraphicsLibrary = files.Open("GRAPHICS.LS", plat::OF_READ);
    ASSERT_NE(gGraphicsLibrary, nullptr);
    const Bytes expected = ImageOf(jpeg);
    for (auto [name, library] : {std::pair<const char*, const char*>{"photo.jpg", "PICS.LS"},
                                 {"back.jpg", nullptr},
                                 {"plain.jpg", nullptr}}) {
        JpegDecoder d;
        d.Decode(name, library);
        ASSERT_EQ(d.Status(), 0) << name;
        // Every source must give exactly the bytes of a direct decode.
        EXPECT_EQ(Bytes(d.Image(), d.Image() + expected.size()), expected) << name;
        std::unique_ptr<Canvas> canvas(LoadJpegCanvas(name, library, 16));
        EXPECT_NE(canvas, nullptr) << name;
    }
    JpegDecoder missing;
    missing.Decode("nothere.jpg", nullptr);
    EXPECT_EQ(missing.Status(), JpegDecoder::kNoData);
    // A name missing from the given library gives no canvas.
    EXPECT_EQ(LoadJpegCanvas("nothere.jpg", "PICS.LS", 16), nullptr);
    // Closes the manager's files and clears the global, so it does not keep a handle from this
    // local manager.
    files.CloseAll();
    gGraphicsLibrary = nullptr;
}

}  // namespace
