// The readers of bitmaps, the program's own and bitmap files: the input is read as a packed
// bitmap (or a .bmp file) and, when it reads, every pixel made is read back; the same bytes go
// through the readers of a bitmap file's and a bitmap resource's colour table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/direct_draw.h"
#include "platform/gdi.h"
#include "windows/dd_video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's length, so that any read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    uint32_t sum = 0;
    plat::PALETTEENTRY entries[256];
    if (ReadBitmapFilePalette(bytes.data(), bytes.size(), entries)) sum += entries[255].red;
    if (ReadBitmapResourcePalette(bytes.data(), bytes.size(), entries)) sum += entries[255].blue;
    plat::DibImage image;
    std::string error;
    if (plat::ReadDib(bytes, image, error)) {
        for (uint32_t pixel : image.pixels)
            sum += pixel;
    }
    // Read back, so the sum (and every pixel it reads) is not optimised away.
    static volatile uint32_t sink;
    sink = sum;
    return sink == sum ? 0 : 0;
}
