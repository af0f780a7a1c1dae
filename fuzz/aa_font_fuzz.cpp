// libFuzzer entry point for the anti-aliased font: the input is attached as font data (with
// the magic forced in, so the glyph records are always exercised) and a text of every
// character is drawn, clipped and unclipped, on a small 16-bit canvas. Build with
// -fsanitize=fuzzer,address over the game library.
#include <cstdint>
#include <cstring>

#include "graphics/aa_font.h"
#include "graphics/canvas16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* copy = new uint8_t[size + 4];
    const uint8_t magic[4] = {0xAF, 0x0A, 0xAF, 0x0A};
    std::memcpy(copy, magic, 4);
    if (size > 0) std::memcpy(copy + 4, data, size);
    AAFont font;
    if (!font.Attach(copy, size + 4, 1)) {
        delete[] copy;
        return 0;
    }
    char text[256];
    for (int i = 0; i < 255; ++i)
        text[i] = static_cast<char>(i + 1);
    text[255] = 0;
    Canvas16 canvas(64, 32);
    canvas.color = 0xFFFF;
    for (int clipped = 0; clipped < 2; ++clipped) {
        canvas.clip = clipped ? Rect(5, 3, 40, 20, 0) : Rect(0, 0, 63, 31, 0);
        canvas.penX = clipped ? -10 : 0;
        canvas.penY = clipped ? -2 : 0;
        font.DrawText(&canvas, text, 1);
    }
    return 0;
}
