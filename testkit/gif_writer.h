// Writes GIF pictures (87a or 89a): the screen descriptor with an optional global colour table,
// extensions, one image descriptor with an optional local colour table, plain or interlaced
// rows, and the LZW-coded pixels in data sub-blocks. The LZW pieces are exposed on their own so
// that tests can build damaged code streams.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "testkit/rgb_image.h"

namespace testkit {

struct GifLzwOptions {
    int leadingClears = 1;      // clear codes before the first pixel code
    bool clearWhenFull = true;  // a clear once code 4,095 is defined; else the table stays full
    bool endCode = true;        // false leaves the end code out
};

struct GifExtension {
    uint8_t label = 0;
    std::vector<std::vector<uint8_t>> blocks;  // data sub-blocks, each 1-255 bytes
};

enum class GifColorTable { kGlobal, kLocal, kBoth };

struct GifOptions {
    bool version89a = true;
    GifColorTable table = GifColorTable::kGlobal;
    int tableBits =
        -1;  // the size field: 2 << tableBits entries; -1: smallest that holds the palette
    // With kBoth: the global table's entries (the image's palette goes into the local table).
    std::vector<uint32_t> globalPalette;
    int screenWidth = -1;  // -1: the image's size
    int screenHeight = -1;
    uint16_t left = 0;
    uint16_t top = 0;
    uint8_t background = 0;
    uint8_t aspect = 0;
    bool interlaced = false;
    int codeSize = -1;  // LZW root size 2-11; -1: as many bits as the colour table has (at least 2)
    int codeSizeByte = -1;  // written in place of the root size (a bogus size); -1: the root size
    std::vector<GifExtension> extensions;  // written before the image descriptor
    GifLzwOptions lzw;
    int subBlockSize = 255;  // 1-255
    bool image = true;       // false: no image, the trailer follows the extensions
    bool trailer = true;
};

// The code sequence of the pixels, clear and end codes included.
std::vector<int> GifLzwCodes(const std::vector<uint8_t>& pixels, int codeSize,
                             const GifLzwOptions& options = {});

// Packs codes least significant bit first, each at the width a decoder reads it with: root size + 1
// after a clear, one bit more each time the next free code reaches 2^width, at most 12.
std::vector<uint8_t> GifPackCodes(const std::vector<int>& codes, int codeSize);

// Data sub-blocks of at most 'blockSize' bytes, then the block terminator.
std::vector<uint8_t> GifSubBlocks(const std::vector<uint8_t>& data, int blockSize = 255);

// The display rows in the order an interlaced image stores them.
std::vector<int> GifInterlacedRowOrder(int height);

GifExtension GifGraphicControl(int delayHundredths, int transparentIndex = -1);
GifExtension GifComment(std::string_view text);

std::vector<uint8_t> WriteGif(const IndexedImage& image, const GifOptions& options = {});

}  // namespace testkit
