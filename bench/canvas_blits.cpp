// Mpixel/s of the blits that every screen goes through, at 640 × 480 and 800 × 600, against
// memcpy of the same 16-bit frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas8.h"

namespace {

void Rate(benchmark::State& state, int64_t pixels) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(pixels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_Memcpy16(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> a(size_t(w) * h * 2), b(a.size(), 7);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), a.size());
        benchmark::ClobberMemory();
    }
    Rate(state, int64_t{w} * h);
}

// kind: 0 copy 16→16, 1 keyed 16→16, 2 indexed 8→16.
void BM_BlitPart(benchmark::State& state, int kind) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Canvas16 dest(w, h), source16(w, h);
    Canvas8 source8(w, h);
    std::vector<uint32_t> screen(256, 0xF81F);
    source8.SetPaletteEntries(screen.data(), 0, 256);
    if (kind == 1) {
        dest.keyColor = 0xF81F;
        dest.inkKey |= kInkKeySkip;
    }
    Canvas* source = kind == 2 ? static_cast<Canvas*>(&source8) : &source16;
    for (auto _ : state) {
        dest.BlitPart(0, 0, source, 0, 0, w - 1, h - 1);
        benchmark::ClobberMemory();
    }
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

BENCHMARK(BM_Memcpy16)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BlitPart, copy16, 0)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BlitPart, keyed16, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_BlitPart, indexed8, 2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, one_to_one_8, 8, 1, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, one_to_one_24, 24, 1, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, up_2_to_1, 16, 2, 1)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Stretch, down_1_to_2, 16, 1, 2)->Apply(Sizes);

}  // namespace
