// The run-coded sprite record: a 32-byte header, an optional 1,024-byte palette, then one coded
// row per sprite row (u16 skip, u16 count, count palette indices), all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t kSpriteWholeColumns = 0x400;  // runs placed on whole source columns
constexpr uint16_t kSpriteSmallFog = 0x600;      // depth counted three times for small-sprite fog
constexpr size_t kSpriteHeaderBytes = 32;
constexpr size_t kSpritePaletteBytes = 1024;

struct Sprite {
    uint16_t kind = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    const uint8_t* rows = nullptr;  // the first coded row
    size_t rowBytes = 0;            // bytes from rows to the end of the data
};

// One coded row: skip transparent pixels, then count indices at pixels.
struct SpriteRun {
    uint16_t skip = 0;
    uint16_t count = 0;
    const uint8_t* pixels = nullptr;
};

// The header of length bytes at data; false (with a debug line) when it does not fit.
[[nodiscard]] bool ReadSprite(const uint8_t* data, size_t length, Sprite& out);

// Reads the coded row at offset and moves offset past it; false when it runs past the data.
[[nodiscard]] bool ReadSpriteRun(const Sprite& sprite, size_t& offset, SpriteRun& out);
