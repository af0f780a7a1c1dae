// Writes Smacker movies ("SMK2") as the format describes them: a 104-byte header (size, frame
// count, frame time, the four tree sizes), a size and a flag byte per frame, the Huffman trees,
// then the frames, each an optional palette chunk followed by its picture. The pictures here
// are the simplest the format has: with every tree but the block-type tree left out and that
// tree giving type 0 alone, each 4 x 4 block is a one-colour block of palette entry 0, so a
// frame shows one colour, set by its palette chunk.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

// A palette colour as the format stores it: 6 bits a component (0-63).
struct SmackerColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The 8-bit value a 6-bit component shows as.
inline uint8_t SmackerComponent(uint8_t six) {
    return static_cast<uint8_t>((six << 2) | (six >> 4));
}

// width and height multiples of 4; one frame per colour, each frame msPerFrame long.
std::vector<uint8_t> WriteSmackerFile(int width, int height, int msPerFrame,
                                      const std::vector<SmackerColor>& frames);

}  // namespace testkit
