// 8-bit canvases: palette indices. Decoded 8-bit pictures, animation frames, cached items.
#pragma once

#include "graphics/byte_canvas.h"

class Canvas8 final : public ByteCanvas<1> {
public:
    Canvas8(int32_t width, int32_t height);
    // Over the caller's pixels, lent for the canvas's life.
    Canvas8(int32_t width, int32_t height, uint8_t* pixels);
    // Over pixels handed to the canvas.
    Canvas8(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels);
    // Over the caller's pixels with an own palette set from 256 red, green, blue triples.
    Canvas8(int32_t width, int32_t height, const uint8_t* triples, uint8_t* pixels);
    Canvas8(int32_t width, int32_t height, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas8(plat::IDirectDrawSurface* surface);
    Canvas8(const Canvas8& other);
    Canvas8& operator=(const Canvas8& other);

    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height, int32_t* rows,
                                             uint8_t* p) override;
    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height) override;
    void SetColorIndex(int32_t i) override { color = static_cast<uint32_t>(i) & 0xFF; }
    uint32_t SetColorRGB(uint8_t red, uint8_t green, uint8_t blue) override;
    uint32_t SetColor(uint32_t rgb) override;
    int IsPixelColor(int32_t x, int32_t y) override;
    int IsPixelKey(int32_t x, int32_t y) override;
    void GetPaletteEntry(int32_t i, uint8_t out[3]) const override;
    void SetPaletteEntries(const uint32_t* entries, int32_t first, int32_t count) override;
    void SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count) override;
    // Bitmap text is not drawn on 8-bit canvases.
    void DrawHotKeyText(const char*, int) override {}

    // The index whose colour is nearest by squared distance; the lowest index wins ties.
    // 0 when the canvas has no palette.
    uint32_t FindNearestColor(uint8_t red, uint8_t green, uint8_t blue) const;
    // Grey ramp 0-31, a 6 × 6 × 6 cube 32-247, eight fixed colours; entry format 18.
    void SetDefaultPalette();
};

// Entries 0-255 become the grey of their own index, held in the palette entry format 'format'
// (15, 16, 18, 24 or 32): the palette of grey pictures, whose pixels are grey values.
void SetGreyRampPalette(Canvas8& canvas, int32_t format);
