// Cursor pictures: the standard cursors and their fallbacks, strips made from canvases and
// files, copies, and drawing with the key colour.
#include "windows/mouse_cursor.h"

#include <gtest/gtest.h>

#include "core/debug_log.h"
#include "graphics/canvas32.h"
#include "platform/cursor.h"
#include "platform/debug_output.h"
#include "pointer_fixture.h"
#include "testkit/gif_writer.h"
#include "testkit/tga_writer.h"

namespace {

class MouseCursorTest : public PointerFixture {
protected:
    // Debug level 1 makes SetCursor write its messages, which debug captures; the destructor sets
    // it back to 0 for later tests.
    MouseCursorTest() { gnDebugLevel = 1; }
    ~MouseCursorTest() override { gnDebugLevel = 0; }

    // ARROW.TGA: two 12 x 16 frames, red and green, each with a magenta top-left pixel and a
    // white bottom row, stored bottom-up.
    void PutArrow() {
        testkit::RgbImage image(24, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                // Columns 0 to 11 make the red frame and 12 to 23 the green one; the white row 15
                // and the magenta pixel at x 0 and 12 of row 0 show which file row reaches canvas
                // row 0.
                uint32_t c = x < 12 ? 0xFFFF0000u : 0xFF00FF00u;
                if (y == 15) c = 0xFFFFFFFFu;
                if (y == 0 && x % 12 == 0) c = 0xFFFF00FFu;
                image.Set(x, y, c);
            }
        PutFile("ARROW.TGA", testkit::WriteTga(image, testkit::TgaOptions{}));
    }
    // WAIT.GIF: fifteen 21 x 21 frames, frame f in palette entry f + 1, the top-left pixel of each
    // entry 0 (red 252, green 0, blue 252).
    void PutWait() {
        testkit::IndexedImage image(15 * 21, 21);
        image.palette.assign(256, 0);
        image.palette[0] = 0xFC00FC;
        for (int f = 0; f < 15; ++f)
            image.palette[f + 1] = 0x100000u * (f + 1) + 0x0800;
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 15 * 21; ++x)
                image.Set(x, y, x % 21 == 0 && y == 0 ? 0 : static_cast<uint8_t>(x / 21 + 1));
        PutFile("WAIT.GIF", testkit::WriteGif(image));
    }

    plat::ScopedDebugCapture debug;
};

TEST_F(MouseCursorTest, StandardPlatformCursors) {
    const int shapes[5] = {plat::IDC_ARROW, plat::IDC_WAIT, plat::IDC_SIZENS, plat::IDC_SIZENWSE,
                           plat::IDC_SIZEWE};
    // Numbers 0 to 4 map in order onto the five shapes listed, and each fresh cursor starts at
    // frame -1.
    for (int n = 0; n < 5; ++n) {
        MouseCursor c;
        c.SetCursor(n, nullptr);
        EXPECT_EQ(c.kind, MouseCursor::kWindows) << n;
        EXPECT_EQ(c.handle, plat::LoadCursor(nullptr, shapes[n])) << n;
        EXPECT_EQ(c.valid, 1);
        EXPECT_EQ(c.frame, -1);
    }
}

TEST_F(MouseCursorTest, UnknownNumbersSayWhichAndStayInvalid) {
    // Numbers on either side of the known set leave the cursor kNone and invalid and log the
    // number itself.
    for (int n : {7, -1, 100}) {
        debug.Clear();
        MouseCursor c;
        c.SetCursor(n, nullptr);
        EXPECT_EQ(c.valid, 0);
        EXPECT_EQ(c.kind, MouseCursor::kNone);
        EXPECT_TRUE(debug.Contains("MouseCursor::SetCursor(int) - Unknown Cursor number " +
                                   std::to_string(n) + " \r\n"))
            << debug.Text();
    }
}

TEST_F(MouseCursorTest, MissingPicturesFallBackToThePlatformCursors) {
    MouseCursor arrow;
    // Numbers 5 and 6 load ARROW.TGA and WAIT.GIF; with neither file readable they fall back to
    // the platform arrow and hourglass, and the two log lines differ only by the space before the
    // line end.
    arrow.SetCursor(5, nullptr);
    EXPECT_EQ(arrow.kind, MouseCursor::kWindows);
    EXPECT_EQ(arrow.handle, plat::LoadCursor(nullptr, plat::IDC_ARROW));
    EXPECT_TRUE(debug.Contains("MouseCursor::SetCursor(int) - Could not read file\r\n"));
    debug.Clear();
    MouseCursor wait;
    wait.SetCursor(6, nullptr);
    EXPECT_EQ(wait.kind, MouseCursor::kWindows);
    EXPECT_EQ(wait.handle, plat::LoadCursor(nullptr, plat::IDC_WAIT));
    EXPECT_TRUE(debug.Contains("MouseCursor::SetCursor(int) - Could not read file \r\n"));
    // A picture whose coding is broken is read as nothing: the platform hourglass too.
    PutFile("WAIT.GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 2, 3});
    MouseCursor broken;
    broken.SetCursor(6, nullptr);
    EXPECT_EQ(broken.kind, MouseCursor::kWindows);
    EXPECT_EQ(broken.valid, 1);
}

TEST_F(MouseCursorTest, TheArrowPictureIsATwoFrameStripTopRowFirst) {
    PutArrow();
    MouseCursor arrow;
    arrow.SetCursor(5, "");
    // The 24-pixel-wide file splits into two 12-wide frames, the colour at (0, 0) becomes
    // keyColor, and pixels become 16-bit: red 0xF800, green 0x07E0 at (13, 1), white 0xFFFF on the
    // bottom row.
    ASSERT_EQ(arrow.kind, MouseCursor::kPicture);
    EXPECT_EQ(arrow.valid, 1);
    EXPECT_EQ(arrow.frameCount, 2);
    EXPECT_EQ(arrow.frameWidth, 12);
    EXPECT_EQ(arrow.frameHeight, 16);
    EXPECT_EQ(arrow.hotspotX, 0);
    EXPECT_EQ(arrow.hotspotY, 0);
    EXPECT_EQ(arrow.delay, 1000000);
    EXPECT_EQ(arrow.mode, MouseCursor::kLoop);
    EXPECT_EQ(arrow.keyColor, kKey);
    EXPECT_TRUE(arrow.OwnsPicture());
    EXPECT_EQ(arrow.canvas->bitsPerPixel, 16);
    EXPECT_EQ(arrow.canvas->GetPixel(0, 0), kKey);
    EXPECT_EQ(arrow.canvas->GetPixel(1, 0), 0xF800u);
    EXPECT_EQ(arrow.canvas->GetPixel(13, 1), 0x07E0u);
    EXPECT_EQ(arrow.canvas->GetPixel(5, 15), 0xFFFFu);
}

TEST_F(MouseCursorTest, TheHourglassPictureIsAFifteenFrameStrip) {
    PutWait();
    MouseCursor wait;
    wait.SetCursor(6, nullptr);
    ASSERT_EQ(wait.kind, MouseCursor::kPicture);
    // 315 columns over 15 frames give 21, and the hotspot lands at 10, 10, the middle of a
    // 21-pixel frame.
    EXPECT_EQ(wait.frameCount, 15);
    EXPECT_EQ(wait.frameWidth, 21);
    EXPECT_EQ(wait.frameHeight, 21);
    EXPECT_EQ(wait.hotspotX, 10);
    EXPECT_EQ(wait.hotspotY, 10);
    EXPECT_EQ(wait.delay, 1);
    EXPECT_EQ(wait.mode, MouseCursor::kLoop);
    EXPECT_EQ(wait.keyColor, kKey);  // 252, 0, 252 in 5-6-5
    EXPECT_EQ(wait.canvas->GetPixel(21, 0), kKey);
    EXPECT_EQ(wait.canvas->GetPixel(22, 0), 0x2040u);  // entry 2: red 32, green 8
}

TEST_F(MouseCursorTest, StripShapes) {
    struct Case {
        int frames, width, mode;
        int valid, frameWidth, wantMode;
    } cases[] = {
        {2, 61, 1, 1, 30, 1},  // integer division
        {1, 20, 2, 1, 20, 0},  // one frame never animates
        {1, 20, 1, 1, 20, 0}, {4, 32, 2, 1, 8, 2},
        {0, 20, 1, 0, 0, 0},  // no frames: kept, not valid
        {-3, 20, 1, 0, 0, 0},
    };
    // frameWidth is width / frames, so 61 / 2 = 30 and 32 / 4 = 8; a single frame ends in mode 0
    // whatever was asked, and a count of 0 or below gives an invalid kNone cursor with frameWidth
    // 0 that still holds and owns its canvas.
    for (const Case& c : cases) {
        auto canvas = std::make_unique<Canvas16>(c.width, 5);
        Canvas* raw = canvas.get();
        MouseCursor cursor(std::move(canvas), c.frames, 1, 1, 3, c.mode);
        EXPECT_EQ(cursor.valid, c.valid) << c.frames << " " << c.width;
        EXPECT_EQ(cursor.frameWidth, c.frameWidth) << c.frames << " " << c.width;
        EXPECT_EQ(cursor.mode, c.wantMode) << c.frames << " " << c.width;
        EXPECT_EQ(cursor.kind, c.valid ? MouseCursor::kPicture : MouseCursor::kNone);
        EXPECT_EQ(cursor.canvas, raw);
        EXPECT_TRUE(cursor.OwnsPicture());
        if (c.valid) {
            EXPECT_EQ(cursor.keyColor, kKey);
        }
    }
    MouseCursor none;
    // SetImage leaves the cursor invalid both for a null canvas and for a real canvas with no
    // frames.
    none.SetImage(nullptr, 2, 0, 0, 1, 1, 0);
    EXPECT_EQ(none.valid, 0);
    none.SetImage(std::make_unique<Canvas16>(10, 10), 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.kind, MouseCursor::kNone);
}

TEST_F(MouseCursorTest, PictureFileCursors) {
    PutWait();
    // Fifteen frames over the 315-pixel file give 21-pixel frames.
    MouseCursor fromFile("WAIT.GIF", 15, 4, 5, 2, MouseCursor::kLoop);
    EXPECT_EQ(fromFile.valid, 1);
    EXPECT_EQ(fromFile.frameWidth, 21);
    EXPECT_EQ(fromFile.hotspotX, 4);
    EXPECT_EQ(fromFile.keyColor, kKey);
    MouseCursor missing("CRSSHAIR.GIF", 7, 9, 9, 2, MouseCursor::kLoop);
    EXPECT_EQ(missing.valid, 0);
    // Unlike the canvas constructor, a file cursor with no frames keeps no canvas.
    MouseCursor noFrames("WAIT.GIF", 0, 0, 0, 1, 1);
    EXPECT_EQ(noFrames.valid, 0);
    EXPECT_EQ(noFrames.canvas, nullptr);
}

TEST_F(MouseCursorTest, CopiesShareThePictureAndRestartTheAnimation) {
    auto owner = Strip(4, MouseCursor::kBackAndForth, 3);
    owner->library = "LIB.LS";
    owner->countdown = 2;
    owner->frame = 3;
    MouseCursor copy;
    // CopyFrom shares the canvas without owning it and copies the shape, hotspot, delay, mode and
    // key, but restarts the animation at countdown 0 and frame -1 and leaves the library name
    // empty.
    copy.CopyFrom(*owner);
    EXPECT_EQ(copy.kind, MouseCursor::kPicture);
    EXPECT_EQ(copy.canvas, owner->canvas);
    EXPECT_FALSE(copy.OwnsPicture());
    EXPECT_EQ(copy.frameCount, 4);
    EXPECT_EQ(copy.frameWidth, 8);
    EXPECT_EQ(copy.hotspotX, 2);
    EXPECT_EQ(copy.hotspotY, 3);
    EXPECT_EQ(copy.delay, 3);
    EXPECT_EQ(copy.mode, MouseCursor::kBackAndForth);
    EXPECT_EQ(copy.keyColor, owner->keyColor);
    EXPECT_EQ(copy.countdown, 0);
    EXPECT_EQ(copy.frame, -1);
    EXPECT_EQ(copy.library, "");
    // A cursor that owned a picture gives it up when it becomes a copy.
    auto other = Strip(2, MouseCursor::kLoop);
    other->CopyFrom(*owner);
    EXPECT_FALSE(other->OwnsPicture());
    EXPECT_EQ(other->canvas, owner->canvas);
}

TEST_F(MouseCursorTest, TheLibraryNameIsBounded) {
    MouseCursor c;
    const std::string longName(400, 'L');
    // The 400-character name is cut to kLibraryNameMax characters.
    c.SetCursor(0, longName.c_str());
    EXPECT_EQ(c.library.size(), MouseCursor::kLibraryNameMax);
}

TEST_F(MouseCursorTest, DrawingPicksTheFrameAndSkipsTheCursorsKey) {
    // On a 32-bit screen 252, 0, 252 and 255, 0, 255 differ: the cursor's own key is skipped.
    auto strip = std::make_unique<Canvas32>(6, 1);
    const uint32_t values[6] = {0xFC00FC, 0x111111, 0xFF00FF, 0x222222, 0x333333, 0x444444};
    for (int x = 0; x < 6; ++x) {
        strip->color = values[x];
        strip->Plot(x, 0);
    }
    // Two frames three pixels wide: frame 0 is 0xFC00FC, 0x111111, 0xFF00FF and frame 1 the last
    // three values, with the top-left 0xFC00FC as key.
    MouseCursor cursor(std::move(strip), 2, 0, 0, 1, MouseCursor::kLoop);
    EXPECT_EQ(cursor.keyColor, 0xFC00FCu);
    Canvas32 target(3, 1);
    struct Case {
        int frame;
        uint32_t p0, p1, p2;
    } cases[] = {
        {0, 0x555555, 0x111111, 0xFF00FF},
        {1, 0x222222, 0x333333, 0x444444},
        {-1, 0x222222, 0x333333, 0x444444},  // a negative index draws its absolute value
        {2, 0x555555, 0x111111, 0xFF00FF},   // past the strip: frame 0
    };
    for (const Case& c : cases) {
        // Refilling with 0x555555 before each case shows which pixels Draw skipped: only the key
        // pixel keeps it, while 0xFF00FF is drawn.
        target.color = 0x555555;
        target.fillFlag = 1;
        target.Rectangle(0, 0, 2, 0);
        cursor.frame = c.frame;
        const int skipBefore = target.inkKey & kInkKeySkip;
        // Draw skips its own key colour and then restores the target's previous key-skip setting.
        cursor.Draw(&target, 0, 0);
        EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, c.p0) << c.frame;
        EXPECT_EQ(target.GetPixel(1, 0) & 0xFFFFFF, c.p1) << c.frame;
        EXPECT_EQ(target.GetPixel(2, 0) & 0xFFFFFF, c.p2) << c.frame;
        EXPECT_EQ(target.inkKey & kInkKeySkip, skipBefore);  // put back
    }
    // A one-frame strip's fresh -1 draws its only frame.
    MouseCursor single(std::make_unique<Canvas32>(3, 1), 1, 0, 0, 1, MouseCursor::kLoop);
    EXPECT_EQ(single.FrameToDraw(), 0);
    single.frame = -1;
    // Frame -1 becomes 1, which is past a one-frame strip and so falls back to frame 0.
    EXPECT_EQ(single.FrameToDraw(), 0);
}

TEST_F(MouseCursorTest, KeySkipIsSetAndCleared) {
    Canvas16 c(2, 2);
    // SetKeySkip answers the skip bit's previous state: 0 on the first call, 1 on the second.
    EXPECT_EQ(c.SetKeySkip(1), 0);
    EXPECT_NE(c.inkKey & kInkKeySkip, 0);
    EXPECT_EQ(c.SetKeySkip(0), 1);
    EXPECT_EQ(c.inkKey & kInkKeySkip, 0);
    c.SetInk(InkXor, -1);
    // Setting the skip bit leaves the ink mode as it was.
    c.SetKeySkip(1);
    EXPECT_EQ(c.InkMode(), InkXor);
}

}  // namespace
