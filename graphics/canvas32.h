// 32-bit canvases.
#pragma once

#include "graphics/true_color_canvas.h"

class Canvas32 final : public TrueColorCanvas<32> {
public:
    Canvas32(int32_t width, int32_t height);
    // Over the caller's pixels, lent for the canvas's life.
    Canvas32(int32_t width, int32_t height, uint8_t* pixels);
    // Over pixels handed to the canvas.
    Canvas32(int32_t width, int32_t height, std::unique_ptr<uint8_t[]> pixels);
    Canvas32(int32_t width, int32_t height, int32_t* rowOffsets, uint8_t* pixels);
    explicit Canvas32(plat::IDirectDrawSurface* surface);
    Canvas32(const Canvas32& other);
    Canvas32& operator=(const Canvas32& other);

    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height, int32_t* rows,
                                             uint8_t* p) override;
    std::unique_ptr<Canvas> CreateCompatible(int32_t width, int32_t height) override;
};
