// The GIF reader: the first image of a GIF file (87a or 89a) decoded row by row into 8-bit palette
// indices, with its colour map. One GIF is decoded at a time, from Open to Close, on the
// interface thread; the state is process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// What GifReader::Open reports; it stays valid until the next Open.
struct GifInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorCount = 0;         // 256 on return from Open
    int32_t aspect = 0;             // the screen descriptor's seventh byte; unused by the game
    uint8_t colorMap[256][3] = {};  // red, green, blue; entries the file does not set keep theirs
};

class GifReader {
public:
    // Every row holds at most this many pixels: far beyond any picture of the game, and it keeps
    // a damaged size field from asking for gigabytes.
    static constexpr int64_t kMaxPixels = 4096 * 4096;
    static constexpr int32_t kTableSize = 4096;

    // Parses the headers of the 'size' bytes up to the first image and prepares its decoding.
    // Null, with a debug line, when there is no picture: not a GIF, the bytes end or reach the
    // trailer before an image, the code size is outside 2-11, the image is empty or larger than
    // kMaxPixels, or memory runs out.
    static GifInfo* Open(const uint8_t* bytes, size_t size);
    // Fills one row of width bytes; called once per row, rows from the top. Pixels past the end
    // of the image data are 255.
    static void ReadRow(uint8_t* row);
    // Frees the tables, the stack and the interlace buffer.
    static void Close();

    GifReader() = delete;
};

// What the picture loader keeps of a decoded GIF: 8-bit pixels, rows top first, and the reader's
// 256-entry colour map (valid until the next GIF is opened).
struct GifPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> pixels;
    const uint8_t* colorMap = nullptr;
};

// The picture loader's GIF path: decodes the first image of a GIF file's bytes. False, with
// 'picture' left empty, when GifReader::Open finds no picture or the pixels cannot be allocated.
[[nodiscard]] bool DecodeGifPicture(const uint8_t* bytes, size_t size, GifPicture& picture);
