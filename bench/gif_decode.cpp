// GIF decoding of a 640 x 480, 256-colour picture, plain and interlaced, in pixels per second,
// against giflib on the same file when it is installed; each decoder is first checked to give
// the picture's pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "bench/alternate.h"
#include "graphics/gif_reader.h"
#include "testkit/gif_writer.h"

#ifdef WARDHALL_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Something like an interface picture: shaded bands, a few flat panels and some grain.
struct Sample {
    std::vector<uint8_t> file;
    std::vector<uint8_t> indices;  // what decoding must give, row by row from the top
};

const Sample& Picture(bool interlaced) {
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
        return Sample{testkit::WriteGif(image, options), image.indices};
    };
    static const Sample plain = make(false);
    static const Sample woven = make(true);
    return interlaced ? woven : plain;
}

bool OursDecodes(const Sample& sample) {
    GifPicture picture;
    if (!DecodeGifPicture(sample.file.data(), sample.file.size(), picture)) return false;
    return picture.width == kWidth && picture.height == kHeight &&
           std::memcmp(picture.pixels.get(), sample.indices.data(), sample.indices.size()) == 0;
}

void BM_GifReader(benchmark::State& state) {
    const Sample& sample = Picture(state.range(0) != 0);
    const std::vector<uint8_t>& file = sample.file;
    if (!OursDecodes(sample)) {
        state.SkipWithError("the reader did not give the picture's pixels");
        return;
    }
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

// Decodes with giflib; with 'expected', also checks the pixels (in display order, or in the
// file's row order for an interlaced picture, as giflib versions differ in which they give).
bool GiflibDecode(const std::vector<uint8_t>& file, const Sample* expected = nullptr) {
    MemoryFile memory{file.data(), file.size()};
    int error = 0;
    GifFileType* gif = DGifOpen(&memory, ReadMemory, &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1;
    if (ok) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    if (ok && expected != nullptr) {
        const SavedImage& image = gif->SavedImages[0];
        const uint8_t* bits = image.RasterBits;
        ok = image.ImageDesc.Width == kWidth && image.ImageDesc.Height == kHeight;
        if (ok && std::memcmp(bits, expected->indices.data(), expected->indices.size()) != 0) {
            // Interlaced rows as stored: every 8th from 0, every 8th from 4, every 4th from 2,
            // every 2nd from 1.
            int row = 0;
            for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = first; ok && y < kHeight; y += step, ++row)
                    ok = image.ImageDesc.Interlace &&
                         std::memcmp(bits + static_cast<size_t>(row) * kWidth,
                                     expected->indices.data() + static_cast<size_t>(y) * kWidth,
                                     kWidth) == 0;
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

void BM_Giflib(benchmark::State& state) {
    const Sample& sample = Picture(state.range(0) != 0);
    const std::vector<uint8_t>& file = sample.file;
    if (!GiflibDecode(file, &sample)) {
        state.SkipWithError("giflib did not give the picture's pixels");
        return;
    }
    for (auto _ : state) {
        if (!GiflibDecode(file)) {
            state.SkipWithError("giflib could not read the picture");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_Giflib)->Arg(0)->Arg(1)->ArgName("interlaced")->Unit(benchmark::kMicrosecond);

// Both decoders on the same file, in alternated slices, after each was checked to give the
// picture's pixels: "ratio" is our time over giflib's.
void BM_GifReaderOverGiflib(benchmark::State& state) {
    const Sample& sample = Picture(state.range(0) != 0);
    const std::vector<uint8_t>& file = sample.file;
    if (!OursDecodes(sample) || !GiflibDecode(file, &sample)) {
        state.SkipWithError("a decoder did not give the picture's pixels");
        return;
    }
    benchalt::Alternate(
        state, [&] { benchmark::DoNotOptimize(GiflibDecode(file)); },
        [&] {
            GifPicture picture;
            benchmark::DoNotOptimize(DecodeGifPicture(file.data(), file.size(), picture));
        },
        4, "giflib", "ours");
}
BENCHMARK(BM_GifReaderOverGiflib)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("interlaced")
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
