// Addressing shared by the canvases whose pixels are whole bytes (8, 15, 16, 24 and 32 bits).
#pragma once

#include <cstring>

#include "graphics/canvas.h"

// Bytes is the size of one pixel; an address is the integer address of Row(y) plus x × Bytes.
template <int Bytes>
class ByteCanvas : public Canvas {
public:
    PixelAddr PixelAddress(int32_t x, int32_t y) const override {
        return reinterpret_cast<PixelAddr>(Row(y)) +
               static_cast<PixelAddr>(static_cast<intptr_t>(x) * Bytes);
    }
    PixelAddr StepLeft(PixelAddr a, int32_t n) const override {
        return a - static_cast<PixelAddr>(static_cast<intptr_t>(n) * Bytes);
    }
    PixelAddr StepRight(PixelAddr a, int32_t n) const override {
        return a + static_cast<PixelAddr>(static_cast<intptr_t>(n) * Bytes);
    }
    PixelAddr NextRow(PixelAddr a, int32_t n) const override {
        // Expects an address n pixels to the right of some column and returns that column on the
        // next row: it adds pitch minus n × Bytes. With Bytes 3, pitch 960 and n 10, it adds 930.
        return a + static_cast<PixelAddr>(static_cast<intptr_t>(pitch) -
                                          static_cast<intptr_t>(n) * Bytes);
    }
    uint32_t ReadPixel(PixelAddr a) const override {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
        if constexpr (Bytes == 1) return p[0];
        if constexpr (Bytes == 2) return p[0] | (p[1] << 8);
        if constexpr (Bytes == 3) return p[0] | (p[1] << 8) | (p[2] << 16);
        // Four-byte pixels go through memcpy, which avoids an unaligned 32-bit read.
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

protected:
    using Canvas::Canvas;

    // The end of every class constructor: the class's cache, copy ink, and a cleared own buffer.
    void FinishConstruction(bool clear) {
        // The span cache must be set before SetInk runs, since SetInk selects the routine from it.
        spanCache = SpanCacheFor(bitsPerPixel);
        SetInk(InkMode(), -1);
        if (clear) Clear();
    }
};
