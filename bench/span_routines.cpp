// Every span mode over a 640 × 480 16-bit (5-6-5) frame, row by row, against memcpy (memset for
// the fill) of the same destination bytes, in alternated steady slices (alternate.h): the
// "ratio" counter is the reference's time over the routine's (1 = as fast as memcpy).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/alternate.h"
#include "graphics/canvas16.h"
#include "graphics/span_cache.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kBits = 16;  // 5-6-5

// The frames one benchmark runs over: destination, source of any format, mask buffer, palette.
struct Frame {
    std::vector<uint8_t> dst, src, reference;
    std::vector<uint16_t> mask;
    std::vector<uint32_t> palette;
    int srcUnit = 2;
};

// Runs of 8-64 pixels alternately the key and random pixels: what sprites and cut-outs hold.
template <typename Put>
void KeyRuns(std::mt19937& rng, size_t pixels, Put put) {
    bool keyed = false;
    for (size_t i = 0; i < pixels;) {
        const size_t run = 8 + rng() % 57;
        for (size_t k = 0; k < run && i < pixels; ++k, ++i)
            put(i, keyed);
        keyed = !keyed;
    }
}

constexpr uint16_t kKey565 = 0xF81F;

Frame MakeFrame(int srcFormat, bool keyRuns) {
    std::mt19937 rng(2024);
    Frame f;
    const size_t pixels = size_t{kW} * kH;
    f.dst.resize(pixels * 2);
    f.reference.resize(pixels * 2);
    for (auto& b : f.dst)
        b = static_cast<uint8_t>(rng());
    f.srcUnit = srcFormat == SrcIndexed8 ? 1 : srcFormat == Src24 ? 3 : srcFormat == Src32 ? 4 : 2;
    f.src.resize(pixels * f.srcUnit);
    for (auto& b : f.src)
        b = static_cast<uint8_t>(rng());
    f.palette.resize(256);
    for (auto& p : f.palette)
        p = rng() & 0xFFFF;
    f.palette[0] = kKey565;
    if (keyRuns) {
        KeyRuns(rng, pixels, [&](size_t i, bool keyed) {
            if (srcFormat == SrcIndexed8) {
                f.src[i] = keyed ? 0 : static_cast<uint8_t>(1 + rng() % 255);
            } else if (srcFormat == Src24) {
                const uint32_t v = keyed ? 0xFF00FF : (rng() & 0xFFFFFF) | 0x010101;
                for (int k = 0; k < 3; ++k)
                    f.src[3 * i + k] = static_cast<uint8_t>(v >> (8 * k));
            } else {
                const uint16_t v = keyed ? kKey565 : static_cast<uint16_t>(rng() & 0xF7DE);
                std::memcpy(&f.src[2 * i], &v, 2);
            }
        });
    }
    // Fog depths and the 3D view's depths: runs nearer and farther than the sprite.
    f.mask.resize(pixels);
    KeyRuns(rng, pixels, [&](size_t i, bool far) {
        f.mask[i] = static_cast<uint16_t>(far ? 3000 : rng() % 1000);
    });
    return f;
}

SpanArgs BaseArgs(Frame& f, int parameter) {
    SpanArgs a;
    a.color = 0x39E7;
    a.keyColor = kKey565;
    a.depth = 2000;
    a.inkParameter = parameter;
    a.palette = f.palette.data();
    a.paletteSize = static_cast<uint32_t>(f.palette.size());
    return a;
}

void Rows(const SpanRoutine& r, const SpanArgs& base, Frame& f) {
    for (int y = 0; y < kH; ++y) {
        SpanArgs a = base;
        a.dst = reinterpret_cast<PixelAddr>(f.dst.data() + size_t{2} * kW * y);
        a.src = reinterpret_cast<PixelAddr>(f.src.data() + size_t(f.srcUnit) * kW * y);
        a.mask = f.mask.data() + size_t{kW} * y;
        a.count = kW;
        r.run(r, a);
    }
}

void Measure(benchmark::State& state, uint16_t key, int parameter, bool keyRuns,
             bool fillReference) {
    static_cast<void>(Canvas16(1, 1));  // builds the shared tables as a canvas would
    const SpanRoutine* r = SelectSpanRoutine(SpanCacheFor(kBits), key, kBits);
    if (r == nullptr) {
        state.SkipWithError("no routine");
        return;
    }
    Frame f = MakeFrame(key & kInkSourceMask, keyRuns);
    const SpanArgs base = BaseArgs(f, parameter);
    benchalt::Alternate(
        state, [&] { Rows(*r, base, f); },
        [&] {
            if (fillReference) {
                std::memset(f.reference.data(), 0x5A, f.reference.size());
            } else {
                std::memcpy(f.reference.data(), f.dst.data(), f.reference.size());
            }
        });
}

uint16_t Key(int mode, int src, bool keyed = false) {
    return static_cast<uint16_t>((mode << kInkModeShift) | (keyed ? kInkKeySkip : 0) | src);
}

void BM_Fill(benchmark::State& state) {
    Measure(state, Key(InkCopy, SrcNone), 0, false, true);
}
void BM_Copy(benchmark::State& state) {
    Measure(state, Key(InkCopy, Src565), 0, false, false);
}
void BM_KeyedCopy(benchmark::State& state) {
    Measure(state, Key(InkCopy, Src565, true), 0, true, false);
}
void BM_Palette(benchmark::State& state, bool keyed) {
    Measure(state, Key(InkCopy, SrcIndexed8, keyed), 0, keyed, false);
}
void BM_24To565(benchmark::State& state) {
    Measure(state, Key(InkCopy, Src24), 0, false, false);
}
// Modes 1-14 with a 5-6-5 source; the parameter serves the blends, the shade and the fogs.
void BM_Mode(benchmark::State& state) {
    Measure(state, Key(int(state.range(0)), Src565), 100, false, false);
}
// The 3D view's sprites: depth-tested copy, and keyed 8-bit sprites under the fixed fog.
void BM_DepthCopy(benchmark::State& state) {
    Measure(state, Key(InkCopy, Src565) | kInkDepthTest, 0, true, false);
}
void BM_DepthKeyedFog8(benchmark::State& state) {
    Measure(state, Key(InkFogFixed, SrcIndexed8, true) | kInkDepthTest, 100, true, false);
}

BENCHMARK(BM_Fill);
BENCHMARK(BM_Copy);
BENCHMARK(BM_KeyedCopy);
BENCHMARK_CAPTURE(BM_Palette, plain, false);
BENCHMARK_CAPTURE(BM_Palette, keyed, true);
BENCHMARK(BM_24To565);
BENCHMARK(BM_Mode)->DenseRange(InkXor, InkFogFixed);
BENCHMARK(BM_DepthCopy);
BENCHMARK(BM_DepthKeyedFog8);

}  // namespace
