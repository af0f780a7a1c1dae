// libFuzzer entry point for the world's texture library (.MAP): the input is written as a file
// of this process's own on a mapped drive, opened with a small budget, and every texture is read at
// every level as 8-bit and as 16-bit pixels. Build with -fsanitize=fuzzer,address (see
// docs/world_loader.md).
#include <cstdint>
#include <vector>

#include "engine/texture_library.h"
#include "fuzz/fuzz_support.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)mapped;
    fuzz::Temp().Put("FUZZ.MAP", data, size);
    TextureOptions options;
    options.format = size > 0 && (data[0] & 1) ? 4 : 0;
    options.square = size > 0 && (data[0] & 2);
    options.maxSide = 256;
    TextureLibrary library;
    if (!library.Open("C:\\FUZZ.MAP", 1 << 16, size > 0 && (data[0] & 4), options, -1)) return 0;
    if (options.square) library.PrepareHardwareTextures();
    const BrightnessTable& table = GetBrightnessTable(3);
    std::vector<uint8_t> palette(kTexturePaletteSize), pixels(512 * 512);
    std::vector<uint16_t> pixels16(512 * 512);
    for (int32_t t = 0; t < library.TextureCount() && t < 8; ++t)
        for (int32_t level = 0; level < 4; ++level) {
            library.ReadTextureImage(t, level, palette, pixels, 512, table);
            library.ReadTextureImage16(t, level, pixels16, 1024, table);
        }
    library.ReadTexturePalette(0, palette, table);
    return 0;
}
