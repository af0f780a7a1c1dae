/*
 * Checks AnimClip by playing small three-frame FLIC animations onto a 16-bit canvas. The fixture
 * builds two clips with different seeds, so each test can tell which member was played. It writes
 * them to library files and to a plain file on a temporary C drive, and installs a 16-slot
 * FileManager as pgFileManager. The tests cover stepping and frame indexes, the size at each
 * scale, which library file the clip keeps open and when it closes it, and saving and restoring
 * the area under the clip. They also cover taking that area from another canvas, canvases the
 * caller supplies, seeking, and the palette.
 */
#include "media/anim_clip.h"

#include <gtest/gtest.h>

#include <string>

#include "core/file_manager.h"
#include "flic_fixture.h"
#include "graphics/screen_canvas.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

using namespace flictest;
using testkit::FlicFrame;
using testkit::LibraryMember;

// Picture size of both generated clips; ExpectPicture and the size cases rely on it.
constexpr int W = 6, H = 4;

// Copies the bytes one for one into a string, because the library writer and the drive take file
// contents as strings.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Three frames: a full picture with transparent corners, a delta, FLI_COPY.
struct Clip {
    // One W x H row-major list of palette indexes per frame, in play order, for ExpectPicture to
    // compare against.
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<uint8_t> bytes;
};

// Frame 2 changes only two pixels of frame 1, so its delta chunk carries just those. Frame 3 is a
// new image from seed + 5, sent whole as a copy chunk. Only frame 1 holds the palette chunk, so a
// rewind must replay it.
Clip MakeClip(uint32_t seed) {
    Clip clip;
    auto p1 = Image(W, H, seed);
    auto p2 = p1;
    // Indexes W + 2 and W + 3 are pixels (2, 1) and (3, 1), both in the second row.
    p2[W + 2] = 90;
    p2[W + 3] = 91;
    auto p3 = Image(W, H, seed + 5);
    clip.pictures = {p1, p2, p3};
    clip.bytes = testkit::WriteFlic(
        W, H,
        {FlicFrame{{testkit::FullPaletteChunk(TestPalette()), testkit::ByteRunImage(p1, W, H)}},
         FlicFrame{{testkit::DeltaImage(p1, p2, W, H)}}, FlicFrame{{testkit::CopyChunk(p3)}}});
    return clip;
}

class AnimClipTest : public testing::Test {
protected:
    AnimClipTest() {
        look = MakeClip(1);
        get = MakeClip(2);
        // The extra true on PACKED.FLC stores that member compressed, which
        // ACompressedMemberIsAlwaysLoadedWhole relies on. VARIANT.LS gets the same flag at library
        // level, which the variant test reads as a longer header.
        EXPECT_TRUE(testkit::WriteLibraryFile(drive.Host("GRAPHICS.LS"),
                                              {{"LOOK.FLC", Text(look.bytes)},
                                               {"GET.FLC", Text(get.bytes)},
                                               {"PACKED.FLC", Text(get.bytes), true}}));
        EXPECT_TRUE(testkit::WriteLibraryFile(drive.Host("SPECIAL.LS"),
                                              {{"BRIEFLOC.FLC", Text(look.bytes)}}));
        EXPECT_TRUE(testkit::WriteLibraryFile(drive.Host("VARIANT.LS"),
                                              {{"LOOK.FLC", Text(look.bytes)}}, true));
        drive.Put("EXAMINE.FLC", Text(get.bytes));
        // Depth 16, 20 x 12 pixels; filling it with distinct values lets a test see whether any
        // pixel changed.
        target = MakeCanvas(16, 20, 12);
        FillDistinct(*target, 11);
    }
    // Runs after each test body, whose local clips are already gone, and expects CloseAll to
    // return 0.
    ~AnimClipTest() override { EXPECT_EQ(files.CloseAll(), 0); }

    // Compares every clip pixel at (x0 + x, y0 + y) with the 16-bit value of its palette index.
    // ASSERT stops at the first mismatch and reports its coordinates.
    void ExpectPicture(const std::vector<uint8_t>& picture, int32_t x0, int32_t y0) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(At(*target, x0 + x, y0 + y), Expected(16, picture[y * W + x]))
                    << x << "," << y;
    }

    testkit::TempDrive drive{'C'};
    FileManager files{16};
    // Declared after files, so files exists when it is installed, and it is removed before files
    // is destroyed.
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files};
    Clip look, get;
    std::unique_ptr<Canvas> target;
};

// Before Open, the index is -1 and Step, Draw and Rewind all refuse with 0. After Open the index
// is 0, and each Step moves it on by one.
TEST_F(AnimClipTest, FrameIndexBeforeAndAfterOpen) {
    AnimClip clip;
    EXPECT_EQ(clip.GetFrameIndex(), -1);
    EXPECT_EQ(clip.Step(0), 0);
    EXPECT_EQ(clip.Draw(), 0);
    EXPECT_EQ(clip.Rewind(), 0);
    // The arguments are library, member, target canvas, position (2, 3), scale 256 for 1:1, and 1
    // to read the member whole.
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 2, 3, 256, 1), 1);
    EXPECT_EQ(clip.GetFrameIndex(), 0);
    EXPECT_EQ(clip.Step(0), 1);
    EXPECT_EQ(clip.GetFrameIndex(), 1);
}

// The scale is in 256ths, and each side is one pixel larger than the scaled picture. For example,
// scale 128 gives 6 / 2 + 1 = 4 by 4 / 2 + 1 = 3.
TEST_F(AnimClipTest, SizeIsTheScaledFlicSizePlusOne) {
    struct Case {
        int32_t scale, width, height;
    } cases[] = {{256, W + 1, H + 1}, {512, 2 * W + 1, 2 * H + 1}, {128, W / 2 + 1, H / 2 + 1}};
    for (const Case& c : cases) {
        AnimClip clip;
        ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 0, 0, c.scale, 1), 1);
        EXPECT_EQ(clip.Width(), c.width) << c.scale;
        EXPECT_EQ(clip.Height(), c.height) << c.scale;
    }
}

// Runs once streaming from the open library (0) and once with the member read whole (1); both must
// play the same pictures.
TEST_F(AnimClipTest, PlaysEveryFrameThenStopsAndRewinds) {
    for (int loadWhole : {0, 1}) {
        FillDistinct(*target, 11);
        AnimClip clip;
        ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 4, 2, 256, loadWhole), 1);
        for (int f = 0; f < 3; ++f) {
            ASSERT_EQ(clip.Step(0), 1) << f;
            ExpectPicture(look.pictures[f], 4, 2);
        }
        // Past the last counted frame nothing is drawn.
        FillDistinct(*target, 12);
        // (5, 3) lies inside the clip at (4, 2), so it would change if a fourth Step drew
        // anything.
        const uint32_t before = At(*target, 5, 3);
        EXPECT_EQ(clip.Step(0), 0);
        EXPECT_EQ(At(*target, 5, 3), before);
        EXPECT_EQ(clip.GetFrameIndex(), 3);
        // Rewind goes back to frame index 0, and the next Step shows frame 1 again, palette
        // included.
        EXPECT_EQ(clip.Rewind(), 1);
        EXPECT_EQ(clip.GetFrameIndex(), 0);
        ASSERT_EQ(clip.Step(0), 1);
        ExpectPicture(look.pictures[0], 4, 2);
    }
}

// In streaming mode the library stays open while the clip plays.
TEST_F(AnimClipTest, ClipsOfOneLibraryShareTheKeptFile) {
    AnimClip clip;
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 0, 0, 256, 0), 1);
    FileEntry* kept = clip.LibraryFile();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(files.OpenCount(), 1);
    // The lower-case library name still finds the kept entry, and useCount stays 1, so reopening
    // does not add a second reference.
    ASSERT_EQ(clip.Open("graphics.ls", "GET.FLC", target.get(), 0, 0, 256, 0), 1);
    EXPECT_EQ(clip.LibraryFile(), kept);
    EXPECT_EQ(kept->useCount, 1);
    ASSERT_EQ(clip.Step(0), 1);
    ExpectPicture(get.pictures[0], 0, 0);
    // Another library closes the kept one first.
    ASSERT_EQ(clip.Open("SPECIAL.LS", "BRIEFLOC.FLC", target.get(), 0, 0, 256, 0), 1);
    EXPECT_NE(clip.LibraryFile(), nullptr);
    EXPECT_EQ(files.OpenCount(), 1);
    EXPECT_EQ(clip.LibraryFile()->name, "SPECIAL.LS");
    clip.Close();
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(clip.LibraryFile(), nullptr);
}

// A whole-member read closes the library; the next clip opens it again instead of using the
// closed entry.
TEST_F(AnimClipTest, AClosedLibraryIsNeverTakenOver) {
    // Reading the member whole leaves no library entry kept and no file open.
    AnimClip clip;
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 0, 0, 256, 1), 1);
    EXPECT_EQ(clip.LibraryFile(), nullptr);
    EXPECT_EQ(files.OpenCount(), 0);
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "GET.FLC", target.get(), 0, 0, 256, 0), 1);
    ASSERT_NE(clip.LibraryFile(), nullptr);
    EXPECT_EQ(files.OpenCount(), 1);
    ASSERT_EQ(clip.Step(0), 1);
    ExpectPicture(get.pictures[0], 0, 0);
    // A missing member closes it too, and leaves nothing open.
    EXPECT_EQ(clip.Open("GRAPHICS.LS", "NONE.FLC", target.get(), 0, 0, 256, 0), 0);
    EXPECT_EQ(clip.LibraryFile(), nullptr);
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(clip.GetFrameIndex(), -1);
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "GET.FLC", target.get(), 0, 0, 256, 0), 1);
}

// Passes 0 for whole loading, yet the compressed member is still read whole, and the library is
// closed right away.
TEST_F(AnimClipTest, ACompressedMemberIsAlwaysLoadedWhole) {
    AnimClip clip;
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "PACKED.FLC", target.get(), 1, 1, 256, 0), 1);
    EXPECT_EQ(clip.LibraryFile(), nullptr);  // read whole, then closed
    EXPECT_EQ(files.OpenCount(), 0);
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(clip.Step(0), 1);
        ExpectPicture(get.pictures[f], 1, 1);
    }
}

// Streams from VARIANT.LS, so the member's data must be found past that library's different
// header.
TEST_F(AnimClipTest, VariantLibraryStreamsFromBehindItsLongerHeader) {
    AnimClip clip;
    ASSERT_EQ(clip.Open("VARIANT.LS", "LOOK.FLC", target.get(), 2, 2, 256, 0), 1);
    ASSERT_NE(clip.LibraryFile(), nullptr);
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(clip.Step(0), 1);
        ExpectPicture(look.pictures[f], 2, 2);
    }
}

// With a null member name, the first argument is a plain FLIC file, and no library entry is kept.
// A missing file and a missing library both make Open return 0.
TEST_F(AnimClipTest, PlainFileClip) {
    AnimClip clip;
    ASSERT_EQ(clip.Open("EXAMINE.FLC", nullptr, target.get(), 3, 1, 256, 0), 1);
    EXPECT_EQ(clip.LibraryFile(), nullptr);
    ASSERT_EQ(clip.Step(0), 1);
    ExpectPicture(get.pictures[0], 3, 1);
    EXPECT_EQ(clip.Open("MISSING.FLC", nullptr, target.get(), 3, 1, 256, 0), 0);
    EXPECT_EQ(clip.GetFrameIndex(), -1);
    EXPECT_EQ(clip.Open("NOLIB.LS", "LOOK.FLC", target.get(), 3, 1, 256, 0), 0);
}

TEST_F(AnimClipTest, DrawRestoresTheBackground) {
    FillDistinct(*target, 21);
    // Copies the target as it was before the clip, so Draw can be checked against every pixel,
    // inside the clip and outside it.
    const auto saved = MakeCanvas(16, 20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            Put(*saved, x, y, At(*target, x, y));
    AnimClip clip;
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 5, 4, 256, 1), 1);
    EXPECT_EQ(clip.Draw(), 0);  // nothing saved yet
    ASSERT_EQ(clip.Step(0), 1);
    EXPECT_TRUE(clip.IsPrepared());
    // (6, 5) is inside the clip placed at (5, 4), so the first frame has changed it.
    EXPECT_NE(At(*target, 6, 5), At(*saved, 6, 5));
    // Draw writes back the area saved under the clip, which makes the whole canvas equal the copy
    // again.
    ASSERT_EQ(clip.Draw(), 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(*target, x, y), At(*saved, x, y)) << x << "," << y;
}

// A 4 x 1 icon: frame 1 is transparent (0), shadow (1), then colour 9 twice; frame 2 is
// transparent, transparent, colour 8, transparent.
std::vector<uint8_t> IconFlic() {
    // Both frames are single delta packets of four literal indexes starting at the first pixel;
    // only frame 1 carries the palette.
    return testkit::WriteFlic(
        4, 1,
        {FlicFrame{
             {testkit::FullPaletteChunk(TestPalette()),
              testkit::DeltaChunk({{0, {}, {testkit::DeltaPacket{0, false, {0, 1, 9, 9}}}}})}},
         FlicFrame{
             {testkit::DeltaChunk({{0, {}, {testkit::DeltaPacket{0, false, {0, 0, 8, 0}}}}})}}});
}

// Transparent and shadow pixels come from the saved background, the area under the clip.
TEST_F(AnimClipTest, TransparentAndShadowPixelsUseTheSavedArea) {
    drive.Put("ICON.FLC", Text(IconFlic()));
    FillDistinct(*target, 31);
    // Each value is read before the clip draws over it.
    const uint32_t under0 = At(*target, 7, 2), under1 = At(*target, 8, 2);
    const uint32_t under3 = At(*target, 10, 2);
    AnimClip clip;
    ASSERT_EQ(clip.Open("ICON.FLC", nullptr, target.get(), 7, 2, 256, 0), 1);
    ASSERT_EQ(clip.Step(0), 1);
    EXPECT_EQ(At(*target, 7, 2), under0);
    // A shadow pixel is the background under it, halved.
    EXPECT_EQ(At(*target, 8, 2), Halved(16, under1));
    EXPECT_EQ(At(*target, 9, 2), Expected(16, 9));
    ASSERT_EQ(clip.Step(0), 1);
    // Pixel 1 is transparent in frame 2 and shows under1, not frame 1's halved shadow. So
    // transparent pixels read the saved area, not the current canvas.
    EXPECT_EQ(At(*target, 8, 2), under1);  // restored from the saved area, not the shadow
    EXPECT_EQ(At(*target, 9, 2), Expected(16, 8));
    // Frame 1 painted colour 9 at (10, 2), but the transparent pixel in frame 2 brings back what
    // lay there first.
    EXPECT_EQ(At(*target, 10, 2), under3);
}

// PrepareFrom saves its background from another canvas, at the clip's place moved by (dx, dy):
// the icon's transparent and shadow pixels show that canvas, and Draw puts its area onto the
// target.
TEST_F(AnimClipTest, PrepareFromTakesTheBackgroundFromAnotherCanvas) {
    drive.Put("ICON.FLC", Text(IconFlic()));
    const auto source = MakeCanvas(16, 20, 12);
    FillDistinct(*source, 55);
    FillDistinct(*target, 31);
    AnimClip clip;
    // Before Open there is no clip size or place to save from, so the call returns 0.
    EXPECT_EQ(clip.PrepareFrom(source.get(), 3, 5), 0);  // not open
    ASSERT_EQ(clip.Open("ICON.FLC", nullptr, target.get(), 7, 2, 256, 0), 1);
    ASSERT_EQ(clip.PrepareFrom(source.get(), 3, 5), 1);
    EXPECT_TRUE(clip.IsPrepared());
    // The saved area is the clip's size (4 + 1 by 1 + 1) from (7 + 3, 2 + 5) of the source.
    const Canvas* saved = clip.FrameCanvas();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->width, 5);
    ASSERT_EQ(saved->height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(*saved, x, y), At(*source, 10 + x, 7 + y)) << x << "," << y;
    ASSERT_EQ(clip.Step(0), 1);
    EXPECT_EQ(At(*target, 7, 2), At(*source, 10, 7));
    EXPECT_EQ(At(*target, 8, 2), Halved(16, At(*source, 11, 7)));
    EXPECT_EQ(At(*target, 9, 2), Expected(16, 9));
    // Draw copies the saved 5 x 2 area, taken from the source, onto the target at the clip's own
    // place (7, 2).
    ASSERT_EQ(clip.Draw(), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(*target, 7 + x, 2 + y), At(*source, 10 + x, 7 + y)) << x << "," << y;
    EXPECT_NE(At(*target, 6, 2), At(*source, 9, 7));  // outside the clip: the target's own
}

TEST_F(AnimClipTest, AClipAtTheTargetsEdgeSavesOnlyWhatLiesOnIt) {
    AnimClip clip;
    // At (17, 10) on the 20 x 12 target, only columns 17 to 19 and rows 10 and 11 of the clip lie
    // on the canvas.
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 17, 10, 256, 1), 1);
    ASSERT_EQ(clip.Step(0), 1);
    ASSERT_EQ(clip.Draw(), 1);
    // The frame canvas keeps the clip's full width of 7, even though only 3 columns lay on the
    // target.
    EXPECT_EQ(clip.FrameCanvas()->width, W + 1);
}

TEST_F(AnimClipTest, AGivenFrameCanvasStaysTheCallers) {
    // W + 1 by H + 1 is the clip's size at scale 256, so the given canvas fits without replacing.
    auto given = MakeCanvas(16, W + 1, H + 1);
    FillDistinct(*given, 77);
    {
        AnimClip clip;
        EXPECT_EQ(clip.SetFrameCanvas(given.get()), 0);  // not open
        ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 0, 0, 256, 1), 1);
        ASSERT_EQ(clip.SetFrameCanvas(given.get()), 1);
        EXPECT_TRUE(clip.IsPrepared());
        ASSERT_EQ(clip.Step(0), 1);
        ASSERT_EQ(clip.Draw(), 1);
        // Draw copies from the given canvas, so a pixel of the clip area now matches it.
        EXPECT_EQ(At(*target, 2, 2), At(*given, 2, 2));
        // Preparing again keeps a given canvas of the right size, and does not take it over.
        ASSERT_EQ(clip.Prepare(0), 1);
        EXPECT_EQ(clip.FrameCanvas(), given.get());
    }
    // Reads the given canvas after the clip's destructor has run.
    EXPECT_EQ(given->width, W + 1);  // still alive: the clip did not delete it
}

// StepAt draws on the 32-bit canvas at (2, 1) without changing the decoder's target. SeekFrame
// only accepts indexes below the frame count of 3. ShowFirstFrame needs a prepared clip.
TEST_F(AnimClipTest, StepAtSeekShowFirstFrameAndPalettes) {
    AnimClip clip;
    ASSERT_EQ(clip.Open("GRAPHICS.LS", "LOOK.FLC", target.get(), 0, 0, 256, 1), 1);
    auto other = MakeCanvas(32, 12, 8);
    ASSERT_EQ(clip.StepAt(other.get(), 2, 1), 1);
    EXPECT_EQ(At(*other, 2, 1), Expected(32, look.pictures[0][0]));
    EXPECT_EQ(clip.Decoder()->Target(), target.get());
    EXPECT_EQ(clip.SeekFrame(2), 1);
    EXPECT_EQ(clip.GetFrameIndex(), 2);
    EXPECT_EQ(clip.SeekFrame(3), 0);  // not below the frame count
    EXPECT_EQ(clip.ShowFirstFrame(), 0);
    ASSERT_EQ(clip.Restart(), 1);
    EXPECT_EQ(clip.GetFrameIndex(), 0);
    ASSERT_EQ(clip.Prepare(1), 1);
    EXPECT_EQ(clip.ShowFirstFrame(), 1);
    const uint8_t bgr[3] = {30, 20, 10};
    // Starting at entry 255, a count of 2 would pass entry 255 of 256, so it is refused.
    EXPECT_EQ(clip.SetPaletteBGR(bgr, 255, 2), 0);
    EXPECT_EQ(clip.SetPaletteBGR(bgr, 255, 1), 1);
    const uint8_t* palette = nullptr;
    int32_t count = 0;
    clip.GetPalette(&palette, &count);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(count, 256);
    // Entry 255 is stored in R, G, B order: byte 0 holds the blue-green-red input's last value
    // (10), and byte 2 its first (30).
    EXPECT_EQ(palette[3 * 255], 10);
    EXPECT_EQ(palette[3 * 255 + 2], 30);
    EXPECT_EQ(clip.SetPaletteRGB(bgr, 0, 1), 1);
    // The pointer from GetPalette reflects this later change too, so it points at the clip's live
    // palette.
    EXPECT_EQ(palette[0], 30);
}

}  // namespace
