// libFuzzer entry point for the TGA reader: the input is read as a TGA file's bytes and, when
// its header holds, decoded into a canvas whose every pixel is read. Build with
// -fsanitize=fuzzer,address over the graphics library.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFile picture(data, size, kImageTga);
    std::unique_ptr<Canvas> canvas(picture.GetCanvas(ImageFile::kHandOver, 16));
    if (canvas == nullptr) return 0;
    uint32_t sum = 0;
    for (int32_t y = 0; y < canvas->height; ++y)
        for (int32_t x = 0; x < canvas->width; ++x)
            sum += canvas->GetPixel(x, y);
    volatile uint32_t kept = sum;  // every pixel is read, not optimised away
    (void)kept;
    return 0;
}
