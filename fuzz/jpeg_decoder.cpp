// The JPEG decoder: the input is decoded as a whole file and, when it gives a picture, made
// into a canvas in every palette format; a picture of moderate size is then read once more
// through the picture pipeline, kept and handed over.
#include <cstdint>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool moderate = false;
    for (int32_t format : {15, 16, 18, 24, 32}) {
        JpegDecoder decoder;
        decoder.DecodeBytes(data, size);
        std::unique_ptr<Canvas> canvas(decoder.MakeCanvas(format));
        moderate = canvas && int64_t{canvas->width} * canvas->height <= (1 << 20);
        // Only grey pictures depend on the format; one decode is enough for the others, and
        // for pictures of millions of pixels.
        if (!canvas || canvas->bitsPerPixel != 8 || !moderate) break;
    }
    if (!moderate) return 0;
    ImageFile image(data, size, kImageJpeg);
    Canvas* kept = image.GetCanvas(16);
    std::unique_ptr<Canvas> own = image.TakeCanvas(16);
    // The pipeline decodes the same bytes the same way.
    if (kept == nullptr || own == nullptr || own->width != kept->width) __builtin_trap();
    return 0;
}
