// libFuzzer entry point for the animated textures (.ATM): the input is parsed as a file of a
// palettised world and of an RGB565 world, and every animation that passes has up to 64 of its
// frames decoded into a texture of its own size. Build with -fsanitize=fuzzer,address (see
// docs/animated_textures.md).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "engine/anim_texture.h"

namespace {

void DecodeEvery(AnimTextureSet& set) {
    const BrightnessTable& table = GetBrightnessTable(kDefaultBrightnessTable);
    for (int32_t n = 0; n < set.Count(); ++n) {
        AnimTexture& a = *set.Get(n);
        const int32_t pitch = a.Width() * (a.Draws16() ? 2 : 1);
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * static_cast<size_t>(a.Height()));
        size_t at = kAnimStreamHeaderSize;
        for (int frame = 0; frame < 64 && frame < a.FrameCount(); ++frame) {
            const int32_t size = a.DecodeFrame(at, table, pixels, pitch);
            if (size == 0) break;
            at += static_cast<size_t>(std::abs(int64_t{size}));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int format : {0, 4}) {
        std::unique_ptr<AnimTextureSet> set =
            AnimTextureSet::Parse(std::vector<uint8_t>(data, data + size), format);
        if (set) DecodeEvery(*set);
    }
    return 0;
}
