/*
 * Decodes a JPEG file held in memory into an 8-bit picture with one interleaved byte per component
 * for each pixel. Run checks the JFIF head, then ReadSegment handles one marker segment at a time.
 * Frame layout, Huffman tables, quantisation tables and the restart interval are kept in members
 * until the scan marker arrives. DecodeImage then walks every MCU: DecodeMcu draws bits through
 * DecodeSymbol and ReceiveExtend (fed by FillBits and NextEntropyByte), and InverseDct and
 * StoreBlock write the samples into image_. The first failure is kept in status_, ends the segment
 * loop and frees the picture; the input bytes are only read during DecodeBytes.
 */
#include "tests/graphics/jpeg_reference_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/debug_log.h"

namespace jpeg_reference {

namespace {

// Without a restart-interval segment the count never runs out in a real picture.
constexpr int32_t kNoRestart = 1048576;

// cos(k pi / 16) x sqrt(2), 1 for k = 0: the scaled transform's input factors.
constexpr float kAan[8] = {1.0f, 1.387039845f, 1.306562965f, 1.175875602f,
                           1.0f, 0.785694958f, 0.541196100f, 0.275899379f};

// Natural (row-major) index of each zig-zag position.
constexpr uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Saturates to 0-255: -3 gives 0, 300 gives 255.
uint8_t ClampSample(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Truncated, then (value + 4) >> 3 and level-shifted. The float is bounded first so that a
// damaged block's huge value cannot make the conversion undefined; the result is the same.
uint8_t DescaleSample(float v) {
    // Example: 100.5 truncates to 100, (100 + 4) >> 3 = 13, plus 128 gives 141.
    const int32_t t = static_cast<int32_t>(std::clamp(v, -65536.0f, 65536.0f));
    return ClampSample(((t + 4) >> 3) + 128);
}

// The inverse transform of one dequantised block: columns first, then rows.
void InverseDct(const int16_t* in, const float* quant, uint8_t* out) {
    // Holds the column pass's outputs in natural order; the row pass reads them back without
    // quantisers, because the quantisers already carry the scale factors.
    float work[64];
    for (int c = 0; c < 8; ++c) {
        const int16_t* s = in + c;
        const float* q = quant + c;
        float* w = work + c;
        // Even part from rows 0, 2, 4 and 6; 1.414213562 is sqrt(2).
        float t0 = s[0] * q[0], t1 = s[16] * q[16], t2 = s[32] * q[32], t3 = s[48] * q[48];
        float t10 = t0 + t2, t11 = t0 - t2;
        float t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
        t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
        // Odd part from rows 1, 3, 5 and 7; it is combined with the even part below.
        float t4 = s[8] * q[8], t5 = s[24] * q[24], t6 = s[40] * q[40], t7 = s[56] * q[56];
        const float z13 = t6 + t5, z10 = t6 - t5, z11 = t4 + t7, z12 = t4 - t7;
        t7 = z11 + z13;
        t11 = (z11 - z13) * 1.414213562f;
        const float z5 = (z10 + z12) * 1.847759065f;
        t10 = 1.082392200f * z12 - z5;
        t12 = -2.613125930f * z10 + z5;
        t6 = t12 - t7, t5 = t11 - t6, t4 = t10 + t5;
        // Output row k and row 7 - k are the sum and the difference of the same even and odd
        // terms.
        w[0] = t0 + t7, w[56] = t0 - t7, w[8] = t1 + t6, w[48] = t1 - t6;
        w[16] = t2 + t5, w[40] = t2 - t5, w[32] = t3 + t4, w[24] = t3 - t4;
    }
    // Same butterflies along each row; each result then goes through DescaleSample, which divides
    // by 8 and adds 128.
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
        o[0] = DescaleSample(t0 + t7), o[7] = DescaleSample(t0 - t7);
        o[1] = DescaleSample(t1 + t6), o[6] = DescaleSample(t1 - t6);
        o[2] = DescaleSample(t2 + t5), o[5] = DescaleSample(t2 - t5);
        o[4] = DescaleSample(t3 + t4), o[3] = DescaleSample(t3 - t4);
    }
}

// Canonical code assignment. False when the counts ask for more codes of a length than the
// length can hold, which would overflow the look-ahead and the symbol index.
bool BuildHuffmanTable(JpegHuffmanTable& t) {
    // Cleared so that prefixes covered by no code of 8 bits or fewer read length 0, which sends
    // DecodeSymbol to its bit-by-bit search.
    std::memset(t.lookLength, 0, sizeof t.lookLength);
    int32_t code = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
        const int32_t n = t.counts[len];
        t.firstCode[len] = code;
        t.firstSymbol[len] = index;
        // -1 marks a length with no codes, so any code read at that length compares greater and
        // the search goes on to the next length.
        t.largestCode[len] = n ? code + n - 1 : -1;
        // Example: three codes of length 1 give 0 + 3 > 2, so the table is refused.
        if (code + n > (1 << len)) return false;
        for (int32_t k = 0; k < n && len <= 8; ++k) {
            // Each code of length len up to 8 fills 2^(8 - len) look-ahead entries: code 2 of
            // length 2 starts at 0x80 and fills 0x80-0xBF.
            const int32_t shift = 8 - len, first = (code + k) << shift;
            for (int32_t p = first; p < first + (1 << shift); ++p) {
                t.lookLength[p] = static_cast<uint8_t>(len);
                t.lookSymbol[p] = t.symbols[index + k];
            }
        }
        // Canonical order: counts[1] = 0 and counts[2] = 3 give codes 00, 01 and 10, then (0 + 3)
        // << 1 = 6, so length 3 starts at 110.
        code = (code + n) << 1;
        index += n;
    }
    t.largestCode[17] = 0xFFFFF;
    return true;
}

}  // namespace

JpegDecoder::JpegDecoder() {
    Reset();
}

JpegDecoder::~JpegDecoder() {
    Free();
}

// Frees any picture left by an earlier decode and clears all parse and decode state, so one
// decoder can serve several DecodeBytes calls.
void JpegDecoder::Reset() {
    Free();
    ownedData_.reset();
    data_ = end_ = pos_ = nullptr;
    std::memset(head_, 0, sizeof head_);
    precision_ = 0;
    width_ = height_ = componentCount_ = 0;
    maxH_ = maxV_ = blocksPerMcu_ = 0;
    mcusAcross_ = mcusDown_ = mcuCount_ = 0;
    std::fill(std::begin(blockMap_), std::end(blockMap_), 0);
    std::fill(std::begin(components_), std::end(components_), JpegComponent{});
    for (JpegHuffmanTable& t : huffman_) {
        t = JpegHuffmanTable{};
        BuildHuffmanTable(t);  // an undefined table decodes every code as symbol 0
    }
    std::memset(quant_, 0, sizeof quant_);
    bitBuffer_ = 0;
    bitCount_ = 0;
    restartInterval_ = 0;
    nextRestart_ = 0xD0;
    markerMet_ = 0;
    // With this count, RestartIfDue does not act unless a restart-interval segment sets a real
    // interval.
    restartsLeft_ = kNoRestart;
    frameSeen_ = 0;
    status_ = kOk;
}

void JpegDecoder::Fail(int32_t status) {
    // Only the first failure is kept and logged; the failures that follow from it leave status_ as
    // it is.
    if (status_ != kOk) return;
    status_ = status;
    DebugPrint(1, "JpegDecoder: status %d at byte %td\n", status,
               pos_ && data_ ? pos_ - data_ : std::ptrdiff_t{0});
}

void JpegDecoder::Free() {
    blocks_.reset();
    delete[] image_;
    image_ = nullptr;
}

// After return, Status() and Image() hold the result, and no member still points into the caller's
// bytes.
void JpegDecoder::DecodeBytes(const uint8_t* data, size_t size) {
    Reset();
    if (data == nullptr || size == 0) {
        Fail(kNoData);
        return;
    }
    data_ = pos_ = data;
    end_ = data + size;
    Run();
    // The coefficient buffer is only needed while decoding MCUs.
    blocks_.reset();
    data_ = end_ = pos_ = nullptr;
    // A failed decode leaves Image() null.
    if (status_ != kOk) Free();
}

bool JpegDecoder::ReadByte(uint8_t& value) {
    // At the end it returns false and leaves value and pos_ unchanged.
    if (pos_ >= end_) return false;
    value = *pos_++;
    return true;
}

bool JpegDecoder::ReadWord(uint16_t& value) {
    if (end_ - pos_ < 2) return false;
    // Big-endian, as all JPEG segment fields are.
    value = static_cast<uint16_t>((pos_[0] << 8) | pos_[1]);
    pos_ += 2;
    return true;
}

void JpegDecoder::Run() {
    // The head is SOI and a 16-byte JFIF APP0; reading resumes right behind it.
    if (end_ - data_ < static_cast<std::ptrdiff_t>(sizeof head_)) {
        Fail(kNotJfif);
        return;
    }
    // Only the four identifier bytes at offset 6 are compared; the first six bytes are copied
    // unchecked.
    std::memcpy(head_, data_, sizeof head_);
    pos_ = data_ + sizeof head_;
    if (std::memcmp(head_ + 6, "JFIF", 4) != 0) {
        Fail(kNotJfif);
        return;
    }
    // Stops when a segment fails or once the scan has been handled.
    while (status_ == kOk && ReadSegment()) {
    }
}

// One segment; false once the scan has been decoded or on an error.
bool JpegDecoder::ReadSegment() {
    uint8_t lead = 0, marker = 0;
    // Fill bytes are not skipped: FF FF reaches the switch with marker FF and fails as an
    // unhandled marker.
    if (!ReadByte(lead) || lead != 0xFF || !ReadByte(marker)) {
        Fail(kMarkerExpected);
        return false;
    }
    switch (marker) {
        case 0xC0:
            ReadFrame();
            break;
        case 0xC4:
            ReadHuffmanTables();
            break;
        case 0xDB:
            ReadQuantTables();
            break;
        case 0xDD:
            ReadRestartInterval();
            break;
        case 0xDA:
            // The scan is the last segment read; this returns false even on success, so Run stops
            // and the bytes after the entropy data are never parsed.
            if (ReadScan()) DecodeImage();
            return false;
        default:
            // These segments are skipped by their length; any other marker stops decoding.
            if (marker == 0xDC || marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF)) {
                SkipSegment();
            } else {
                Fail(kUnhandledMarker);
            }
    }
    return status_ == kOk;
}

// Reads the length and gives the segment's end; a segment that runs past the data is refused.
bool JpegDecoder::SegmentBounds(const uint8_t*& end) {
    uint16_t length = 0;
    // The length counts its own two bytes, so a length of 2 gives an empty segment with end equal
    // to pos_.
    if (!ReadWord(length) || length < 2 || end_ - pos_ < length - 2) {
        Fail(kMarkerExpected);
        return false;
    }
    end = pos_ + (length - 2);
    return true;
}

void JpegDecoder::SkipSegment() {
    const uint8_t* end = nullptr;
    if (SegmentBounds(end)) pos_ = end;
}

void JpegDecoder::ReadFrame() {
    const uint8_t* end = nullptr;
    if (!SegmentBounds(end)) return;
    const uint8_t* p = pos_;
    // The length is rebuilt to include its two bytes so it can be checked against the component
    // count.
    const int32_t length = static_cast<int32_t>(end - p) + 2;
    // 8 is the two length bytes plus six header bytes, plus 3 per component: three components need
    // 17. Because of the first test, p[5] is read only when it lies inside the segment.
    if (length < 8 || length != 8 + 3 * p[5]) {
        Fail(kBadFrame);
        return;
    }
    precision_ = p[0];
    height_ = (p[1] << 8) | p[2];
    width_ = (p[3] << 8) | p[4];
    componentCount_ = p[5];
    if (componentCount_ < 1 || componentCount_ > kMaxComponents) {
        Fail(kBadFrame);
        return;
    }
    for (int32_t i = 0; i < componentCount_; ++i) {
        JpegComponent& c = components_[i];
        // Id, sampling and quantisation table come from the frame; Huffman tables and the
        // prediction are set by the scan.
        c = JpegComponent{p[6 + 3 * i], p[7 + 3 * i], p[8 + 3 * i], 0, 0};
        if (c.quantTable > 1) {
            Fail(kBadQuantTable);
            return;
        }
    }
    // frameSeen_ is set only when the layout passes, so ReadScan refuses a scan after a frame that
    // failed here.
    pos_ = end;
    if (CheckFrameLayout()) frameSeen_ = 1;
}

// The sampling factors, blocks per MCU and size must give a picture the block map and the
// integer upsampling can hold.
bool JpegDecoder::CheckFrameLayout() {
    maxH_ = maxV_ = 1;
    blocksPerMcu_ = 0;
    for (int32_t i = 0; i < componentCount_; ++i) {
        const int32_t h = components_[i].sampling >> 4, v = components_[i].sampling & 15;
        if (h < 1 || h > 4 || v < 1 || v > 4) {
            Fail(kBadFrame);
            return false;
        }
        maxH_ = std::max(maxH_, h);
        maxV_ = std::max(maxV_, v);
        blocksPerMcu_ += h * v;
    }
    // A lone component is coded one block per MCU in raster order whatever its factors say.
    if (componentCount_ == 1) {
        components_[0].sampling = 0x11;
        maxH_ = maxV_ = blocksPerMcu_ = 1;
    }
    bool whole = true;
    for (int32_t i = 0; i < componentCount_; ++i) {
        // Each factor must divide the largest, so StoreBlock's repeat counts are whole: factors 2
        // and 3 fail because 3 % 2 is 1.
        whole = whole && maxH_ % (components_[i].sampling >> 4) == 0 &&
                maxV_ % (components_[i].sampling & 15) == 0;
    }
    // Example: Y at 2x2 with Cb and Cr at 1x1 gives 4 + 1 + 1 = 6 blocks, within the limit of 10.
    if (blocksPerMcu_ > kMaxBlocksPerMcu || !whole || width_ == 0 || height_ == 0) {
        Fail(kBadFrame);
        return false;
    }
    // Rounded up to whole MCUs: width 100 with maxH_ 2 gives 50 samples, so 7 MCUs across and an
    // ImageWidth of 112.
    mcusAcross_ = ((width_ + maxH_ - 1) / maxH_ + 7) / 8;
    mcusDown_ = ((height_ + maxV_ - 1) / maxV_ + 7) / 8;
    mcuCount_ = mcusAcross_ * mcusDown_;
    return true;
}

void JpegDecoder::ReadHuffmanTables() {
    const uint8_t* end = nullptr;
    if (!SegmentBounds(end)) return;
    // One segment may hold several tables; the loop ends at the segment's end or at the first bad
    // table.
    while (pos_ < end && ReadHuffmanTable(end)) {
    }
    if (status_ == kOk) pos_ = end;
}

bool JpegDecoder::ReadHuffmanTable(const uint8_t* end) {
    // The caller's pos_ < end test keeps this byte inside the segment.
    const uint8_t kind = *pos_++;
    const int32_t index = kind & 15;
    if (index > 1) {
        Fail(kBadHuffmanIndex);
        return false;
    }
    // Bit 4 picks the class, 0 for DC and 1 for AC, giving the huffman_ order DC 0, DC 1, AC 0, AC
    // 1; higher bits of the nibble are ignored.
    JpegHuffmanTable& t = huffman_[((kind >> 4) & 1) * 2 + index];
    if (end - pos_ < 16) {
        Fail(kBadHuffmanTable);
        return false;
    }
    int32_t total = 0;
    for (int len = 1; len <= 16; ++len) {
        t.counts[len] = *pos_++;
        total += t.counts[len];
    }
    // 256 is the capacity of symbols.
    if (total > 256 || end - pos_ < total) {
        Fail(kBadHuffmanTable);
        return false;
    }
    std::memcpy(t.symbols, pos_, static_cast<size_t>(total));
    t.symbolCount = total;
    pos_ += total;
    if (!BuildHuffmanTable(t)) {
        Fail(kBadHuffmanTable);
        return false;
    }
    return true;
}

void JpegDecoder::ReadQuantTables() {
    const uint8_t* end = nullptr;
    if (!SegmentBounds(end)) return;
    while (pos_ < end) {
        const uint8_t kind = *pos_++;
        // Any nonzero high nibble is taken as 16-bit entries.
        const int32_t index = kind & 15, wide = kind >> 4;
        if (index > 1) {
            Fail(kBadQuantTable);
            return;
        }
        if (end - pos_ < (wide ? 128 : 64)) {
            Fail(kMarkerExpected);
            return;
        }
        float* q = quant_[index];
        for (int k = 0; k < 64; ++k) {
            // 16-bit entries are stored high byte first, as in every encoder's output.
            const int32_t value = wide ? (pos_[2 * k] << 8) | pos_[2 * k + 1] : pos_[k];
            const int n = kZigZag[k];
            // Stored in natural order with both row and column factors folded in: position 9 (row
            // 1, column 1) becomes value × about 1.924.
            q[n] = static_cast<float>(value) * kAan[n >> 3] * kAan[n & 7];
        }
        pos_ += wide ? 128 : 64;
    }
}

void JpegDecoder::ReadRestartInterval() {
    uint16_t length = 0, interval = 0;
    // This segment always has length 4: two length bytes and the interval.
    if (!ReadWord(length) || length != 4) {
        Fail(kBadRestartInterval);
        return;
    }
    if (!ReadWord(interval)) {
        Fail(kMarkerExpected);
        return;
    }
    restartInterval_ = interval;
    // An interval of 0 turns restarts off.
    restartsLeft_ = interval ? interval : kNoRestart;
    nextRestart_ = 0xD0;
}

bool JpegDecoder::ReadScan() {
    const uint8_t* end = nullptr;
    // The scan needs the frame's components and MCU layout.
    if (!frameSeen_) {
        Fail(kScanBeforeFrame);
        return false;
    }
    if (!SegmentBounds(end)) return false;
    const int32_t length = static_cast<int32_t>(end - pos_) + 2;
    const int32_t count = length > 2 ? pos_[0] : 0;
    // 6 is two length bytes, the count byte and three trailing bytes; each component adds two.
    if (count < 1 || count > 4 || length != 6 + 2 * count) {
        Fail(kBadScan);
        return false;
    }
    if (count > componentCount_) {
        Fail(kScanTooManyComponents);
        return false;
    }
    // Only one interleaved scan is decoded, so it must cover every component of the frame.
    if (count < componentCount_) {
        Fail(kBadScan);
        return false;
    }
    uint32_t seen = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t id = pos_[1 + 2 * i], tables = pos_[2 + 2 * i];
        int32_t c = 0;
        while (c < componentCount_ && components_[c].id != id)
            ++c;
        // A component that matches no frame id, or that is named twice (tracked by the seen
        // bitmask), is refused.
        if (c == componentCount_ || (seen & (1u << c))) {
            Fail(kScanUnknownComponent);
            return false;
        }
        if ((tables >> 4) > 1 || (tables & 15) > 1) {
            Fail(kBadHuffmanIndex);
            return false;
        }
        seen |= 1u << c;
        components_[c].huffTables = tables;
        // Each component's DC prediction starts at 0 at the start of the scan.
        components_[c].dcPrediction = 0;
    }
    pos_ = end;  // spectral selection and successive approximation are not used
    return true;
}

bool JpegDecoder::AllocateBuffers() {
    // Holds only one MCU's coefficients and is reused for every MCU.
    blocks_.reset(new (std::nothrow) int16_t[static_cast<size_t>(blocksPerMcu_) * 64]);
    if (!blocks_) {
        Fail(kNoBlockMemory);
        return false;
    }
    // Sized from the padded MCU dimensions, not width_ and height_, and checked against the cap
    // before allocating.
    const size_t bytes = static_cast<size_t>(ImageWidth()) * static_cast<size_t>(ImageHeight()) *
                         static_cast<size_t>(componentCount_);
    image_ = bytes <= kMaxImageBytes ? new (std::nothrow) uint8_t[bytes] : nullptr;
    if (image_ == nullptr) {
        Fail(kNoPictureMemory);
        return false;
    }
    std::memset(image_, 0, bytes);
    return true;
}

void JpegDecoder::BuildColorTables() {
    for (int i = 0; i < 256; ++i) {
        // Truncated toward zero: Cb 255 gives 127 × 1.772 = 225.04, so 225; Cb 0 gives -226.
        cbBlue_[i] = static_cast<int32_t>((i - 128) * 1.772);
        cbGreen_[i] = static_cast<int32_t>((i - 128) * -0.34414);
        crGreen_[i] = static_cast<int32_t>((i - 128) * -0.71414);
        crRed_[i] = static_cast<int32_t>((i - 128) * 1.402);
    }
}

void JpegDecoder::DecodeImage() {
    // Lists the component of each block position in an MCU, in frame order with h × v entries
    // each: 2x2, 1x1, 1x1 gives 0, 0, 0, 0, 1, 2.
    int32_t n = 0;
    for (int32_t c = 0; c < componentCount_; ++c) {
        const int32_t blocks = (components_[c].sampling >> 4) * (components_[c].sampling & 15);
        for (int32_t b = 0; b < blocks; ++b)
            blockMap_[n++] = c;
    }
    if (!AllocateBuffers()) return;
    BuildColorTables();
    // MCUs are decoded in raster order, the order of the entropy data; damaged entropy data sets
    // no status, so every MCU is still visited.
    for (int32_t y = 0; y < mcusDown_; ++y) {
        for (int32_t x = 0; x < mcusAcross_; ++x)
            DecodeMcu(x, y);
    }
    // With four components only the first three channels are converted; one or two are left as
    // decoded.
    if (componentCount_ >= 3) ConvertColors();
}

void JpegDecoder::RestartIfDue() {
    // Called before each MCU; DecodeMcu counts restartsLeft_ down after each one.
    if (restartsLeft_ != 0) return;
    // If the bit reader has not already taken the marker, the next two bytes are skipped as the
    // marker even when they do not match; only a match advances nextRestart_, such as D0 to D1,
    // and sets markerMet_.
    if (!markerMet_ && end_ - pos_ >= 2) {
        if (pos_[0] == 0xFF && pos_[1] == nextRestart_) {
            nextRestart_ = static_cast<uint8_t>(0xD0 | ((nextRestart_ + 1) & 7));
            markerMet_ = 1;
        }
        pos_ += 2;
    }
    restartsLeft_ = restartInterval_ ? restartInterval_ : kNoRestart;
    // State is reset only when a marker was met; otherwise the bits carry on across the interval.
    if (markerMet_) {
        for (JpegComponent& c : components_)
            c.dcPrediction = 0;
        // Dropping the buffered bits discards the padding before the marker.
        bitBuffer_ = 0;
        bitCount_ = 0;
        markerMet_ = 0;
    }
}

void JpegDecoder::DecodeMcu(int32_t mcuX, int32_t mcuY) {
    // Must be zeroed because DecodeBlock writes only the coefficients it decodes.
    std::memset(blocks_.get(), 0, sizeof(int16_t) * 64 * static_cast<size_t>(blocksPerMcu_));
    RestartIfDue();
    uint8_t samples[64];
    // Counts each component's blocks within this MCU so StoreBlock can place them.
    int32_t blockOfComponent[kMaxComponents] = {};
    for (int32_t b = 0; b < blocksPerMcu_; ++b) {
        const int32_t c = blockMap_[b];
        int16_t* block = blocks_.get() + 64 * b;
        DecodeBlock(block, components_[c]);
        InverseDct(block, quant_[components_[c].quantTable], samples);
        StoreBlock(samples, c, blockOfComponent[c]++, mcuX, mcuY);
    }
    --restartsLeft_;
}

void JpegDecoder::DecodeBlock(int16_t* block, JpegComponent& c) {
    const JpegHuffmanTable& dc = huffman_[c.huffTables >> 4];
    const JpegHuffmanTable& ac = huffman_[2 + (c.huffTables & 15)];
    // DC sizes above 15 cannot come from 8-bit samples: such a difference counts as 0.
    const int32_t dcSize = DecodeSymbol(dc);
    const int32_t diff = dcSize <= 15 ? ReceiveExtend(dcSize) : 0;
    // The prediction is kept in the coefficient's 16 bits, so it never overflows.
    c.dcPrediction = static_cast<int16_t>(c.dcPrediction + diff);
    block[0] = static_cast<int16_t>(c.dcPrediction);
    // Size 0 with run 15 skips 16 zeros; size 0 with any other run ends the block. Symbol 0x32
    // skips 3 zeros, then reads a 2-bit value.
    for (int32_t k = 1; k < 64;) {
        const int32_t symbol = DecodeSymbol(ac);
        const int32_t run = symbol >> 4, size = symbol & 15;
        if (size == 0) {
            if (run != 15) break;
            k += 16;
            continue;
        }
        k += run;
        // A run that goes past position 63 ends the block without writing.
        if (k > 63) break;
        block[kZigZag[k]] = static_cast<int16_t>(ReceiveExtend(size));
        ++k;
    }
}

// A component of sampling h x v in an MCU of H x V repeats each sample H / h across and V / v
// down; its block k lies at column k mod h, row k / h of its blocks.
void JpegDecoder::StoreBlock(const uint8_t* samples, int32_t component, int32_t block, int32_t mcuX,
                             int32_t mcuY) {
    const int32_t h = components_[component].sampling >> 4;
    const int32_t v = components_[component].sampling & 15;
    // Example: Cb at 1x1 in a 2x2 MCU gives sx = sy = 2, so each sample fills 2x2 pixels and the
    // block covers 16x16.
    const int32_t sx = maxH_ / h, sy = maxV_ / v;
    const int32_t bpp = componentCount_;
    const size_t stride = static_cast<size_t>(ImageWidth()) * bpp;
    // Example: block 3 of a 2x2 component sits at column 1, row 1, so x0 is mcuX × 16 + 8.
    const int32_t x0 = mcuX * maxH_ * 8 + (block % h) * 8 * sx;
    const int32_t y0 = mcuY * maxV_ * 8 + (block / h) * 8 * sy;
    uint8_t* row =
        image_ + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) * bpp + component;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t ry = 0; ry < sy; ++ry, row += stride) {
            uint8_t* p = row;
            for (int32_t x = 0; x < 8; ++x) {
                for (int32_t rx = 0; rx < sx; ++rx, p += bpp)
                    *p = samples[8 * y + x];
            }
        }
    }
}

void JpegDecoder::ConvertColors() {
    // The padded pixels past width_ and height_ are converted too.
    const size_t pixels = static_cast<size_t>(ImageWidth()) * ImageHeight();
    const int32_t bpp = componentCount_;
    uint8_t* p = image_;
    for (size_t i = 0; i < pixels; ++i, p += bpp) {
        const int32_t y = p[0], cb = p[1], cr = p[2];
        p[0] = ClampSample(y + cbBlue_[cb]);
        p[1] = ClampSample(y + cbGreen_[cb] + crGreen_[cr]);
        p[2] = ClampSample(y + crRed_[cr]);
    }
}

// The next byte of entropy-coded data. FF 00 is a data FF; the expected restart marker or the
// end of the image is consumed and zero bits follow; FF with anything else keeps the FF and
// drops the other byte. The end of the data feeds zero bits too.
uint8_t JpegDecoder::NextEntropyByte() {
    // Once a marker is met, zeros are fed until RestartIfDue clears markerMet_.
    if (markerMet_ || pos_ >= end_) return 0;
    const uint8_t b = *pos_++;
    // A lone FF at the very end is returned as data.
    if (b != 0xFF || pos_ >= end_) return b;
    const uint8_t next = *pos_++;
    if (next == 0x00) return 0xFF;
    if (next == nextRestart_ || next == 0xD9) {
        nextRestart_ = static_cast<uint8_t>(0xD0 | ((nextRestart_ + 1) & 7));
        markerMet_ = 1;
        return 0;
    }
    return 0xFF;
}

void JpegDecoder::FillBits() {
    // Tops up to at least 24 bits, one byte at a time, so at most 31 bits are live in the 32-bit
    // buffer.
    while (bitCount_ < 24) {
        bitBuffer_ = (bitBuffer_ << 8) | NextEntropyByte();
        bitCount_ += 8;
    }
}

// 'size' (0-15) bits, extended to a signed value.
int32_t JpegDecoder::ReceiveExtend(int32_t size) {
    if (size == 0) return 0;
    FillBits();
    bitCount_ -= size;
    // Example for size 3: bits 010 give 2 < 4, so 2 - 8 + 1 = -5; bits 110 give 6.
    const int32_t v = static_cast<int32_t>((bitBuffer_ >> bitCount_) & ((1u << size) - 1));
    return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
}

int32_t JpegDecoder::DecodeSymbol(const JpegHuffmanTable& t) {
    FillBits();
    // Peeks at the next 8 bits without consuming them.
    uint32_t code = (bitBuffer_ >> (bitCount_ - 8)) & 0xFF;
    if (const int32_t len = t.lookLength[code]) {
        bitCount_ -= len;
        return t.lookSymbol[code];
    }
    // Slow path: all 8 bits are consumed, then the code grows one bit at a time until it is no
    // larger than the largest code of its length.
    bitCount_ -= 8;
    int32_t len = 8;
    do {
        // No code within 16 bits gives symbol 0, with the bits already consumed.
        if (++len > 16) return 0;
        code = (code << 1) | ((bitBuffer_ >> --bitCount_) & 1);
    } while (static_cast<int32_t>(code) > t.largestCode[len]);
    const int32_t index = t.firstSymbol[len] + static_cast<int32_t>(code) - t.firstCode[len];
    // An index outside the table's symbols also gives symbol 0.
    return index >= 0 && index < t.symbolCount ? t.symbols[index] : 0;
}

}  // namespace jpeg_reference
