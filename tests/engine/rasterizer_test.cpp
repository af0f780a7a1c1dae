// The rasterizer interface's base behaviours: filter table, state block, error report.
#include "engine/rasterizer.h"

#include <gtest/gtest.h>

#include "platform/debug_output.h"

namespace {

// The least implementation: the base behaviours alone.
class BaseRasterizer : public Rasterizer {
public:
    // Each operation the base leaves open answers 0 and does nothing, so every other call in these
    // tests reaches the base class's own behaviour.
    int32_t BeginFrame() override { return 0; }
    int32_t DrawTriangleBatches(std::span<const ScreenVertex>,
                                std::span<const TriangleBatch>) override {
        return 0;
    }
    int32_t DrawPolygons(DisplayList&) override { return 0; }
    int32_t Flip() override { return 0; }
    int32_t LoadLibraryTexture(World*, int32_t, uint32_t*) override { return 0; }
    int32_t ReleaseAllTextures() override { return 0; }
};

// Each row gives the trilinear, bilinear and mip settings and the min and mag state values
// expected. Mag is 2 whenever bilinear is nonzero and 1 otherwise. With mip 1 and both flags 0 or
// 1, min is 3 + 2 × trilinear + bilinear, so (1, 0, 1) gives 5. A flag of 2 gives min 0.
TEST(RasterizerTest, FilterSettingsGiveTheMinificationAndMagnificationFilters) {
    struct Case {
        int32_t trilinear, bilinear, mip, min, mag;
    } cases[] = {
        {0, 0, 1, 3, 1}, {0, 1, 1, 4, 2}, {1, 0, 1, 5, 1}, {1, 1, 1, 6, 2}, {2, 1, 1, 0, 2},
        {0, 2, 1, 0, 2}, {1, 0, 0, 1, 1}, {0, 1, 0, 2, 2}, {1, 1, 2, 2, 2}, {5, 3, 0, 1, 2},
    };
    for (const Case& c : cases) {
        // A fresh rasterizer for each row keeps one case's state block from carrying into the
        // next.
        BaseRasterizer r;
        EXPECT_EQ(r.SetFilterSettings(c.trilinear, c.bilinear, c.mip), 0);
        EXPECT_EQ(r.StateBlock().values[RenderStateBlock::kMinFilter], c.min)
            << c.trilinear << c.bilinear << c.mip;
        EXPECT_EQ(r.StateBlock().values[RenderStateBlock::kMagFilter], c.mag)
            << c.trilinear << c.bilinear << c.mip;
        // The settings read back as given, even out-of-range ones such as 5 and 3.
        EXPECT_EQ(r.Trilinear(), c.trilinear);
        EXPECT_EQ(r.Bilinear(), c.bilinear);
        EXPECT_EQ(r.MipMapping(), c.mip);
    }
}

TEST(RasterizerTest, NullStateBlockKeepsTheCurrentOne) {
    BaseRasterizer r;
    RenderStateBlock block;
    // Slot i holds i + 10, so a value can never be mistaken for its index; slot 10 holds 20.
    for (int i = 0; i < 11; ++i)
        block.values[i] = i + 10;
    EXPECT_EQ(r.SetStateBlock(&block), 0);
    // A null block is ignored: slot 10 still holds the 20 copied from the first call.
    EXPECT_EQ(r.SetStateBlock(nullptr), 0);
    EXPECT_EQ(r.StateBlock().values[10], 20);
    // The z-buffer setters write slots 0 and 1 of that same block, as the next two checks read
    // back.
    EXPECT_EQ(r.SetZBufferOn(0), 0);
    EXPECT_EQ(r.SetZBufferZFunc(7), 0);
    EXPECT_EQ(r.StateBlock().values[0], 0);
    EXPECT_EQ(r.StateBlock().values[1], 7);
}

TEST(RasterizerTest, BaseAnswersForTexturesAndErrors) {
    BaseRasterizer r;
    EXPECT_STREQ(r.GetErrorText(0), "Unrecognized error value.");
    // The base has no text for any code, named ones included.
    EXPECT_STREQ(r.GetErrorText(kRasterOutOfMemory), "Unrecognized error value.");
    EXPECT_EQ(r.FindTexture(0), -1);
    int32_t pitch = 77;
    // A failed lock leaves the caller's pitch untouched, shown by the 77 surviving.
    EXPECT_EQ(r.LockRegisteredTexture(0, &pitch), nullptr);
    EXPECT_EQ(pitch, 77);
    EXPECT_EQ(r.GetTextureBitDepth(), 8);
    EXPECT_EQ(r.GetMaxTextureWidth(), 512);
    EXPECT_EQ(r.GetMaxTextureHeight(), 512);
    EXPECT_EQ(r.RequiresSquareTextures(), 0);
    EXPECT_EQ(r.AreTexturesReadable(), 1);
    EXPECT_EQ(r.GetTextureMemoryTotal(), 0u);
    EXPECT_EQ(r.GetTextureMemoryFree(), 0u);
    EXPECT_EQ(r.PixelDouble(), 0);
    EXPECT_EQ(r.ScanlineMode(), 0);
    // Nothing to make, recolour, replace or reset: each succeeds.
    EXPECT_EQ(r.Init(), 0);
    const uint8_t entry[4] = {255, 0, 0, 0};
    EXPECT_EQ(r.ChangeTexturePalette(0, entry), 0);
    EXPECT_EQ(r.ReplaceTexture(0, ReplacementImage{}), 0);
    EXPECT_EQ(r.ResetRenderTarget(), 0);
}

TEST(RasterizerTest, ReportErrorKeepsTheTextAndWritesItToTheDebugger) {
    BaseRasterizer r;
    plat::ScopedDebugCapture capture;
    r.ReportError(kRasterInvalidArguments, "msg");
    EXPECT_EQ(r.LastStatus(), kRasterInvalidArguments);
    // The kept text is the message, CRLF, the error text for the status, then two CRLFs. The
    // debugger copy adds a "Rasterizer: " prefix and one more CRLF.
    EXPECT_STREQ(r.LastErrorText(), "msg\r\nUnrecognized error value.\r\n\r\n");
    EXPECT_EQ(capture.Text(), "Rasterizer: msg\r\nUnrecognized error value.\r\n\r\n\r\n");
}

TEST(RasterizerTest, AnOverlongMessageIsCutToTheBuffer) {
    BaseRasterizer r;
    plat::ScopedDebugCapture capture;
    const std::string longMessage(1000, 'x');
    // 1000 characters go in and exactly 255 come back. None of the CRLFs or error text that follow
    // a short message survive the cut.
    r.ReportError(1, longMessage.c_str());
    EXPECT_EQ(std::string(r.LastErrorText()), std::string(255, 'x'));
}

TEST(RasterizerTest, DisplayListHasItsCapacities) {
    DisplayList list;
    EXPECT_NE(list.vertices, nullptr);
    // Writing the last slot of each array exercises the full stated capacities; both counts still
    // start at zero.
    list.vertices[kDisplayListVertices - 1].u = 1;
    list.polygons[kDisplayListPolygons - 1] = nullptr;
    EXPECT_EQ(list.vertexCount, 0);
    EXPECT_EQ(list.polygonCount, 0);
}

}  // namespace
