// GIF decoding of a 640 x 480, 256-colour picture, plain and interlaced, in pixels per second,
// against giflib on the same file when it is installed (compare the items_per_second columns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/gif_reader.h"
#include "testkit/gif_writer.h"

#ifdef WARDHALL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Something like an interface picture: shaded bands, a few flat panels and some grain.
const std::vector<uint8_t>& Picture(bool interlaced) {
    static const auto make = [](bool interlace) {
        testkit::IndexedImage image(kWidth, kHeight);
        for (int i = 0; i < 256; ++i)
            image.palette.push_back(static_cast<uint32_t>(i) * 0x010101u);
        std::mt19937 random(5);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int value = (x / 3 + y / 2) & 0xFF;
                if ((x / 80 + y / 60) % 3 == 0) value = 40 + (x / 80) * 7;
                if (random() % 8 == 0) value ^= static_cast<int>(random() % 4);
                image.Set(x, y, static_cast<uint8_t>(value));
            }
        }
        testkit::GifOptions options;
        options.interlaced = interlace;
        return testkit::WriteGif(image, options);
    };
    static const std::vector<uint8_t> plain = make(false);
    static const std::vector<uint8_t> woven = make(true);
    return interlaced ? woven : plain;
}

void BM_GifReader(benchmark::State& state) {
    const std::vector<uint8_t>& file = Picture(state.range(0) != 0);
    for (auto _ : state) {
        GifPicture picture;
        bool ok = DecodeGifPicture(file.data(), file.size(), picture);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(picture.pixels.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_GifReader)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMicrosecond);

#ifdef WARDHALL_HAVE_GIFLIB
struct MemoryFile {
    const uint8_t* at;
    size_t left;
};

int ReadMemory(GifFileType* gif, GifByteType* into, int count) {
    auto* file = static_cast<MemoryFile*>(gif->UserData);
    const size_t n = std::min(file->left, static_cast<size_t>(count));
    std::memcpy(into, file->at, n);
    file->at += n;
    file->left -= n;
    return static_cast<int>(n);
}

bool GiflibDecode(const std::vector<uint8_t>& file) {
    MemoryFile memory{file.data(), file.size()};
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, ReadMemory, &error);
    if (!gif) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (ok) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
    return ok;
}

void BM_Giflib(benchmark::State& state) {
    const std::vector<uint8_t>& file = Picture(state.range(0) != 0);
    for (auto _ : state) {
        if (!GiflibDecode(file)) {
            state.SkipWithError("giflib could not read the picture");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_Giflib)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMicrosecond);

// Both decoders on the same file in each iteration: the counter is our time over giflib's.
void BM_GifReaderOverGiflib(benchmark::State& state) {
    const std::vector<uint8_t>& file = Picture(state.range(0) != 0);
    std::chrono::duration<double> ours{}, theirs{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GifPicture picture;
        benchmark::DoNotOptimize(DecodeGifPicture(file.data(), file.size(), picture));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(GiflibDecode(file));
        theirs += std::chrono::steady_clock::now() - middle;
        ours += middle - start;
    }
    state.counters["ratio"] = theirs.count() > 0 ? ours.count() / theirs.count() : 0;
}
BENCHMARK(BM_GifReaderOverGiflib)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("interlaced")
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
