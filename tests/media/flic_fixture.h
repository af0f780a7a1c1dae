// Shared helpers of the FLIC tests: canvases of every depth, pixel values written and read
// directly, the colours of a test palette in every format, and small animations.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "testkit/flic_writer.h"

namespace flictest {

inline std::unique_ptr<Canvas> MakeCanvas(int bits, int32_t w, int32_t h) {
    switch (bits) {
        case 8:
            return std::make_unique<Canvas8>(w, h);
        case 15:
            return std::make_unique<Canvas15>(w, h);
        case 16:
            return std::make_unique<Canvas16>(w, h);
        case 24:
            return std::make_unique<Canvas24>(w, h);
        default:
            return std::make_unique<Canvas32>(w, h);
    }
}

inline int BytesOf(int bits) {
    return bits == 8 ? 1 : bits <= 16 ? 2 : bits == 24 ? 3 : 4;
}

inline uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.PixelAddress(x, y));
    uint32_t v = 0;
    for (int i = 0; i < BytesOf(c.bitsPerPixel); ++i)
        v |= uint32_t{p[i]} << (8 * i);
    return v;
}

inline void Put(Canvas& c, int32_t x, int32_t y, uint32_t v) {
    auto* p = reinterpret_cast<uint8_t*>(c.PixelAddress(x, y));
    for (int i = 0; i < BytesOf(c.bitsPerPixel); ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Every pixel gets a value of its own, within the format's colour bits.
inline void FillDistinct(Canvas& c, uint32_t seed) {
    const uint32_t mask = c.bitsPerPixel == 8    ? 0xFF
                          : c.bitsPerPixel == 15 ? 0x7FFF
                          : c.bitsPerPixel == 16 ? 0xFFFF
                                                 : 0xFFFFFF;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            Put(c, x, y, (seed + 977u * static_cast<uint32_t>(y * c.width + x)) & mask);
}

// The test palette: colour i has these 8-bit components.
inline uint8_t Red(int i) {
    return static_cast<uint8_t>(i * 7 + 3);
}
inline uint8_t Green(int i) {
    return static_cast<uint8_t>(255 - i);
}
inline uint8_t Blue(int i) {
    return static_cast<uint8_t>(i * 29 + 11);
}

inline std::vector<uint8_t> TestPalette() {
    std::vector<uint8_t> triples;
    for (int i = 0; i < 256; ++i) {
        triples.push_back(Red(i));
        triples.push_back(Green(i));
        triples.push_back(Blue(i));
    }
    return triples;
}

// The pixel value of 8-bit components in a format, as the format's conversion rule says.
inline uint32_t Encode(int bits, uint32_t r, uint32_t g, uint32_t b) {
    switch (bits) {
        case 15:
            return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        case 16:
            return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        default:
            return (r << 16) | (g << 8) | b;
    }
}

// What index i of the test palette looks like on a canvas of 'bits' (8 bits: the index).
inline uint32_t Expected(int bits, int i) {
    if (bits == 8) return static_cast<uint32_t>(i);
    return Encode(bits, Red(i), Green(i), Blue(i));
}

inline uint32_t Halved(int bits, uint32_t v) {
    switch (bits) {
        case 15:
            return (v >> 1) & 0x3DEF;
        case 16:
            return (v >> 1) & 0x7BEF;
        default:
            return (v >> 1) & 0x7F7F7F;
    }
}

// A one-frame animation: the test palette and the given chunk.
inline std::vector<uint8_t> OneFrame(uint16_t w, uint16_t h, testkit::FlicChunk chunk) {
    return testkit::WriteFlic(
        w, h, {testkit::FlicFrame{{testkit::FullPaletteChunk(TestPalette()), std::move(chunk)}}});
}

inline std::vector<uint8_t> Image(int w, int h, uint32_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(2 + (seed + i * 37 + (i / 5) * 11) % 250);
    return pixels;
}

}  // namespace flictest
