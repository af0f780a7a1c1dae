/*
 * Tests the polygon span routines, each of which draws one span of pixels. PolygonSpanCompiler
 * builds a routine from a 16-bit key, and SelectPolygonSpanRoutine returns the copy cached in
 * gPolygonSpanList. Running a routine consumes a PolygonSpanArgs whose record holds per-pixel W,
 * U, V and S with their steps, and the record is stepped past the span on return. ReferenceSpan
 * restates every stage pixel by pixel: depth test, 16-pixel perspective blocks, texel read,
 * conversion, key skip, shade and ink. The main test compares whole buffers against it across
 * every kind, stage set, mode and format, and smaller tests pin single rules with hand-worked
 * numbers.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/canvas8.h"
#include "graphics/polygon_span.h"
#include "graphics/span_routines.h"
#include "reference_span.h"

namespace {

// The perspective divisions written out: ((U × 32768) / W) × 2, unsigned at the start.
uint32_t StartU(int32_t U, int32_t W) {
    // U and W are read as unsigned 32-bit values, while EndU divides signed 64-bit ones. The final
    // × 2 leaves the lowest bit zero. Example: U = 98304 (1.5) and W = 65536 give 49152 × 2 =
    // 98304, whose bits 8 to 15 are 128.
    return static_cast<uint32_t>(uint64_t{uint32_t(U)} * 32768 / uint32_t(W)) * 2;
}
uint32_t EndU(int64_t U, int64_t W) {
    return static_cast<uint32_t>(U * 32768 / W) * 2;
}

// The u of pixel i of a span of count from (U, W) stepping (dU, dW): exact at the block's
// start and end, linear between them.
uint32_t ReferenceU(int32_t U, int32_t dU, int32_t W, int32_t dW, int count, int i) {
    // b is the start of pixel i's block and n its length; the last block may be short. For count
    // 21, pixel 18 has b = 16 and n = 5, and its value is start + 2 × du, with start and end taken
    // exactly at pixels 16 and 21.
    const int b = i / 16 * 16;
    const int n = std::min(16, count - b);
    const uint32_t start = b == 0 ? StartU(U, W) : EndU(U + int64_t{b} * dU, W + int64_t{b} * dW);
    const uint32_t end = EndU(U + int64_t{b + n} * dU, W + int64_t{b + n} * dW);
    const int32_t span = static_cast<int32_t>(end - start);
    // A full block uses an arithmetic shift, which rounds down, while a short block divides, which
    // truncates toward zero.
    const int32_t du = n == 16 ? span >> 4 : span / n;
    return start + static_cast<uint32_t>(du) * (i - b);
}

int SourceUnits(int fmt) {
    // Texel size in address units for each format. Format 0 reads no texture. Format 1's texture
    // address is multiplied by eight in the test arguments, just as kind 0's destination is.
    return fmt == 0 ? 0 : fmt == 1 ? 1 : fmt == 2 ? 1 : fmt == 6 ? 3 : fmt == 7 ? 4 : 2;
}

// One pixel after another, with every stage's rule written plainly.
void ReferenceSpan(uint16_t key, PolygonSpanArgs pa, std::vector<uint16_t>& maskCopy,
                   uint16_t* maskBase) {
    // Key layout: destination kind in bits 11 and up, depth/shade/texture in bits 8 to 10, ink
    // mode in bits 4 to 7, key skip in bit 3, and source format in bits 0 to 2.
    const int kind = key >> 11;
    const int fmt = key & 7;
    // Without a source format the key-skip bit is ignored.
    const bool keyed = (key & 8) && fmt != 0;
    const int mode = (key >> 4) & 15;
    const bool depth = key & 0x100, shade = key & 0x200, texture = key & 0x400;
    const PolySpanRecord r = *pa.record;
    const SpanArgs& a = pa.span;
    PixelAddr d = a.dst;
    for (int i = 0; i < a.count; ++i, d += kind == 0 ? 1 : reference::DestUnits(kind)) {
        // Unsigned arithmetic lets W wrap without signed overflow, matching the routine's own
        // stepping.
        const int32_t W = static_cast<int32_t>(uint32_t(r.W) + uint32_t(r.dW) * i);
        // The reference writes into its own mask copy, at the same offset pa.mask has from the
        // start of its buffer.
        uint16_t* m = depth ? &maskCopy[pa.mask - maskBase + i] : nullptr;
        if (depth) {
            const uint16_t z = static_cast<uint16_t>(W >> 15);
            // Only a strictly greater signed z draws, so an equal depth is skipped. The mask is
            // updated before the key test, so a pixel that is later key-skipped still records its
            // depth.
            if (int16_t(z) <= int16_t(*m)) continue;
            *m = z;
        }
        uint32_t v = a.color;
        if (texture && fmt != 0) {
            const uint32_t u = ReferenceU(r.U, r.dU, r.W, r.dW, a.count, i);
            const uint32_t t = ReferenceU(r.V, r.dV, r.W, r.dW, a.count, i);
            // Only bits 8 to 15 of u and v are used, so coordinates wrap every 256 texels.
            const uint32_t index = ((t >> 8) & 255) * 256 + ((u >> 8) & 255);
            v = reference::ReadAt(fmt, pa.texture + index * SourceUnits(fmt));
        }
        // Conversion happens whenever a format is set, textured or not.
        if (fmt != 0) v = reference::Conv(kind, fmt, v, a, spans::Inverse555);
        if (keyed && reference::KeySkips(kind, v, a.keyColor)) continue;
        if (shade && kind >= 2) {
            const int32_t S = static_cast<int32_t>(uint32_t(r.S) + uint32_t(r.dS) * i);
            // Shading applies only to kinds 2 and up. The level is S >> 9 clamped to 0..127, so S
            // = 0x8000 gives 64.
            v = reference::Scale(kind, v, std::clamp(S >> 9, 0, 127));
        }
        uint16_t* inkMask = m;
        reference::WriteDest(
            kind, d, reference::InkOf(kind, mode, reference::ReadDest(kind, d), v, a, inkMask));
    }
}

struct Buffers {
    // Enough room for 37 pixels of up to four bytes after the four-byte offset; the mask starts
    // two entries in.
    std::vector<uint8_t> dst = std::vector<uint8_t>(80 * 4);
    std::vector<uint16_t> mask = std::vector<uint16_t>(80);
};

TEST(PolygonSpanTest, EveryStageSetMatchesThePlainReference) {
    std::mt19937 rng(99);
    std::vector<uint8_t> texture(256 * 256 * 4);
    for (auto& b : texture)
        b = static_cast<uint8_t>(rng() % 3 ? rng() : 0);
    std::vector<uint32_t> palette(256);
    for (auto& p : palette)
        p = rng();
    for (int kind : {0, 1, 2, 3, 5, 6}) {
        for (int stages = 0; stages < 8; ++stages) {
            // Mode 15 has no routine.
            for (int mode = 0; mode <= 14; ++mode) {
                for (int fmt : {0, 1, 2, 4, 6, 7}) {
                    const uint16_t key = static_cast<uint16_t>(
                        (kind << 11) | (stages << 8) | (mode << 4) | (rng() % 2 ? 8 : 0) | fmt);
                    const PolygonSpanRoutine routine = PolygonSpanCompiler(key);
                    ASSERT_NE(routine.run, nullptr) << key;
                    for (int count : {1, 5, 16, 21, 37}) {
                        Buffers start;
                        for (auto& b : start.dst)
                            b = static_cast<uint8_t>(rng());
                        for (auto& m : start.mask)
                            m = static_cast<uint16_t>(rng() % 2 ? rng() % 0x300 : rng());
                        PolySpanRecord rec;
                        rec.W = static_cast<int32_t>(0x10000 + rng() % 0x1000000);
                        // dW stays within ±W/128, so W stays positive over the 37-pixel span.
                        rec.dW = static_cast<int32_t>(rng() % (rec.W / 64 + 1)) - rec.W / 128;
                        // U and V are W × 0.00 to 2.99, so coordinates start up to three textures
                        // in and wrap.
                        rec.U = static_cast<int32_t>(int64_t{rec.W} * (rng() % 300) / 100);
                        rec.V = static_cast<int32_t>(int64_t{rec.W} * (rng() % 300) / 100);
                        rec.dU = static_cast<int32_t>(rng() % 0x4000) - 0x1000;
                        rec.dV = static_cast<int32_t>(rng() % 0x4000) - 0x1000;
                        // S runs from below zero to above 1.0, so the shade clamp is reached at
                        // both ends.
                        rec.S = static_cast<int32_t>(rng() % 0x14000) - 0x2000;
                        rec.dS = static_cast<int32_t>(rng() % 0x800) - 0x400;
                        Buffers want = start, got = start;
                        PolySpanRecord wantRec = rec, gotRec = rec;
                        auto args = [&](Buffers& b, PolySpanRecord& r) {
                            PolygonSpanArgs pa;
                            const PixelAddr base = reinterpret_cast<PixelAddr>(b.dst.data()) + 4;
                            // Kind 0 takes a bit address that starts three bits into the byte.
                            pa.span.dst = kind == 0 ? base * 8 + 3 : base;
                            pa.span.count = count;
                            pa.span.color = 0x00A5C3E7;
                            pa.span.keyColor =
                                reference::Conv(kind, fmt ? fmt : 7, 0, pa.span, spans::Inverse555);
                            pa.span.inkParameter = 77;
                            pa.span.depth = 0x120;
                            pa.span.palette = palette.data();
                            pa.span.paletteSize = 256;
                            pa.span.monoForeground = 0x00FFFFFF;
                            pa.mask = b.mask.data() + 2;
                            pa.record = &r;
                            const PixelAddr t = reinterpret_cast<PixelAddr>(texture.data());
                            pa.texture = fmt == 1 ? t * 8 : t;
                            return pa;
                        };
                        PolygonSpanArgs wa = args(want, wantRec);
                        ReferenceSpan(key, wa, want.mask, want.mask.data());
                        PolygonSpanArgs ga = args(got, gotRec);
                        routine.run(routine, ga);
                        ASSERT_EQ(got.dst, want.dst)
                            << "key " << std::hex << key << std::dec << " count " << count;
                        ASSERT_EQ(got.mask, want.mask) << "key " << std::hex << key;
                        // The record comes back stepped past the span: W when depth or texture is
                        // on, U when texture is on, and S when shade is on.
                        if (stages & 5) {
                            EXPECT_EQ(gotRec.W,
                                      int32_t(uint32_t(rec.W) + uint32_t(rec.dW) * count));
                        }
                        if (stages & 4) {
                            EXPECT_EQ(gotRec.U,
                                      int32_t(uint32_t(rec.U) + uint32_t(rec.dU) * count));
                        }
                        if (stages & 2) {
                            EXPECT_EQ(gotRec.S,
                                      int32_t(uint32_t(rec.S) + uint32_t(rec.dS) * count));
                        }
                    }
                }
            }
        }
    }
}

// An 8-bit texture whose texel is its own column: the destination shows u >> 8.
struct ColumnTexture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(256 * 256);
    ColumnTexture() {
        for (int i = 0; i < 256 * 256; ++i)
            texels[i] = static_cast<uint8_t>(i & 255);
    }
};

std::vector<uint8_t> RunTextured(int count, PolySpanRecord rec, const ColumnTexture& t) {
    // Texture stage only, from an 8-bit indexed source into an 8-bit destination.
    const uint16_t key = MakePolygonKey(Dest8, SrcIndexed8, 4);
    const PolygonSpanRoutine* routine = SelectPolygonSpanRoutine(key);
    EXPECT_NE(routine, nullptr);
    // Two extra 0xEE bytes reveal writes past the span, and a skipped pixel keeps 0xEE.
    std::vector<uint8_t> out(count + 2, 0xEE);
    PolygonSpanArgs pa;
    pa.span.dst = reinterpret_cast<PixelAddr>(out.data());
    pa.span.count = count;
    pa.record = &rec;
    pa.texture = reinterpret_cast<PixelAddr>(t.texels.data());
    routine->run(*routine, pa);
    return out;
}

TEST(PolygonSpanTest, BlocksOfSixteenThenTheRest) {
    const ColumnTexture t;
    // W halves over 32 pixels: u = U / W bends, so exact and linear values differ.
    PolySpanRecord rec;
    rec.W = 64 << 16;
    rec.dW = -(1 << 16);
    rec.U = 0;
    rec.dU = 1 << 14;  // U / W in 256ths rises faster than linearly
    for (int count : {5, 16, 21}) {
        const std::vector<uint8_t> out = RunTextured(count, rec, t);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[i], (ReferenceU(rec.U, rec.dU, rec.W, rec.dW, count, i) >> 8) & 255)
                << "count " << count << " pixel " << i;
        }
        EXPECT_EQ(out[count], 0xEE);  // nothing past the span
    }
    // 21 = 16 + 5: pixel 16 starts a block on the exact value; a split 5 + 16 would not.
    const std::vector<uint8_t> out = RunTextured(21, rec, t);
    // Pixel 16 carries the exact value at 16.
    EXPECT_EQ(out[16], (EndU(16 * int64_t{rec.dU}, rec.W + 16 * int64_t{rec.dW}) >> 8) & 255);
    // The exact value at pixel 5 differs from the interpolated one, so the blocks run 16 first and
    // the rest after.
    EXPECT_NE(EndU(5 * int64_t{rec.dU}, rec.W + 5 * int64_t{rec.dW}) >> 8,
              ReferenceU(rec.U, rec.dU, rec.W, rec.dW, 21, 5) >> 8);
}

TEST(PolygonSpanTest, TextureCoordinatesWrapAt256Texels) {
    const ColumnTexture t;
    PolySpanRecord rec;
    rec.W = 1 << 16;
    rec.U = (1 << 16) + (1 << 15);  // 1.5 textures across: column 128
    const std::vector<uint8_t> out = RunTextured(1, rec, t);
    EXPECT_EQ(out[0], 128);
}

TEST(PolygonSpanTest, ZeroWSkipsTheWholeSpan) {
    const ColumnTexture t;
    PolySpanRecord rec;
    rec.W = 0;
    rec.U = 5;
    // With W = 0 the whole span is skipped, including both sentinels.
    EXPECT_EQ(RunTextured(8, rec, t), std::vector<uint8_t>(10, 0xEE));
    rec.W = 1 << 20;  // a block end at W = 0
    rec.dW = -(1 << 16);
    // W starts at 16.0 and falls by 1.0 a pixel, so the block's end W is 0 and the whole span is
    // skipped.
    EXPECT_EQ(RunTextured(16, rec, t), std::vector<uint8_t>(18, 0xEE));
    rec.dW = -(1 << 15);
    // At half that step the end W is 8.0, so pixels are drawn.
    EXPECT_NE(RunTextured(16, rec, t), std::vector<uint8_t>(18, 0xEE));
}

TEST(PolygonSpanTest, EqualDepthIsNotDrawnAndKeepsTheEntry) {
    const PolygonSpanRoutine* routine = SelectPolygonSpanRoutine(MakePolygonKey(Dest565, 0, 1));
    ASSERT_NE(routine, nullptr);
    uint16_t px[3] = {0, 0, 0};
    PolySpanRecord rec;
    // (100 << 15) >> 15 = 100.
    rec.W = 100 << 15;  // z = 100 on every pixel
    uint16_t mask[3] = {100, 99, static_cast<uint16_t>(-5)};
    PolygonSpanArgs pa;
    pa.span.dst = reinterpret_cast<PixelAddr>(px);
    pa.span.count = 3;
    pa.span.color = 0x1234;
    pa.mask = mask;
    pa.record = &rec;
    routine->run(*routine, pa);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(mask[0], 100);
    EXPECT_EQ(px[1], 0x1234);
    EXPECT_EQ(mask[1], 100);
    EXPECT_EQ(px[2], 0x1234);  // signed: -5 is farther than 100
    EXPECT_EQ(mask[2], 100);
}

TEST(PolygonSpanTest, WithoutTextureTheColourIsConvertedAndKeyTested) {
    // A 24-bit source format still in the key, keyed: the colour is a 24-bit value.
    const uint16_t key = MakePolygonKey(Dest565, Src24 | kInkKeySkip, 0);
    const PolygonSpanRoutine routine = PolygonSpanCompiler(key);
    ASSERT_NE(routine.run, nullptr);
    uint16_t px[2] = {0, 0};
    PolySpanRecord rec;
    PolygonSpanArgs pa;
    pa.span.dst = reinterpret_cast<PixelAddr>(px);
    pa.span.count = 2;
    pa.span.color = 0xFF0000;
    pa.span.keyColor = 0x001F;
    pa.record = &rec;
    routine.run(routine, pa);
    // Pure red in 24 bits converts to 0xF800 in 565; the key 0x001F doesn't match.
    EXPECT_EQ(px[0], 0xF800);
    EXPECT_EQ(px[1], 0xF800);
    px[0] = px[1] = 0;
    pa.span.dst = reinterpret_cast<PixelAddr>(px);
    pa.span.keyColor = 0xF800;  // the converted colour is the key: nothing drawn
    routine.run(routine, pa);
    EXPECT_EQ(px[0], 0);
}

TEST(PolygonSpanTest, ShadeLevelIsBitsNineToFifteenOfS) {
    const PolygonSpanRoutine routine = PolygonSpanCompiler(MakePolygonKey(Dest565, 0, 2));
    ASSERT_NE(routine.run, nullptr);
    uint16_t px[4] = {};
    PolySpanRecord rec;
    rec.S = 0x8000;  // level 64: half
    rec.dS = 0x8000;
    PolygonSpanArgs pa;
    pa.span.dst = reinterpret_cast<PixelAddr>(px);
    pa.span.count = 4;
    pa.span.color = 0xFFFF;
    pa.record = &rec;
    routine.run(routine, pa);
    // Level 64 halves each channel: 31 → 15 and 63 → 31, giving 0x7BEF.
    EXPECT_EQ(px[0], 0x7BEF);
    EXPECT_EQ(px[1], reference::Scale(3, 0xFFFF, 127));  // 1.0 and beyond: the brightest
    EXPECT_EQ(px[3], reference::Scale(3, 0xFFFF, 127));
    // Four pixels of dS added to S, written back.
    EXPECT_EQ(rec.S, 0x8000 * 5);
}

TEST(PolygonSpanTest, KeysWithoutARoutine) {
    // A texture from SrcMapped16 has no routine, but an untextured span with that format does.
    EXPECT_EQ(PolygonSpanCompiler(MakePolygonKey(Dest565, SrcMapped16, 4)).run, nullptr);
    EXPECT_NE(PolygonSpanCompiler(MakePolygonKey(Dest565, SrcMapped16, 0)).run, nullptr);
    EXPECT_EQ(PolygonSpanCompiler(static_cast<uint16_t>(4 << kPolyKeyKindShift)).run, nullptr);
    EXPECT_EQ(PolygonSpanCompiler(0xF0).run, nullptr);  // mode 15
    // Selecting a key with no routine returns null.
    EXPECT_EQ(SelectPolygonSpanRoutine(0xF0), nullptr);
    EXPECT_EQ(DetectMMX(), 0);
    EXPECT_EQ(gMmxFlag, 0);
}

TEST(PolygonSpanTest, OneListEntryPerKey) {
    const uint16_t key = MakePolygonKey(Dest24, 0x50, 3);
    const PolygonSpanRoutine* first = SelectPolygonSpanRoutine(key);
    const int count = gPolygonSpanList.count.load();
    ASSERT_NE(first, nullptr);
    // A second selection returns the cached entry without adding one to the list.
    EXPECT_EQ(SelectPolygonSpanRoutine(key), first);
    EXPECT_EQ(gPolygonSpanList.count.load(), count);
    EXPECT_EQ(first->key, key);
    // Bit 3 of the flags never reaches the destination kind.
    EXPECT_EQ(MakePolygonKey(Dest24, 0, 8), MakePolygonKey(Dest24, 0, 0));
}

}  // namespace
