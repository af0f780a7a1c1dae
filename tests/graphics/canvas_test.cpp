// The base canvas through a minimal 16-bit class of the test's own, so these checks do not depend
// on the pixel-format classes.
#include "graphics/canvas.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/direct_draw_surface.h"
#include "platform/memory_surface.h"

namespace {

// One span cache shared by every WordCanvas; each constructor points spanCache at it before
// calling SetInk.
SpanCache gTestCache;

// A 16-bit canvas with two bytes per pixel: an address is the row start plus 2x, and NextRow adds
// the pitch and steps back n pixels, so from the end of an n-pixel run it lands under the run's
// start. Its colour methods return color unchanged, so colours are stored as given.
class WordCanvas final : public Canvas {
public:
    WordCanvas(int32_t w, int32_t h) : Canvas(w, h, 16) { Init(); }
    WordCanvas(int32_t w, int32_t h, uint8_t* lent) : Canvas(w, h, 16, lent) { Init(); }
    explicit WordCanvas(plat::IDirectDrawSurface* s) : Canvas(s) { Init(); }
    // After the base copy, the span cache is pointed at again and the copied ink mode is
    // reapplied, with -1 keeping the copied ink parameter.
    WordCanvas(const WordCanvas& other) : Canvas(other) {
        spanCache = &gTestCache;
        SetInk(InkMode(), -1);
    }
    WordCanvas& operator=(const WordCanvas& other) {
        Canvas::operator=(other);
        return *this;
    }

    PixelAddr PixelAddress(int32_t x, int32_t y) const override {
        return reinterpret_cast<PixelAddr>(Row(y)) + 2 * x;
    }
    PixelAddr StepLeft(PixelAddr a, int32_t n) const override { return a - 2 * n; }
    PixelAddr StepRight(PixelAddr a, int32_t n) const override { return a + 2 * n; }
    PixelAddr NextRow(PixelAddr a, int32_t n) const override { return a + pitch - 2 * n; }
    uint32_t ReadPixel(PixelAddr a) const override { return *reinterpret_cast<uint16_t*>(a); }
    std::unique_ptr<Canvas> CreateCompatible(int32_t w, int32_t h) override {
        return std::make_unique<WordCanvas>(w, h);
    }
    uint32_t SetColorRGB(uint8_t, uint8_t, uint8_t) override { return color; }
    uint32_t SetColor(uint32_t) override { return color; }
    void GetPaletteEntry(int32_t, uint8_t out[3]) const override { out[0] = out[1] = out[2] = 0; }
    // Allocates a 256-entry palette, so a test can turn a plain 16-bit canvas into a paletted one.
    void GivePalette() { AllocatePalette(256); }

private:
    void Init() {
        spanCache = &gTestCache;
        SetInk(0, -1);
    }
};

// One byte per pixel whatever the bit depth; it is built with 1 or 8 bits only so SetPattern sees
// those source formats.
class ByteCanvas final : public Canvas {
public:
    ByteCanvas(int32_t w, int32_t h, int32_t bits) : Canvas(w, h, bits) {}
    PixelAddr PixelAddress(int32_t x, int32_t y) const override {
        return reinterpret_cast<PixelAddr>(Row(y)) + x;
    }
    PixelAddr StepLeft(PixelAddr a, int32_t n) const override { return a - n; }
    PixelAddr StepRight(PixelAddr a, int32_t n) const override { return a + n; }
    PixelAddr NextRow(PixelAddr a, int32_t n) const override { return a + pitch - n; }
    uint32_t ReadPixel(PixelAddr a) const override { return *reinterpret_cast<uint8_t*>(a); }
    uint32_t SetColorRGB(uint8_t, uint8_t, uint8_t) override { return color; }
    uint32_t SetColor(uint32_t) override { return color; }
    void GetPaletteEntry(int32_t, uint8_t out[3]) const override { out[0] = out[1] = out[2] = 0; }
};

TEST(CanvasTest, OwnBufferRowTableFitsAQuarterTurn) {
    WordCanvas c(300, 200);
    // 300 pixels × 2 bytes = 600 bytes per row, and row 199 starts at 199 × 600.
    EXPECT_EQ(c.pitch, 600);
    EXPECT_EQ(c.RowOffset(199), 199 * 600);
    EXPECT_EQ(c.Rows().offsets[299], 0);  // allocated (300 entries), unfilled
    EXPECT_EQ(c.clip, Rect(0, 0, 299, 199, 0));
    EXPECT_EQ(c.extent, c.clip);
    EXPECT_EQ(c.color, 0xFFFFFFFFu);
    EXPECT_EQ(c.lineStyle, -1);
    EXPECT_EQ(c.xStep, kFixOne);
    EXPECT_EQ(c.xStepWhole, 1);
    // Its own pixels and row table; it has no palette or lock block to own.
    EXPECT_EQ(c.Ownership(), kPaletteNotOwned | kLockNotOwned);
    EXPECT_EQ(c.paletteFormat, 18);
    // Both entries fit a product shifted right by 8: 255 × 255 = 65025 gives 254, and 128 × 2 =
    // 256 gives 1.
    EXPECT_EQ(MulTable[255][255], 254);
    EXPECT_EQ(MulTable[128][2], 1);
}

TEST(CanvasTest, SurfaceMasksDecideBetween555And565) {
    plat::MemorySurface s555(8, 4, 15), s565(8, 4, 16);
    // The canvas takes its pixel memory and pitch from the surface, so it owns neither the pixels
    // nor a palette.
    WordCanvas a(&s555), b(&s565);
    EXPECT_EQ(a.bitsPerPixel, 15);
    EXPECT_EQ(b.bitsPerPixel, 16);
    EXPECT_EQ(a.PixelBytes().data(), s555.Memory());
    EXPECT_EQ(a.pitch, s555.Pitch());
    EXPECT_EQ(a.Ownership(), kPixelsNotOwned | kPaletteNotOwned);  // the surface's memory
    // The first lock happened and was undone; locking is disabled afterwards.
    EXPECT_EQ(s555.LockCount(), 1);
    EXPECT_EQ(s555.UnlockCount(), 1);
    EXPECT_EQ(a.lockBlock->enable, 0);
}

// The buffer pointers are views: attaching lent pixels must neither free the lent buffer nor lose
// the one the canvas owns (a sanitizer build reports either).
TEST(CanvasTest, RepointedViewsNeverFreeWhatTheyPointAt) {
    // 4 pixels wide × 2 rows × 2 bytes per pixel.
    uint8_t lent[4 * 2 * 2] = {};
    {
        WordCanvas owning(4, 2);
        EXPECT_EQ(owning.Ownership() & kPixelsNotOwned, 0u);
        // After attaching, writes go to the lent buffer and the destructor must free the canvas's
        // own buffer but not the lent one; the 7 is still readable afterwards.
        owning.AttachPixels(lent);
        owning.PixelBytes()[0] = 7;
    }
    EXPECT_EQ(lent[0], 7);
    {
        WordCanvas borrowing(4, 2, lent);
        EXPECT_EQ(borrowing.Ownership() & kPixelsNotOwned, kPixelsNotOwned);
    }
    EXPECT_EQ(lent[0], 7);
}

TEST(CanvasTest, SetPatternWrapMasksAndSourceFormats) {
    WordCanvas dest(4, 4);
    WordCanvas wide(64, 48), tall(48, 64);
    // 64 is a power of two and 48 is not, so only x wraps with mask 63 and y gets -1; the tall
    // source gives the reverse.
    dest.SetPattern(&wide);
    EXPECT_EQ(dest.xWrapMask, 63);
    EXPECT_EQ(dest.yWrapMask, -1);
    EXPECT_EQ(dest.inkKey & kInkSourceMask, Src565);
    EXPECT_EQ(dest.sourcePalette, nullptr);
    dest.SetPattern(&tall);
    EXPECT_EQ(dest.xWrapMask, -1);
    EXPECT_EQ(dest.yWrapMask, 63);
    tall.GivePalette();
    // Once the 16-bit source has a palette, it is read as mapped 16-bit and its palette and pixels
    // become the pattern's.
    dest.SetPattern(&tall);
    EXPECT_EQ(dest.inkKey & kInkSourceMask, SrcMapped16);
    EXPECT_EQ(dest.sourcePalette, tall.palette);
    EXPECT_EQ(dest.sourcePixels, tall.PixelBytes().data());
    // A 16-bit source without a palette leaves the source palette as it was.
    dest.SetPattern(&wide);
    EXPECT_EQ(dest.sourcePalette, tall.palette);
    ByteCanvas mono(8, 8, 1), eight(8, 8, 8);
    dest.SetPattern(&mono);
    EXPECT_EQ(dest.inkKey & kInkSourceMask, SrcMono);
    dest.SetPattern(&eight);
    EXPECT_EQ(dest.inkKey & kInkSourceMask, SrcIndexed8);
    dest.SetPattern(nullptr);
    EXPECT_EQ(dest.inkKey & kInkSourceMask, SrcNone);
    EXPECT_EQ(dest.sourceCanvas, nullptr);
}

// Each row calls SetInk and expects the previous mode back and the given inkParameter afterwards.
// Modes 5, 7, 10, 13 and 14 take their parameter; -1 keeps the old one; modes 1 and 6 ignore
// theirs, so 128 stays; mode 15 is refused and returns 14.
TEST(CanvasTest, SetInkParameterRules) {
    WordCanvas c(2, 2);
    struct Step {
        int mode;
        int parameter;
        int wantPrevious;
        int wantParameter;
    } steps[] = {
        {5, 128, 0, 128},
        {5, -1, 5, 128},
        {1, 77, 5, 128},
        {6, 200, 1, 128},
        {7, 3, 6, 3},
        {10, 9, 7, 9},
        {13, 4, 10, 4},
        {14, 0, 13, 0},
        {15, 50, 14, 0},  // no mode 15:
                          // refused, nothing
                          // changes
        {0, -1, 14, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(c.SetInk(s.mode, s.parameter), s.wantPrevious) << s.mode;
        EXPECT_EQ(c.inkParameter, s.wantParameter) << s.mode;
    }
    EXPECT_EQ(c.InkMode(), 0);
    EXPECT_EQ(c.inkKey & 0xE000, 0);
}

// The saved-state stack is shared by all canvases (its count is static). The ninth save is
// dropped, so restores give 8 down to 1, and a restore on the empty stack leaves penX at 1.
TEST(CanvasTest, StateStackHoldsEightAndDropsTheNinth) {
    WordCanvas c(10, 10);
    ASSERT_EQ(Canvas::SavedStateCount(), 0);
    for (int i = 1; i <= 9; ++i) {
        c.penX = i;
        c.SaveState();
    }
    EXPECT_EQ(Canvas::SavedStateCount(), 8);
    c.penX = 100;
    const int want[] = {8, 7, 6, 5, 4, 3, 2, 1, 1};
    for (int i = 0; i < 9; ++i) {
        c.RestoreState();
        EXPECT_EQ(c.penX, want[i]) << i;
    }
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
}

TEST(CanvasTest, RestoreBringsBackDrawingStateButNeverBuffers) {
    WordCanvas c(10, 10);
    c.SetInk(1, -1);
    c.clip = Rect(1, 1, 5, 5, 0);
    c.SaveState();
    uint8_t* const ownPixels = c.PixelBytes().data();
    c.SetInk(0, -1);
    c.clip = Rect(0, 0, 9, 9, 0);
    c.GivePalette();
    uint32_t* const newPalette = c.palette;
    // Ink and clip come back from the saved state, but the pixel buffer and the palette allocated
    // after the save stay as they are.
    c.RestoreState();
    EXPECT_EQ(c.InkMode(), 1);
    EXPECT_EQ(c.clip, Rect(1, 1, 5, 5, 0));
    EXPECT_EQ(c.PixelBytes().data(), ownPixels);
    EXPECT_EQ(c.palette, newPalette);
}

TEST(CanvasTest, LockingNestsAndCountsOnlyWhileEnabled) {
    plat::MemorySurface s(8, 4, 16);
    WordCanvas c(&s);
    plat::DDSURFACEDESC desc;
    // The constructor disabled locking, so Lock returns 1 without locking the surface, and Unlock
    // does not reach it either: the unlock count stays at the constructor's 1.
    EXPECT_EQ(c.Lock(&desc), 1);  // disabled: nothing locked, nothing counted
    EXPECT_EQ(c.lockBlock->nesting, 0);
    c.Unlock(nullptr);
    EXPECT_EQ(s.UnlockCount(), 1);

    // With locking enabled, the two Locks lock the surface only once but count two nesting levels;
    // the surface stays locked until the second Unlock, which passes the pixel pointer on.
    c.lockBlock->enable = 1;
    EXPECT_EQ(c.Lock(&desc), 1);
    EXPECT_EQ(c.Lock(&desc), 1);
    EXPECT_EQ(s.LockCount(), 2);  // the constructor's lock and one more
    EXPECT_EQ(c.lockBlock->nesting, 2);
    c.Unlock(c.PixelBytes().data());
    EXPECT_TRUE(s.IsLocked());
    c.Unlock(c.PixelBytes().data());
    EXPECT_FALSE(s.IsLocked());
    EXPECT_EQ(s.LastUnlockPointer(), c.PixelBytes().data());

    s.SetLockFailure(true);
    EXPECT_EQ(c.Lock(&desc), 0);
    // A failed lock returns 0 but is still counted, so every Lock must be paired with an Unlock
    // whatever it returned.
    EXPECT_EQ(c.lockBlock->nesting, 1);  // still counted; the caller still unlocks
    c.Unlock(nullptr);
    EXPECT_EQ(c.lockBlock->nesting, 0);
}

TEST(CanvasTest, MovedSurfaceMemoryRepointsCanvasAndAlias) {
    plat::MemorySurface s(8, 4, 16);
    WordCanvas c(&s);
    std::unique_ptr<Canvas> alias(c.CreateAlias());
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->PixelBytes().data(), c.PixelBytes().data());
    // The alias shares the lock block, so locks taken through it and through the canvas nest in
    // one counter.
    EXPECT_EQ(alias->lockBlock, c.lockBlock);
    EXPECT_EQ(alias->Ownership(), kNothingOwned);
    c.lockBlock->enable = 1;
    s.MoveMemoryOnNextLock();
    plat::DDSURFACEDESC desc;
    // The surface's memory moves during this lock, and both the canvas and its alias are repointed
    // to the new memory.
    EXPECT_EQ(alias->Lock(&desc), 1);
    EXPECT_EQ(c.PixelBytes().data(), s.Memory());
    EXPECT_EQ(alias->PixelBytes().data(), s.Memory());
    EXPECT_EQ(c.Lock(&desc), 1);  // nests with the alias's lock
    EXPECT_EQ(c.lockBlock->nesting, 2);
    c.Unlock(c.PixelBytes().data());
    alias->Unlock(alias->PixelBytes().data());
    EXPECT_FALSE(s.IsLocked());
    // A surface switched from outside re-points the surface cells the same way.
    plat::MemorySurface other(8, 4, 16);
    ReplaceSurfacePointer(&other, &s);
    EXPECT_EQ(c.surface, &other);
    EXPECT_EQ(alias->surface, &other);
    // Points the canvas and alias back at s, because other was declared later and is destroyed
    // first.
    ReplaceSurfacePointer(&s, &other);
}

TEST(CanvasTest, AliasSharesPixelsWithItsOwnClip) {
    WordCanvas c(10, 10);
    c.clip = Rect(2, 2, 7, 7, 0);
    // LiveCount counts existing canvases, so creating the alias raises it by one.
    const int live = Canvas::LiveCount();
    std::unique_ptr<Canvas> alias(c.CreateAlias());
    EXPECT_EQ(Canvas::LiveCount(), live + 1);
    EXPECT_EQ(alias->PixelBytes().data(), c.PixelBytes().data());
    EXPECT_EQ(alias->Rows().offsets, c.Rows().offsets);
    EXPECT_EQ(alias->clip, Rect(2, 2, 7, 7, 0));
    alias->clip = Rect(0, 0, 1, 1, 0);
    alias->penX = 9;
    EXPECT_EQ(c.clip, Rect(2, 2, 7, 7, 0));
    EXPECT_EQ(c.penX, 0);
    alias.reset();  // frees nothing of the source's
    // The source's pixels must still be readable after the alias is gone.
    EXPECT_EQ(c.ReadPixel(c.PixelAddress(9, 9)), 0u);
}

TEST(CanvasTest, EmptiedRegistryCellIsReused) {
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    uint8_t* d = nullptr;
    const int ia = RegisterPixelPointer(&a);
    const int ib = RegisterPixelPointer(&b);
    ASSERT_GE(ia, 0);
    EXPECT_NE(ia, ib);
    UnregisterPixelPointer(&a);
    // The cell emptied by unregistering a is handed out again for d.
    EXPECT_EQ(RegisterPixelPointer(&d), ia);
    uint8_t target = 0;
    uint8_t moved = 0;
    b = &target;
    d = &target;
    // Every registered pointer that held the second address is rewritten to the first: b and d
    // move from target to moved.
    ReplacePixelPointer(&moved, &target);
    EXPECT_EQ(b, &moved);
    EXPECT_EQ(d, &moved);
    // The registry is global, so cells are given back for later tests.
    UnregisterPixelPointer(&b);
    UnregisterPixelPointer(&d);
}

TEST(CanvasTest, RegistryRefusesBeyondItsCells) {
    // One more pointer than the registry has cells, so at least one registration must return a
    // negative index.
    std::vector<uint8_t*> cells(kPointerRegistryCells + 1);
    int refused = 0;
    std::vector<int> taken;
    for (auto& cell : cells) {
        const int index = RegisterPixelPointer(&cell);
        if (index < 0) ++refused;
    }
    EXPECT_GE(refused, 1);
    // Pointers that were refused are unregistered too, so unregistering an unknown pointer must be
    // harmless.
    for (auto& cell : cells)
        UnregisterPixelPointer(&cell);
}

TEST(CanvasTest, CopiesOwnTheirBuffersAndAssignmentKeepsTheFormat) {
    WordCanvas c(4, 3);
    c.GivePalette();
    c.palette[7] = 0x1234;
    reinterpret_cast<uint16_t*>(c.Row(1))[1] = 0xBEEF;
    c.penX = 3;
    c.SetInk(1, -1);
    // The copy gets its own pixel buffer and palette holding the same contents, plus the pen and
    // ink state.
    WordCanvas copy(c);
    EXPECT_NE(copy.PixelBytes().data(), c.PixelBytes().data());
    EXPECT_NE(copy.palette, c.palette);
    EXPECT_EQ(copy.palette[7], 0x1234u);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(copy.Row(1))[1], 0xBEEF);
    EXPECT_EQ(copy.penX, 3);
    EXPECT_EQ(copy.InkMode(), 1);
    WordCanvas target(1, 1);
    // Assigning a 4 × 3 canvas into a 1 × 1 one takes over its size and pixels.
    target = c;
    EXPECT_EQ(target.width, 4);
    EXPECT_EQ(reinterpret_cast<uint16_t*>(target.Row(1))[1], 0xBEEF);
}

TEST(CanvasTest, PatternAddressingWrapsOnPowerOfTwoSources) {
    WordCanvas dest(64, 4);
    // 16 × 8 has both sides powers of two, so x wraps with mask 15 and y with mask 7.
    WordCanvas source(16, 8);
    dest.SetPattern(&source);
    // Half a source pixel per destination pixel across, three source rows per destination row
    // down.
    dest.xStep = kFixOne / 2;
    dest.yStep = kFixOne * 3;
    PixelAddr a = dest.PatternStart(5, 3);
    EXPECT_EQ(dest.sourceX, 2);  // 5 × 0.5
    EXPECT_EQ(dest.xFraction, 0x8000);
    EXPECT_EQ(dest.sourceY, 1);  // 9 wrapped by 7
    EXPECT_EQ(a, source.PixelAddress(2, 1));
    a = dest.PatternRowDown(a, 2);  // 1 + 6 = 7
    EXPECT_EQ(dest.sourceY, 7);
    EXPECT_EQ(a, source.PixelAddress(2, 7));
    a = dest.PatternRowDown(a, 1);  // 7 + 3 = 10, wrapped to 2
    EXPECT_EQ(dest.sourceY, 2);
    EXPECT_EQ(a, source.PixelAddress(2, 2));
    // 2 − 3 = −1, which wraps to row 7.
    a = dest.PatternRowUp(a, 1);
    EXPECT_EQ(dest.sourceY, 7);
    a = dest.PatternStepRight(a, 29);  // x 2.5 + 14.5 = 17, wrapped to 1
    EXPECT_EQ(dest.sourceX, 1);
    EXPECT_EQ(dest.xFraction, 0);
    EXPECT_EQ(a, source.PixelAddress(1, 7));
    a = dest.PatternStepLeft(a, 4);  // 1 - 2 = -1, wrapped to 15
    EXPECT_EQ(dest.sourceX, 15);
    EXPECT_EQ(a, source.PixelAddress(15, 7));
}

}  // namespace
