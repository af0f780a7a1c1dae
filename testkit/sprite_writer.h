// Writes run-coded sprite records: a 32-byte header (kind, width, height, palette flag), an
// optional 1,024-byte palette, then per row u16 skip, u16 count and count palette indices.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

struct SpriteRowSpec {
    uint16_t skip = 0;
    std::vector<uint8_t> indices;
};

struct SpriteSpec {
    uint16_t kind = 0;
    uint16_t width = 0;
    std::vector<SpriteRowSpec> rows;  // the height is the number of rows
    bool withPalette = false;
};

std::vector<uint8_t> WriteSprite(const SpriteSpec& spec);

}  // namespace testkit
