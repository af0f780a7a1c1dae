// Writes Smacker movies ("SMK2") as the format describes them: a 104-byte header (size, frame
// count, frame time, the largest sound chunk and the rate and kind of each of the seven sound
// tracks, the four tree sizes), a size and a flag byte per frame, the Huffman trees, then the
// frames, each an optional palette chunk, a chunk per sound track that has sound in it, and the
// picture. The pictures here are the simplest the format has: with every tree but the
// block-type tree left out and that tree giving type 0 alone, each 4 x 4 block is a one-colour
// block of palette entry 0, so a frame shows one colour, set by its palette chunk.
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

// One sound track: its samples frame by frame, channels interleaved (left first). 8-bit samples
// are 0-255 (128 silent), 16-bit ones signed. A frame with no samples has no chunk.
struct SmackerTrack {
    int index = 0;  // 0-6
    uint32_t rate = 22050;
    int channels = 1;  // 1 or 2
    int bits = 16;     // 8 or 16
    // The format's packed sound (Huffman-coded differences from a first sample per channel)
    // rather than the plain samples.
    bool packed = false;
    std::vector<std::vector<int16_t>> frames;
};

// width and height multiples of 4; one frame per colour. frameTime is the header's field:
// milliseconds a frame when positive, hundredths of a millisecond when negative, 0 for the
// format's default of ten frames a second. With ringFrame the header's flag bit 0 is set and one
// more frame, the first frame's picture again, follows the counted ones.
std::vector<uint8_t> WriteSmackerFile(int width, int height, int frameTime,
                                      const std::vector<SmackerColor>& frames,
                                      const std::vector<SmackerTrack>& tracks = {},
                                      bool ringFrame = false);

// A movie that moves: each frame a palette (6-bit components; entries past its end black) and a
// palette index for every 4 x 4 block, row by row ((width / 4) x (height / 4)). The pictures
// are written as runs of one-colour blocks and, after the first frame, runs of blocks left as
// the frame before had them, under a block-type tree that holds every run the movie uses.
struct SmackerBlockFrame {
    std::vector<SmackerColor> palette;
    std::vector<uint8_t> blocks;
};
std::vector<uint8_t> WriteSmackerBlockMovie(int width, int height, int frameTime,
                                            const std::vector<SmackerBlockFrame>& frames);

// The bytes of one packed sound chunk (after the chunk's own length field) for the samples.
std::vector<uint8_t> PackSmackerSound(const std::vector<int16_t>& samples, int channels, int bits);

}  // namespace testkit
