// The wide-vector forms of the palette and 24-bit copies against the plain per-pixel reference,
// over a table of widths (none, part of a block, several blocks and a tail) and of source and
// destination alignments, keyed and not. On a processor without the wide forms the routines
// run their plain loop and the table checks that instead.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/canvas16.h"
#include "graphics/span_routines.h"
#include "graphics/span_wide.h"
#include "reference_span.h"

namespace {

// Zero, small widths, and values on either side of 16, 32, 48, 64 and 96, plus 200 and 640.
constexpr int kWidths[] = {0,  1,  3,  4,  15, 16, 17, 31, 32,  33,
                           47, 48, 63, 64, 65, 95, 96, 97, 200, 640};

void CheckAgainstReference(int bits, int src, bool keyed) {
    static_cast<void>(Canvas16(1, 1));  // the shared tables, as a canvas builds them
    const int kind = DestKindOf(bits);
    // Copy mode with the chosen source format and, when asked, the key skip bit.
    const auto key =
        static_cast<uint16_t>((InkCopy << kInkModeShift) | (keyed ? kInkKeySkip : 0) | src);
    const SpanRoutine* routine = SelectSpanRoutine(SpanCacheFor(bits), key, bits);
    ASSERT_NE(routine, nullptr);
    // Seeded per depth, source and keying, so each combination sees its own fixed data.
    std::mt19937 rng(static_cast<uint32_t>(bits * 100 + src * 10 + keyed));
    std::vector<uint32_t> palette(256);
    for (auto& p : palette)
        p = rng();  // high bits set too: only the low 16 count
    // Index sources take one byte per pixel, 24-bit sources three.
    const int unit = src == SrcIndexed8 ? 1 : 3;
    // Offsets 0-3 move each buffer's start off word alignment.
    for (const int width : kWidths)
        for (int srcOffset = 0; srcOffset < 4; ++srcOffset)
            for (int dstOffset = 0; dstOffset < 4; ++dstOffset) {
                // Indices or pixels from a small pool, so that keyed ones come often.
                const uint32_t pool[4] = {7, static_cast<uint32_t>(rng()),
                                          static_cast<uint32_t>(rng()),
                                          static_cast<uint32_t>(rng())};
                // Eight spare bytes leave room for a source offset of up to 3.
                std::vector<uint8_t> source(static_cast<size_t>(width) * unit + 8);
                for (size_t at = 0; at + unit <= source.size(); at += unit) {
                    const uint32_t v = rng() % 3 == 0 ? pool[rng() % 4] : rng();
                    for (int k = 0; k < unit; ++k)
                        source[at + k] = static_cast<uint8_t>(v >> (8 * k));
                }
                // Two bytes per destination pixel. The random fill must survive wherever the span
                // does not draw, including keyed pixels and bytes past either end.
                std::vector<uint8_t> want(static_cast<size_t>(width) * 2 + 8);
                for (auto& b : want)
                    b = static_cast<uint8_t>(rng());
                std::vector<uint8_t> got = want;
                SpanArgs a;
                a.src = reinterpret_cast<PixelAddr>(source.data() + srcOffset);
                a.count = width;
                a.palette = palette.data();
                a.paletteSize = 256;
                // The key is what pool[0] converts to.
                a.keyColor = reference::Conv(kind, src, src == SrcIndexed8 ? 7 : pool[0] & 0xFFFFFF,
                                             a, spans::Inverse555);
                // Copied before the destinations are set, so both runs share source, palette and
                // key.
                SpanArgs b = a;
                a.dst = reinterpret_cast<PixelAddr>(want.data() + dstOffset);
                b.dst = reinterpret_cast<PixelAddr>(got.data() + dstOffset);
                // Width 0 requires that neither side writes anything or moves either position.
                reference::Run(key, kind, a, spans::Inverse555, false);
                routine->run(*routine, b);
                ASSERT_EQ(got, want)
                    << "bits " << bits << " source " << src << " keyed " << keyed << " width "
                    << width << " offsets " << srcOffset << ", " << dstOffset;
                ASSERT_EQ(b.dst - reinterpret_cast<PixelAddr>(got.data()),
                          a.dst - reinterpret_cast<PixelAddr>(want.data()));
                // Both read the same unchanged source buffer, so the end addresses compare
                // directly.
                ASSERT_EQ(b.src, a.src);
            }
}

TEST(SpanWideTest, PaletteCopiesMatchThePlainLoopAtEveryWidthAndAlignment) {
    for (int bits : {15, 16})
        for (bool keyed : {false, true})
            CheckAgainstReference(bits, SrcIndexed8, keyed);
}

TEST(SpanWideTest, TwentyFourBitCopiesMatchThePlainLoopAtEveryWidthAndAlignment) {
    for (int bits : {15, 16})
        for (bool keyed : {false, true})
            CheckAgainstReference(bits, Src24, keyed);
}

// Modes 5-14 on 15/16 bits from the sources the wide routines serve, over the same widths and
// four destination alignments, with the mask buffer and parameters the inks read.
TEST(SpanWideTest, InkModesMatchThePlainLoopAtEveryWidthAndAlignment) {
    static_cast<void>(Canvas16(1, 1));
    std::mt19937 rng(5150);
    for (int bits : {15, 16})
        for (int mode = InkBlend; mode <= InkFogFixed; ++mode)
            for (int src : {int(SrcNone), int(SrcIndexed8), bits == 16 ? int(Src565) : int(Src555)})
                for (bool keyed : {false, true}) {
                    // With no source the key bit does nothing, so the keyed case would repeat the
                    // plain one.
                    if (src == SrcNone && keyed) continue;
                    const int kind = DestKindOf(bits);
                    const auto key = static_cast<uint16_t>((mode << kInkModeShift) |
                                                           (keyed ? kInkKeySkip : 0) | src);
                    const SpanRoutine* routine = SelectSpanRoutine(SpanCacheFor(bits), key, bits);
                    ASSERT_NE(routine, nullptr);
                    std::vector<uint32_t> palette(256);
                    for (auto& p : palette)
                        p = static_cast<uint32_t>(rng() % 4 == 0 ? rng() % 40 : rng());
                    for (const int width : kWidths)
                        for (int dstOffset = 0; dstOffset < 4; ++dstOffset) {
                            const int unit = src == SrcIndexed8 ? 1 : 2;
                            std::vector<uint8_t> source(static_cast<size_t>(width) * unit + 8);
                            // A third of source bytes are 7, which is the key index and both bytes
                            // of the key 0x0707; some of the rest are below 32.
                            for (auto& b : source)
                                b = static_cast<uint8_t>(rng() % 3 == 0   ? 7
                                                         : rng() % 5 == 0 ? rng() % 32
                                                                          : rng());
                            std::vector<uint8_t> want(static_cast<size_t>(width) * 2 + 8);
                            // Odd bytes are zeroed now and then, giving pixels with a zero byte.
                            // At even offsets these are values below 256, some within mode 9's
                            // range of 1-32.
                            for (size_t i = 0; i < want.size(); ++i)
                                want[i] = static_cast<uint8_t>(i % 2 && rng() % 4 == 0 ? 0 : rng());
                            std::vector<uint8_t> got = want;
                            std::vector<uint16_t> maskWant(static_cast<size_t>(width) + 8);
                            // Half the entries are fog depths below 4096; the other half are
                            // random and often have high bits set.
                            for (auto& m : maskWant)
                                m = static_cast<uint16_t>(rng() % 2 ? rng() % 4096 : rng());
                            std::vector<uint16_t> maskGot = maskWant;
                            SpanArgs a;
                            // One byte in, so 16-bit source pixels sit off their natural
                            // alignment.
                            a.src = reinterpret_cast<PixelAddr>(source.data() + 1);
                            a.count = width;
                            a.color = static_cast<uint32_t>(rng());
                            a.depth = static_cast<uint16_t>(rng());
                            // Mostly levels 0-255, sometimes up to 4999, beyond the clamps.
                            a.inkParameter =
                                static_cast<int32_t>(rng() % 4 ? rng() % 256 : rng() % 5000);
                            a.palette = palette.data();
                            a.paletteSize = 256;
                            a.keyColor = reference::Conv(kind, src, src == SrcIndexed8 ? 7 : 0x0707,
                                                         a, spans::Inverse555);
                            SpanArgs b = a;
                            a.dst = reinterpret_cast<PixelAddr>(want.data() + dstOffset);
                            b.dst = reinterpret_cast<PixelAddr>(got.data() + dstOffset);
                            // Both mask pointers start one entry into equal copies, which are
                            // compared whole afterwards.
                            a.mask = maskWant.data() + 1;
                            b.mask = maskGot.data() + 1;
                            reference::Run(key, kind, a, spans::Inverse555, false);
                            routine->run(*routine, b);
                            ASSERT_EQ(got, want) << "bits " << bits << " mode " << mode
                                                 << " source " << src << " keyed " << keyed
                                                 << " width " << width << " offset " << dstOffset;
                            ASSERT_EQ(maskGot, maskWant) << "mode " << mode;
                        }
                }
}

// The 3D view's fogged sprites: mode 14 from 8-bit indices under the depth test, keyed and
// not, with every depth option (reverse, masked, written or not), over the same widths and
// alignments, against the per-pixel reference. Entries near the run's depth and with bit 15 set
// make each comparison go both ways.
TEST(SpanWideTest, DepthTestedFogFromIndicesMatchesThePlainLoopAtEveryWidthAndAlignment) {
    static_cast<void>(Canvas16(1, 1));
    std::mt19937 rng(1414);
    // Every depth option combination the reference tells apart.
    constexpr uint16_t kOptions[] = {0,
                                     kInkDepthWrite,
                                     kInkDepthReverse,
                                     kInkDepthReverse | kInkDepthWrite,
                                     kInkDepthMasked,
                                     kInkDepthMasked | kInkDepthWrite};
    for (int bits : {15, 16})
        for (bool keyed : {false, true})
            for (uint16_t options : kOptions) {
                const int kind = DestKindOf(bits);
                const auto key = static_cast<uint16_t>((InkFogFixed << kInkModeShift) |
                                                       (keyed ? kInkKeySkip : 0) | SrcIndexed8 |
                                                       kInkDepthTest | options);
                const SpanRoutine* routine = SelectSpanRoutine(SpanCacheFor(bits), key, bits);
                ASSERT_NE(routine, nullptr);
                std::vector<uint32_t> palette(256);
                for (auto& p : palette)
                    p = static_cast<uint32_t>(rng());
                for (const int width : kWidths)
                    for (int dstOffset = 0; dstOffset < 4; ++dstOffset) {
                        std::vector<uint8_t> source(static_cast<size_t>(width) + 8);
                        for (auto& b : source)
                            b = static_cast<uint8_t>(rng() % 3 == 0 ? 7 : rng());
                        std::vector<uint8_t> want(static_cast<size_t>(width) * 2 + 8);
                        for (auto& b : want)
                            b = static_cast<uint8_t>(rng());
                        std::vector<uint8_t> got = want;
                        const auto depth = static_cast<uint16_t>(1000 + rng() % 2000);
                        std::vector<uint16_t> maskWant(static_cast<size_t>(width) + 8);
                        // With depth 1500, entry 1499 draws under the plain test but not the
                        // reversed one. Entry 0x8000 | 1500 fails the plain and masked tests (1500
                        // > 1500 is false) but passes the reversed one.
                        for (auto& m : maskWant) {
                            const uint32_t r = rng() % 4;
                            m = static_cast<uint16_t>(r == 0   ? depth
                                                      : r == 1 ? (depth | 0x8000)
                                                      : r == 2 ? depth - 1 + rng() % 3
                                                               : rng());
                        }
                        std::vector<uint16_t> maskGot = maskWant;
                        SpanArgs a;
                        a.src = reinterpret_cast<PixelAddr>(source.data() + 1);
                        a.count = width;
                        a.depth = depth;
                        // Mode 14 takes this as a depth, clamped to 4095 before it indexes
                        // FogLevel.
                        a.inkParameter = static_cast<int32_t>(rng() % 5000);
                        a.palette = palette.data();
                        a.paletteSize = 256;
                        a.keyColor = reference::Conv(kind, SrcIndexed8, 7, a, spans::Inverse555);
                        SpanArgs b = a;
                        a.dst = reinterpret_cast<PixelAddr>(want.data() + dstOffset);
                        b.dst = reinterpret_cast<PixelAddr>(got.data() + dstOffset);
                        a.mask = maskWant.data() + 1;
                        b.mask = maskGot.data() + 1;
                        reference::Run(key, kind, a, spans::Inverse555, false);
                        routine->run(*routine, b);
                        ASSERT_EQ(got, want)
                            << "bits " << bits << " keyed " << keyed << " options " << options
                            << " width " << width << " offset " << dstOffset;
                        ASSERT_EQ(maskGot, maskWant) << "options " << options;
                        ASSERT_EQ(b.dst - reinterpret_cast<PixelAddr>(got.data()),
                                  a.dst - reinterpret_cast<PixelAddr>(want.data()));
                        ASSERT_EQ(b.src, a.src);
                    }
            }
}

}  // namespace
