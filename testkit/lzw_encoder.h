// An LZW encoder for library members: 8-bit symbols, codes of 9 to 13 bits written least
// significant bit first, clear code 256, end code 257, new codes from 258 up to 8,191.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace testkit {

struct LzwOptions {
    int leadingClears = 0;       // clear codes before the first code
    int doubleClearEvery = 0;    // after this many codes, two clear codes (0: never)
    bool clearWhenFull = false;  // a clear once all 8,192 codes are defined
    bool scramble = false;       // every packed byte combined with the scramble key
    uint8_t scrambleKey = 0xA5;
    bool endCode = true;  // false leaves the end code out (a damaged stream)
};

// The packed bytes of 'data'.
std::vector<uint8_t> LzwEncode(std::string_view data, const LzwOptions& options = {});

// A raw code stream: each code written at the width the decoder reads it with, which starts at
// 9 and grows as the decoder defines codes (one per code after the first following a clear).
std::vector<uint8_t> LzwPackCodes(const std::vector<int>& codes);

}  // namespace testkit
