// The sample's pictures that tell a player what a control does: the movement panel's buttons
// signed in both layouts (GRAPHICS.LS and GRAPHIC8.LS), the configuration tabs named, the
// brightness page's silhouette, and the brain maze's pointer at the player's start clear of the
// Exit button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "puzzles/brain_maze.h"
#include "testkit/config_data.h"
#include "testkit/label_painter.h"
#include "testkit/puzzle_data.h"
#include "testkit/sample_game.h"
#include "tests/testkit/member_pictures.h"

namespace testkit {
namespace {

constexpr uint32_t kMoveSignInk = 0x20242C;

// Pixels of the rectangle in colour 'rgb'.
int CountColour(const Picture& p, int left, int top, int right, int bottom, uint32_t rgb) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            n += p.At(x, y) == rgb;
    return n;
}

TEST(SamplePictures, TheMovementPanelsButtonsAreSignedAtBothWidths) {
    for (int width : {640, 800}) {
        SCOPED_TRACE(width);
        const auto members = ByName(SampleGraphics(width));
        for (const char* name :
             {"vclose", "vlookup", "vlook", "vlookdn", "velevup", "velev", "velevdn", "vslidlf",
              "vslidrt", "vmovefo", "vmovert", "vmovebk", "vmovelf"}) {
            SCOPED_TRACE(name);
            const Picture button = Decode(members.at(std::string(name) + ".gif"));
            ASSERT_GT(button.height, 0);
            const int frame = button.height / 2;
            // Pressed above, released below: the sign on both.
            for (int top : {0, frame})
                EXPECT_GE(
                    CountColour(button, 0, top, button.width - 1, top + frame - 1, kMoveSignInk),
                    3);
        }
    }
}

TEST(SamplePictures, TheConfigurationTabsAreNamedOnBothFaces) {
    const auto members = ByName(SampleGraphics(640));
    const Picture tabs = Decode(members.at("cfgtab.gif"));
    ASSERT_EQ(tabs.height, 10 * kConfigTabStripHeight);
    for (int strip = 0; strip < 10; ++strip) {
        const int top = strip * kConfigTabStripHeight;
        const uint32_t face = tabs.At(2, top + 2);
        int ink = 0;
        for (int y = top; y < top + kConfigTabStripHeight; ++y)
            for (int x = 0; x < tabs.width; ++x)
                ink += tabs.At(x, y) != face &&
                       (tabs.At(x, y) == 0x101010 || tabs.At(x, y) == 0xF8F8F0);
        EXPECT_GT(ink, 40) << "strip " << strip;
    }
    // The library the tests' configuration screen reads keeps the plain strips.
    const Picture plain = Decode(ByName(ConfigLibraryMembers()).at("cfgtab.gif"));
    EXPECT_EQ(CountColour(plain, 0, 0, plain.width - 1, plain.height - 1, 0x101010), 0);
}

// The brightness page asks for the brightness at which the silhouette in its test box is barely
// told from the black around it: a figure (a head above wider shoulders) in one colour whose
// contrast with its ground is small, on a ground that is black, the same picture for the tests
// and for play.
TEST(SamplePictures, TheBrightnessTestBoxHoldsASilhouetteBarelyLighterThanItsGround) {
    const Picture box = Decode(ByName(SampleGraphics(640)).at("cfgtex.gif"));
    ASSERT_EQ(box.width, 160);
    ASSERT_EQ(box.height, 120);
    const uint32_t ground = box.At(box.width / 2, 3);
    const uint32_t figure = box.At(box.width / 2, box.height - 3);
    EXPECT_LT(Luminance(ground), 0.002);
    EXPECT_GT(Contrast(figure, ground), 1.05);
    EXPECT_LT(Contrast(figure, ground), 1.3);
    // Widths of the figure row by row, inside the box's frame.
    std::vector<int> widths;
    for (int y = 1; y < box.height - 1; ++y)
        widths.push_back(CountColour(box, 1, y, box.width - 2, y, figure));
    const auto widest = [&](int from, int to) {
        return *std::max_element(widths.begin() + from, widths.begin() + to);
    };
    EXPECT_EQ(widths.front(), 0);                  // black above the head
    EXPECT_GT(widest(20, 50), 20);                 // the head
    EXPECT_GT(widths.back(), 2 * widest(20, 50));  // the shoulders under it
    EXPECT_GT(CountColour(box, 1, 1, box.width - 2, box.height - 2, figure), 3000);
    EXPECT_EQ(ByName(ConfigLibraryMembers()).at("cfgtex.gif"),
              ByName(SampleGraphics(640)).at("cfgtex.gif"));
}

// The maze's dialog places its Exit button at (560, 430); the player starts at (600, 400),
// outside the walls, where the pointer's frame for that sector is drawn less its hot spot.
TEST(SamplePictures, TheMazePointerAtThePlayersStartIsClearOfExit) {
    const auto members = ByName(SpecialLibraryMembers());
    const Picture sheet = Decode(members.at("brain00.gif"));
    constexpr int kSide = 49, kStartX = 600, kStartY = 400, kExitTop = 430;
    ASSERT_EQ(sheet.width, kSide);
    const int sector = BrainMaze::Sector(kStartX, kStartY);
    const int top = kStartY - kBrainPointerHotSpots[sector][1];
    int drawn = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (sheet.At(x, sector * kSide + y) == kPuzzleKeyColor) continue;
            ++drawn;
            EXPECT_LT(top + y, kExitTop) << x << ", " << y;
        }
    EXPECT_GT(drawn, 60);
    // The arrow's tip is the hot spot.
    EXPECT_NE(sheet.At(kBrainPointerHotSpots[sector][0],
                       sector * kSide + kBrainPointerHotSpots[sector][1]),
              kPuzzleKeyColor);
}

}  // namespace
}  // namespace testkit
