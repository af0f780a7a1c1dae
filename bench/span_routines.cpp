// Mpixel/s of the hot span paths over 640 × 480, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas8.h"

namespace {

constexpr int kW = 640, kH = 480;

void Rows(benchmark::State& state, Canvas& dest, Canvas* source) {
    for (auto _ : state) {
        for (int y = 0; y < kH; ++y) {
            const PixelAddr src = source ? source->PixelAddress(0, y) : dest.PixelAddress(0, y);
            dest.RunSpan(src, dest.PixelAddress(0, y), kW);
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_Memcpy16(benchmark::State& state) {
    std::vector<uint8_t> a(kW * kH * 2), b(kW * kH * 2, 7);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_Fill16(benchmark::State& state) {
    Canvas16 dest(kW, kH);
    dest.SetColor(0x336699);
    Rows(state, dest, nullptr);
}

void BM_Copy16(benchmark::State& state, int keySkip, int mode) {
    Canvas16 dest(kW, kH), source(kW, kH);
    dest.SetPattern(&source);
    if (keySkip) dest.inkKey |= kInkKeySkip;
    dest.SetInk(mode, 100);  // the parameter serves the blend and the fog inks
    Rows(state, dest, &source);
}

void BM_Indexed8To16(benchmark::State& state, int keySkip) {
    Canvas16 dest(kW, kH);
    Canvas8 source(kW, kH);
    std::vector<uint32_t> screenPalette(256, 0xF81F);
    source.SetPaletteEntries(screenPalette.data(), 0, 256);
    dest.SetPattern(&source);
    if (keySkip) dest.inkKey |= kInkKeySkip;
    dest.SetInk(0, -1);
    Rows(state, dest, &source);
}

void BM_24To16(benchmark::State& state) {
    Canvas16 dest(kW, kH);
    Canvas24 source(kW, kH);
    dest.SetPattern(&source);
    Rows(state, dest, &source);
}

void BM_Stepped16(benchmark::State& state, uint32_t whole, uint32_t fraction) {
    Canvas16 dest(kW, kH), source(kW * 2, kH);
    dest.SetPattern(&source);
    dest.xStepWhole = static_cast<int32_t>(whole);
    dest.xStepFraction = static_cast<int32_t>(fraction);
    Rows(state, dest, &source);
}

BENCHMARK(BM_Memcpy16);
BENCHMARK(BM_Fill16);
BENCHMARK_CAPTURE(BM_Copy16, same_format_copy, 0, 0);
BENCHMARK_CAPTURE(BM_Copy16, keyed_copy, 1, 0);
BENCHMARK_CAPTURE(BM_Copy16, xor, 0, 1);
BENCHMARK_CAPTURE(BM_Copy16, blend, 0, InkBlend);
BENCHMARK_CAPTURE(BM_Copy16, fog_fixed_depth, 0, InkFogFixed);
BENCHMARK_CAPTURE(BM_Indexed8To16, palette, 0);
BENCHMARK_CAPTURE(BM_Indexed8To16, keyed_palette, 1);
BENCHMARK(BM_24To16);
BENCHMARK_CAPTURE(BM_Stepped16, half, 0u, 0x80000000u);
BENCHMARK_CAPTURE(BM_Stepped16, double, 2u, 0u);

}  // namespace
