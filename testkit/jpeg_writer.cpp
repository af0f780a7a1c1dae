/*
 * Encodes an RgbImage as a sequential JPEG with one, three or four components. WriteJpeg turns
 * pixels into Y, Cb, Cr (alpha as the fourth channel) and box-averages each channel down to its
 * sampling factors into a padded plane. It then writes SOI, the caller's segments around an
 * optional JFIF APP0, the quantisation tables, the frame header, the Huffman tables, an optional
 * restart interval and the scan header. EncodeScan then emits the DCT blocks in MCU order through
 * BitWriter. Each Component's DC prediction carries from one EncodeBlock call to the next and is
 * reset at every restart marker.
 */
#include "testkit/jpeg_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "testkit/byte_writer.h"

namespace testkit {
namespace {

// Base steps for quantisation table 0, in natural row-major order; ScaledQuant scales them and
// WriteQuantTables writes them in zig-zag order.
constexpr std::array<int, 64> kLuminanceQuant = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Base steps for table 1, which WriteJpeg assigns to components 1 and 2.
constexpr std::array<int, 64> kChrominanceQuant = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Each spec holds the number of codes of each length 1-16, then the symbols in code order; these
// DC tables list size categories 0-11.
const JpegHuffmanCodes kDcLuminance = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const JpegHuffmanCodes kDcChrominance = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
// AC symbols are run << 4 | size as EncodeBlock forms them; 0x00 ends a block early and 0xF0
// stands for sixteen zeros.
const JpegHuffmanCodes kAcLuminance = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
     0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
     0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
     0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
     0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
     0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
     0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
     0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
     0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
     0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}};
const JpegHuffmanCodes kAcChrominance = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
     0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
     0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18,
     0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44,
     0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63,
     0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
     0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4,
     0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
     0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
     0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}};

// The code's bits sit right-aligned in 'code'. A symbol that the spec does not list keeps length
// 0.
struct HuffmanCode {
    uint16_t code = 0;
    uint8_t length = 0;
};

// Canonical codes: by length, each length counting on from the shorter one's last code, shifted.
std::array<HuffmanCode, 256> BuildCodes(const JpegHuffmanCodes& spec) {
    // Indexed by symbol value, so that EncodeBlock can look codes up directly.
    std::array<HuffmanCode, 256> codes{};
    uint32_t code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        // For kDcLuminance no codes have length 1. Symbol 0 gets 00 at length 2. Symbols 1-5 get
        // 010 through 110 at length 3, and symbol 6 gets 1110 at length 4.
        for (int i = 0; i < spec.counts[length - 1]; ++i, ++code, ++k) {
            codes[spec.symbols[k]] = {static_cast<uint16_t>(code), static_cast<uint8_t>(length)};
        }
        // Doubling after each length makes the next length's codes extend past every prefix used
        // so far.
        code <<= 1;
    }
    return codes;
}

// Entropy-coded bits, most significant first, with a 0x00 stuffed after every 0xFF byte.
class BitWriter {
public:
    // Bytes go straight into the caller's ByteWriter, which must outlive this writer.
    explicit BitWriter(ByteWriter& out) : out_(out) {}
    void Put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            // Bits are shifted in one at a time from the top of 'bits', so the most significant
            // bit goes first.
            byte_ = static_cast<uint8_t>(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8) Emit();
        }
    }
    // Pads the last byte with 1 bits.
    void Flush() {
        // Put emits the byte on the eighth bit, which resets filled_ to 0; on a byte boundary
        // nothing is written.
        while (filled_ != 0)
            Put(1, 1);
    }

private:
    void Emit() {
        out_.U8(byte_);
        // The stuffed zero keeps a data byte of 0xFF from being read as the start of a marker.
        if (byte_ == 0xFF) out_.U8(0);
        byte_ = 0;
        filled_ = 0;
    }
    ByteWriter& out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

// Plane holds one component's samples row-major. Its size is a multiple of 8 in both directions,
// so TransformBlock always reads whole blocks.
struct Plane {
    int width = 0;  // samples, a whole number of blocks
    int height = 0;
    std::vector<float> samples;
    float At(int x, int y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

// quantTable and huffmanTable index the quant vector and EntropyTables. prediction holds the last
// clamped DC value written for this component.
struct Component {
    JpegSampling sampling;
    int quantTable = 0;
    int huffmanTable = 0;
    Plane plane;
    int prediction = 0;
};

// Channels 0-2 are Y, Cb and Cr, with chroma offset by 128; any other channel returns alpha. White
// (255, 255, 255) gives Y 255, Cb 128, Cr 128, since each chroma row of coefficients sums to zero.
float ChannelOf(uint32_t argb, int channel) {
    const float r = RedOf(argb), g = GreenOf(argb), b = BlueOf(argb);
    switch (channel) {
        case 0:
            return 0.299f * r + 0.587f * g + 0.114f * b;
        case 1:
            return -0.168736f * r - 0.331264f * g + 0.5f * b + 128.0f;
        case 2:
            return 0.5f * r - 0.418688f * g - 0.081312f * b + 128.0f;
        default:
            return AlphaOf(argb);
    }
}

// One channel reduced by (sx, sy) box averages over the picture, its edge pixels repeated to
// fill 'width' x 'height' samples.
Plane MakePlane(const RgbImage& image, int channel, int sx, int sy, int width, int height) {
    Plane plane{width, height, std::vector<float>(static_cast<size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int dy = 0; dy < sy; ++dy) {
                for (int dx = 0; dx < sx; ++dx) {
                    // Clamping repeats the last column and row for samples past the picture's
                    // edge.
                    const int px = std::min(x * sx + dx, image.width - 1);
                    const int py = std::min(y * sy + dy, image.height - 1);
                    sum += ChannelOf(image.At(px, py), channel);
                }
            }
            // With sx = sy = 2 each sample is the mean of a 2 × 2 pixel square.
            plane.samples[static_cast<size_t>(y) * width + x] = sum / static_cast<float>(sx * sy);
        }
    }
    return plane;
}

// Quality 50 gives scale 100 and leaves the base steps unchanged, while 75 halves them and 10
// multiplies them by five. At 100 every step rounds to 0 and is clamped to 1, which also keeps
// TransformBlock from dividing by zero. The upper clamp keeps 8-bit tables within 255.
std::array<int, 64> ScaledQuant(int table, int quality, int maximum) {
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> out{};
    const auto& base = JpegExampleQuant(table);
    for (int i = 0; i < 64; ++i)
        out[i] = std::clamp((base[i] * scale + 50) / 100, 1, maximum);
    return out;
}

// Forward DCT of one level-shifted block, quantised, in natural order.
std::array<int, 64> TransformBlock(const Plane& plane, int bx, int by,
                                   const std::array<int, 64>& quant) {
    // Computed once: kCos[x * 8 + u] = cos((2x + 1)uπ/16), shared by the row and column sums.
    static const auto kCos = [] {
        std::array<double, 64> c{};
        for (int x = 0; x < 8; ++x) {
            for (int u = 0; u < 8; ++u)
                c[x * 8 + u] = std::cos((2 * x + 1) * u * std::numbers::pi / 16);
        }
        return c;
    }();
    std::array<int, 64> out{};
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Subtracting 128 centres the 0-255 samples on zero before the transform.
                    sum += (plane.At(bx * 8 + x, by * 8 + y) - 128.0) * kCos[x * 8 + u] *
                           kCos[y * 8 + v];
                }
            }
            // The 1/√2 weight on the zero frequency, together with the factor 0.25, gives the
            // orthonormal DCT. A flat block of 255 sums to 127 × 64 = 8128, giving 0.25 × 0.5 ×
            // 8128 = 1016 for the DC coefficient, which is 64 after dividing by 16 and rounding.
            const double cu = u == 0 ? std::numbers::sqrt2 / 2 : 1.0;
            const double cv = v == 0 ? std::numbers::sqrt2 / 2 : 1.0;
            const double coefficient = 0.25 * cu * cv * sum;
            out[v * 8 + u] = static_cast<int>(std::lround(coefficient / quant[v * 8 + u]));
        }
    }
    return out;
}

// The number of bits in |value|: 0 gives 0, -5 gives 3, 1023 gives 10 and 2047 gives 11.
int SizeOf(int value) {
    int magnitude = std::abs(value), size = 0;
    while (magnitude != 0) {
        magnitude >>= 1;
        ++size;
    }
    return size;
}

// A value's size category's extra bits: the value itself, or value - 1 in 'size' bits when
// negative.
uint32_t ExtraBits(int value, int size) {
    // For -5 with size 3: -5 + 8 - 1 = 2, written 010; +5 is written 101. A leading 0 bit
    // therefore marks a negative value.
    return static_cast<uint32_t>(value < 0 ? value + (1 << size) - 1 : value);
}

// One DC and one AC lookup per table id 0 and 1.
struct EntropyTables {
    std::array<HuffmanCode, 256> dc[2];
    std::array<HuffmanCode, 256> ac[2];
};

void EncodeBlock(BitWriter& bits, const std::array<int, 64>& block, Component& component,
                 const EntropyTables& tables) {
    const auto& dc = tables.dc[component.huffmanTable];
    const auto& ac = tables.ac[component.huffmanTable];
    const auto& zigzag = JpegZigZag();
    const int dcValue = std::clamp(block[0], -2047, 2047);
    const int diff = dcValue - component.prediction;
    // The clamped value is stored, so the next difference is taken from what the decoder's running
    // sum will hold.
    component.prediction = dcValue;
    const int dcSize = SizeOf(diff);
    bits.Put(dc[dcSize].code, dc[dcSize].length);
    if (dcSize > 0) bits.Put(ExtraBits(diff, dcSize), dcSize);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        // The clamp keeps AC sizes at 10 or less.
        const int value = std::clamp(block[zigzag[k]], -1023, 1023);
        if (value == 0) {
            ++run;
            continue;
        }
        // Runs longer than 15 zeros are sent as one 0xF0 symbol per 16 zeros before the nonzero
        // value.
        for (; run > 15; run -= 16)
            bits.Put(ac[0xF0].code, ac[0xF0].length);
        const int size = SizeOf(value);
        // A run of 2 zeros before -3 gives size 2 and symbol 0x22.
        const int symbol = run << 4 | size;
        bits.Put(ac[symbol].code, ac[symbol].length);
        bits.Put(ExtraBits(value, size), size);
        run = 0;
    }
    // Trailing zeros end with symbol 0x00. A nonzero last coefficient leaves run at 0, and then no
    // end symbol is written.
    if (run > 0) bits.Put(ac[0x00].code, ac[0x00].length);
}

void WriteSegment(ByteWriter& out, uint8_t marker, const std::vector<uint8_t>& payload) {
    out.U8(0xFF);
    out.U8(marker);
    // The length counts its own two bytes and the payload, but not the marker.
    out.U16Be(static_cast<uint32_t>(payload.size() + 2));
    out.Bytes(payload);
}

std::vector<uint8_t> App0Payload(const JpegOptions& o) {
    ByteWriter p;
    p.Text("JFIF");
    p.U8(0);
    p.U8(1);  // version 1.01
    p.U8(1);
    p.U8(0);  // no density unit: an aspect ratio
    p.U16Be(1);
    p.U16Be(1);
    p.U8(o.thumbnailWidth);
    p.U8(o.thumbnailHeight);
    // The thumbnail takes three bytes per pixel, all 0x80.
    p.Fill(static_cast<size_t>(o.thumbnailWidth) * o.thumbnailHeight * 3, 0x80);
    return p.Take();
}

void WriteQuantTables(ByteWriter& out, const JpegOptions& o,
                      const std::vector<std::array<int, 64>>& quant) {
    ByteWriter all;
    for (size_t t = 0; t < quant.size(); ++t) {
        ByteWriter p;
        // The high nibble marks 16-bit values; the low nibble is the table id. The 64 values
        // follow in zig-zag order.
        p.U8((o.sixteenBitQuant ? 0x10 : 0) | static_cast<uint32_t>(t));
        for (int k = 0; k < 64; ++k) {
            const int value = quant[t][JpegZigZag()[k]];
            if (!o.sixteenBitQuant) {
                p.U8(value);
            } else if (o.quantLowByteFirst) {
                p.U16(value);
            } else {
                p.U16Be(value);
            }
        }
        // oneDqtSegment gathers every table into one DQT segment; otherwise each table gets a
        // segment of its own.
        if (o.oneDqtSegment) {
            all.Bytes(p.Data());
        } else {
            WriteSegment(out, 0xDB, p.Data());
        }
    }
    if (o.oneDqtSegment) WriteSegment(out, 0xDB, all.Data());
}

void WriteHuffmanTables(ByteWriter& out, const JpegOptions& o, int tableCount) {
    ByteWriter all;
    for (int t = 0; t < tableCount; ++t) {
        for (bool ac : {false, true}) {
            const JpegHuffmanCodes& spec = JpegExampleHuffman(ac, t);
            ByteWriter p;
            // Class 0x10 marks the AC table, and the DC spec of each id is written before its AC
            // spec.
            p.U8((ac ? 0x10 : 0) | t);
            p.Bytes(spec.counts);
            p.Bytes(spec.symbols);
            if (o.oneDhtSegment) {
                all.Bytes(p.Data());
            } else {
                WriteSegment(out, 0xC4, p.Data());
            }
        }
    }
    if (o.oneDhtSegment) WriteSegment(out, 0xC4, all.Data());
}

std::vector<JpegSampling> SamplingOf(const JpegOptions& o) {
    if (!o.sampling.empty()) return o.sampling;
    // The default with three components is 2×2, 1×1, 1×1, which halves the chroma resolution in
    // both directions. Sampling given by the caller is used as it stands.
    std::vector<JpegSampling> sampling(static_cast<size_t>(o.components), JpegSampling{1, 1});
    if (o.components > 1) sampling[0] = {2, 2};
    return sampling;
}

bool ValidSampling(const std::vector<JpegSampling>& sampling, int components, int maxH, int maxV) {
    if (static_cast<int>(sampling.size()) != components) return false;
    int blocks = 0;
    for (const JpegSampling& s : sampling) {
        // Each factor must divide the maximum so that MakePlane's reduction maxH / h is a whole
        // number.
        if (s.h < 1 || s.h > 4 || s.v < 1 || s.v > 4 || maxH % s.h != 0 || maxV % s.v != 0) {
            return false;
        }
        blocks += s.h * s.v;
    }
    // Only an interleaved scan is held to 10 blocks per MCU; 2×2, 1×1, 1×1 uses 6.
    return components == 1 || blocks <= 10;
}

void WriteFrameAndScanHeaders(ByteWriter& out, const RgbImage& image, const JpegOptions& o,
                              const std::vector<Component>& components) {
    ByteWriter frame;
    // The frame header holds 8-bit precision and then height before width. Each component follows
    // as a 1-based id, its sampling byte h << 4 | v, and its quant table id.
    frame.U8(8);
    frame.U16Be(image.height);
    frame.U16Be(image.width);
    frame.U8(static_cast<uint32_t>(components.size()));
    for (size_t i = 0; i < components.size(); ++i) {
        frame.U8(static_cast<uint32_t>(i + 1));
        frame.U8(components[i].sampling.h << 4 | components[i].sampling.v);
        frame.U8(components[i].quantTable);
    }
    WriteSegment(out, o.frameMarker, frame.Data());
    // Huffman tables follow the frame header: two ids when there is colour, one for a single
    // component.
    WriteHuffmanTables(out, o, components.size() > 1 ? 2 : 1);
    if (o.restartInterval > 0) {
        ByteWriter dri;
        dri.U16Be(o.restartInterval);
        WriteSegment(out, 0xDD, dri.Data());
    }
    ByteWriter scan;
    scan.U8(static_cast<uint32_t>(components.size()));
    for (size_t i = 0; i < components.size(); ++i) {
        scan.U8(static_cast<uint32_t>(i + 1));
        // The same table id is used for DC in the high nibble and AC in the low nibble.
        scan.U8(components[i].huffmanTable << 4 | components[i].huffmanTable);
    }
    scan.U8(0);   // spectral selection start
    scan.U8(63);  // spectral selection end
    scan.U8(0);   // successive approximation
    WriteSegment(out, 0xDA, scan.Data());
}

// The data units of one MCU: each component's h x v blocks, left to right, top to bottom. A scan
// of one component is not interleaved: its MCU is a single block, in raster order over the
// blocks that cover the component's own size.
void EncodeScan(ByteWriter& out, const RgbImage& image, const JpegOptions& o,
                std::vector<Component>& components, const std::vector<std::array<int, 64>>& quant,
                int maxH, int maxV) {
    EntropyTables tables;
    for (int t = 0; t < 2; ++t) {
        tables.dc[t] = BuildCodes(JpegExampleHuffman(false, t));
        tables.ac[t] = BuildCodes(JpegExampleHuffman(true, t));
    }
    BitWriter bits(out);
    struct Unit {
        int component, bx, by;
    };
    std::vector<std::vector<Unit>> mcus;
    if (components.size() == 1) {
        const JpegSampling s = components[0].sampling;
        // The component's own size is rounded up. Width 100 with h 1 and maxH 2 gives 50 samples,
        // which covers 7 blocks across.
        const int compW = (image.width * s.h + maxH - 1) / maxH;
        const int compH = (image.height * s.v + maxV - 1) / maxV;
        for (int by = 0; by < (compH + 7) / 8; ++by) {
            for (int bx = 0; bx < (compW + 7) / 8; ++bx)
                mcus.push_back({{0, bx, by}});
        }
    } else {
        // Width 100 with maxH 2 gives (100 + 15) / 16 = 7 MCUs across.
        const int across = (image.width + 8 * maxH - 1) / (8 * maxH);
        const int down = (image.height + 8 * maxV - 1) / (8 * maxV);
        for (int my = 0; my < down; ++my) {
            for (int mx = 0; mx < across; ++mx) {
                std::vector<Unit> units;
                for (size_t c = 0; c < components.size(); ++c) {
                    const JpegSampling s = components[c].sampling;
                    // k walks the component's h × v blocks row by row. A 2×2 component in MCU (1,
                    // 0) gives blocks (2, 0), (3, 0), (2, 1) and (3, 1).
                    for (int k = 0; k < s.h * s.v; ++k) {
                        units.push_back(
                            {static_cast<int>(c), mx * s.h + k % s.h, my * s.v + k / s.h});
                    }
                }
                mcus.push_back(std::move(units));
            }
        }
    }
    int restartNumber = 0;
    for (size_t m = 0; m < mcus.size(); ++m) {
        // Before each restartInterval-th MCU after the first, the bits are padded to a byte and an
        // RST marker is written, with its number cycling 0-7. The DC predictions are then reset so
        // that each interval decodes on its own. With interval 4, markers 0xD0, 0xD1 and 0xD2 come
        // before MCUs 4, 8 and 12.
        if (o.restartInterval > 0 && m > 0 && m % o.restartInterval == 0) {
            bits.Flush();
            out.U8(0xFF);
            out.U8(0xD0 + restartNumber);
            restartNumber = (restartNumber + 1) & 7;
            for (Component& c : components)
                c.prediction = 0;
        }
        for (const Unit& unit : mcus[m]) {
            Component& c = components[unit.component];
            EncodeBlock(bits, TransformBlock(c.plane, unit.bx, unit.by, quant[c.quantTable]), c,
                        tables);
        }
    }
    bits.Flush();
}

}  // namespace

const std::vector<int>& JpegZigZag() {
    // order[k] is the natural index of the k-th coefficient. Diagonal 1 gives 1 then 8, and
    // diagonal 2 gives 16, 9, 2, so the list starts 0, 1, 8, 16, 9, 2.
    static const std::vector<int> order = [] {
        std::vector<int> o;
        for (int s = 0; s < 15; ++s) {
            const int low = std::max(0, s - 7), high = std::min(s, 7);
            // Even diagonals run up and to the right, odd ones down and to the left.
            for (int i = 0; i <= high - low; ++i) {
                const int row = s % 2 == 0 ? high - i : low + i;
                o.push_back(row * 8 + (s - row));
            }
        }
        return o;
    }();
    return order;
}

const std::vector<int>& JpegExampleQuant(int table) {
    static const std::vector<int> luminance(kLuminanceQuant.begin(), kLuminanceQuant.end());
    static const std::vector<int> chrominance(kChrominanceQuant.begin(), kChrominanceQuant.end());
    // Table 0 selects luminance; any other value selects chrominance.
    return table == 0 ? luminance : chrominance;
}

const JpegHuffmanCodes& JpegExampleHuffman(bool ac, int table) {
    // As with the quant tables, table 0 selects luminance and any other id selects chrominance.
    if (ac) return table == 0 ? kAcLuminance : kAcChrominance;
    return table == 0 ? kDcLuminance : kDcChrominance;
}

JpegSegment JpegComment(std::string_view text) {
    // A comment segment (marker 0xFE) whose payload is the text's bytes as given.
    return {0xFE, std::vector<uint8_t>(text.begin(), text.end())};
}

std::vector<uint8_t> WriteJpeg(const RgbImage& image, const JpegOptions& o) {
    // Any other component count, or a size outside 1-65535 (the frame header's 16-bit fields),
    // gives an empty result.
    if ((o.components != 1 && o.components != 3 && o.components != 4) || image.width < 1 ||
        image.height < 1 || image.width > 0xFFFF || image.height > 0xFFFF) {
        return {};
    }
    const std::vector<JpegSampling> sampling = SamplingOf(o);
    int maxH = 1, maxV = 1;
    for (const JpegSampling& s : sampling) {
        maxH = std::max(maxH, s.h);
        maxV = std::max(maxV, s.v);
    }
    if (!ValidSampling(sampling, o.components, maxH, maxV)) return {};

    // Planes cover whole MCUs of the interleaved layout, which also covers a lone component's
    // blocks.
    const int across = (image.width + 8 * maxH - 1) / (8 * maxH);
    const int down = (image.height + 8 * maxV - 1) / (8 * maxV);
    std::vector<Component> components;
    for (int c = 0; c < o.components; ++c) {
        Component component;
        component.sampling = sampling[c];
        // Components 1 and 2 use table 1; component 0 and an alpha component 3 use table 0.
        component.quantTable = component.huffmanTable = (c == 1 || c == 2) ? 1 : 0;
        const JpegSampling s = sampling[c];
        // Width 100 with maxH 2 pads to 7 MCUs. A component with h 2 gets a plane 112 samples
        // wide, one with h 1 gets 56 samples, and the reduction factors are 1 and 2.
        component.plane =
            MakePlane(image, c, maxH / s.h, maxV / s.v, across * s.h * 8, down * s.v * 8);
        components.push_back(std::move(component));
    }
    // 16-bit tables allow steps up to 32767 instead of 255.
    const int maximum = o.sixteenBitQuant ? 32767 : 255;
    std::vector<std::array<int, 64>> quant = {ScaledQuant(0, o.quality, maximum)};
    if (o.components > 1) quant.push_back(ScaledQuant(1, o.quality, maximum));

    ByteWriter out;
    out.U8(0xFF);
    out.U8(0xD8);
    // The caller's segments can go before or after the JFIF segment, in the order given.
    for (const JpegSegment& s : o.segmentsBeforeApp0)
        WriteSegment(out, s.marker, s.payload);
    if (o.jfif) WriteSegment(out, 0xE0, App0Payload(o));
    for (const JpegSegment& s : o.segmentsAfterApp0)
        WriteSegment(out, s.marker, s.payload);
    WriteQuantTables(out, o, quant);
    WriteFrameAndScanHeaders(out, image, o, components);
    EncodeScan(out, image, o, components, quant, maxH, maxV);
    // When endMarker is false, the stream ends right after the padded entropy data.
    if (o.endMarker) {
        out.U8(0xFF);
        out.U8(0xD9);
    }
    return out.Take();
}

}  // namespace testkit
