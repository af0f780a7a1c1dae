// libFuzzer entry point for the FLIC decoder: the input is decoded as an animation in memory
// (the FLC type forced in, so the frames are always reached) onto a small canvas whose depth,
// position and scale the first input byte chooses, with and without a background and blending;
// every frame is decoded, then the decoder seeks back. Build with -fsanitize=fuzzer,address
// over the game library (see docs/flic_animations.md).
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "media/flic_decoder.h"

namespace {

std::unique_ptr<Canvas> MakeCanvas(int kind, int32_t w, int32_t h) {
    switch (kind) {
        case 0:
            return std::make_unique<Canvas8>(w, h);
        case 1:
            return std::make_unique<Canvas15>(w, h);
        case 2:
            return std::make_unique<Canvas16>(w, h);
        case 3:
            return std::make_unique<Canvas24>(w, h);
        default:
            return std::make_unique<Canvas32>(w, h);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    std::vector<uint8_t> image(data + 1, data + size);
    if (image.size() >= 6) {
        image[4] = 0x12;
        image[5] = 0xAF;
    }
    const int32_t scales[4] = {256, 256, 512, 160};
    const int32_t x = (choice & 0x20) ? -3 : 2;
    const int32_t y = (choice & 0x40) ? -2 : 1;
    auto target = MakeCanvas(choice % 5, 48, 32);
    auto background = MakeCanvas(choice % 5, 40, 24);
    FlicDecoder decoder(target.get(), std::span<const uint8_t>(image), x, y,
                        scales[(choice >> 3) & 3]);
    if (!decoder.IsValid()) return 0;
    if (choice & 0x80) decoder.SetBackground(background.get());
    if ((choice & 0xA0) == 0xA0) decoder.EnableBlending();
    for (int frame = 0; frame < 64 && decoder.NextFrame() != 0; ++frame) {
    }
    decoder.Seek(1);
    return 0;
}
