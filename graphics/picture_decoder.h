// The picture pipeline: one decoder per file format behind one small interface, each giving a
// picture that owns its pixels and the colour map that belongs to them, and the canvases made
// over such a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class Canvas;

enum ImageKind : int32_t { kImageTga = 1, kImageGif = 2, kImageJpeg = 3 };

// A decoded picture: rows of pixels laid out as the canvas of its depth keeps them.
struct Picture {
    int32_t width = 0;  // of the rows (a JPEG's is rounded up to whole blocks)
    int32_t height = 0;
    int32_t shownWidth = 0;  // the picture itself; the canvases are clipped to it
    int32_t shownHeight = 0;
    // 8, 15, 16, 24 or 32; 16 is 5-6-5 (a TGA of 16 bits with a colour map), 15 is 5-5-5.
    int32_t bitsPerPixel = 0;
    bool bottomUp = false;  // row 0 is the picture's bottom row
    std::unique_ptr<uint8_t[]> pixels;
    size_t pixelBytes = 0;
    // The palette: 'mapCount' triples from entry 'mapFirst', as the canvas class's SetPaletteRGB
    // takes them; or, with greyRamp, a grey ramp. Neither: the canvas class's own palette.
    std::vector<uint8_t> map;
    int32_t mapFirst = 0;
    int32_t mapCount = 0;
    bool greyRamp = false;

    // A canvas over the pixels, which it borrows: the picture must outlive it. paletteFormat is
    // the entry format of the canvas's palette (the screen's bits per pixel).
    [[nodiscard]] std::unique_ptr<Canvas> LendCanvas(int32_t paletteFormat);
    // A canvas over a copy of the pixels, which it owns; null when memory runs out.
    [[nodiscard]] std::unique_ptr<Canvas> CopyCanvas(int32_t paletteFormat) const;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // The picture in a whole file's bytes, which stay the caller's. Null, with a debug line,
    // when the bytes hold no picture this program can show or memory runs out.
    [[nodiscard]] virtual std::unique_ptr<Picture> Decode(std::span<const uint8_t> file) = 0;
};

// A new decoder for a kind of ImageKind; null for any other number.
[[nodiscard]] std::unique_ptr<PictureDecoder> MakePictureDecoder(int32_t kind);
