// The JPEG decoder: the input is decoded as a whole file and, when it gives a picture, made
// into a canvas in every palette format.
#include <cstdint>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int32_t format : {15, 16, 18, 24, 32}) {
        JpegDecoder decoder;
        decoder.DecodeBytes(data, size);
        std::unique_ptr<Canvas> canvas(decoder.MakeCanvas(format));
        // Only grey pictures depend on the format; one decode is enough for the others, and
        // for pictures of millions of pixels.
        if (!canvas || canvas->bitsPerPixel != 8 ||
            int64_t{canvas->width} * canvas->height > (1 << 20))
            break;
    }
    return 0;
}
