// Glyph pixels per second of anti-aliased text on a 16-bit screen, unclipped and clipped,
// against a plain span fill of the same number of pixels in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/aa_font.h"
#include "graphics/canvas16.h"
#include "testkit/font_writer.h"

namespace {

constexpr char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789 times.";

// Every printable character a 9 × 14 box: a full core with a partial-coverage rim.
std::vector<uint8_t> BenchFont() {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(16);
    std::vector<std::string> art = {"..2442..", ".2####2.", "2##33##2", "4#3..3#4", "4#3..3#4"};
    for (int i = 0; i < 2; ++i)
        art.insert(art.end(), art.begin() + 2, art.begin() + 5);
    for (int c = 33; c < 127; ++c)
        spec.glyphs[c] = testkit::AaGlyph::FromArt(9, art, 0, -1);
    spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
    return testkit::WriteAaFont(spec);
}

struct Fixture {
    Fixture() {
        const std::vector<uint8_t> bytes = BenchFont();
        auto* data = new uint8_t[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        font.Attach(data, bytes.size(), 1);
        screen.color = 0xFFFF;
    }
    AAFont font;
    Canvas16 screen{640, 480};
};

void BM_AaText(benchmark::State& state, bool clipped) {
    Fixture f;
    if (clipped) f.screen.clip = Rect(20, 0, 600, 479, 0);
    const int lines = 28;
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) {
            f.screen.penX = clipped ? 0 : 10;
            f.screen.penY = i * 17;
            f.font.DrawText(&f.screen, kLine, 0);
        }
        benchmark::ClobberMemory();
    }
    const int64_t glyphs = int64_t{lines} * (sizeof kLine - 1);
    state.counters["glyphs/s"] =
        benchmark::Counter(double(glyphs) * state.iterations(), benchmark::Counter::kIsRate);
}

// The same number of box pixels (9 × 14 per glyph) filled as spans.
void BM_SpanFillBaseline(benchmark::State& state) {
    Canvas16 screen(640, 480);
    screen.color = 0xFFFF;
    const int64_t glyphs = int64_t{28} * (sizeof kLine - 1);
    for (auto _ : state) {
        for (int64_t g = 0; g < glyphs; ++g) {
            for (int row = 0; row < 14; ++row) {
                const PixelAddr p = screen.PixelAddress(int32_t(g % 60) * 10, row + 17 * (g / 60));
                screen.RunSpan(p, p, 9);
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(double(glyphs) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_AaText, unclipped, false);
BENCHMARK_CAPTURE(BM_AaText, clipped, true);
BENCHMARK(BM_SpanFillBaseline);

}  // namespace
