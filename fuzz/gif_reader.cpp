// The GIF reader: the input is written as a GIF file of this process's own and read as a
// picture through the file manager, which decodes every row; the picture is then made into a
// canvas in every palette format, kept and handed over.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/file_manager.h"
#include "fuzz/fuzz_support.h"
#include "graphics/gif_reader.h"
#include "graphics/image_file.h"
#include "platform/drives.h"

constexpr int64_t kMaxCanvasPixels = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileManager* files = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return pgFileManager = new FileManager(16);
    }();
    (void)files;
    // The bare decoder first, so that even inputs the file layer would turn away reach it.
    GifPicture picture;
    // Pictures of millions of pixels are decoded, but made into canvases (eleven copies) only
    // up to a size that keeps every run short.
    if (!DecodeGifPicture(data, size, picture) ||
        int64_t{picture.width} * picture.height > kMaxCanvasPixels)
        return 0;

    fuzz::Temp().Put("FUZZ.GIF", data, size);
    ImageFile image("C:\\FUZZ.GIF", kImageGif);
    for (int32_t format : {15, 16, 18, 24, 32}) {
        std::unique_ptr<Canvas> own = image.TakeCanvas(format);
        image.GetCanvas(format);
    }
    return 0;
}
