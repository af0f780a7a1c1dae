// 16-bit canvases.
#pragma once

#include "graphics/true_color_canvas.h"

class Canvas16 final : public TrueColorCanvas<16> {
public:
    Canvas16(int32_t width, int32_t height);
    // Over the caller's pixels, lent for the canvas's life.
    Canvas16(int32_t width, int32_t height, uint8_t* pixels);
    // Over pixels handed to the canvas.
    Canvas16(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels);
    Canvas16(int32_t width, int32_t height, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas16(plat::IDirectDrawSurface* surface);
    Canvas16(const Canvas16& other);
    Canvas16& operator=(const Canvas16& other);

    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height, int32_t* rows,
                                             uint8_t* p) override;
    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height) override;
    // Blue, green, red triples on a 0-255 scale (a TGA colour map), converted by the palette
    // entry format; the palette is replaced by one of first + count entries.
    void SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count) override;
};
