// Writes TGA pictures: an 18-byte header, the ID field, an optional colour map and the pixels,
// uncompressed (types 1, 2, 3) or run-length packed (types 9, 10, 11), rows stored bottom-up
// or top-down. Invalid combinations give an empty vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/rgb_image.h"

namespace testkit {

struct TgaOptions {
    uint8_t imageType = 2;   // 1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 run-length
    int depth = 24;          // pixel depth in bits: 8, 15, 16, 24 or 32
    bool topDown = false;    // descriptor bit 5: rows stored from the top
    int attributeBits = -1;  // descriptor bits 0-3; -1: 8 for depth 32, 1 for 16, else 0
    std::string id;          // the ID field (at most 255 bytes)
    // A colour map is written (map type 1) when this is non-empty: 0xAARRGGBB entries for the
    // indices first .. first + size - 1. The indexed writer fills it from the palette.
    std::vector<uint32_t> colorMap;
    int colorMapFirst = 0;
    int colorMapEntryBits = 24;  // 15, 16, 24 or 32
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    bool rlePacketsCrossRows = false;  // let run-length packets span a row end
    bool footer = false;               // the 26-byte footer of the newer revision of the format
};

// True-colour (type 2/10) or grey (type 3/11, 8 bits of luminance) from an RGB picture.
std::vector<uint8_t> WriteTga(const RgbImage& image, const TgaOptions& options);

// Colour-mapped (type 1/9, 8-bit indices); the palette becomes the colour map unless the
// options give one.
std::vector<uint8_t> WriteTga(const IndexedImage& image, const TgaOptions& options);

// Pixel values written as they are, (depth + 7) / 8 bytes each, low byte first; rows top first.
std::vector<uint8_t> WriteTgaRaw(int width, int height, const std::vector<uint32_t>& values,
                                 const TgaOptions& options);

// A colour as the 15-bit value the format stores: red, green, blue in bits 10-14, 5-9, 0-4;
// bit 15 carries the alpha's top bit when 'alphaBit' is set.
uint16_t TgaPixel555(uint32_t argb, bool alphaBit);

}  // namespace testkit
