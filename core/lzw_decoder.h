// The LZW decoder of library members and of the world's texture library: 9- to 13-bit codes,
// least significant bit first, clear code 256, end code 257, at most 8,192 codes.
#pragma once

#include <cstdint>

#include "platform/files.h"

// Packed bytes of a member whose scramble flag is set were combined with this by exclusive or.
constexpr uint8_t kLzwScrambleKey = 0xA5;
// 8,192 bytes of input and the two bytes carried over from the previous block.
constexpr int32_t kLzwWindowSize = 8194;
// 8,192 16-bit prefix codes, then 8,192 suffix bytes at offset 16,384.
constexpr int32_t kLzwTableSize = 24576;
constexpr int32_t kLzwMaxCodes = 8192;

// Decodes one packed stream of 'packedSize' bytes into 'output', which holds 'outputCapacity'
// bytes: from the file's current position, or from 'memorySource' when 'fromMemory' is set.
// 'window' and 'table' are the caller's work buffers of the sizes above. Returns the number of
// bytes written, or -1 when the stream is damaged: it ends without its end code, would write
// past the output, uses a code beyond the next free one or starts with a code that is not a
// byte. The decoder's state lives in this call only.
int32_t LzwDecode(plat::FileHandle file, int32_t packedSize, uint8_t* output,
                  int32_t outputCapacity, uint8_t* window, uint8_t* table,
                  const uint8_t* memorySource, bool fromMemory, bool scramble);
