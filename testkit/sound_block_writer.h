// Writes compressed sound blocks: a bit writer for hand-built blocks (fields of any width,
// least significant bit first) and an encoder that packs samples with adaptive widths, runs
// and width changes. Written from the block format's description.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace testkit {

// Builds a block field by field. Bit p of the stream is bit p mod 8 of byte p / 8.
class SoundBitWriter {
public:
    // Appends the low 'width' bits of 'value' (1-32).
    void Field(int64_t value, int width);
    // Flags (bit 1 two channels, bit 2 8-bit samples), shift, and channel 0's start.
    void Header(int flags, int shift, int startWidth, int firstSample);
    // Channel 1's start (two-channel blocks).
    void SecondChannel(int startWidth, int firstSample);
    // The escape value -2^(width-1) followed by a control code.
    void Escape(int width) { Field(int64_t{1} << (width - 1), width); }
    void EndCode(int width);                     // escape, control 0, 0
    void RepeatCode(int width, int count);       // escape, control 0, 1, count
    void SetWidthCode(int width, int newWidth);  // escape, control 0, newWidth - 1 (3-16)
    void WidenCode(int width);                   // escape, control 1
    void NarrowCode(int width);                  // escape, control 2
    void LiteralEscape(int width);               // escape, control 3

    size_t BitCount() const { return bits_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    int sampleBits_ = 16;
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

struct SoundEncodeOptions {
    int channels = 1;     // 1 or 2, samples interleaved
    int sampleBits = 16;  // 16, or 8 for unsigned bytes 0-255
    int shift = 0;        // samples are stored shifted right by this, arithmetically
    int startWidth = 4;   // 1-16
    bool useRepeats = true;
};

// Encodes the samples (16-bit values, or 0-255 for 8-bit) into one block that ends with the end
// code. At most 8192 bytes of samples.
std::vector<uint8_t> EncodeSoundBlock(std::span<const int32_t> samples,
                                      const SoundEncodeOptions& options = {});
// What decoding gives back: each sample shifted right then left by the shift, as the 16-bit
// little-endian word or the byte the decoder writes.
std::vector<uint8_t> ExpectedSoundBytes(std::span<const int32_t> samples,
                                        const SoundEncodeOptions& options = {});

// A data chunk's content: each block behind its 4-byte little-endian length.
std::vector<uint8_t> FrameSoundBlocks(const std::vector<std::vector<uint8_t>>& blocks);

}  // namespace testkit
