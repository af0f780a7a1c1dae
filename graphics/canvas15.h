// 15-bit canvases.
#pragma once

#include "graphics/true_color_canvas.h"

class Canvas15 final : public TrueColorCanvas<15> {
public:
    Canvas15(int32_t width, int32_t height);
    // Over the caller's pixels, lent for the canvas's life.
    Canvas15(int32_t width, int32_t height, uint8_t* pixels);
    // Over pixels handed to the canvas.
    Canvas15(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels);
    Canvas15(int32_t width, int32_t height, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas15(plat::IDirectDrawSurface* surface);
    Canvas15(const Canvas15& other);
    Canvas15& operator=(const Canvas15& other);

    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height, int32_t* rows,
                                             uint8_t* p) override;
    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height) override;
};
