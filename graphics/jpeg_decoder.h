// Baseline JFIF pictures: read one whole file or library member, decode it into memory and make a
// canvas of it. Huffman coding, 8-bit samples, one interleaved scan; anything else is refused
// with a status code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class Canvas;

struct JpegComponent {
    uint8_t id = 0;
    uint8_t sampling = 0;    // horizontal in the high nibble, vertical in the low
    uint8_t quantTable = 0;  // 0 or 1
    uint8_t huffTables = 0;  // DC table in the high nibble, AC in the low
    int32_t dcPrediction = 0;
};

// One Huffman table with its decoding tables: lengths 1-16 index the per-length arrays, entry
// 17 of largestCode ends a search.
struct JpegHuffmanTable {
    uint8_t counts[17] = {};
    uint8_t symbols[256] = {};
    int32_t symbolCount = 0;
    int32_t firstCode[18] = {};
    int32_t largestCode[18] = {};
    int32_t firstSymbol[18] = {};
    // Per 9-bit prefix: (code length << 8) | symbol, 0 when the code is longer or unassigned.
    uint16_t fast[512] = {};
    // Per 9-bit prefix, where the code and the value bits behind it both fit in the prefix:
    // (value << 16) | (run << 8) | (code length << 4) | value size; 0 otherwise.
    int32_t fastAc[512] = {};
};

// The entropy-coded bits: a 64-bit window over the bytes as NextEntropyByte gives them, refilled
// several bytes at a time.
struct JpegBitReader {
    uint64_t bits = 0;
    int32_t count = 0;   // valid bits, the next in the highest of them
    int64_t loaded = 0;  // bytes taken into the window since the last restart
    // Bits taken since the last restart when the byte-at-a-time reader would last have
    // refilled (before every symbol and every value); tells how far that reader had read.
    int64_t fillMark = -1000;
};

class JpegDecoder {
public:
    enum : int32_t {
        kOk = 0,
        kNotJfif = 1,
        kScanBeforeFrame = 2,
        kBadFrame = 3,  // also a frame that cannot give a picture (see docs/jpeg_decoder.md)
        kBadScan = 4,
        kScanTooManyComponents = 5,
        kScanUnknownComponent = 6,
        kBadHuffmanIndex = 7,
        kBadHuffmanTable = 8,
        kBadQuantTable = 9,
        kBadRestartInterval = 10,
        kMarkerExpected = 11,
        kUnhandledMarker = 12,
        kNoData = 13,
        kNoBlockMemory = 14,
        kNoPictureMemory = 15,
        kTooLarge = 16,  // a side above kMaxPictureSide (graphics/picture_limits.h)
    };
    static constexpr int kMaxComponents = 4;
    static constexpr int kMaxBlocksPerMcu = 10;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the member 'name' of the library 'library', or without a library the plain file
    // 'name' (else the member of that name in the main picture library), and decodes it.
    void Decode(const char* name, const char* library);
    // Decodes a whole file held in memory; the bytes stay the caller's.
    void DecodeBytes(const uint8_t* data, size_t size);

    // The decoded picture as a canvas of the MCU-rounded size, clipped to the real size, which
    // takes the picture over: Canvas8 (grey ramp palette in 'paletteFormat') for one component,
    // Canvas24 for three, Canvas32 for four. Null without a picture or for other counts.
    [[nodiscard]] std::unique_ptr<Canvas> MakeCanvas(int32_t paletteFormat = 18);
    // The decoded picture's bytes (laid out as Image() describes), handed to the caller; null
    // without a picture.
    [[nodiscard]] std::unique_ptr<uint8_t[]> TakeImage();
    // Frees the block buffer and the picture when still held.
    void Free();

    int32_t Status() const { return status_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t ComponentCount() const { return componentCount_; }
    // The picture's layout: component count bytes per pixel, rows of ImageWidth pixels.
    int32_t ImageWidth() const { return mcusAcross_ * maxH_ * 8; }
    int32_t ImageHeight() const { return mcusDown_ * maxV_ * 8; }
    const uint8_t* Image() const { return image_.get(); }

private:
    void Reset();
    void Fail(int32_t status);
    [[nodiscard]] bool ReadByte(uint8_t& value);
    [[nodiscard]] bool ReadWord(uint16_t& value);
    void Run();
    [[nodiscard]] bool ReadSegment();
    bool SegmentBounds(const uint8_t*& end);
    void ReadFrame();
    bool CheckFrameLayout();
    void ReadHuffmanTables();
    [[nodiscard]] bool ReadHuffmanTable(const uint8_t* end);
    void ReadQuantTables();
    void ReadRestartInterval();
    [[nodiscard]] bool ReadScan();
    void SkipSegment();
    void DecodeImage();
    bool AllocateBuffers();
    void BuildColorTables();
    void DecodeMcu(int32_t mcuX);
    void RestartIfDue();
    void Reconcile();
    int32_t DecodeBlock(int16_t* block, JpegComponent& component);
    void StoreMcuRow(int32_t mcuY);

    uint8_t NextEntropyByte();
    void Refill(JpegBitReader& in);

    std::unique_ptr<uint8_t[]> ownedData_;
    const uint8_t* data_ = nullptr;
    const uint8_t* end_ = nullptr;
    const uint8_t* pos_ = nullptr;
    uint8_t head_[20] = {};
    uint8_t precision_ = 0;
    int32_t height_ = 0;
    int32_t width_ = 0;
    int32_t componentCount_ = 0;
    int32_t maxH_ = 0;
    int32_t maxV_ = 0;
    int32_t blocksPerMcu_ = 0;
    int32_t mcusAcross_ = 0;
    int32_t mcusDown_ = 0;
    int32_t mcuCount_ = 0;
    std::unique_ptr<int16_t[]> blocks_;
    int32_t blockMap_[kMaxBlocksPerMcu] = {};
    JpegComponent components_[kMaxComponents];
    JpegHuffmanTable huffman_[4];  // DC 0, DC 1, AC 0, AC 1
    float quant_[2][64] = {};
    JpegBitReader bits_;
    const uint8_t* restartPos_ = nullptr;  // where the bytes since the last restart began
    uint8_t restartNext_ = 0xD0;           // the marker expected there
    // One MCU row of each component's samples before upsampling.
    std::unique_ptr<uint8_t[]> planes_;
    uint8_t* plane_[kMaxComponents] = {};
    int32_t planeStride_[kMaxComponents] = {};
    std::unique_ptr<uint8_t[]> rowWork_;  // chroma rows widened to the picture's width
    int32_t restartInterval_ = 0;
    uint8_t nextRestart_ = 0xD0;
    int32_t markerMet_ = 0;
    int32_t restartsLeft_ = 0;
    int32_t frameSeen_ = 0;
    int32_t status_ = kOk;
    std::unique_ptr<uint8_t[]> image_;  // handed to a canvas or the caller
    int32_t cbBlue_[256] = {};
    int32_t cbGreen_[256] = {};
    int32_t crGreen_[256] = {};
    int32_t crRed_[256] = {};
};

// Decode, make the canvas when the status is 0, free: a JPEG file or library member (found as
// Decode finds it) as a canvas of its own. Null when the picture cannot be read or decoded.
[[nodiscard]] std::unique_ptr<Canvas> LoadJpegCanvas(const char* name, const char* library,
                                                     int32_t paletteFormat);
