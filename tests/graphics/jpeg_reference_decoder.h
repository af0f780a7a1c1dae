// The JPEG decoder as it was before its speed work, kept as the reference that the differential
// tests compare the decoder's bytes with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace jpeg_reference {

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
    uint8_t lookLength[256] = {};  // code length of each 8-bit prefix, 0 for none
    uint8_t lookSymbol[256] = {};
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
    };
    static constexpr int kMaxComponents = 4;
    static constexpr int kMaxBlocksPerMcu = 10;
    // Decoded pictures above this many bytes are refused (status 15) before allocating.
    static constexpr size_t kMaxImageBytes = size_t{256} << 20;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Decodes a whole file held in memory; the bytes stay the caller's.
    void DecodeBytes(const uint8_t* data, size_t size);

    // Frees the block buffer and the picture when still held.
    void Free();

    int32_t Status() const { return status_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t ComponentCount() const { return componentCount_; }
    // The picture's layout: component count bytes per pixel, rows of ImageWidth pixels.
    int32_t ImageWidth() const { return mcusAcross_ * maxH_ * 8; }
    int32_t ImageHeight() const { return mcusDown_ * maxV_ * 8; }
    const uint8_t* Image() const { return image_; }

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
    void DecodeMcu(int32_t mcuX, int32_t mcuY);
    void RestartIfDue();
    void DecodeBlock(int16_t* block, JpegComponent& component);
    void StoreBlock(const uint8_t* samples, int32_t component, int32_t block, int32_t mcuX,
                    int32_t mcuY);
    void ConvertColors();

    uint8_t NextEntropyByte();
    void FillBits();
    int32_t ReceiveExtend(int32_t size);
    int32_t DecodeSymbol(const JpegHuffmanTable& table);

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
    uint32_t bitBuffer_ = 0;
    int32_t bitCount_ = 0;
    int32_t restartInterval_ = 0;
    uint8_t nextRestart_ = 0xD0;
    int32_t markerMet_ = 0;
    int32_t restartsLeft_ = 0;
    int32_t frameSeen_ = 0;
    int32_t status_ = kOk;
    uint8_t* image_ = nullptr;  // new[]; handed to the canvas
    int32_t cbBlue_[256] = {};
    int32_t cbGreen_[256] = {};
    int32_t crGreen_[256] = {};
    int32_t crRed_[256] = {};
};

}  // namespace jpeg_reference
