// Mpixel/s of the blits that every screen goes through, at 640 × 480 and 800 × 600; the plain
// blits against memcpy of the same 16-bit frame in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas8.h"

namespace {

using Clock = std::chrono::steady_clock;

void Rate(benchmark::State& state, int64_t pixels) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(pixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

// Opaque 16-bit blits of w × h, over one frame pair (it stays in the second-level cache) or
// rotating over eight (they come from the third level): each iteration times the blit, then
// memcpy of the same bytes between the same frames; "ratio" is memcpy's time over the blit's.
// kind: 0 copy 16→16, 1 keyed 16→16, 2 indexed 8→16.
void BM_BlitPart(benchmark::State& state, int kind) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const int frames = int(state.range(2));
    std::vector<std::unique_ptr<Canvas16>> dests, sources16;
    std::vector<std::unique_ptr<Canvas8>> sources8;
    std::vector<uint32_t> screen(256, 0xF81F);
    for (int i = 0; i < frames; ++i) {
        dests.push_back(std::make_unique<Canvas16>(w, h));
        sources16.push_back(std::make_unique<Canvas16>(w, h));
        sources8.push_back(std::make_unique<Canvas8>(w, h));
        sources8.back()->SetPaletteEntries(screen.data(), 0, 256);
        if (kind == 1) {
            dests.back()->keyColor = 0xF81F;
            dests.back()->inkKey |= kInkKeySkip;
        }
    }
    const size_t bytes = size_t(w) * h * 2;
    std::chrono::duration<double> ours{}, theirs{};
    int next = 0;
    for (auto _ : state) {
        Canvas16& dest = *dests[next];
        Canvas* source =
            kind == 2 ? static_cast<Canvas*>(sources8[next].get()) : sources16[next].get();
        const auto start = Clock::now();
        dest.BlitPart(0, 0, source, 0, 0, w - 1, h - 1);
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        // Over another pair as long out of use as this one, so that neither finds the other's
        // frames in the cache.
        const int other = (next + frames / 2) % frames;
        std::memcpy(dests[other]->PixelBytes().data(), sources16[other]->PixelBytes().data(),
                    bytes);
        benchmark::ClobberMemory();
        theirs += Clock::now() - middle;
        ours += middle - start;
        next = (next + 1) % frames;
    }
    state.counters["ratio"] = ours.count() > 0 ? theirs.count() / ours.count() : 0;
    Rate(state, int64_t{w} * h);
}

// Destination w × h from a source of w × h scaled by num / den; bits 8 or 24 or 16.
void BM_Stretch(benchmark::State& state, int bits, int num, int den) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const int sw = w * den / num, sh = h * den / num;
    Canvas16 dest(w, h), s16(sw, sh);
    Canvas8 s8(sw, sh);
    Canvas24 s24(sw, sh);
    std::vector<uint32_t> screen(256, 0x1234);
    s8.SetPaletteEntries(screen.data(), 0, 256);
    Canvas* source = bits == 8    ? static_cast<Canvas*>(&s8)
                     : bits == 24 ? static_cast<Canvas*>(&s24)
                                  : &s16;
    for (auto _ : state) {
        dest.StretchBlit(0, 0, w - 1, h - 1, source, 0, 0, sw - 1, sh - 1);
        benchmark::ClobberMemory();
    }
    Rate(state, int64_t{w} * h);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({800, 600});
}
void Frames(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "frames"})->Args({640, 480, 1})->Args({640, 480, 8});
}

BENCHMARK_CAPTURE(BM_BlitPart, copy16, 0)->Apply(Frames);
BENCHMARK_CAPTURE(BM_BlitPart, keyed16, 1)->Apply(Frames);
BENCHMARK_CAPTURE(BM_BlitPart, indexed8, 2)->Apply(Frames);
BENCHMARK_CAPTURE(BM_Stretch, one_to_one_8, 8, 1, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, one_to_one_24, 24, 1, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, up_2_to_1, 16, 2, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, down_1_to_2, 16, 1, 2)->Apply(Sizes);

}  // namespace
