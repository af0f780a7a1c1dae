/*
 * Runs every cached span key at each destination depth, and a spread of depth-tested keys, against
 * reference::Run and requires identical results. Each comparison builds one random Scene and
 * copies it twice. The reference and the routine then get arguments from identically seeded
 * generators, so only the routine under test can make the copies differ. FillFogLevels runs first
 * because both sides read FogLevel. Further tests drive canvases to check how routines are chosen,
 * shared and counted, and how spans move positions, handle mono sources, fill bits, convert
 * colours and divide when unblending.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "graphics/canvas1.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/span_routines.h"
#include "reference_span.h"

namespace {

// The six destination depths tried; DestKindOf maps each to the kind the reference takes.
constexpr int kBits[] = {1, 8, 15, 16, 24, 32};

struct Step {
    int32_t whole;
    uint32_t fraction;
};
// Forward, half, double and backward steps, plus fractions that carry at irregular pixels.
constexpr Step kSteps[] = {{1, 0},  {0, 0x80000000u}, {2, 0},
                           {-1, 0}, {1, 0x5A3C96E1u}, {0, 0x3000001u}};

// The source format stored the same way as destination kind k, used to build same-format copy
// keys: kind 3 gives 5-6-5 format 4, and kind 6 gives 32-bit format 7.
int SameFormat(int kind) {
    return kind == 0 ? 1 : kind == 1 ? 2 : kind == 2 ? 3 : kind == 3 ? 4 : kind == 5 ? 6 : 7;
}

// Buffers in which one span runs, copied so the routine and the reference start alike.
struct Scene {
    // Room for at most 70 pixels of up to four bytes, starting four bytes in, with slack after.
    std::vector<uint8_t> dst = std::vector<uint8_t>(128 * 4 + 16);
    // Spans start 150-199 units in. Seventy double steps stay below 340, and seventy backward
    // steps stay at or above 80.
    std::vector<uint8_t> src = std::vector<uint8_t>(400 * 4 + 16);
    std::vector<uint16_t> mask = std::vector<uint16_t>(160);  // mode 8 with a depth test: 2/pixel
    std::vector<uint32_t> palette = std::vector<uint32_t>(300);
};

Scene MakeScene(std::mt19937& rng, int fmt, int kind) {
    Scene s;
    // Few distinct source values, one of them small (the lit range of mode 12).
    const uint32_t pool[4] = {uint32_t(rng()), uint32_t(rng()), uint32_t(rng()),
                              uint32_t(rng() % 300)};
    for (auto& b : s.dst)
        b = static_cast<uint8_t>(rng());
    // Some destination pixels valued 0-39 (the marks of mode 9).
    const int dstUnit = reference::DestUnits(kind);
    // Skipped for one-bit destinations, where one byte holds eight pixels.
    for (size_t i = 0; kind != 0 && i + dstUnit <= s.dst.size(); i += dstUnit) {
        if (rng() % 4 != 0) continue;
        const uint32_t small = rng() % 40;
        for (int k = 0; k < dstUnit; ++k)
            s.dst[i + k] = static_cast<uint8_t>(k == 0 ? small : 0);
    }
    // With no source (Units 0), the buffer is still filled byte by byte.
    const int unit = reference::Units(fmt) == 0 ? 1 : reference::Units(fmt);
    for (size_t i = 0; i + unit <= s.src.size(); i += unit) {
        const uint32_t v = pool[rng() % 4];
        for (int k = 0; k < unit; ++k)
            s.src[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    // One-bit and index sources are refilled per byte, half with pool[0]'s low byte, so repeated
    // bits and indices occur.
    if (fmt == 1 || fmt == 2) {
        for (auto& b : s.src)
            b = static_cast<uint8_t>(rng() % 2 ? pool[0] : rng());
    }
    // Half the entries are fog depths, half have some of bits 12-15 set.
    for (auto& m : s.mask)
        m = static_cast<uint16_t>(rng() % 2 ? rng() % 4096 : rng());
    for (size_t i = 0; i < s.palette.size(); ++i)
        s.palette[i] = i % 4 == 0 ? rng() % 300 : rng();
    return s;
}

// Draws every value from rng in a fixed order, so two calls with equally seeded generators give
// equal arguments, each pointing into its own Scene.
SpanArgs MakeArgs(Scene& s, int kind, int fmt, const Step& step, int count, std::minstd_rand& rng) {
    SpanArgs a;
    const int srcUnit = reference::Units(fmt) == 0 ? 1 : reference::Units(fmt);
    const PixelAddr srcBase =
        reinterpret_cast<PixelAddr>(s.src.data()) + (150 + rng() % 50) * srcUnit;
    // A one-bit source is addressed in bits (byte times 8, plus 3), so spans start mid-byte. The
    // one-bit destination below starts at bit 5 the same way.
    a.src = fmt == 1 ? srcBase * 8 + 3 : srcBase;
    const PixelAddr dstBase = reinterpret_cast<PixelAddr>(s.dst.data()) + 4;
    a.dst = kind == 0 ? dstBase * 8 + 5 : dstBase;
    a.count = count;
    // One colour in eight is below 300.
    a.color = rng() % 8 == 0 ? rng() % 300 : rng() ^ (rng() << 16);
    a.mask = s.mask.data() + rng() % 8;
    a.accumulator = rng() ^ (rng() << 16);
    a.depth = static_cast<uint16_t>(rng());
    // Mostly levels 0-255; now and then a depth 0-4095 (mode 14) or past every table.
    a.inkParameter = static_cast<int32_t>(rng() % 4 ? rng() % 256 : rng() % 5000);
    a.stepWhole = step.whole;
    a.stepFraction = step.fraction;
    a.palette = s.palette.data();
    a.paletteSize = static_cast<uint32_t>(s.palette.size());
    a.monoForeground = rng() ^ (rng() << 16);
    // A key colour that some source pixels convert to.
    a.keyColor = rng() ^ (rng() << 16);
    // The palette is already set above, so Conv can look indices up. For formats 2-7, the key
    // equals the first pixel's converted colour, so the skip fires at least there.
    if (fmt != 0 && fmt != 1) {
        const uint32_t first = reference::ReadAt(fmt, a.src);
        a.keyColor = reference::Conv(kind, fmt, first, a, spans::Inverse555);
    }
    return a;
}

// Random fog levels for the fog inks, the same for routine and reference.
void FillFogLevels() {
    // A fixed seed, so every call writes the same levels.
    std::mt19937 rng(4242);
    for (auto& level : FogLevel)
        level = static_cast<uint8_t>(rng());
}

void CompareOne(uint16_t key, int bits, std::mt19937& rng) {
    const int kind = DestKindOf(bits);
    const int fmt = key & 7;
    // Depth keys are made outside the list, which holds only 256 and is never emptied.
    std::unique_ptr<const SpanRoutine> unrecorded;
    // A compiled depth routine is owned here and freed after the comparison; a cached one is not.
    if (key & kInkDepthTest) unrecorded.reset(SpanCompiler(key, bits));
    const SpanRoutine* routine =
        unrecorded ? unrecorded.get() : SelectSpanRoutine(SpanCacheFor(bits), key, bits);
    ASSERT_NE(routine, nullptr) << "key " << key << " bits " << bits;
    // On one-bit destinations, key 1 (one-bit source, copy, no key skip) is the fixed copy that
    // only sets bits, and the reference is told so.
    const bool onlySets = kind == 0 && key == 1;
    const Scene start = MakeScene(rng, fmt, kind);
    for (const Step& step : kSteps) {
        // Every step with counts 1-70, each run from the same starting Scene.
        for (int count = 1; count <= 70; ++count) {
            Scene want = start;
            Scene got = start;
            // Seeded from count, key and step, then repeated for b, so both sides get equal
            // arguments.
            std::minstd_rand argsRng(count * 977 + key * 13 + step.whole + 7);
            SpanArgs a = MakeArgs(want, kind, fmt, step, count, argsRng);
            std::minstd_rand argsRng2(count * 977 + key * 13 + step.whole + 7);
            SpanArgs b = MakeArgs(got, kind, fmt, step, count, argsRng2);
            reference::Run(key, kind, a, spans::Inverse555, onlySets);
            routine->run(*routine, b);
            ASSERT_EQ(got.dst, want.dst)
                << "key " << key << " bits " << bits << " count " << count << " step " << step.whole
                << "+" << step.fraction << " p " << a.inkParameter;
            ASSERT_EQ(got.mask, want.mask) << "key " << key << " bits " << bits;
            // End positions are compared as offsets from each buffer's start, scaled by 8 where
            // the address counts bits.
            ASSERT_EQ(b.dst - reinterpret_cast<PixelAddr>(got.dst.data()) * (kind == 0 ? 8 : 1),
                      a.dst - reinterpret_cast<PixelAddr>(want.dst.data()) * (kind == 0 ? 8 : 1));
            ASSERT_EQ(b.src - reinterpret_cast<PixelAddr>(got.src.data()) * (fmt == 1 ? 8 : 1),
                      a.src - reinterpret_cast<PixelAddr>(want.src.data()) * (fmt == 1 ? 8 : 1))
                << "key " << key << " bits " << bits;
            // Without a source, the accumulator is not stepped.
            if (fmt != 0) {
                ASSERT_EQ(b.accumulator, a.accumulator) << "key " << key;
            }
        }
    }
}

// Every key below kSpanCacheSize, at every depth.
TEST(SpanRoutinesTest, EveryKeyOfEveryModeMatchesTheReference) {
    FillFogLevels();
    std::mt19937 rng(12345);
    for (int bits : kBits) {
        for (int key = 0; key < kSpanCacheSize; ++key)
            CompareOne(static_cast<uint16_t>(key), bits, rng);
    }
}

TEST(SpanRoutinesTest, DepthTestedKeysMatchTheReference) {
    FillFogLevels();
    std::mt19937 rng(777);
    for (int bits : kBits) {
        const int kind = DestKindOf(bits);
        // Depth options: none, write, reverse, masked, reverse with write, and masked with write.
        for (uint16_t options : {0x000, 0x600, 0x800, 0x1000, 0x0E00, 0x1600}) {
            const int same = SameFormat(kind);
            for (int mode = 0; mode <= InkFogFixed; ++mode) {
                // Bases: no source, same-format copy with and without key skip, keyed indices
                // (0x0A), and keyed one-bit (0x09).
                for (int base : {0x00, same, 0x08 | same, 0x0A, 0x09}) {
                    CompareOne(static_cast<uint16_t>(0x100 | options | (mode << 4) | base), bits,
                               rng);
                }
            }
        }
    }
}

TEST(SpanRoutinesTest, CachedKeysMakeNothingAndFixedKeysNeverGenerate) {
    Canvas16 a(4, 4), b(4, 4);
    Canvas24 c(4, 4);
    // gSpanRoutinesMade counts generated routines; a fill (key 0) and a same-format copy must not
    // add to it.
    const int before = gSpanRoutinesMade.load();
    a.SetInk(0, -1);
    b.inkKey = Src565;
    b.SetInk(0, -1);
    EXPECT_EQ(gSpanRoutinesMade.load(), before);  // fill and same-format copy are fixed
    // The reference ignores bit 3 when there is no source, yet this key gets its own cache entry,
    // distinct from entry 0.
    a.inkKey = 0x08;                              // key bit, no source: its own routine
    a.SetInk(0, -1);
    const SpanRoutine* keyed = a.spanRoutine;
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed, SpanCacheFor(16)->entries[0].load());
    const int afterFirst = gSpanRoutinesMade.load();
    b.inkKey = 0x08;
    b.SetInk(0, -1);
    EXPECT_EQ(b.spanRoutine, keyed);  // two 16-bit canvases share it
    EXPECT_EQ(gSpanRoutinesMade.load(), afterFirst);
    c.inkKey = 0x08;
    c.SetInk(0, -1);
    EXPECT_NE(c.spanRoutine, keyed);  // another format, another routine
    // Key 8 paints exactly as the fill.
    a.color = b.color = 0x1234;
    a.RunSpan(a.PixelAddress(0, 0), a.PixelAddress(0, 0), 4);
    b.inkKey = 0;
    b.SetInk(0, -1);
    b.RunSpan(b.PixelAddress(0, 0), b.PixelAddress(0, 0), 4);
    // Four 16-bit pixels make up the 8 bytes compared.
    EXPECT_EQ(0, std::memcmp(a.Row(0), b.Row(0), 8));
}

TEST(SpanRoutinesTest, DepthKeysGetOneListEntryPerFormat) {
    Canvas16 a(4, 4), b(4, 4);
    Canvas24 c(4, 4);
    // Depth keys go into gDepthSpanList: the two 16-bit canvases share one entry, and the 24-bit
    // canvas adds a second.
    const int before = gDepthSpanList.count.load();
    a.inkKey = 0x100 | 0x600;
    a.SetInk(1, -1);
    b.inkKey = 0x100 | 0x600;
    b.SetInk(1, -1);
    EXPECT_EQ(a.spanRoutine, b.spanRoutine);
    c.inkKey = 0x100 | 0x600;
    c.SetInk(1, -1);
    EXPECT_NE(c.spanRoutine, a.spanRoutine);
    EXPECT_EQ(gDepthSpanList.count.load(), before + 2);
    const uint16_t k16 = gDepthSpanList.entries[before].listKey;
    const uint16_t k24 = gDepthSpanList.entries[before + 1].listKey;
    // The listed key holds 0x700, mode 1 in bits 4-7, and the destination kind in bits 13-15: 3
    // for 16 bits, 5 for 24.
    EXPECT_EQ(k16, 0x0710 | (3 << 13));
    EXPECT_EQ(k24, 0x0710 | (5 << 13));
}

TEST(SpanRoutinesTest, RunSpanAdvancesBothPositions) {
    Canvas16 dest(20, 2), source(20, 2);
    for (int x = 0; x < 20; ++x)
        reinterpret_cast<uint16_t*>(source.Row(0))[x] = uint16_t(x * 3);
    dest.SetPattern(&source);
    const PixelAddr src = source.PixelAddress(0, 0);
    // Ten pixels at step 1 end at x = 10 on both canvases, and pixel 9 copies source value 9·3 =
    // 27.
    const PixelAddr end = dest.RunSpan(src, dest.PixelAddress(0, 0), 10);
    EXPECT_EQ(end, dest.PixelAddress(10, 0));
    EXPECT_EQ(dest.sourcePosition, source.PixelAddress(10, 0));
    EXPECT_EQ(dest.ReadPixel(dest.PixelAddress(9, 0)), 27u);
    // Stepped by half a pixel: each source pixel twice; the fraction follows the accumulator.
    dest.xStepWhole = 0;
    dest.xStepFraction = static_cast<int32_t>(0x80000000u);
    dest.xAccumulator = 0;
    dest.RunSpan(src, dest.PixelAddress(0, 1), 5);
    EXPECT_EQ(dest.ReadPixel(dest.PixelAddress(4, 1)), 6u);
    EXPECT_EQ(dest.sourcePosition, source.PixelAddress(2, 0));
    // xFraction holds the accumulator's top 16 bits, shifted as a signed value.
    EXPECT_EQ(dest.xFraction, static_cast<int32_t>(0x80000000u) >> 16);
}

TEST(SpanRoutinesTest, MonoSourceOn16BitsWithAndWithoutKeySkip) {
    uint8_t glyph[1] = {0xA0};  // 1 0 1 0 ...
    Canvas1 mono(4, 1, glyph);
    Canvas16 dest(4, 1);
    // A key colour distinct from 0 makes clear bits visible when they are not skipped.
    dest.keyColor = 0x0101;
    gMonoForeground = 0xF800;
    dest.SetPattern(&mono);
    const PixelAddr src = mono.PixelAddress(0, 0);
    dest.RunSpan(src, dest.PixelAddress(0, 0), 4);
    const uint16_t* p = reinterpret_cast<uint16_t*>(dest.Row(0));
    EXPECT_EQ(p[0], 0xF800);
    EXPECT_EQ(p[1], 0x0101);  // key skip off: 0-bits take the key colour
    dest.Clear();
    // With the key skip, clear bits leave the cleared destination at 0.
    dest.inkKey |= kInkKeySkip;
    dest.SetInk(0, -1);
    dest.RunSpan(src, dest.PixelAddress(0, 0), 4);
    EXPECT_EQ(p[0], 0xF800);
    EXPECT_EQ(p[1], 0);  // skipped
    EXPECT_EQ(p[2], 0xF800);
    gMonoForeground = 0xFFFFFFFFu;
}

TEST(SpanRoutinesTest, OneBitFillTouchesExactlyItsBits) {
    uint8_t bits[8] = {};
    Canvas1 c(64, 1, bits);
    c.color = 1;
    // Forty pixels from bit 5 set bits 5 to 44 and no others; a fill does not read the source
    // address.
    c.RunSpan(0, c.PixelAddress(5, 0), 40);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(c.ReadPixel(c.PixelAddress(i, 0)), i >= 5 && i <= 44 ? 1u : 0u) << i;
    c.RunSpan(0, c.PixelAddress(0, 0), 0);  // a fill accepts a count of 0
    // Pixels 5-7 are the low three bits of byte 0 in most-significant-first order, hence 0x07; the
    // count of 0 changed nothing.
    EXPECT_EQ(bits[0], 0x07);
}

TEST(SpanRoutinesTest, ConversionsRoundTripAndCompareAllBytes) {
    // Green's sixth bit becomes the 8-bit green's lowest bit, giving F9 between two F8s, which
    // lets all 65536 values round-trip.
    EXPECT_EQ(spans::From565To24(0xFFFF), 0xF8F9F8u);
    for (uint32_t v = 0; v < 65536; ++v)
        ASSERT_EQ(spans::From24To565(spans::From565To24(v)), v);
    // A 32-bit source pixel differing from the key only in its fourth byte is drawn.
    SpanArgs a;
    // Only the fourth byte differs from the key, so the key compare must see all four bytes for
    // the pixel to be drawn.
    uint32_t src = 0x01FF00FF, dst = 0;
    a.src = reinterpret_cast<PixelAddr>(&src);
    a.dst = reinterpret_cast<PixelAddr>(&dst);
    a.count = 1;
    a.keyColor = 0x00FF00FF;
    const SpanRoutine* keyed = SelectSpanRoutine(SpanCacheFor(32), 0x08 | Src32, 32);
    keyed->run(*keyed, a);
    EXPECT_EQ(dst, 0x01FF00FFu);
}

// The unblend's division by the run's divisor, for every parameter and every component value,
// against integer division.
TEST(SpanRoutinesTest, UnblendDividesExactlyForEveryParameterAndComponent) {
    BuildMultiplyTable();
    for (int p = 0; p < 256; ++p) {
        SpanArgs a;
        a.inkParameter = p;
        const spans::InkState<Dest565> st565(a, InkUnblend);
        const spans::InkState<Dest555> st555(a, InkUnblend);
        const spans::InkState<Dest32> st32(a, InkUnblend);
        // The component lifted to 8 bits, times 256, plus half, divided by 255 − p. The result is
        // capped at 255 and shifted back down to the component's width; p = 255 gives 255.
        auto want = [p](uint32_t part, int width, uint32_t half) {
            const int up = 8 - width;
            const uint32_t q = p == 255 ? 255u : (part * (256u << up) + half) / (255 - p);
            return (q > 255 ? 255 : q) >> up;
        };
        // All 16-bit values are checked for 5-6-5; 5-5-5 uses only the 15 low bits.
        for (uint32_t d = 0; d < 65536; ++d) {
            // With v = 0 nothing is taken off: d itself is divided back up.
            const uint32_t got565 = spans::Unblend<Dest565>(d, 0, st565);
            const uint32_t want565 = want(d >> 11, 5, 1024) << 11 |
                                     want((d >> 5) & 63, 6, 512) << 5 | want(d & 31, 5, 1024);
            ASSERT_EQ(got565, want565) << "p " << p << " d " << d;
            if (d < 32768) {
                const uint32_t got555 = spans::Unblend<Dest555>(d, 0, st555);
                const uint32_t want555 = want(d >> 10, 5, 1792) << 10 |
                                         want((d >> 5) & 31, 5, 1792) << 5 | want(d & 31, 5, 1792);
                ASSERT_EQ(got555, want555) << "p " << p << " d " << d;
            }
        }
        // For 32 bits, each of the three bytes holds the same component value c.
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t w = want(c, 8, 128);
            ASSERT_EQ(spans::Unblend<Dest32>(c * 0x010101u, 0, st32), w * 0x010101u) << "p " << p;
        }
    }
}

}  // namespace
