// The LZW decoder of library members and of the world's texture library: 9- to 13-bit codes,
// least significant bit first, clear code 256, end code 257, at most 8,192 codes.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "platform/files.h"

// Packed bytes of a member whose scramble flag is set were combined with this by exclusive or.
constexpr uint8_t kLzwScrambleKey = 0xA5;
constexpr int32_t kLzwMaxCodes = 8192;

// Where a packed stream's bytes come from: a file from its current position, or memory.
struct LzwSource {
    static LzwSource FromFile(plat::FileHandle file, int32_t packedSize, bool scramble = false) {
        return {file, nullptr, false, packedSize, scramble};
    }
    // A span too large for one stream is refused by the decoder.
    static LzwSource FromMemory(std::span<const uint8_t> packed, bool scramble = false) {
        const bool fits = packed.size() <= size_t{std::numeric_limits<int32_t>::max()};
        return {plat::INVALID_HANDLE_VALUE, packed.data(), true,
                fits ? static_cast<int32_t>(packed.size()) : -1, scramble};
    }

    plat::FileHandle file = plat::INVALID_HANDLE_VALUE;
    const uint8_t* memory = nullptr;
    bool inMemory = false;  // then 'memory' is read and 'file' is not
    int32_t packedSize = 0;
    bool scramble = false;
};

// Decodes one packed stream into 'output'. Returns the number of bytes written, or -1 when the
// stream is damaged: it ends without its end code, would write past the output, uses a code
// beyond the next free one or starts with a code that is not a byte. The decoder's state,
// its input window included, lives in this call only.
int32_t LzwDecode(const LzwSource& source, std::span<uint8_t> output);
