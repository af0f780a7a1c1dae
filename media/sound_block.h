// Compressed sound blocks: every digital sound holds its samples as a sequence of blocks, each
// a 4-byte little-endian length and that many bytes of adaptive-width sample differences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One block decodes to at most this many bytes: the size of a channel's half buffer.
constexpr size_t kSoundBlockMaxBytes = 8192;
// Widest field the 32-bit reads can serve; a wider width, or width 0, ends the block.
constexpr int kSoundMaxFieldWidth = 25;

// Decodes one block into 16-bit little-endian or 8-bit samples at the start of 'destination'
// and returns the bytes written, the first samples included. Bytes past the end of 'block'
// read as zero; writing stops at the end of the destination or at 8192 bytes, whichever comes
// first. The decoder keeps its state per call, so blocks may be decoded on several threads.
size_t DecodeSoundBlock(std::span<const uint8_t> block, std::span<uint8_t> destination);

// Reads the n-bit (1-25) two's-complement field at bit 'bit' of the LSB-first bit stream of
// 'bytes' (bytes past the end read as zero), moves 'bit' past it and notes in 'escape' whether
// it is the escape value, the field whose only set bit is its sign bit.
int32_t ReadSoundField(std::span<const uint8_t> bytes, uint64_t& bit, int n, bool& escape);

// Not called by the game: the decoder's two steps with ordinary arguments, a reader over one
// block with three field widths.
inline constexpr int kSoundFieldWidths = 3;
class SoundFieldReader {
public:
    explicit SoundFieldReader(std::span<const uint8_t> block) : bytes_(block) {}
    // Width 'index' (0-2) becomes 'width' (1-25); false, with nothing changed, for any other.
    bool SetWidth(int width, int index);
    // The next field of width 'index', sign-extended; 0, with nothing read, for an index
    // outside 0-2 or a width not set yet.
    int32_t ReadField(int index);
    // Whether the last field read was the escape value.
    bool Escape() const { return escape_; }

private:
    std::span<const uint8_t> bytes_;
    uint64_t bit_ = 0;
    int widths_[kSoundFieldWidths] = {};
    bool escape_ = false;
};

// One length-prefixed block of a data chunk.
struct SoundBlockSpan {
    std::span<const uint8_t> bytes;  // the block after its length word
    size_t next = 0;                 // offset in the data of the following length word
};

// Reads the length word at 'offset' of 'data' and frames the block after it. Fails with a
// debug line when the word or the block it announces runs past the data.
[[nodiscard]] bool NextSoundBlock(std::span<const uint8_t> data, size_t offset,
                                  SoundBlockSpan& block);
