// Writes run-coded sprite records: a 32-byte header (kind, width, height, palette flag), an
// optional 1,024-byte palette, then per row u16 skip, u16 count and count palette indices.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

struct SpriteImageRow {
    uint16_t skip = 0;
    std::vector<uint8_t> indices;
};

struct SpriteImage {
    uint16_t kind = 0;
    uint16_t width = 0;
    std::vector<SpriteImageRow> rows;  // the height is the number of rows
    bool withPalette = false;
};

std::vector<uint8_t> WriteSprite(const SpriteImage& spec);

}  // namespace testkit
