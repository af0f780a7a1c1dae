// libFuzzer entry point for caption tracks: the input is a whole movie file read by the caption
// track (every movie kind, so both rescalings and every format run) and shown at a run of times,
// then its bytes as a track a caller fills in itself, walked the same way (see docs/captions.md).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "media/movie_captions.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)mapped;
    fuzz::Temp().Put("MOVIE.AVI", data, size);
    static const int32_t times[] = {0, 1, 500, 499, 100000, INT32_MAX};
    for (const int kind : {2, 6, 8}) {
        MovieCaptions captions;
        if (captions.Load("C:\\MOVIE.AVI", kind, nullptr, kind == 8, nullptr, 15, 0) == 0) continue;
        for (const int32_t t : times)
            captions.Show(t);
    }
    MovieCaptions filled;
    filled.ownedBlock = std::make_unique<uint8_t[]>(size + 1);
    if (size > 0) std::memcpy(filled.ownedBlock.get(), data, size);
    filled.records = std::span<uint8_t>(filled.ownedBlock.get(), size);
    filled.recordCount = size > 0 ? data[0] : 0;
    filled.selectedTrack = 1;
    filled.format = 1;
    CleanCaptionTexts(filled.records, filled.recordCount);
    for (const int32_t t : times)
        filled.ShowForFrame(t);
    return 0;
}
