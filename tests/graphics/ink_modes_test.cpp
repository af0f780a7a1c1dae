// Ink modes 5-14 through a canvas's own ink: the blend, shade, unblend, depth and fog rules on
// single pixels whose results are worked out by hand.
#include <gtest/gtest.h>

#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/fog_tables.h"

namespace {

// Draws count pixels of the canvas colour at (0, 0) through the current ink.
void Paint(Canvas& c, int count = 1) {
    c.RunSpan(0, c.PixelAddress(0, 0), count);
}

uint32_t At(const Canvas& c, int x) {
    return c.ReadPixel(c.PixelAddress(x, 0));
}

void Put(Canvas& c, int x, uint32_t v) {
    uint8_t* p = reinterpret_cast<uint8_t*>(c.PixelAddress(x, 0));
    for (int i = 0; i < (c.bitsPerPixel + 1) / 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The pixel at (0, 0) after one pixel of value is inked over under.
uint32_t Inked(Canvas& c, uint32_t under, uint32_t value, int mode, int parameter) {
    Put(c, 0, under);
    c.color = value;
    c.SetInk(mode, parameter);
    Paint(c);
    return At(c, 0);
}

TEST(InkModesTest, BlendAtZeroStillDarkensAndAtFullGivesTheScaledValue) {
    Canvas16 c16(4, 1);
    // Each component × 127/128, truncated; green in its two parts: 55 + 6.
    EXPECT_EQ(Inked(c16, 0xFFFF, 0x1234, InkBlend, 0), (30u << 11) | (61u << 5) | 30u);
    Canvas24 c24(4, 1);
    EXPECT_EQ(Inked(c24, 0xFFFFFF, 0x804020, InkBlend, 0), 0xFDFDFDu);
    // Scale(v, 127): the old pixel is gone.
    EXPECT_EQ(Inked(c24, 0xFFFFFF, 0x804020, InkBlend, 255), 0x7F3F1Fu);
}

TEST(InkModesTest, EightBitCanvasesIgnoreTheBlendAndSaturateTheShade) {
    Canvas8 c(4, 1);
    EXPECT_EQ(Inked(c, 0x3C, 0x15, InkBlend, 128), 0x3Cu);
    // 28 + 21 saturates; the top three bits are cleared.
    EXPECT_EQ(Inked(c, 0x3C, 0x15, InkShade, -1), 31u);
}

TEST(InkModesTest, ShadeScalesThePixelByTheValuesLowByte) {
    Canvas32 c(4, 1);
    // Level 64 halves; the fourth byte of a computed colour is 0.
    EXPECT_EQ(Inked(c, 0xAA808080, 0x80, InkShade, -1), 0x00404040u);
}

TEST(InkModesTest, UnblendUndoesAnExactBlendAndClampsItsQuotient) {
    Canvas24 c(4, 1);
    const uint32_t under = 0x30A0F0, value = 0x708090;
    for (int p : {0, 40, 128, 200}) {
        Inked(c, under, value, InkBlendExact, p);
        c.SetInk(InkUnblend, p);
        Paint(c);
        for (int shift : {0, 8, 16}) {
            const int got = (At(c, 0) >> shift) & 255, want = (under >> shift) & 255;
            EXPECT_NEAR(got, want, 1) << "p " << p << " byte " << shift / 8;
        }
    }
    // p = 255 leaves nothing to divide by: every component is taken as full.
    EXPECT_EQ(Inked(c, 0x102030, value, InkUnblend, 255), 0xFFFFFFu);
}

TEST(InkModesTest, DepthCopyWritesNearerPixelsAndMovesAlongTheMask) {
    Canvas16 c(4, 1);
    uint16_t mask[4] = {5, 100, 50, 100};
    c.maskPosition = mask;
    c.depthValue = 50;
    c.color = 0x7777;
    c.SetInk(InkDepthCopy, -1);
    Paint(c, 4);
    EXPECT_EQ(At(c, 0), 0x7777u);
    EXPECT_EQ(At(c, 1), 0u);
    EXPECT_EQ(At(c, 2), 0x7777u);  // equal depth is written
    EXPECT_EQ(At(c, 3), 0u);
    EXPECT_EQ(c.maskPosition, mask);  // the canvas's own position stays
}

TEST(InkModesTest, InksReadingTheMaskLeaveThePixelWithoutOne) {
    Canvas16 c(2, 1);
    c.maskPosition = nullptr;
    c.color = 0x1234;
    for (int mode : {InkDepthCopy, InkFogBuffer, InkFogBufferLit}) {
        Put(c, 0, 0x0F0F);
        c.SetInk(mode, -1);
        Paint(c);
        EXPECT_EQ(At(c, 0), 0x0F0Fu) << "mode " << mode;
    }
}

TEST(InkModesTest, HalfOnMarkHalvesTheValueOverMarkedPixelsOnly) {
    Canvas15 c(4, 1);
    for (int x = 0; x < 4; ++x)
        Put(c, x, x == 0 ? 0 : x == 1 ? 1 : x == 2 ? 32 : 33);
    c.color = 0x7FFF;
    c.SetInk(InkHalfOnMark, -1);
    Paint(c, 4);
    EXPECT_EQ(At(c, 0), 0u);
    EXPECT_EQ(At(c, 1), 0x3DEFu);  // 15 in every component
    EXPECT_EQ(At(c, 2), 0x3DEFu);
    EXPECT_EQ(At(c, 3), 33u);
}

// At fog level 255 nothing of the pixel is kept: each layout gets its own fog colour.
TEST(InkModesTest, FullFogGivesTheFogColourInTheCanvasesOwnLayout) {
    Canvas15 c15(2, 1);
    Canvas16 c16(2, 1);
    Canvas32 c32(2, 1);
    EXPECT_EQ(Inked(c15, 0x7FFF, 0, InkFogDest, 255), (27u << 10) | (27u << 5) | 30u);
    EXPECT_EQ(Inked(c16, 0xFFFF, 0, InkFogDest, 255), (27u << 11) | (55u << 5) | 30u);
    EXPECT_EQ(Inked(c32, 0xFFFFFF, 0, InkFogDest, 255), 0xDCDCF0u);
    // Level 0 keeps 127/128 of the pixel and adds nothing.
    EXPECT_EQ(Inked(c32, 0x808080, 0, InkFogDest, 0), 0x7F7F7Fu);
}

TEST(InkModesTest, BufferFogReadsTheLevelOfTheEntryAndKeepsTheLitRange) {
    FogLevel[100] = 255;
    FogLevel[kFogLevelDepths - 1] = 0;
    Canvas16 c(2, 1);
    uint16_t mask[2] = {100, 100};
    c.maskPosition = mask;
    c.color = 40;  // not lit: fogged fully
    c.SetInk(InkFogBufferLit, -1);
    Paint(c);
    EXPECT_EQ(At(c, 0), FogColourFor(Dest565)[255]);
    c.color = 20;  // lit: written as it stands
    Paint(c);
    EXPECT_EQ(At(c, 0), 20u);
    // An entry with any of bits 12-15 set is the farthest depth.
    mask[0] = 0x8064;
    c.color = 0xFFFF;
    c.SetInk(InkFogBuffer, -1);
    Paint(c);
    EXPECT_EQ(At(c, 0), (30u << 11) | (61u << 5) | 30u);  // level 0: × 127/128
}

TEST(InkModesTest, ParametersBeyondTheTablesTakeTheLastEntry) {
    Canvas24 c(2, 1);
    EXPECT_EQ(Inked(c, 0x123456, 0xABCDEF, InkBlend, 1000),
              Inked(c, 0x123456, 0xABCDEF, InkBlend, 255));
    FogLevel[kFogLevelDepths - 1] = 200;
    EXPECT_EQ(Inked(c, 0x123456, 0xABCDEF, InkFogFixed, 100000),
              Inked(c, 0x123456, 0xABCDEF, InkFogFixed, kFogLevelDepths - 1));
}

TEST(InkModesTest, EveryModeHasARoutineOnEveryFormat) {
    Canvas8 c8(1, 1);
    Canvas15 c15(1, 1);
    Canvas24 c24(1, 1);
    for (Canvas* c :
         {static_cast<Canvas*>(&c8), static_cast<Canvas*>(&c15), static_cast<Canvas*>(&c24)}) {
        for (int mode = 0; mode <= InkFogFixed; ++mode) {
            c->SetInk(mode, -1);
            EXPECT_NE(c->spanRoutine, nullptr) << "mode " << mode << " bits " << c->bitsPerPixel;
        }
    }
}

}  // namespace
