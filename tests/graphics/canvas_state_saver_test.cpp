/*
 * Checks that a CanvasStateSaver puts back a canvas's ink mode, key-skip flag, fill flag and
 * colour when its scope ends, including nested savers and a null canvas. It also checks that
 * CopyCanvasRect and FillCanvasRect leave that same state as they found it. The helpers Of and Set
 * read and write those four fields as one State value, so each test compares a whole snapshot in
 * one expectation. Restoration is also checked by drawing: after a saver puts back xor ink, the
 * next Plot must xor rather than copy.
 */
#include "graphics/canvas_state_saver.h"

#include <gtest/gtest.h>

#include "graphics/canvas32.h"
#include "graphics/ink_key.h"
#include "graphics/rect.h"

namespace {

// Reads the pixel at (x, y) through the canvas's own address and read methods, so the check works
// for any pixel format.
uint32_t At(const Canvas& c, int32_t x, int32_t y) {
    return c.ReadPixel(c.PixelAddress(x, y));
}

// The four pieces of drawing state the saver must restore; the defaulted equality lets tests
// compare whole snapshots.
struct State {
    int ink;
    int keySkip;
    int32_t fillFlag;
    uint32_t color;
    bool operator==(const State&) const = default;
};

State Of(const Canvas& c) {
    // The key-skip bit is folded to 0 or 1 so it compares equal to the values the tests pass to
    // Set.
    return {c.InkMode(), (c.inkKey & kInkKeySkip) != 0 ? 1 : 0, c.fillFlag, c.color};
}

void Set(Canvas& c, const State& s) {
    // A parameter of -1 keeps the current ink parameter (see the SetInk table in the canvas
    // tests), so only the mode changes.
    c.SetInk(s.ink, -1);
    c.SetKeySkip(s.keySkip);
    c.fillFlag = s.fillFlag;
    c.color = s.color;
}

TEST(CanvasStateSaverTest, PutsBackWhatTheScopeChanged) {
    Canvas32 c(4, 4);
    const State before{InkXor, 1, 0, 0x123456};
    Set(c, before);
    {
        CanvasStateSaver saved(c);
        Set(c, {InkCopy, 0, 1, 0xABCDEF});
    }
    EXPECT_EQ(Of(c), before);
    // The span routine follows the restored key: the next plot xors again.
    c.SetInk(InkCopy, -1);
    c.color = 0x0000FF;
    // Copy ink leaves 0x0000FF at (2, 0); the saver below restores copy ink, so the next plot
    // overwrites it with 0x00FF00.
    c.Plot(2, 0);
    {
        CanvasStateSaver saved(c);
        c.SetInk(InkXor, -1);
    }
    c.color = 0x00FF00;
    c.Plot(2, 0);
    EXPECT_EQ(At(c, 2, 0), 0x00FF00u);
    Set(c, before);
    {
        CanvasStateSaver saved(c);
        c.SetInk(InkCopy, -1);
    }
    c.color = 0x00FF00;
    // Xor of 0x00FF00 onto the 0x00FF00 already there gives 0, which shows the restored xor mode
    // reached the plotting code and not just the stored mode.
    c.Plot(2, 0);
    EXPECT_EQ(At(c, 2, 0), 0u);
}

TEST(CanvasStateSaverTest, NestedSaversEachPutBackWhatTheyFound) {
    Canvas32 c(4, 4);
    const State outer{InkCopy, 0, 0, 0x000010};
    const State middle{InkOr, 1, 1, 0x000020};
    Set(c, outer);
    {
        CanvasStateSaver first(c);
        Set(c, middle);
        {
            // The inner saver is destroyed first, so it restores the middle state before the outer
            // one restores the outer state.
            CanvasStateSaver second(c);
            Set(c, {InkXor, 0, 0, 0x000030});
        }
        EXPECT_EQ(Of(c), middle);
    }
    EXPECT_EQ(Of(c), outer);
}

TEST(CanvasStateSaverTest, NullCanvasSavesNothing) {
    // Constructing and destroying a saver on a null canvas, and copying or filling with null
    // canvases, must return without touching memory; reaching the end is the whole test.
    CanvasStateSaver saved(static_cast<Canvas*>(nullptr));
    CopyCanvasRect(nullptr, 0, 0, nullptr, Rect(0, 0, 1, 1, 0));
    FillCanvasRect(nullptr, Rect(0, 0, 1, 1, 0), 0);
}

TEST(CanvasStateSaverTest, CopyIsOpaqueAndKeepsTheState) {
    Canvas32 from(4, 4);
    Canvas32 to(4, 4);
    from.color = 0x00FF00;
    from.Plot(1, 1);  // the rest of 'from' is 0, the key colour below
    to.color = 0x0000FF;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            to.Plot(x, y);
    const State state{InkXor, 1, 0, 0x777777};
    Set(to, state);
    to.keyColor = 0;
    // Rect coordinates are inclusive, so (0,0)-(1,1) copies a 2 × 2 block: from(0,0) = 0 lands at
    // (2,2) and the green from(1,1) at (3,3), while (0,0) keeps its blue.
    CopyCanvasRect(&to, 2, 2, &from, Rect(0, 0, 1, 1, 0));
    EXPECT_EQ(At(to, 2, 2), 0u);  // key colour copied, not skipped
    EXPECT_EQ(At(to, 3, 3), 0x00FF00u);
    EXPECT_EQ(At(to, 0, 0), 0x0000FFu);
    EXPECT_EQ(Of(to), state);
}

TEST(CanvasStateSaverTest, FillIsOneColourAndKeepsTheState) {
    Canvas32 c(4, 4);
    const State state{InkXor, 1, 0, 0x777777};
    Set(c, state);
    FillCanvasRect(&c, Rect(1, 1, 2, 2, 0), 0x102030);
    // SetColor returns the stored pixel value for 0x102030 but also overwrites color, so the
    // state's colour is put back before Of is compared.
    const uint32_t expected = c.SetColor(0x102030);
    c.color = state.color;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(c, x, y), x >= 1 && x <= 2 && y >= 1 && y <= 2 ? expected : 0u) << x << y;
    EXPECT_EQ(Of(c), state);
}

}  // namespace
