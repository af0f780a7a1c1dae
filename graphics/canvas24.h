// 24-bit canvases.
#pragma once

#include "graphics/true_color_canvas.h"

class Canvas24 final : public TrueColorCanvas<24> {
public:
    Canvas24(int32_t width, int32_t height);
    // Over the caller's pixels, lent for the canvas's life.
    Canvas24(int32_t width, int32_t height, uint8_t* pixels);
    // Over pixels handed to the canvas.
    Canvas24(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels);
    Canvas24(int32_t width, int32_t height, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas24(plat::IDirectDrawSurface* surface);
    Canvas24(const Canvas24& other);
    Canvas24& operator=(const Canvas24& other);

    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height, int32_t* rows,
                                             uint8_t* p) override;
    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height) override;
};
