// One-bit canvases: the glyph strips of the bitmap fonts. Pixel addresses are absolute bit
// addresses; rows follow each other with no padding.
#pragma once

#include "graphics/canvas.h"

class Canvas1 final : public Canvas {
public:
    Canvas1(int32_t width, int32_t height);
    Canvas1(int32_t width, int32_t height, uint8_t* pixels);
    Canvas1(int32_t width, int32_t height, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas1(plat::IDirectDrawSurface* surface);
    Canvas1(const Canvas1& other);
    Canvas1& operator=(const Canvas1& other);

    PixelAddr PixelAddress(int32_t x, int32_t y) const override;
    PixelAddr StepLeft(PixelAddr a, int32_t n) const override { return a - n; }
    PixelAddr StepRight(PixelAddr a, int32_t n) const override { return a + n; }
    PixelAddr NextRow(PixelAddr a, int32_t n) const override { return a + pitch - n; }
    uint32_t ReadPixel(PixelAddr a) const override;
    // One-bit canvases have no canvas over a caller's row table.
    using Canvas::CreateCompatible;
    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height) override;
    void SetColorIndex(int32_t i) override;
    uint32_t SetColorRGB(uint8_t red, uint8_t green, uint8_t blue) override;
    uint32_t SetColor(uint32_t rgb) override;
    void GetPaletteEntry(int32_t i, uint8_t out[3]) const override;

    // 1 when 30r + 59g + 11b > 12750.
    static int IsLightColor(uint8_t red, uint8_t green, uint8_t blue);

private:
    void Finish();
};
