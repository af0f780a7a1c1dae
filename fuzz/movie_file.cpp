// Movies that FFmpeg opens for the media commands and the AVI calls (AVI, MPEG and wave files):
// the input is written as a file of this process's own, checked and opened with the demuxer of
// the container it names, its pictures and sound decoded over its first seconds, then it seeks
// back and plays a little again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/movie_decoder.h"

namespace {

constexpr uint32_t kMostMs = 3000;
constexpr uint32_t kStepMs = 120;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Temp().Put("MOVIE.BIN", data, size);
    using plat::MovieContainer;
    std::unique_ptr<plat::MovieDecoder> movie =
        plat::OpenMovieDecoder(path, {MovieContainer::Avi, MovieContainer::Mpeg,
                                      MovieContainer::MpegVideo, MovieContainer::Wave});
    if (!movie) return 0;
    const plat::MovieFileInfo& info = movie->Info();
    const uint32_t end = std::min(info.lengthMs, kMostMs);
    std::vector<int16_t> sound;
    for (uint32_t ms = 0; ms <= end; ms += kStepMs) {
        if (movie->AdvanceTo(ms)) {
            const std::vector<uint16_t>& picture = movie->Picture();
            if (!picture.empty() && picture.size() != static_cast<size_t>(info.width) * info.height)
                std::abort();
        }
        movie->TakeSound(sound);
        sound.clear();
    }
    movie->Seek(0);
    movie->AdvanceTo(kStepMs);
    movie->TakeSound(sound);
    return 0;
}
