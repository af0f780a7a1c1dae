// The reader of the program's bitmap resources: the input is read as a packed bitmap (or a
// .bmp file) and, when it reads, every pixel made is read back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's length, so that any read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    plat::DibImage image;
    std::string error;
    if (!plat::ReadDib(bytes, image, error)) return 0;
    uint32_t sum = 0;
    for (uint32_t pixel : image.pixels)
        sum += pixel;
    // Read back, so the sum (and every pixel it reads) is not optimised away.
    static volatile uint32_t sink;
    sink = sum;
    return sink == sum ? 0 : 0;
}
