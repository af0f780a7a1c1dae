// libFuzzer entry point for the JPEG decoder: the input is decoded as a whole file and, when it
// gives a picture, made into a canvas. Build with -fsanitize=fuzzer,address over the game library.
#include <cstdint>
#include <memory>

#include "graphics/canvas.h"
#include "graphics/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JpegDecoder decoder;
    decoder.DecodeBytes(data, size);
    std::unique_ptr<Canvas> canvas(decoder.MakeCanvas(16));
    return 0;
}
