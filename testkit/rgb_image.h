// The in-memory pictures the test kit's picture writers take: true-colour pixels as
// 0xAARRGGBB, or palette indices with a palette of 0xRRGGBB entries; rows top first.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB

    RgbImage() = default;
    RgbImage(int w, int h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, uint32_t argb) { pixels[static_cast<size_t>(y) * width + x] = argb; }
};

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;  // 0xRRGGBB

    IndexedImage() = default;
    IndexedImage(int w, int h, uint8_t fill = 0)
        : width(w), height(h), indices(static_cast<size_t>(w) * h, fill) {}

    uint8_t At(int x, int y) const { return indices[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, uint8_t index) { indices[static_cast<size_t>(y) * width + x] = index; }
};

inline uint8_t RedOf(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 16);
}
inline uint8_t GreenOf(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 8);
}
inline uint8_t BlueOf(uint32_t argb) {
    return static_cast<uint8_t>(argb);
}
inline uint8_t AlphaOf(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 24);
}

}  // namespace testkit
