/*
 * Tests the canvas blit family (whole, partial, stretched, doubled, depth-tested and mask-marking
 * blits, plus Grab) for clipping, corner order, key colour, palettes, row selection and
 * inactive-application behaviour. Small helpers write a pixel by setting the canvas colour and
 * running a one-pixel span, and read one back through its address. Number gives each source pixel
 * a distinct id, so any destination pixel shows which source pixel landed there. AppInactive
 * clears the global gAppActive for one scope. The last test checks same-format blits in five pixel
 * formats against a byte-level row-by-row model.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "core/app_active.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"

namespace {

uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    return c.ReadPixel(c.PixelAddress(x, y));
}

// Overwrites c.color as a side effect, so a test that needs a particular colour sets it after any
// Put.
void Put(Canvas& c, int32_t x, int32_t y, uint32_t v) {
    const PixelAddr p = c.PixelAddress(x, y);
    c.color = v;
    c.RunSpan(p, p, 1);
}

// Every pixel a value of its own: 1 + x + 128 × y.
void Number(Canvas& c) {
    // Ids never reach 0, so a 0 in a destination means nothing was drawn there. Ids stay distinct
    // while widths are under 128; the largest here, 30 × 30, gives 1 + 29 + 128 × 29 = 3742, which
    // fits a 16-bit pixel.
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            Put(c, x, y, static_cast<uint32_t>(1 + x + 128 * y));
}

uint32_t Id(int32_t x, int32_t y) {
    return static_cast<uint32_t>(1 + x + 128 * y);
}

// The source row a destination row shows, from the pixel at column 0 (source column 0).
int32_t SourceRow(const Canvas& c, int32_t y) {
    // Inverts Id for column 0. For example Id(0, 2) = 257, and (257 − 1) / 128 = 2.
    return static_cast<int32_t>((At(c, 0, y) - 1) / 128);
}

// The destructor sets the flag to 1 rather than to its earlier value.
class AppInactive {
public:
    AppInactive() { gAppActive = 0; }
    ~AppInactive() { gAppActive = 1; }
};

TEST(CanvasBlitTest, BlitSkipsWhatTheClipCutsOff) {
    Canvas16 dest(120, 60), source(100, 50);
    Number(source);
    // Source pixel (10, 5) lands at (0, 0), and (99, 49) lands at (89, 44). Columns from 90 and
    // rows from 45 lie past the source's edges, so they stay 0.
    dest.Blit(-10, -5, &source);
    EXPECT_EQ(At(dest, 0, 0), Id(10, 5));
    EXPECT_EQ(At(dest, 89, 44), Id(99, 49));
    EXPECT_EQ(At(dest, 90, 0), 0u);
    EXPECT_EQ(At(dest, 0, 45), 0u);
    // Source and scales are put back.
    EXPECT_EQ(dest.sourceCanvas, nullptr);
    EXPECT_EQ(dest.inkKey & kInkSourceMask, SrcNone);
}

TEST(CanvasBlitTest, BlitOfNothingDrawsNothing) {
    Canvas16 dest(8, 8), empty(0, 0);
    // A null source, a 0 × 0 source and the destination itself must each leave every pixel 0.
    dest.Blit(0, 0, nullptr);
    dest.Blit(0, 0, &empty);
    dest.Blit(0, 0, &dest);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(At(dest, x, y), 0u);
}

TEST(CanvasBlitTest, BlitPartTakesCornersInEitherOrder) {
    Canvas16 a(20, 20), b(20, 20), source(30, 30);
    Number(source);
    a.BlitPart(2, 3, &source, 9, 9, 0, 0);
    b.BlitPart(2, 3, &source, 0, 0, 9, 9);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y));
    EXPECT_EQ(At(a, 2, 3), Id(0, 0));
    EXPECT_EQ(At(a, 11, 12), Id(9, 9));
}

TEST(CanvasBlitTest, SourceClipCutShiftsTheDestination) {
    Canvas16 dest(40, 20), source(30, 30);
    Number(source);
    source.clip = Rect(3, 0, 29, 29, 0);
    // Source columns 0–2 lie left of the source clip, so they are dropped, and column 3 lands at
    // 20 + 3 = 23 rather than at 20. Columns 20–22 stay 0, and column 30 stays 0 because the ten
    // columns end at 29.
    dest.BlitPart(20, 0, &source, 0, 0, 9, 9);
    EXPECT_EQ(At(dest, 22, 0), 0u);
    EXPECT_EQ(At(dest, 23, 0), Id(3, 0));
    EXPECT_EQ(At(dest, 29, 9), Id(9, 9));
    EXPECT_EQ(At(dest, 30, 0), 0u);
}

TEST(CanvasBlitTest, InactiveApplicationBlitsOnlyWholeCanvases) {
    Canvas16 dest(20, 20), source(10, 10);
    Number(source);
    {
        AppInactive inactive;
        // With the flag clear, the partial and stretched blits draw nothing and Grab returns null.
        // Only the whole-canvas Blit below still draws.
        dest.BlitPart(0, 0, &source, 0, 0, 9, 9);
        dest.StretchBlit(0, 0, 9, 9, &source, 0, 0, 9, 9);
        EXPECT_EQ(dest.Grab(0, 0, 5, 5), nullptr);
        EXPECT_EQ(At(dest, 0, 0), 0u);
        dest.Blit(0, 0, &source);
    }
    EXPECT_EQ(At(dest, 0, 0), Id(0, 0));
}

TEST(CanvasBlitTest, KeyedBlitSkipsTheKeyColour) {
    Canvas16 dest(4, 1), source(4, 1);
    Number(source);
    Put(source, 1, 0, 0xF81F);
    dest.color = 0x1234;
    // Fills the whole row with 0x1234, so a skipped pixel keeps a known value instead of 0.
    dest.RunSpan(dest.PixelAddress(0, 0), dest.PixelAddress(0, 0), 4);
    dest.keyColor = 0xF81F;
    dest.inkKey |= kInkKeySkip;
    dest.SetInk(InkCopy, -1);
    dest.BlitPart(0, 0, &source, 0, 0, 3, 0);
    EXPECT_EQ(At(dest, 0, 0), Id(0, 0));
    EXPECT_EQ(At(dest, 1, 0), 0x1234u);
    EXPECT_EQ(At(dest, 2, 0), Id(2, 0));
}

TEST(CanvasBlitTest, IndexedSourceGoesThroughItsPalette) {
    Canvas16 dest(3, 1);
    Canvas8 source(3, 1);
    std::vector<uint32_t> screen(256);
    for (int i = 0; i < 256; ++i)
        screen[i] = 0x100u + static_cast<uint32_t>(i);
    // Entry i holds 0x100 + i, so source index 20 should come out as 0x114 on the 16-bit
    // destination.
    source.SetPaletteEntries(screen.data(), 0, 256);
    for (int x = 0; x < 3; ++x) {
        source.color = static_cast<uint32_t>(10 * x);
        const PixelAddr p = source.PixelAddress(x, 0);
        source.RunSpan(p, p, 1);
    }
    dest.Blit(0, 0, &source);
    EXPECT_EQ(At(dest, 0, 0), 0x100u);
    EXPECT_EQ(At(dest, 2, 0), 0x114u);
}

TEST(CanvasBlitTest, GrabTakesTheClippedRectangle) {
    Canvas16 c(20, 20);
    Number(c);
    // Corners (−5, −5)–(9, 9) clip to (0, 0)–(9, 9), which gives a 10 × 10 copy. A rectangle
    // wholly off the canvas gives nullptr.
    std::unique_ptr<Canvas> g(c.Grab(-5, -5, 9, 9));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 10);
    EXPECT_EQ(g->height, 10);
    EXPECT_EQ(g->bitsPerPixel, 16);
    EXPECT_EQ(At(*g, 0, 0), Id(0, 0));
    EXPECT_EQ(At(*g, 9, 9), Id(9, 9));
    EXPECT_EQ(g->sourceCanvas, nullptr);
    EXPECT_EQ(c.Grab(30, 30, 40, 40), nullptr);
}

TEST(CanvasBlitTest, StretchUpDoublesColumnsAndStepsRowsByTheError) {
    Canvas16 dest(20, 20), source(10, 10);
    Number(source);
    dest.StretchBlit(0, 0, 19, 19, &source, 0, 0, 9, 9);
    for (int32_t x = 0; x < 20; ++x)
        EXPECT_EQ(At(dest, x, 0), Id(x / 2, 0)) << x;
    // Rows advance by one whenever the error passes the destination height.
    const int32_t expected[20] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9};
    for (int32_t y = 0; y < 20; ++y)
        EXPECT_EQ(SourceRow(dest, y), expected[y]) << y;
    // Both horizontal fields read kFixOne once the stretch returns.
    EXPECT_EQ(dest.xScale, kFixOne);
    EXPECT_EQ(dest.xStep, kFixOne);
}

TEST(CanvasBlitTest, StretchRowSelection) {
    struct Case {
        int32_t sy0, sy1, dh;
        std::vector<int32_t> rows;
    };
    // Each case gives source rows sy0..sy1, the destination height, and the expected source row
    // per destination row. For example, four rows 0–3 into two rows pick 0 and 2, while three rows
    // 0–2 into two pick 0 and 1.
    const Case cases[] = {
        {0, 3, 2, {0, 2}},
        {0, 2, 2, {0, 1}},
        {0, 9, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {9, 0, 10, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},  // bottom-up: upside down
    };
    for (const Case& c : cases) {
        Canvas16 dest(10, 10), source(10, 10);
        Number(source);
        dest.StretchBlit(0, 0, 9, c.dh - 1, &source, 0, c.sy0, 9, c.sy1);
        for (int32_t y = 0; y < c.dh; ++y)
            EXPECT_EQ(SourceRow(dest, y), c.rows[y]) << c.sy0 << "," << c.sy1 << " row " << y;
    }
}

TEST(CanvasBlitTest, StretchHalvesReadEverySecondColumn) {
    Canvas16 dest(10, 10), source(20, 20);
    Number(source);
    dest.StretchBlit(0, 0, 9, 9, &source, 0, 0, 19, 19);
    // Twenty columns into ten: destination column 3 reads source column 6, and destination row 4
    // reads source row 8.
    EXPECT_EQ(At(dest, 3, 0), Id(6, 0));
    EXPECT_EQ(SourceRow(dest, 4), 8);
}

TEST(CanvasBlitTest, StretchNeverReadsOutsideTheSource) {
    Canvas16 dest(30, 30), source(10, 10);
    Number(source);
    // Only the part inside the 10 × 10 source is drawn, pixel for pixel, and destination pixels
    // beyond it stay 0.
    dest.StretchBlit(0, 0, 19, 19, &source, 0, 0, 19, 19);  // source rectangle twice too big
    EXPECT_EQ(At(dest, 9, 9), Id(9, 9));
    EXPECT_EQ(At(dest, 10, 0), 0u);
    EXPECT_EQ(At(dest, 0, 10), 0u);
    dest.StretchBlit(0, 0, 29, 29, &source, 0, 19, 9, 0);  // bottom-up from outside
    EXPECT_EQ(SourceRow(dest, 29), 0);
}

TEST(CanvasBlitTest, StretchCutAtTheLeftSkipsSourceColumns) {
    Canvas16 dest(20, 10), source(10, 10);
    Number(source);
    dest.StretchBlit(-4, 0, 15, 9, &source, 0, 0, 9, 9);
    // The 20-wide destination span shows 10 source columns at double width. Cutting 4 destination
    // columns therefore skips 2 source columns, and (0, 0) shows source column 2.
    EXPECT_EQ(At(dest, 0, 0), Id(2, 0));
}

TEST(CanvasBlitTest, DoubledBlitDrawsEverySecondRow) {
    Canvas16 dest(6, 6), source(3, 3);
    Number(source);
    // Columns are doubled and source rows go to destination rows 0, 2 and 4, leaving the odd rows
    // 0. For example, (5, 2) shows source (5 / 2, 2 / 2) = (2, 1).
    dest.BlitDoubled(0, 0, &source, 0, 0, 2, 2);
    EXPECT_EQ(At(dest, 0, 0), Id(0, 0));
    EXPECT_EQ(At(dest, 1, 0), Id(0, 0));
    EXPECT_EQ(At(dest, 2, 0), Id(1, 0));
    EXPECT_EQ(At(dest, 0, 1), 0u);
    EXPECT_EQ(At(dest, 5, 2), Id(2, 1));
    EXPECT_EQ(At(dest, 0, 4), Id(0, 2));
    EXPECT_EQ(At(dest, 0, 5), 0u);
}

// A mask buffer over the whole clip rectangle.
struct Mask {
    std::vector<uint16_t> cells;
    std::vector<uint16_t*> rows;
    // Allocates one cell per canvas pixel and a row-pointer table, then installs it as the
    // canvas's maskBuffer. The buffer lives in this struct, so the test must clear maskBuffer
    // before the Mask is destroyed.
    Mask(Canvas& c, uint16_t fill) : cells(size_t(c.width) * c.height, fill) {
        for (int32_t y = 0; y < c.height; ++y)
            rows.push_back(cells.data() + size_t(y) * c.width);
        c.maskBuffer = rows.data();
    }
};

TEST(CanvasBlitTest, DepthBlitTestsAgainstTheMaskAndPutsTheKeyBack) {
    Canvas16 dest(4, 1), source(4, 1);
    Number(source);
    Mask mask(dest, 100);
    mask.cells[1] = 300;
    mask.cells[3] = 199;
    dest.inkKey |= 0x0E00;  // options the blit must clear
    dest.depthValue = 7;
    // At depth 200, cells 100 (pixels 0 and 2) and 199 (pixel 3) let the source through, while
    // cell 300 (pixel 1) blocks it. Mask cells are left as they were.
    dest.DepthBlit(0, 0, 200, &source, 0, 0, 3, 0);
    EXPECT_EQ(At(dest, 0, 0), Id(0, 0));
    EXPECT_EQ(At(dest, 1, 0), 0u);
    EXPECT_EQ(At(dest, 3, 0), Id(3, 0));
    EXPECT_EQ(mask.cells[0], 100);  // no depth write
    // After the call, the option bits are cleared, depthValue is 0 and the ink mode is InkCopy.
    EXPECT_EQ(dest.inkKey & 0x1F00, 0);
    EXPECT_EQ(dest.depthValue, 0);
    EXPECT_EQ(dest.InkMode(), InkCopy);
    // Clears the pointer before the Mask goes out of scope, so the canvas is not left holding its
    // freed rows.
    dest.maskBuffer = nullptr;
}

TEST(CanvasBlitTest, MarkedStretchSetsBit15WhereTheSourceIsNotKey) {
    Canvas16 dest(4, 1), source(4, 1);
    Number(source);
    Put(source, 2, 0, 0xF81F);
    Mask mask(dest, 5);
    dest.keyColor = 0xF81F;
    // Where the source pixel is not the key, its mask cell gains bit 15 (5 becomes 0x8005). The
    // key pixel at column 2 leaves its cell at 5.
    dest.StretchBlitMarked(0, 0, 3, 0, &source, 0, 0, 3, 0);
    EXPECT_EQ(mask.cells[0], 0x8005);
    EXPECT_EQ(mask.cells[2], 5);
    EXPECT_EQ(At(dest, 1, 0), Id(1, 0));
    dest.maskBuffer = nullptr;
}

// Same-format blits at unit step move whole rows: every format, clipped parts, and blits from
// an alias of the destination that overlap, against the plain formula (rows top to bottom, each
// copied as the source held it when its turn came).
TEST(CanvasBlitTest, SameFormatBlitsMatchRowByRowCopies) {
    // A fixed seed makes every failing round reproducible.
    std::mt19937 rng(99);
    const std::vector<std::function<std::unique_ptr<Canvas>(int, int)>> makers = {
        [](int w, int h) { return std::unique_ptr<Canvas>(new Canvas8(w, h)); },
        [](int w, int h) { return std::unique_ptr<Canvas>(new Canvas15(w, h)); },
        [](int w, int h) { return std::unique_ptr<Canvas>(new Canvas16(w, h)); },
        [](int w, int h) { return std::unique_ptr<Canvas>(new Canvas24(w, h)); },
        [](int w, int h) { return std::unique_ptr<Canvas>(new Canvas32(w, h)); },
    };
    for (const auto& make : makers) {
        for (int round = 0; round < 40; ++round) {
            // Odd rounds blit from an alias of the destination, so source and destination rows can
            // overlap.
            const bool self = round % 2 == 1;
            std::unique_ptr<Canvas> dest = make(37, 29);
            // A canvas never blits itself: the overlapping source is an alias of its pixels.
            std::unique_ptr<Canvas> other = self ? dest->CreateAlias() : make(31, 23);
            Canvas& source = *other;
            for (Canvas* c : {dest.get(), other.get()}) {
                for (int32_t y = 0; y < c->height; ++y) {
                    // Fills each row's full pitch in bytes, so every byte the blit might read or
                    // write starts random.
                    auto* p = reinterpret_cast<uint8_t*>(c->PixelAddress(0, y));
                    for (int32_t i = 0; i < c->pitch; ++i)
                        p[i] = static_cast<uint8_t>(rng());
                }
            }
            const int32_t sx0 = rng() % source.width, sx1 = rng() % source.width;
            const int32_t sy0 = rng() % source.height, sy1 = rng() % source.height;
            // x and y range from −5 to 34 and from −5 to 24, so some rounds start outside the 37 ×
            // 29 destination.
            const int32_t x = int32_t(rng() % 40) - 5, y = int32_t(rng() % 30) - 5;
            // Every fourth round, starting at round 2, also tests a destination clip narrower than
            // the canvas.
            if (round % 4 == 2) dest->clip = Rect(3, 2, 30, 20, 0);

            // The formula, on copies of the pixels.
            const int bytes = (dest->bitsPerPixel + 1) / 8;
            std::vector<std::vector<uint8_t>> want(dest->height);
            for (int32_t row = 0; row < dest->height; ++row) {
                const auto* p = reinterpret_cast<const uint8_t*>(dest->PixelAddress(0, row));
                want[row].assign(p, p + dest->width * bytes);
            }
            auto sourceRow = [&](int32_t row) -> std::vector<uint8_t> {
                // For an alias, a source row is read from the model as updated so far, so rows
                // already written from above are seen.
                if (self) return want[row];
                const auto* p = reinterpret_cast<const uint8_t*>(source.PixelAddress(0, row));
                return std::vector<uint8_t>(p, p + source.width * bytes);
            };
            const Rect clip = dest->clip;
            for (int32_t sy = std::min(sy0, sy1); sy <= std::max(sy0, sy1); ++sy) {
                const int32_t dy = y + sy - std::min(sy0, sy1);
                // Rows and columns outside the destination clip are skipped. The model expects the
                // source rectangle placed at (x, y) from its top-left corner, whichever order the
                // corners come in.
                if (dy < clip.top || dy > clip.bottom) continue;
                const std::vector<uint8_t> from = sourceRow(sy);
                for (int32_t sx = std::min(sx0, sx1); sx <= std::max(sx0, sx1); ++sx) {
                    const int32_t dx = x + sx - std::min(sx0, sx1);
                    if (dx < clip.left || dx > clip.right) continue;
                    std::memcpy(&want[dy][dx * bytes], &from[sx * bytes], bytes);
                }
            }

            dest->BlitPart(x, y, &source, sx0, sy0, sx1, sy1);
            // Compares only the width × bytes visible bytes of each row, not any padding up to the
            // pitch.
            for (int32_t row = 0; row < dest->height; ++row) {
                const auto* p = reinterpret_cast<const uint8_t*>(dest->PixelAddress(0, row));
                ASSERT_EQ(std::vector<uint8_t>(p, p + dest->width * bytes), want[row])
                    << "bits " << dest->bitsPerPixel << " round " << round << " row " << row;
            }
        }
    }
}

}  // namespace
