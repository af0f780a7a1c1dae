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

// One length-prefixed block of a data chunk.
struct SoundBlockSpan {
    std::span<const uint8_t> bytes;  // the block after its length word
    size_t next = 0;                 // offset in the data of the following length word
};

// Reads the length word at 'offset' of 'data' and frames the block after it. Fails with a
// debug line when the word or the block it announces runs past the data.
[[nodiscard]] bool NextSoundBlock(std::span<const uint8_t> data, size_t offset,
                                  SoundBlockSpan& block);
