// Anti-aliased text on a 16-bit (5-6-5) screen with real glyph shapes: the font is made from a
// TrueType font rendered by FreeType, and each iteration draws the same lines with our font and
// then with FreeType's cached 8-bit coverage bitmaps blended onto the screen, the way a program
// using FreeType would. "ratio" is FreeType's time over ours (above 1: ours is faster).
// BM_AaTextEqualWork times our font against a plain loop over the same eighths coverage,
// decoded once into a bitmap per glyph, in alternated slices (alternate.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alternate.h"
#include "graphics/aa_font.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "testkit/font_writer.h"

#ifdef WARDHALL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

// Each timed pass draws this 62-character line kLines times.
constexpr char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789 times.";
// The last line's pen row is 27 × 17 = 459, so every glyph must end within 21 rows of its line's
// top to stay on the 480-row canvases, which the plain loops do not check.
constexpr int kLines = 28;
constexpr int kLineStep = 17;
constexpr int kPixelSize = 13;
// In 5-6-5 this is red 31, green 63, blue 0, the components DrawCached splits out.
constexpr uint16_t kInk = 0xFFE0;  // yellow

using Clock = std::chrono::steady_clock;

// One glyph as FreeType renders it, kept for every later draw.
struct CachedGlyph {
    // left is the bitmap's column offset from the pen, clamped at 0; top is how far its first row
    // lies above the baseline; advance is in whole pixels.
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;  // width × rows, 0-255
};

// Indexed by character code; only 32 to 126 are filled, and ok stays false when FreeType or the
// font could not be set up.
struct GlyphCache {
    bool ok = false;
    int ascender = 0, lineHeight = 0;
    CachedGlyph glyphs[128];
};

#ifdef WARDHALL_HAVE_FREETYPE
// Renders printable ASCII from WARDHALL_BENCH_FONT at kPixelSize pixels and copies each bitmap
// out, so the cache outlives the face and library freed at the end. A character that fails to load
// keeps an empty glyph while ok stays true.
GlyphCache RenderWithFreeType() {
    GlyphCache cache;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return cache;
    if (FT_New_Face(library, WARDHALL_BENCH_FONT, 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, kPixelSize) == 0) {
        // Size metrics are 26.6 fixed point, so shifting by 6 gives whole pixels, for example 832
        // becomes 13; the descender is negative, so subtracting it adds the depth below the
        // baseline.
        cache.ascender = int(face->size->metrics.ascender >> 6);
        cache.lineHeight = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
        cache.ok = true;
        for (int c = 32; c < 127; ++c) {
            if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            CachedGlyph& g = cache.glyphs[c];
            g.left = std::max(0, slot->bitmap_left);  // our glyphs start at their box
            g.top = slot->bitmap_top;
            g.width = int(slot->bitmap.width);
            g.rows = int(slot->bitmap.rows);
            g.advance = int(slot->advance.x >> 6);
            g.coverage.resize(size_t(g.width) * g.rows);
            // Rows are copied one at a time because the pitch may be wider than the bitmap; the
            // cache stores them packed at width bytes each.
            for (int y = 0; y < g.rows; ++y) {
                std::memcpy(&g.coverage[size_t(y) * g.width],
                            slot->bitmap.buffer + ptrdiff_t(y) * slot->bitmap.pitch,
                            size_t(g.width));
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return cache;
}
#else
// Without FreeType the cache stays empty with ok false, and every benchmark skips itself.
GlyphCache RenderWithFreeType() {
    return {};
}
#endif

// Our glyphs from the same shapes: coverage in eighths (7 and 8 full), rows from the line's top.
testkit::AaFontGlyphs GlyphsFrom(const GlyphCache& cache) {
    // Every row of the line height gets an entry: rows outside the glyph's bitmap stay empty, the
    // others carry left zero cells before the coverage. Space is set apart below with only its
    // advance.
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(cache.lineHeight);
    for (int c = 33; c < 127; ++c) {
        const CachedGlyph& g = cache.glyphs[c];
        testkit::AaGlyph out;
        out.advance = static_cast<uint8_t>(g.advance);
        for (int row = 0; row < cache.lineHeight; ++row) {
            // Maps the line's row to the bitmap's row: with ascender 12 and top 9 the bitmap
            // starts at row 3, so row 3 reads bitmap row 0.
            const int y = row - (cache.ascender - g.top);
            std::vector<uint8_t> line;
            if (y >= 0 && y < g.rows) {
                line.assign(size_t(g.left + g.width), 0);
                for (int x = 0; x < g.width; ++x)
                    line[size_t(g.left + x)] =
                        static_cast<uint8_t>((g.coverage[size_t(y) * g.width + x] * 8 + 127) / 255);
            }
            out.rows.push_back(line);
        }
        spec.glyphs[c] = out;
    }
    testkit::AaGlyph blank;
    blank.advance = static_cast<uint8_t>(cache.glyphs[' '].advance);
    spec.glyphs[' '] = blank;
    return spec;
}

// The glyphs serialized by the test kit's font writer, the bytes AAFont is attached to.
std::vector<uint8_t> FontFrom(const GlyphCache& cache) {
    return testkit::WriteAaFont(GlyphsFrom(cache));
}

// What a FreeType user writes: each cached bitmap blended onto 5-6-5, a / 255 per component.
void DrawCached(const GlyphCache& cache, uint8_t* pixels, int pitch, int x, int y) {
    const uint32_t fr = kInk >> 11, fg = (kInk >> 5) & 63, fb = kInk & 31;
    for (const char* t = kLine; *t; ++t) {
        const CachedGlyph& g = cache.glyphs[static_cast<unsigned char>(*t)];
        // The bitmap's first row on the canvas: the pen row plus the ascender, less the glyph's
        // height above the baseline.
        const int top = y + cache.ascender - g.top;
        for (int row = 0; row < g.rows; ++row) {
            // No clipping happens here, so the pen must keep every glyph inside the canvas.
            auto* line =
                reinterpret_cast<uint16_t*>(pixels + ptrdiff_t(top + row) * pitch) + x + g.left;
            const uint8_t* cov = &g.coverage[size_t(row) * g.width];
            for (int i = 0; i < g.width; ++i) {
                const uint32_t a = cov[i];
                // Empty cells are skipped and full ones stored outright, sparing those cells the
                // three divisions.
                if (a == 0) continue;
                if (a == 255) {
                    line[i] = kInk;
                    continue;
                }
                // Each component blends as (ink × a + dest × (255 − a) + 127) / 255, rounded to
                // nearest: red 31 over 0 at a = 128 gives (3968 + 127) / 255 = 16.
                const uint32_t d = line[i], na = 255 - a;
                const uint32_t r = (fr * a + (d >> 11) * na + 127) / 255;
                const uint32_t gg = (fg * a + ((d >> 5) & 63) * na + 127) / 255;
                const uint32_t b = (fb * a + (d & 31) * na + 127) / 255;
                line[i] = static_cast<uint16_t>(r << 11 | gg << 5 | b);
            }
        }
        x += g.advance;
    }
}

// Builds the cache, our font from it and two 640 × 480 canvases, one per side, so neither drawing
// blends over the other's text. When the cache is not ok the font is never attached and the
// benchmark skips.
struct Fixture {
    Fixture() : cache(RenderWithFreeType()) {
        if (!cache.ok) return;
        const std::vector<uint8_t> bytes = FontFrom(cache);
        auto* data = new uint8_t[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        font.Attach(data, bytes.size(), 1);
        // Both canvases carry kInk, the colour DrawCached blends with.
        screen.color = kInk;
        theirs.color = kInk;
    }
    GlyphCache cache;
    AAFont font;
    Canvas16 screen{640, 480};
    Canvas16 theirs{640, 480};
};

// clipped: a clip rectangle cuts every line on both sides.
void BM_AaText(benchmark::State& state, bool clipped) {
    // The fixture is built once per run, outside the timed loop.
    Fixture f;
    if (!f.cache.ok || !f.font.IsLoaded()) {
        state.SkipWithError("no TrueType font or FreeType");
        return;
    }
    // With the pen at 0, the clip at column 20 cuts each line's start; the FreeType side always
    // draws at 10 unclipped.
    if (clipped) f.screen.clip = Rect(20, 0, 600, 479, 0);
    std::chrono::duration<double> ours{}, reference{};
    // Each iteration times our 28 lines and FreeType's 28 lines apart; ClobberMemory after each
    // half keeps their stores from being moved across the clock reads.
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kLines; ++i) {
            f.screen.penX = clipped ? 0 : 10;
            f.screen.penY = i * kLineStep;
            f.font.DrawText(&f.screen, kLine, 0);
        }
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        for (int i = 0; i < kLines; ++i)
            DrawCached(f.cache, f.theirs.PixelBytes().data(), f.theirs.pitch, 10, i * kLineStep);
        benchmark::ClobberMemory();
        reference += Clock::now() - middle;
        ours += middle - start;
    }
    // Above 1 when FreeType's total time is longer; 0 when our time measured nothing.
    state.counters["ratio"] = ours.count() > 0 ? reference.count() / ours.count() : 0;
    // 28 lines of 62 characters give 1736 glyphs per iteration; as a rate it is divided by the
    // run's whole time, which covers both sides' drawing.
    const int64_t glyphs = int64_t{kLines} * (sizeof kLine - 1);
    state.counters["glyphs/s"] =
        benchmark::Counter(double(glyphs) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_AaText, unclipped, false);
BENCHMARK_CAPTURE(BM_AaText, clipped, true);

// ---- equal work ----------------------------------------------------------------------------

// One glyph's eighths as a bitmap: the box of its non-empty rows and columns.
struct EighthsGlyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;  // width × rows
};

// Scans each glyph's rows for the extreme rows and columns with non-zero coverage and copies that
// box: cells in rows 3 to 11 and columns 1 to 6 give top 3, rows 9, left 1, width 6. Glyphs with
// no coverage, space among them, keep an empty box and only their advance.
std::vector<EighthsGlyph> EighthsFrom(const testkit::AaFontGlyphs& spec) {
    std::vector<EighthsGlyph> out(256);
    for (int c = 0; c < 256; ++c) {
        const testkit::AaGlyph& in = spec.glyphs[size_t(c)];
        EighthsGlyph& g = out[size_t(c)];
        g.advance = in.advance + in.kernAfter;  // the bench's text has no kerning before
        // left starts above any column, so the first non-zero cell sets it.
        int top = -1, bottom = -1, left = 1 << 20, right = -1;
        for (int row = 0; row < int(in.rows.size()); ++row) {
            const std::vector<uint8_t>& line = in.rows[size_t(row)];
            for (int x = 0; x < int(line.size()); ++x) {
                if (line[size_t(x)] == 0) continue;
                if (top < 0) top = row;
                bottom = row;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (top < 0) continue;
        g.left = left, g.top = top, g.width = right - left + 1, g.rows = bottom - top + 1;
        g.coverage.assign(size_t(g.width) * size_t(g.rows), 0);
        for (int row = 0; row < g.rows; ++row) {
            const std::vector<uint8_t>& line = in.rows[size_t(top + row)];
            // Cells past a row's own end stay 0.
            for (int x = 0; x < g.width && left + x < int(line.size()); ++x)
                g.coverage[size_t(row) * size_t(g.width) + size_t(x)] = line[size_t(left + x)];
        }
    }
    return out;
}

// The plain loop: each glyph's eighths at the pen, cut to the columns [left, right]; coverage
// 7 and 8 store the ink, 1-6 give each component ink × c / 8 plus itself × (8 - c) / 8.
template <int GreenBits>
void DrawEighths(const std::vector<EighthsGlyph>& glyphs, uint8_t* pixels, int pitch, int x, int y,
                 int left, int right, uint16_t ink) {
    // GreenBits is 6 for 5-6-5 and 5 for 5-5-5: red sits at bit 11 or 10 and green is masked to 63
    // or 31.
    constexpr int kRedShift = 5 + GreenBits;
    constexpr uint32_t kGreenMask = (1u << GreenBits) - 1;
    const uint32_t fr = ink >> kRedShift, fg = (ink >> 5) & kGreenMask, fb = ink & 31;
    for (const char* t = kLine; *t; ++t) {
        const EighthsGlyph& g = glyphs[static_cast<unsigned char>(*t)];
        const int x0 = x + g.left;
        // from and to turn the columns [left, right] into the glyph's own columns: with left 20, a
        // box at x0 17 and width 6 draws from 3 to 6. Rows are never clipped.
        const int from = std::max(0, left - x0), to = std::min(g.width, right - x0 + 1);
        for (int row = 0; row < g.rows; ++row) {
            auto* line =
                reinterpret_cast<uint16_t*>(pixels + ptrdiff_t(y + g.top + row) * pitch) + x0;
            const uint8_t* cov = &g.coverage[size_t(row) * size_t(g.width)];
            for (int i = from; i < to; ++i) {
                const uint32_t a = cov[i];
                if (a == 0) continue;
                if (a >= 7) {
                    line[i] = ink;
                    continue;
                }
                const uint32_t d = line[i], na = 8 - a;
                // Each term is shifted down on its own, so both round down: red 31 over 0 at
                // coverage 4 gives 124 >> 3 = 15. The frame comparison before timing needs these
                // pixels to equal the font's exactly.
                const uint32_t r = ((fr * a) >> 3) + (((d >> kRedShift) * na) >> 3);
                const uint32_t gg = ((fg * a) >> 3) + ((((d >> 5) & kGreenMask) * na) >> 3);
                const uint32_t b = ((fb * a) >> 3) + (((d & 31) * na) >> 3);
                line[i] = static_cast<uint16_t>(r << kRedShift | gg << 5 | b);
            }
        }
        x += g.advance;
    }
}

// The same scattered background on both canvases; 5-5-5 pixels leave their top bit clear.
void FillBackground(Canvas& canvas) {
    // The generator restarts at the same seed on each call, so two canvases of the same size get
    // the same pixels; each pixel takes bits 16 and up of the state.
    const uint16_t mask = canvas.bitsPerPixel == 15 ? 0x7FFF : 0xFFFF;
    uint32_t seed = 12345;
    for (int y = 0; y < canvas.height; ++y) {
        auto* line = reinterpret_cast<uint16_t*>(canvas.Row(y));
        for (int x = 0; x < canvas.width; ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = static_cast<uint16_t>((seed >> 16) & mask);
        }
    }
}

// bits: 16 (5-6-5) or 15 (5-5-5); clipped: a clip rectangle cuts the lines' left end.
void BM_AaTextEqualWork(benchmark::State& state, int bits, bool clipped) {
    // The cache, font, glyph boxes and canvases are all built before timing.
    const GlyphCache cache = RenderWithFreeType();
    if (!cache.ok) {
        state.SkipWithError("no TrueType font or FreeType");
        return;
    }
    const testkit::AaFontGlyphs spec = GlyphsFrom(cache);
    const std::vector<uint8_t> bytes = testkit::WriteAaFont(spec);
    const std::vector<EighthsGlyph> glyphs = EighthsFrom(spec);
    AAFont font;
    auto* data = new uint8_t[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    font.Attach(data, bytes.size(), 1);
    std::unique_ptr<Canvas> ours, plain;
    if (bits == 15) {
        ours = std::make_unique<Canvas15>(640, 480);
        plain = std::make_unique<Canvas15>(640, 480);
    } else {
        ours = std::make_unique<Canvas16>(640, 480);
        plain = std::make_unique<Canvas16>(640, 480);
    }
    // In 5-5-5, 0x7FE0 is red 31, green 31, blue 0.
    const uint16_t ink = bits == 15 ? 0x7FE0 : kInk;  // yellow
    ours->color = ink;
    const int penX = clipped ? 0 : 10;
    // Only our canvas gets a clip; the plain loop clips through left and right instead.
    if (clipped) ours->clip = Rect(20, 0, 600, 479, 0);
    // The columns the font draws: clipped text keeps to its own width inside the clip.
    const int width = font.TextWidth(kLine);
    const int left = clipped ? 20 : 0;
    // For example, clipped text 500 pixels wide from pen 0 keeps columns 20 to 499.
    const int right = clipped ? std::min(penX + width - 1, 600) : 639;
    auto drawOurs = [&] {
        for (int i = 0; i < kLines; ++i) {
            ours->penX = penX;
            ours->penY = i * kLineStep;
            font.DrawText(ours.get(), kLine, 0);
        }
    };
    auto drawPlain = [&] {
        for (int i = 0; i < kLines; ++i) {
            if (bits == 15) {
                DrawEighths<5>(glyphs, plain->PixelBytes().data(), plain->pitch, penX,
                               i * kLineStep, left, right, ink);
            } else {
                DrawEighths<6>(glyphs, plain->PixelBytes().data(), plain->pitch, penX,
                               i * kLineStep, left, right, ink);
            }
        }
    };
    // Both canvases get the same background and one drawing each, then the whole frame, pitch
    // times height bytes, is compared; different pixels skip the run, so the timing compares only
    // equal output.
    FillBackground(*ours);
    FillBackground(*plain);
    drawOurs();
    drawPlain();
    const size_t frameBytes = size_t(plain->pitch) * size_t(plain->height);
    if (!font.IsLoaded() ||
        std::memcmp(ours->PixelBytes().data(), plain->PixelBytes().data(), frameBytes) != 0) {
        state.SkipWithError("the font and the plain loop give different pixels");
        return;
    }
    // The lambdas draw over what is already there, so timed passes blend onto earlier text rather
    // than the fresh background.
    benchalt::Alternate(state, drawOurs, drawPlain, 8, "ours", "plain");
}

// Four runs: 5-6-5 and 5-5-5, each without and with the clip.
BENCHMARK_CAPTURE(BM_AaTextEqualWork, 565_unclipped, 16, false);
BENCHMARK_CAPTURE(BM_AaTextEqualWork, 565_clipped, 16, true);
BENCHMARK_CAPTURE(BM_AaTextEqualWork, 555_unclipped, 15, false);
BENCHMARK_CAPTURE(BM_AaTextEqualWork, 555_clipped, 15, true);

}  // namespace
