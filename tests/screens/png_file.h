// Reading and writing the tour's pictures as 8-bit RGB PNG files (libpng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace screens {

// Rows top first, three bytes a pixel (red, green, blue).
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    uint32_t At(int x, int y) const {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<uint32_t>(rgb[at]) << 16 | static_cast<uint32_t>(rgb[at + 1]) << 8 |
               rgb[at + 2];
    }
    void Set(int x, int y, uint32_t value) {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        rgb[at] = static_cast<uint8_t>(value >> 16);
        rgb[at + 1] = static_cast<uint8_t>(value >> 8);
        rgb[at + 2] = static_cast<uint8_t>(value);
    }
};

// Any PNG libpng reads, turned into 8-bit RGB; false, with 'error' set, when it cannot be read.
bool ReadPng(const std::filesystem::path& path, RgbPicture& out, std::string& error);
bool WritePng(const std::filesystem::path& path, const RgbPicture& picture);

}  // namespace screens
