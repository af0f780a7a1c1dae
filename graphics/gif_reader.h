// The GIF reader: the first image of a GIF file (87a or 89a) decoded row by row into 8-bit palette
// indices, with its colour map. Each reader keeps its own state, so any number of GIFs can be
// decoded side by side; one reader decodes one GIF at a time, from Open to Close.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// What GifReader::Open reports; it stays valid until the reader's next Open or its end.
struct GifInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorCount = 0;         // 256 on return from Open
    int32_t aspect = 0;             // the screen descriptor's seventh byte; unused by the game
    uint8_t colorMap[256][3] = {};  // red, green, blue; entries the file does not set keep what
                                    // this reader's previous GIF left (black in a new reader)
};

// A decoded GIF: 8-bit pixels, rows top first, and the 256-entry colour map that belongs to them.
struct GifPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<uint8_t[]> pixels;
    std::array<uint8_t, 3 * 256> colorMap{};  // red, green, blue
};

class GifReader {
public:
    static constexpr int32_t kTableSize = 4096;

    GifReader();
    ~GifReader();
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    // Parses the headers of the 'size' bytes up to the first image and prepares its decoding.
    // Null, with a debug line, when there is no picture: not a GIF, the bytes end or reach the
    // trailer before an image, the code size is outside 2-11, the image is empty or a side is
    // above kMaxPictureSide (graphics/picture_limits.h), or memory runs out.
    GifInfo* Open(const uint8_t* bytes, size_t size);
    // Fills one row of width bytes; called once per row, rows from the top. Pixels past the end
    // of the image data are 255.
    void ReadRow(uint8_t* row);
    // Frees the tables, the stack and the interlace buffer.
    void Close();

    // Open, every row at once, Close: the whole first image of a GIF file's bytes. False, with
    // 'picture' left empty, when Open finds no picture or the pixels cannot be allocated.
    [[nodiscard]] bool DecodePicture(const uint8_t* bytes, size_t size, GifPicture& picture);

    struct State;  // the decoding state, private to the reader's source

private:
    std::unique_ptr<State> state_;
};

// DecodePicture on a reader of its own.
[[nodiscard]] bool DecodeGifPicture(const uint8_t* bytes, size_t size, GifPicture& picture);
