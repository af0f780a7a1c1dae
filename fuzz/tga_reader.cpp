// The TGA reader: the input is read as a TGA file's bytes and made into a canvas in every
// palette format, kept (lending the decoded picture's pixels) and handed over (a copy), then drawn
// onto canvases of every depth so that the pixels made are all read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's length, so that any read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    static auto targets = fuzz::CanvasesOfEveryDepth(48, 32);
    // Pictures of millions of pixels are made in one palette format only, to keep runs short.
    const bool large =
        size >= 16 && int64_t{data[12] | data[13] << 8} * (data[14] | data[15] << 8) > (1 << 20);
    for (int32_t format : {15, 16, 18, 24, 32}) {
        if (large && format != 16) continue;
        ImageFile image(bytes.data(), bytes.size(), kImageTga);
        std::unique_ptr<Canvas> own = image.TakeCanvas(format);
        Canvas* kept = image.GetCanvas(format);
        if (own == nullptr || kept == nullptr) return 0;
        for (auto& target : targets)
            if (target->bitsPerPixel == own->bitsPerPixel) target->Blit(-3, -2, own.get());
    }
    return 0;
}
