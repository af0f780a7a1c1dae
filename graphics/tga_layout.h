// Where the parts of a TGA file lie: its 18-byte header read into a native record, checked
// against the length of the data before anything is made from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TgaLayout {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;

    size_t mapOffset = 0;    // the colour map, right after the ID field
    size_t mapBytes = 0;     // 0 without a map
    size_t pixelOffset = 0;  // after the ID field and the map
    size_t pixelBytes = 0;   // width x height x bytes per pixel, unpacked

    int BytesPerPixel() const { return (depth + 7) / 8; }
    size_t MapEntryBytes() const { return (size_t{mapEntryBits} + 7) / 8; }
    bool RunLength() const { return (imageType & 0x08) != 0; }
    bool BottomUp() const { return (descriptor & 0x20) == 0; }
};

constexpr size_t kTgaHeaderBytes = 18;

// Reads the header of 'size' bytes. False, with a debug line, when the data does not hold the
// header, the ID field and the colour map, when the picture is empty or a side is above
// kMaxPictureSide (graphics/picture_limits.h), or when an uncompressed picture's pixels run past
// the end. Nothing is allocated for a picture refused here.
[[nodiscard]] bool ReadTgaLayout(const uint8_t* data, size_t size, TgaLayout& layout);

// Unpacks the run-length packets that follow the pixel offset into layout.pixelBytes bytes.
// False when a packet runs past the end of the data.
[[nodiscard]] bool UnpackTgaRuns(const uint8_t* data, size_t size, const TgaLayout& layout,
                                 std::vector<uint8_t>& pixels);

// The colour map as blue, green, red triples (entries of 15, 16 or 32 bits are converted).
// False when the entry size is none of 15, 16, 24, 32.
[[nodiscard]] bool ReadTgaColorMap(const uint8_t* data, const TgaLayout& layout,
                                   std::vector<uint8_t>& bgr);
