#include "graphics/jpeg_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "core/debug_log.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/jpeg_idct.h"
#include "graphics/picture_limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "graphics/picture_bytes.h"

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

// Canonical code assignment. False when the counts ask for more codes of a length than the
// length can hold, which would overflow the look-ahead and the symbol index.
bool BuildHuffmanTable(JpegHuffmanTable& t) {
    std::memset(t.fast, 0, sizeof t.fast);
    std::memset(t.fastAc, 0, sizeof t.fastAc);
    int32_t code = 0, index = 0;
    for (int len = 1; len <= 16; ++len) {
        const int32_t n = t.counts[len];
        t.firstCode[len] = code;
        t.firstSymbol[len] = index;
        t.largestCode[len] = n ? code + n - 1 : -1;
        if (code + n > (1 << len)) return false;
        for (int32_t k = 0; k < n && len <= 9; ++k) {
            const int32_t shift = 9 - len, first = (code + k) << shift;
            for (int32_t p = first; p < first + (1 << shift); ++p)
                t.fast[p] = static_cast<uint16_t>((len << 8) | t.symbols[index + k]);
        }
        code = (code + n) << 1;
        index += n;
    }
    t.largestCode[17] = 0xFFFFF;
    for (int32_t p = 0; p < 512; ++p) {
        const int32_t len = t.fast[p] >> 8, symbol = t.fast[p] & 255;
        const int32_t run = symbol >> 4, size = symbol & 15;
        if (len == 0 || size == 0 || len + size > 9) continue;
        const int32_t v = (p >> (9 - len - size)) & ((1 << size) - 1);
        const int32_t value = v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
        t.fastAc[p] = value * 65536 + (run << 8) + (len << 4) + size;
    }
    return true;
}

// The next eight bytes as one number, the first in the highest bits.
uint64_t LoadBigEndian(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// 'size' (1-15) bits of the window, extended to a signed value.
int32_t Extend(JpegBitReader& in, int32_t size) {
    in.count -= size;
    const int32_t v = static_cast<int32_t>((in.bits >> in.count) & ((1u << size) - 1));
    return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
}

// A symbol whose code is longer than the fast table's 9 bits, or not assigned (symbol 0 after
// at most 16 bits), read as the byte-at-a-time reader did.
int32_t SlowSymbol(JpegBitReader& in, const JpegHuffmanTable& t) {
    uint32_t code = static_cast<uint32_t>(in.bits >> (in.count - 8)) & 0xFF;
    in.count -= 8;
    int32_t len = 8;
    do {
        if (++len > 16) return 0;
        code = (code << 1) | static_cast<uint32_t>((in.bits >> --in.count) & 1);
    } while (static_cast<int32_t>(code) > t.largestCode[len]);
    const int32_t index = t.firstSymbol[len] + static_cast<int32_t>(code) - t.firstCode[len];
    return index >= 0 && index < t.symbolCount ? t.symbols[index] : 0;
}

inline int32_t DecodeSymbol(JpegBitReader& in, const JpegHuffmanTable& t) {
    const uint32_t fast = t.fast[(in.bits >> (in.count - 9)) & 511];
    if (fast) {
        in.count -= static_cast<int32_t>(fast >> 8);
        return static_cast<int32_t>(fast & 255);
    }
    return SlowSymbol(in, t);
}

}  // namespace

JpegDecoder::JpegDecoder() {
    Reset();
}

JpegDecoder::~JpegDecoder() {
    Free();
}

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
    bits_ = JpegBitReader{};
    restartPos_ = nullptr;
    restartNext_ = 0xD0;
    restartInterval_ = 0;
    nextRestart_ = 0xD0;
    markerMet_ = 0;
    restartsLeft_ = kNoRestart;
    frameSeen_ = 0;
    status_ = kOk;
}

void JpegDecoder::Fail(int32_t status) {
    if (status_ != kOk) return;
    status_ = status;
    DebugPrint(1, "JpegDecoder: status %d at byte %td\n", status,
               pos_ && data_ ? pos_ - data_ : std::ptrdiff_t{0});
}

void JpegDecoder::Free() {
    blocks_.reset();
    planes_.reset();
    rowWork_.reset();
    image_.reset();
}

void JpegDecoder::Decode(const char* name, const char* library) {
    std::unique_ptr<uint8_t[]> bytes;
    std::string source;
    const int32_t size = ReadPictureBytes(name, library, bytes, &source);
    DecodeBytes(bytes.get(), static_cast<size_t>(size));
    if (size > 0 && status_ != kOk) NoteBrokenPicture(source, name);
}

void JpegDecoder::DecodeBytes(const uint8_t* data, size_t size) {
    Reset();
    if (data == nullptr || size == 0) {
        Fail(kNoData);
        return;
    }
    data_ = pos_ = data;
    end_ = data + size;
    Run();
    blocks_.reset();
    planes_.reset();
    rowWork_.reset();
    data_ = end_ = pos_ = nullptr;
    if (status_ != kOk) Free();
}

bool JpegDecoder::ReadByte(uint8_t& value) {
    if (pos_ >= end_) return false;
    value = *pos_++;
    return true;
}

bool JpegDecoder::ReadWord(uint16_t& value) {
    if (end_ - pos_ < 2) return false;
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
    std::memcpy(head_, data_, sizeof head_);
    pos_ = data_ + sizeof head_;
    if (std::memcmp(head_ + 6, "JFIF", 4) != 0) {
        Fail(kNotJfif);
        return;
    }
    while (status_ == kOk && ReadSegment()) {
    }
}

// One segment; false once the scan has been decoded or on an error.
bool JpegDecoder::ReadSegment() {
    uint8_t lead = 0, marker = 0;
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
            if (ReadScan()) DecodeImage();
            return false;
        default:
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
    const int32_t length = static_cast<int32_t>(end - p) + 2;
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
        c = JpegComponent{p[6 + 3 * i], p[7 + 3 * i], p[8 + 3 * i], 0, 0};
        if (c.quantTable > 1) {
            Fail(kBadQuantTable);
            return;
        }
    }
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
        whole = whole && maxH_ % (components_[i].sampling >> 4) == 0 &&
                maxV_ % (components_[i].sampling & 15) == 0;
    }
    if (blocksPerMcu_ > kMaxBlocksPerMcu || !whole || width_ == 0 || height_ == 0) {
        Fail(kBadFrame);
        return false;
    }
    if (!PictureSidesFit("JpegDecoder", width_, height_)) {
        Fail(kTooLarge);
        return false;
    }
    mcusAcross_ = ((width_ + maxH_ - 1) / maxH_ + 7) / 8;
    mcusDown_ = ((height_ + maxV_ - 1) / maxV_ + 7) / 8;
    mcuCount_ = mcusAcross_ * mcusDown_;
    return true;
}

void JpegDecoder::ReadHuffmanTables() {
    const uint8_t* end = nullptr;
    if (!SegmentBounds(end)) return;
    while (pos_ < end && ReadHuffmanTable(end)) {
    }
    if (status_ == kOk) pos_ = end;
}

bool JpegDecoder::ReadHuffmanTable(const uint8_t* end) {
    const uint8_t kind = *pos_++;
    const int32_t index = kind & 15;
    if (index > 1) {
        Fail(kBadHuffmanIndex);
        return false;
    }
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
            q[n] = static_cast<float>(value) * kAan[n >> 3] * kAan[n & 7];
        }
        pos_ += wide ? 128 : 64;
    }
}

void JpegDecoder::ReadRestartInterval() {
    uint16_t length = 0, interval = 0;
    if (!ReadWord(length) || length != 4) {
        Fail(kBadRestartInterval);
        return;
    }
    if (!ReadWord(interval)) {
        Fail(kMarkerExpected);
        return;
    }
    restartInterval_ = interval;
    restartsLeft_ = interval ? interval : kNoRestart;
    nextRestart_ = 0xD0;
}

bool JpegDecoder::ReadScan() {
    const uint8_t* end = nullptr;
    if (!frameSeen_) {
        Fail(kScanBeforeFrame);
        return false;
    }
    if (!SegmentBounds(end)) return false;
    const int32_t length = static_cast<int32_t>(end - pos_) + 2;
    const int32_t count = length > 2 ? pos_[0] : 0;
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
        components_[c].dcPrediction = 0;
    }
    pos_ = end;  // spectral selection and successive approximation are not used
    return true;
}

bool JpegDecoder::AllocateBuffers() {
    blocks_.reset(new (std::nothrow) int16_t[static_cast<size_t>(blocksPerMcu_) * 64]);
    size_t planeBytes = 0;
    for (int32_t c = 0; c < componentCount_; ++c) {
        const int32_t h = components_[c].sampling >> 4, v = components_[c].sampling & 15;
        planeStride_[c] = mcusAcross_ * h * 8;
        planeBytes += static_cast<size_t>(planeStride_[c]) * v * 8;
    }
    planes_.reset(new (std::nothrow) uint8_t[planeBytes]);
    // Four widened rows, then four 16-bit colour terms per chroma sample.
    rowWork_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(ImageWidth()) * 12]);
    if (!blocks_ || !planes_ || !rowWork_) {
        Fail(kNoBlockMemory);
        return false;
    }
    std::memset(blocks_.get(), 0, sizeof(int16_t) * 64 * static_cast<size_t>(blocksPerMcu_));
    uint8_t* plane = planes_.get();
    for (int32_t c = 0; c < componentCount_; ++c) {
        plane_[c] = plane;
        plane += static_cast<size_t>(planeStride_[c]) * (components_[c].sampling & 15) * 8;
    }
    const size_t bytes = static_cast<size_t>(ImageWidth()) * static_cast<size_t>(ImageHeight()) *
                         static_cast<size_t>(componentCount_);
    // Every sample is written by the MCU rows, so the picture needs no clearing.
    image_.reset(new (std::nothrow) uint8_t[bytes]);
    if (image_ == nullptr) {
        Fail(kNoPictureMemory);
        return false;
    }
    return true;
}

void JpegDecoder::BuildColorTables() {
    for (int i = 0; i < 256; ++i) {
        cbBlue_[i] = static_cast<int32_t>((i - 128) * 1.772);
        cbGreen_[i] = static_cast<int32_t>((i - 128) * -0.34414);
        crGreen_[i] = static_cast<int32_t>((i - 128) * -0.71414);
        crRed_[i] = static_cast<int32_t>((i - 128) * 1.402);
    }
}

void JpegDecoder::DecodeImage() {
    int32_t n = 0;
    for (int32_t c = 0; c < componentCount_; ++c) {
        const int32_t blocks = (components_[c].sampling >> 4) * (components_[c].sampling & 15);
        for (int32_t b = 0; b < blocks; ++b)
            blockMap_[n++] = c;
    }
    if (!AllocateBuffers()) return;
    BuildColorTables();
    bits_ = JpegBitReader{};
    restartPos_ = pos_;
    restartNext_ = nextRestart_;
    for (int32_t y = 0; y < mcusDown_; ++y) {
        for (int32_t x = 0; x < mcusAcross_; ++x)
            DecodeMcu(x);
        StoreMcuRow(y);
    }
}

// The window reads ahead of where the byte-at-a-time reader stood, which matters only here: a
// restart looks at the bytes that reader had not read yet. So the bytes it had read since the
// last restart are counted again from there (the same marker rules), the window keeps only the
// bits that reader held, and the restart goes on from that state.
void JpegDecoder::Reconcile() {
    JpegBitReader& in = bits_;
    int64_t read = std::max<int64_t>(0, (24 + in.fillMark + 7) >> 3);
    read = std::min(read, in.loaded);
    const uint8_t* p = restartPos_;
    uint8_t next = restartNext_;
    int32_t met = 0;
    for (int64_t left = read; left > 0 && !met && p < end_;) {
        // Bytes other than FF stand for themselves.
        const size_t span = static_cast<size_t>(std::min<int64_t>(left, end_ - p));
        const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, span));
        if (!ff) {
            p += span;
            left -= static_cast<int64_t>(span);
            continue;
        }
        left -= ff - p + 1;
        p = ff + 1;
        if (p >= end_) break;
        const uint8_t after = *p++;
        if (after != 0x00 && (after == next || after == 0xD9)) {
            next = static_cast<uint8_t>(0xD0 | ((next + 1) & 7));
            met = 1;
        }
    }
    const int32_t extra = std::min(static_cast<int32_t>(in.loaded - read), in.count / 8);
    in.bits = extra >= 8 ? 0 : in.bits >> (8 * extra);
    in.count -= 8 * extra;
    pos_ = p;
    nextRestart_ = next;
    markerMet_ = met;
}

void JpegDecoder::RestartIfDue() {
    if (restartsLeft_ != 0) return;
    Reconcile();
    if (!markerMet_ && end_ - pos_ >= 2) {
        if (pos_[0] == 0xFF && pos_[1] == nextRestart_) {
            nextRestart_ = static_cast<uint8_t>(0xD0 | ((nextRestart_ + 1) & 7));
            markerMet_ = 1;
        }
        pos_ += 2;
    }
    restartsLeft_ = restartInterval_ ? restartInterval_ : kNoRestart;
    if (markerMet_) {
        for (JpegComponent& c : components_)
            c.dcPrediction = 0;
        bits_.bits = 0;
        bits_.count = 0;
        markerMet_ = 0;
    }
    bits_.loaded = 0;
    bits_.fillMark = -1000;
    restartPos_ = pos_;
    restartNext_ = nextRestart_;
}

// A component of sampling h x v has its block k at column k mod h, row k / h of its blocks in
// the MCU; the samples go to its plane of the MCU row.
void JpegDecoder::DecodeMcu(int32_t mcuX) {
    RestartIfDue();
    int32_t blockOfComponent[kMaxComponents] = {};
    int16_t* block = blocks_.get();
    for (int32_t b = 0; b < blocksPerMcu_; ++b) {
        const int32_t c = blockMap_[b];
        JpegComponent& component = components_[c];
        const int32_t h = component.sampling >> 4;
        const int32_t k = blockOfComponent[c]++;
        const ptrdiff_t stride = planeStride_[c];
        uint8_t* out = plane_[c] + (k / h) * 8 * stride + (mcuX * h + k % h) * 8;
        const float* quant = quant_[component.quantTable];
        if (DecodeBlock(block, component) == 0) {
            const uint8_t v = JpegDcSample(block[0], quant[0]);
            for (int32_t y = 0; y < 8; ++y)
                std::memset(out + y * stride, v, 8);
        } else {
            JpegInverseDct(block, quant, out, stride);
        }
        std::memset(block, 0, sizeof(int16_t) * 64);
    }
    --restartsLeft_;
}

// Decodes one block into 'block' (all zero on entry); returns the last zig-zag position
// written, 0 when only the first coefficient is.
int32_t JpegDecoder::DecodeBlock(int16_t* block, JpegComponent& c) {
    const JpegHuffmanTable& dc = huffman_[c.huffTables >> 4];
    const JpegHuffmanTable& ac = huffman_[2 + (c.huffTables & 15)];
    // The window in locals, so that it stays in registers; Refill sees it only on its slow way.
    JpegBitReader in = bits_;
    const uint8_t* pos = pos_;
    const uint8_t* const end = end_;
    // Every symbol is read with at least 40 bits in the window: a code and its value need 31,
    // and the byte-at-a-time reader never held more than the window does.
    auto fill = [&]() {
        if (in.count >= 40) return;
        if (!markerMet_ && end - pos >= 8) {
            const int32_t room = (64 - in.count) >> 3;
            const uint64_t word = LoadBigEndian(pos);
            const uint64_t inverted = ~word;
            // A zero byte of ~word marks an FF; only the bytes taken count.
            const uint64_t zero =
                ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) >>
                (64 - 8 * room);
            if (!zero) {
                const uint64_t taken = word >> (64 - 8 * room);
                in.bits = room == 8 ? taken : (in.bits << (8 * room)) | taken;
                in.count += 8 * room;
                in.loaded += room;
                pos += room;
                return;
            }
        }
        pos_ = pos;
        Refill(in);
        pos = pos_;
    };
    fill();
    in.fillMark = 8 * in.loaded - in.count;
    // DC sizes above 15 cannot come from 8-bit samples: such a difference counts as 0.
    const int32_t dcSize = DecodeSymbol(in, dc);
    int32_t diff = 0;
    if (dcSize > 0 && dcSize <= 15) {
        in.fillMark = 8 * in.loaded - in.count;
        diff = Extend(in, dcSize);
    }
    // The prediction is kept in the coefficient's 16 bits, so it never overflows.
    c.dcPrediction = static_cast<int16_t>(c.dcPrediction + diff);
    block[0] = static_cast<int16_t>(c.dcPrediction);
    int32_t last = 0;
    for (int32_t k = 1; k < 64;) {
        fill();
        in.fillMark = 8 * in.loaded - in.count;
        const int32_t fast = ac.fastAc[(in.bits >> (in.count - 9)) & 511];
        if (fast) {
            const int32_t run = (fast >> 8) & 15, size = fast & 15;
            in.count -= (fast >> 4) & 15;
            k += run;
            if (k > 63) break;
            in.fillMark = 8 * in.loaded - in.count;
            in.count -= size;
            block[kZigZag[k]] = static_cast<int16_t>(fast >> 16);
            last = k++;
            continue;
        }
        const int32_t symbol = DecodeSymbol(in, ac);
        const int32_t run = symbol >> 4, size = symbol & 15;
        if (size == 0) {
            if (run != 15) break;
            k += 16;
            continue;
        }
        k += run;
        if (k > 63) break;
        in.fillMark = 8 * in.loaded - in.count;
        block[kZigZag[k]] = static_cast<int16_t>(Extend(in, size));
        last = k++;
    }
    bits_ = in;
    pos_ = pos;
    return last;
}

namespace {

// A row of samples repeated 'repeat' times across, 'width' in all.
const uint8_t* WidenRow(const uint8_t* src, int32_t repeat, int32_t width, uint8_t* into) {
    if (repeat == 1) return src;
    if (repeat == 2) {
        for (int32_t x = 0; x < width / 2; ++x)
            into[2 * x] = into[2 * x + 1] = src[x];
        return into;
    }
    for (int32_t x = 0; x < width; ++x)
        into[x] = src[x / repeat];
    return into;
}

}  // namespace

#if defined(__SSE2__)
namespace {

// Sixteen pixels at a time of three-byte blue, green, red from Y and the colour terms of the
// chroma samples (each used by 'repeat' pixels, 1 or 2): 16-bit sums, packed with unsigned
// saturation, which is the clamp to 0-255. Stops while at least one pixel is left, so that the
// two bytes each 8-byte store writes beyond its six stay inside the row; returns the pixels done.
int32_t StoreColourSse2(const uint8_t* y, const int16_t* blue, const int16_t* green,
                        const int16_t* red, int32_t repeat, uint8_t* out, int32_t width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low3 = _mm_set1_epi64x(0xFFFFFF);
    const __m128i high3 = _mm_set1_epi64x(0xFFFFFF000000);
    auto terms = [&](const int16_t* t, int32_t x, __m128i& lo, __m128i& hi) {
        if (repeat == 2) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x / 2));
            lo = _mm_unpacklo_epi16(v, v), hi = _mm_unpackhi_epi16(v, v);
        } else {
            lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x));
            hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x + 8));
        }
    };
    int32_t x = 0;
    for (; x + 16 < width; x += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        const __m128i yLo = _mm_unpacklo_epi8(luma, zero), yHi = _mm_unpackhi_epi8(luma, zero);
        __m128i lo, hi;
        terms(blue, x, lo, hi);
        const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, lo), _mm_add_epi16(yHi, hi));
        terms(green, x, lo, hi);
        const __m128i g = _mm_packus_epi16(_mm_add_epi16(yLo, lo), _mm_add_epi16(yHi, hi));
        terms(red, x, lo, hi);
        const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, lo), _mm_add_epi16(yHi, hi));
        // Blue, green, red and a zero byte per pixel, then each pair of pixels made six bytes.
        const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i rzLo = _mm_unpacklo_epi8(r, zero), rzHi = _mm_unpackhi_epi8(r, zero);
        const __m128i quads[4] = {_mm_unpacklo_epi16(bgLo, rzLo), _mm_unpackhi_epi16(bgLo, rzLo),
                                  _mm_unpacklo_epi16(bgHi, rzHi), _mm_unpackhi_epi16(bgHi, rzHi)};
        uint8_t* p = out + 3 * x;
        for (const __m128i& q : quads) {
            const __m128i six =
                _mm_or_si128(_mm_and_si128(q, low3), _mm_and_si128(_mm_srli_epi64(q, 8), high3));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), six);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 6), _mm_srli_si128(six, 8));
            p += 12;
        }
    }
    return x;
}

}  // namespace
#endif

// Sums of a sample and a colour term, clamped, by table: index sum + kClampBias.
constexpr int32_t kClampBias = 384;
struct ClampTable {
    uint8_t values[1024];
    constexpr ClampTable() : values() {
        for (int32_t i = 0; i < 1024; ++i)
            values[i] = static_cast<uint8_t>(std::clamp(i - kClampBias, 0, 255));
    }
};
constexpr ClampTable kClamp;

// Writes the picture's rows of MCU row 'mcuY': every component repeated H / h across and V / v
// down, and for three or four components the first three turned from YCbCr into RGB.
void JpegDecoder::StoreMcuRow(int32_t mcuY) {
    const int32_t width = ImageWidth();
    const int32_t bpp = componentCount_;
    const size_t stride = static_cast<size_t>(width) * bpp;
    const int32_t rows = maxV_ * 8;
    // The common layouts (Y at full width, Cb and Cr alike at 1 or 2 across) add the three colour
    // terms of each chroma sample, made once per chroma row; the sums are the tables' own.
    const int32_t chromaRepeat = bpp >= 3 ? maxH_ / (components_[1].sampling >> 4) : 0;
    const bool fastChroma = bpp >= 3 && (components_[0].sampling >> 4) == maxH_ &&
                            components_[1].sampling == components_[2].sampling &&
                            (chromaRepeat == 1 || chromaRepeat == 2);
    int16_t* offsets = reinterpret_cast<int16_t*>(rowWork_.get() + static_cast<size_t>(width) * 4);
    int32_t offsetRow = -1;
    const uint8_t* clamp = kClamp.values + kClampBias;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* out = image_.get() + (static_cast<size_t>(mcuY) * rows + r) * stride;
        const uint8_t* src[kMaxComponents] = {};
        for (int32_t c = 0; c < bpp; ++c) {
            if (fastChroma && (c == 1 || c == 2)) continue;
            const int32_t h = components_[c].sampling >> 4, v = components_[c].sampling & 15;
            const uint8_t* row = plane_[c] + static_cast<size_t>(r / (maxV_ / v)) * planeStride_[c];
            src[c] =
                WidenRow(row, maxH_ / h, width, rowWork_.get() + static_cast<size_t>(c) * width);
        }
        if (bpp == 1) {
            std::memcpy(out, src[0], static_cast<size_t>(width));
            continue;
        }
        if (bpp == 2) {
            for (int32_t x = 0; x < width; ++x) {
                out[2 * x] = src[0][x];
                out[2 * x + 1] = src[1][x];
            }
            continue;
        }
        const uint8_t* yRow = src[0];
        if (fastChroma) {
            const int32_t chromaRow = r / (maxV_ / (components_[1].sampling & 15));
            const int32_t chromaWidth = planeStride_[1];
            int16_t* blue = offsets;
            int16_t* green = offsets + chromaWidth;
            int16_t* red = offsets + 2 * chromaWidth;
            if (chromaRow != offsetRow) {
                const uint8_t* cbRow = plane_[1] + static_cast<size_t>(chromaRow) * planeStride_[1];
                const uint8_t* crRow = plane_[2] + static_cast<size_t>(chromaRow) * planeStride_[2];
                for (int32_t i = 0; i < chromaWidth; ++i) {
                    const int32_t cb = cbRow[i], cr = crRow[i];
                    blue[i] = static_cast<int16_t>(cbBlue_[cb]);
                    green[i] = static_cast<int16_t>(cbGreen_[cb] + crGreen_[cr]);
                    red[i] = static_cast<int16_t>(crRed_[cr]);
                }
                offsetRow = chromaRow;
            }
            int32_t x = 0;
#if defined(__SSE2__)
            if (bpp == 3) x = StoreColourSse2(yRow, blue, green, red, chromaRepeat, out, width);
#endif
            for (; x < width; ++x) {
                const int32_t c = chromaRepeat == 2 ? x >> 1 : x;
                uint8_t* p = out + x * bpp;
                const int32_t y = yRow[x];
                p[0] = clamp[y + blue[c]], p[1] = clamp[y + green[c]], p[2] = clamp[y + red[c]];
            }
        } else {
            const uint8_t* cbRow = src[1];
            const uint8_t* crRow = src[2];
            uint8_t* p = out;
            for (int32_t x = 0; x < width; ++x, p += bpp) {
                const int32_t y = yRow[x], cb = cbRow[x], cr = crRow[x];
                p[0] = clamp[y + cbBlue_[cb]];
                p[1] = clamp[y + cbGreen_[cb] + crGreen_[cr]];
                p[2] = clamp[y + crRed_[cr]];
            }
        }
        if (bpp == 4) {
            for (int32_t x = 0; x < width; ++x)
                out[4 * x + 3] = src[3][x];
        }
    }
}

// The next byte of entropy-coded data. FF 00 is a data FF; the expected restart marker or the
// end of the image is consumed and zero bits follow; FF with anything else keeps the FF and
// drops the other byte. The end of the data feeds zero bits too.
uint8_t JpegDecoder::NextEntropyByte() {
    if (markerMet_ || pos_ >= end_) return 0;
    const uint8_t b = *pos_++;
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

// Fills the window to more than 56 bits: eight bytes at a time while none of them is an FF,
// else one byte through NextEntropyByte.
void JpegDecoder::Refill(JpegBitReader& in) {
    while (in.count <= 56) {
        const int32_t room = (64 - in.count) >> 3;
        if (!markerMet_ && end_ - pos_ >= 8) {
            const uint64_t word = LoadBigEndian(pos_);
            const uint64_t taken = room == 8 ? word : word >> (64 - 8 * room);
            // A zero byte of ~word marks an FF; only the bytes taken count.
            const uint64_t inverted = ~word;
            uint64_t zero = (inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull;
            if (room < 8) zero >>= 64 - 8 * room;
            if (!zero) {
                in.bits = room == 8 ? taken : (in.bits << (8 * room)) | taken;
                in.count += 8 * room;
                in.loaded += room;
                pos_ += room;
                continue;
            }
        }
        in.bits = (in.bits << 8) | NextEntropyByte();
        in.count += 8;
        ++in.loaded;
    }
}

std::unique_ptr<Canvas> JpegDecoder::MakeCanvas(int32_t paletteFormat) {
    if (status_ != kOk || image_ == nullptr) return nullptr;
    const int32_t w = ImageWidth(), h = ImageHeight();
    std::unique_ptr<Canvas> canvas;
    switch (componentCount_) {
        case 1: {
            auto grey = std::make_unique<Canvas8>(w, h, std::move(image_));
            SetGreyRampPalette(*grey, paletteFormat);
            canvas = std::move(grey);
            break;
        }
        case 3:
            canvas = std::make_unique<Canvas24>(w, h, std::move(image_));
            break;
        case 4:
            canvas = std::make_unique<Canvas32>(w, h, std::move(image_));
            break;
        default:
            return nullptr;
    }
    canvas->clip = canvas->clip.Intersect(Rect(0, 0, width_ - 1, height_ - 1, 0));
    return canvas;
}

std::unique_ptr<uint8_t[]> JpegDecoder::TakeImage() {
    if (status_ != kOk) return nullptr;
    return std::move(image_);
}

std::unique_ptr<Canvas> LoadJpegCanvas(const char* name, const char* library,
                                       int32_t paletteFormat) {
    JpegDecoder decoder;
    decoder.Decode(name, library);
    std::unique_ptr<Canvas> canvas =
        decoder.Status() == JpegDecoder::kOk ? decoder.MakeCanvas(paletteFormat) : nullptr;
    decoder.Free();
    return canvas;
}
