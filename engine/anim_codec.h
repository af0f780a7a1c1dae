// The codec of the animated textures: canonical Huffman code tables, the unpacking of coded
// bytes into 16-bit symbols, palette runs, and the block drawers that turn symbols into runs of
// 4 x 4 pixel blocks. Each routine takes its inputs as arguments and checks every count against
// the bytes and pixels it was given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/brightness_tables.h"

inline constexpr int kAnimMaxCodeLength = 32;
// Frames larger than this on either side are not animations of the game.
inline constexpr int32_t kAnimMaxSide = 1024;
// The most symbol bytes one 4 x 4 block can use: a run symbol, a mask and sixteen literals.
inline constexpr size_t kAnimMaxBytesPerBlock = 20;

// Frame flags (the top byte of a frame's first word).
inline constexpr uint32_t kFramePalette = 0x01;
inline constexpr uint32_t kFrameImage = 0x02;
inline constexpr uint32_t kFrameCodeTable = 0x40;

// One entry per code length: codes first .. last of that length stand for symbols
// [start, start + last - first] of the table's symbol list. A length without codes has
// last = first - 1.
struct AnimCodeLength {
    int64_t first = 0;
    int64_t last = -1;
    size_t start = 0;
};

// A code's outcome by its first kAnimFastBits bits (fewer when the longest code is shorter): up
// to three symbols whose codes follow one another within those bits. Bits 0-7 hold the length
// of them all, bits 8-11 the first one's length, bits 12-15 twice their number (the bytes they
// unpack to), bits 16-63 the symbols in order (unused ones zero). An entry without symbols is
// kAnimFastNone for a code no symbol has, 0 for a code longer than the bits looked up.
inline constexpr int kAnimFastBits = 11;
inline constexpr uint64_t kAnimFastNone = uint64_t{1} << 12;

struct AnimCodeTable {
    bool present = false;
    int shortest = 0;
    int longest = 0;
    std::array<AnimCodeLength, kAnimMaxCodeLength + 1> lengths{};
    std::vector<uint16_t> symbols;
    // Made by ReadCodeTable; without it each code is walked one length at a time.
    int fastBits = 0;
    std::vector<uint64_t> fast;
    // Every string of bits starts with a code that has a symbol (made by ReadCodeTable).
    bool neverFails = false;
};

// Reads a code table part (the bytes after its size word: Lmin, Lmax, then per length a count
// and the symbols). False, with the table left as it was, when the lengths are not
// 0 <= Lmin <= Lmax <= 32 or the counts run past the part.
[[nodiscard]] bool ReadCodeTable(std::span<const uint8_t> part, AnimCodeTable& table);

// Unpacks coded bytes (32-bit little-endian words, bits taken from the top) into 16-bit symbols
// stored low byte first in 'work'. Stops after the first symbol that needed a word beyond the
// coded bytes (such words read as zeros) or when 'work' is full. The number of bytes written,
// or -1 when a code matches no symbol of the table.
// The table's 'fast' look-up resolves most codes at once; the same symbols without it.
[[nodiscard]] int64_t UnpackSymbols(std::span<const uint8_t> coded, const AnimCodeTable& table,
                                    std::span<uint8_t> work);

// Palette runs: a run count, then per run a signed skip, a signed count (0 means 256) and count
// entries of red, green, blue (0-63, scaled by 4). Each written entry of 'rgb' (256 x 3) gets
// its mark in 'changed'. Positions stay inside 0-255: a skip before entry 0 starts at 0, and a
// run stops at entry 255. False when the runs run past the part.
[[nodiscard]] bool ReadPaletteRuns(std::span<const uint8_t> part, std::array<uint8_t, 768>& rgb,
                                   std::array<bool, 256>& changed);

// The image geometry the drawers work on: 'width' x 'height' pixels (multiples of 4 are used
// whole; a remainder is left alone) at 'pitch' bytes per row.
struct BlockTarget {
    std::span<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// Draws the symbols of one frame (low byte first) as block runs until every block row has been
// done. Runs are clamped to the blocks left. 16-bit drawing looks colours and literals up in
// 'palette'. False when the target is too small for its geometry or the symbols end before the
// last block (the blocks drawn so far stay drawn).
[[nodiscard]] bool DrawBlocks8(std::span<const uint8_t> symbols, const BlockTarget& target);
[[nodiscard]] bool DrawBlocks16(std::span<const uint8_t> symbols, const BlockTarget& target,
                                std::span<const uint16_t, 256> palette);

// The number of blocks a fill symbol covers.
int32_t FillCount(uint16_t symbol);

// A colour packed in the world's 16-bit texture format.
uint16_t PackRgb555(uint8_t r, uint8_t g, uint8_t b);
uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b);
