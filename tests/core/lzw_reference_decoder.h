// LzwDecode as it was before its speed work, for the differential tests.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace lzw_reference {

// Its work buffers: 8,192 bytes of input and two carried over; 8,192 16-bit prefix codes, then
// 8,192 suffix bytes.
constexpr int32_t kWindowSize = 8194;
constexpr int32_t kTableSize = 24576;

int32_t ReferenceLzwDecode(plat::FileHandle file, int32_t packedSize, uint8_t* output,
                           int32_t outputCapacity, uint8_t* window, uint8_t* table,
                           const uint8_t* memorySource, bool fromMemory, bool scramble);

}  // namespace lzw_reference
