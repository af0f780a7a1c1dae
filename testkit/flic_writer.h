// Writes FLIC animations (FLC, type 0xAF12): the 128-byte header, frames of chunks, and
// encoders for the chunk types the game's animations use: COLOR_256, COLOR_64, BYTE_RUN,
// DELTA_FLC, the own byte-counted delta (type 19), FLI_COPY and BLACK. Packet-level builders
// let tests write exactly the packets they mean; image encoders make whole animations.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace testkit {

struct FlicChunk {
    uint16_t type = 0;
    std::vector<uint8_t> data;  // without the 6-byte chunk header
};

struct FlicFrame {
    std::vector<FlicChunk> chunks;
    uint16_t delay = 0;
};

struct FlicOptions {
    uint16_t type = 0xAF12;
    uint16_t speed = 70;  // milliseconds per frame
    // Written after the counted frames and not counted: the frame back to the first.
    std::optional<FlicFrame> ringFrame;
    // Written in place of the real values when set (damaged files for tests).
    std::optional<uint16_t> frameCountOverride;
    std::optional<uint32_t> frame1Override;
};

std::vector<uint8_t> WriteFlic(uint16_t width, uint16_t height,
                               const std::vector<FlicFrame>& frames,
                               const FlicOptions& options = {});

// One frame as written: 16-byte header and chunks.
std::vector<uint8_t> WriteFlicFrame(const FlicFrame& frame);

// ---- palette chunks ----
struct PalettePacket {
    uint8_t skip = 0;
    std::vector<uint8_t> triples;  // red, green, blue per colour; 256 colours are written as 0
};
// COLOR_256 (8-bit components) or COLOR_64 (6-bit components, type 11).
FlicChunk PaletteChunk(const std::vector<PalettePacket>& packets, bool sixBit = false);
// One packet with every colour of a 768-byte palette.
FlicChunk FullPaletteChunk(const std::vector<uint8_t>& triples, bool sixBit = false);

// ---- BYTE_RUN ----
struct ByteRunPacket {
    bool literal = false;
    std::vector<uint8_t> bytes;  // literal: the pixels (at most 128)
    uint8_t count = 0;           // repeat: pixels (at most 127)
    uint8_t color = 0;           // repeat: the colour
};
FlicChunk ByteRunChunk(const std::vector<std::vector<ByteRunPacket>>& lines);
// A whole image (width x height indices) run-length coded line by line.
FlicChunk ByteRunImage(const std::vector<uint8_t>& pixels, int width, int height);

// ---- DELTA_FLC (type 7) and the byte-counted delta (type 19) ----
struct DeltaPacket {
    uint8_t columnSkip = 0;
    bool repeat = false;
    std::vector<uint8_t> bytes;  // literal pixels: an even count for type 7
    uint8_t first = 0;           // repeat: the two pixels of each word
    uint8_t second = 0;
    uint8_t words = 0;  // repeat: words of two pixels (at most 128)
};
struct DeltaLine {
    uint16_t skipBefore = 0;           // lines skipped before this one
    std::optional<uint8_t> lastPixel;  // the line's last pixel, written after the packets
    std::vector<DeltaPacket> packets;
};
FlicChunk DeltaChunk(const std::vector<DeltaLine>& lines, bool byteCounted = false);
// The changes from 'before' to 'after' (width x height indices each), as type 7 or 19.
FlicChunk DeltaImage(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                     int width, int height, bool byteCounted = false);

// ---- FLI_COPY and BLACK ----
FlicChunk CopyChunk(const std::vector<uint8_t>& pixels);
FlicChunk BlackChunk();

}  // namespace testkit
