/*
 * Tests the picture helpers. ComputeColorKey sets the global gColorKey to magenta in the format of
 * the installed screen canvas, and SetColorKey applies that key to a canvas so blits skip it.
 * LoadPicture reads TGA, GIF and JPEG pictures from the main library, a named library or a plain
 * file into canvases of the screen's bit depth. The fixture's UseScreen installs a canvas as
 * pgScreenCanvas, and its destructor resets gColorKey so each test starts from zero.
 */
#include "graphics/picture_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "picture_fixture.h"
#include "testkit/gif_writer.h"
#include "testkit/jpeg_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/tga_writer.h"

namespace {

// A screen canvas installed for the length of a test.
class PictureHelpersTest : public PictureFixture {
protected:
    // Takes ownership of a raw canvas. The old install is undone before screen.reset deletes the
    // previous canvas, so pgScreenCanvas never points at a freed one.
    void UseScreen(Canvas* canvas) {
        installScreen.reset();
        screen.reset(canvas);
        installScreen.emplace(pgScreenCanvas, canvas);
    }
    ~PictureHelpersTest() override { gColorKey = 0; }
    std::unique_ptr<Canvas> screen;
    std::optional<testkit::ScopedInstall<Canvas>> installScreen;
};

TEST_F(PictureHelpersTest, KeyIsMagentaInTheScreenFormat) {
    EXPECT_EQ(gColorKey, 0u);
    struct Case {
        Canvas* canvas;
        uint32_t key;
    } cases[] = {{new Canvas16(4, 4), 0xF81F}, {new Canvas15(4, 4), 0x7C1F}};
    for (const Case& c : cases) {
        UseScreen(c.canvas);
        screen->color = 0x1234;
        ComputeColorKey();
        EXPECT_EQ(gColorKey, c.key);
        EXPECT_EQ(screen->color, 0x1234u);  // the screen's drawing state is left as it was
    }
}

TEST_F(PictureHelpersTest, KeyedScreenLeavesMagentaPixelsOfAPictureUnchanged) {
    UseScreen(new Canvas16(4, 1));
    ComputeColorKey();
    Canvas16 picture(4, 1);
    const uint32_t values[] = {0xF81F, 0x07E0, 0xF81F, 0x001F};
    for (int x = 0; x < 4; ++x) {
        picture.color = values[x];
        picture.Plot(x, 0);
        screen->color = 0x1111;
        screen->Plot(x, 0);
    }
    // SetColorKey sets the skip flag and copies gColorKey into keyColor, so Blit passes over
    // source pixels equal to the key.
    SetColorKey(screen.get());
    EXPECT_NE(screen->inkKey & kInkKeySkip, 0);
    EXPECT_EQ(screen->keyColor, 0xF81Fu);
    screen->Blit(0, 0, &picture);
    // Pixels 0 and 2 of the picture are magenta, so the screen keeps 0x1111 there, while pixels 1
    // and 3 are copied.
    EXPECT_EQ(screen->GetPixel(0, 0), 0x1111u);
    EXPECT_EQ(screen->GetPixel(1, 0), 0x07E0u);
    EXPECT_EQ(screen->GetPixel(2, 0), 0x1111u);
    EXPECT_EQ(screen->GetPixel(3, 0), 0x001Fu);
}

TEST_F(PictureHelpersTest, BeforeTheKeyIsComputedTheKeyIsZero) {
    Canvas16 canvas(2, 2);
    canvas.keyColor = 0x55;
    // gColorKey is still zero, so SetColorKey writes 0 over the 0x55.
    SetColorKey(&canvas);
    EXPECT_EQ(canvas.keyColor, 0u);
}

// A 3 x 2 picture, top row red, bottom row blue, as a bottom-up 24-bit TGA.
std::vector<uint8_t> RedOverBlue() {
    testkit::RgbImage image(3, 2, 0xFFFF0000u);
    for (int x = 0; x < 3; ++x)
        image.Set(x, 1, 0xFF0000FFu);
    testkit::TgaOptions o;
    o.depth = 24;
    return testkit::WriteTga(image, o);
}

TEST_F(PictureHelpersTest, PictureInTheScreenFormatUprightFromTheMainLibrary) {
    UseScreen(new Canvas16(8, 8));
    // The member is stored in upper case and found below by a lower-case name; a null library name
    // means the main library.
    InstallGraphicsLibrary({{"INV012.TGA", Bytes(RedOverBlue()), true}});
    char name[32];
    // %03d pads 12 to three digits, giving inv012.tga.
    std::snprintf(name, sizeof name, "inv%03d.tga", 12);
    std::unique_ptr<Canvas> picture(LoadPicture(nullptr, name));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitsPerPixel, 16);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    // The top row is red (0xF800 in 565) and the bottom-right pixel is blue (0x001F), so the
    // bottom-up file comes out upright.
    EXPECT_EQ(picture->GetPixel(0, 0), 0xF800u);
    EXPECT_EQ(picture->GetPixel(2, 1), 0x001Fu);
}

TEST_F(PictureHelpersTest, TgaAndGifOfOneImageGiveTheSameRows) {
    UseScreen(new Canvas16(8, 8));
    testkit::IndexedImage image(3, 2);
    image.palette = {0xFF0000, 0x0000FF};
    // Index 0 (red) fills the top row and index 1 (blue) the bottom row, the same image as
    // RedOverBlue.
    image.indices = {0, 0, 0, 1, 1, 1};
    InstallGraphicsLibrary({{"INV012.GIF", Bytes(testkit::WriteGif(image)), true},
                            {"INV012.TGA", Bytes(RedOverBlue()), true}});
    std::unique_ptr<Canvas> gif(LoadPicture(nullptr, "inv012.gif"));
    std::unique_ptr<Canvas> tga(LoadPicture(nullptr, "inv012.tga"));
    ASSERT_NE(gif, nullptr);
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(gif->bitsPerPixel, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(gif->GetPixel(x, y), tga->GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(gif->GetPixel(0, 0), 0xF800u);
}

// The rows are turned by the picture's own order, whatever its name ends in.
TEST_F(PictureHelpersTest, RowsFollowThePicturesOwnOrderNotItsName) {
    UseScreen(new Canvas15(8, 8));
    testkit::RgbImage image(3, 2, 0xFFFF0000u);
    for (int x = 0; x < 3; ++x)
        image.Set(x, 1, 0xFF0000FFu);
    testkit::TgaOptions topFirst;
    topFirst.topDown = true;
    // A bottom-up TGA under a name not ending in .tga, beside a top-down TGA that does end in
    // .tga.
    PutLibrary("INV.LS", {{"pic.tgx", Bytes(RedOverBlue())},
                          {"top.tga", Bytes(testkit::WriteTga(image, topFirst))}});
    for (const char* name : {"pic.tgx", "top.tga"}) {
        std::unique_ptr<Canvas> picture(LoadPicture("inv.ls", name));
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->bitsPerPixel, 15);
        EXPECT_EQ(picture->GetPixel(0, 0), 0x7C00u) << name;  // red on top
        EXPECT_EQ(picture->GetPixel(0, 1), 0x001Fu) << name;
    }
    // A member the library lacks gives nullptr.
    EXPECT_EQ(LoadPicture("inv.ls", "missing.tga"), nullptr);
}

// A JPEG whose size is not a whole number of blocks keeps its size and is not stretched.
TEST_F(PictureHelpersTest, JpegKeepsItsOwnSize) {
    UseScreen(new Canvas16(8, 8));
    // 100 by 75 is not a multiple of 8 or 16 on either side.
    testkit::RgbImage image(100, 75, 0xFFFF0000u);
    for (int y = 0; y < 75; ++y)
        for (int x = 48; x < 100; ++x)
            image.Set(x, y, 0xFF0000FFu);
    PutFile("still.jpg", testkit::WriteJpeg(image));
    std::unique_ptr<Canvas> picture(LoadPicture(nullptr, "still.jpg"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 75);
    // Blue from column 48 on: a stretched picture would put red here.
    const uint32_t pixel = picture->GetPixel(52, 10);
    // JPEG is lossy, so the check uses bounds: the top five bits (red) stay below 4, and the low
    // five bits (blue) stay above 26.
    EXPECT_LT(pixel >> 11, 4u) << std::hex << pixel;
    EXPECT_GT(pixel & 31, 26u) << std::hex << pixel;
}

}  // namespace
