// libFuzzer entry point for Smacker movies: the input is a whole movie file opened through the
// platform's Smacker library with every sound track chosen, and every frame (up to a limit)
// decoded into a small buffer of each surface type at an offset that cuts the frame, as the
// movie player draws them, its sound queued to the headless wave output, with the sound
// switched, set and jumped on the way (see docs/movie_dialogs.md).
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/drives.h"
#include "platform/smacker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)mapped;
    fuzz::Temp().Put("MOVIE.SMK", data, size);
    plat::Smack* movie = plat::SmackOpen("C:\\MOVIE.SMK", 0xFE040, -1);
    if (movie == nullptr) return 0;
    std::vector<uint32_t> buffer(24 * 12);
    const uint32_t types[] = {plat::kSmackSurface555, plat::kSmackSurface565,
                              plat::kSmackSurface8888};
    for (uint32_t i = 0; i < 64 && i < movie->frames; ++i) {
        const uint32_t type = types[i % 3];
        const uint32_t pitch = type == plat::kSmackSurface8888 ? 24 * 4 : 24 * 2;
        plat::SmackToBuffer(movie, i % 7, i % 5, pitch, 12, buffer.data(), type);
        plat::SmackDoFrame(movie);
        plat::SmackNextFrame(movie);
        if (i % 4 == 1) plat::SmackVolumePan(movie, 0xFE000, i * 0x1000, i * 0x800);
        if (i % 8 == 3) plat::SmackSoundOnOff(movie, (i / 8) % 2);
    }
    plat::SmackSoundOnOff(movie, 1);
    plat::SmackGoto(movie, 0);
    plat::SmackDoFrame(movie);
    plat::SmackClose(movie);
    return 0;
}
