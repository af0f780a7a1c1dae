// Writes device-independent bitmaps as a module's bitmap resources hold them (the info header,
// the colour table, the rows, each row padded to four bytes), or as .bmp files (the 14-byte
// file header first).
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

struct DibOptions {
    int bits = 24;                  // 1, 4, 8, 24 or 32
    bool topDown = false;           // a negative height: rows stored from the top
    bool fileHeader = false;        // "BM", the file size, two reserved words, the rows' offset
    bool coreHeader = false;        // the 12-byte header with 3-byte colour entries
    std::vector<uint32_t> palette;  // 0x00RRGGBB, for 1, 4 and 8 bits
    bool countColours = true;       // write the palette's size as the colours used (else 0)
    uint32_t compression = 0;
    uint16_t planes = 1;
};

// 'values': per pixel, rows top first: a palette index for 1-8 bits, else 0x00RRGGBB.
std::vector<uint8_t> WriteDib(int width, int height, const std::vector<uint32_t>& values,
                              const DibOptions& options);

}  // namespace testkit
