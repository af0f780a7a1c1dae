// libFuzzer entry point for the GIF reader: the input is decoded as a GIF file's bytes, every
// row read. Build with -fsanitize=fuzzer,address over the reader (see docs/gif_reader.md).
#include <cstddef>
#include <cstdint>

#include "graphics/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GifPicture picture;
    DecodeGifPicture(data, size, picture);
    return 0;
}
