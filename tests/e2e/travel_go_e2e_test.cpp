// A whole run of the sample laid out for play: in the gatehouse the travel panel is opened, the
// archive picked, and the word "Go" on the panel's Go button clicked where the screen dump shows
// it; the journey starts and the archive's set-up runs.
#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "testkit/outline_font.h"
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "tests/e2e/sample_run.h"
#include "tests/testkit/member_pictures.h"

namespace {

using namespace e2e;

constexpr uint32_t kSignInk = 0xF0E0A0;
// Go's place on the open panel at the left edge of a 640 x 480 screen.
constexpr int kGoLeft = 0, kGoTop = 401;

class TravelGoRunTest : public SampleRunTest {};

// Whether a dump pixel (5-5-5) is the sign's ink.
bool SignInk(int pixel) {
    if (pixel < 0) return false;
    const int r = (pixel >> 10) & 31, g = (pixel >> 5) & 31, b = pixel & 31;
    return r >= 28 && g >= 26 && b >= 17 && b <= 23;
}

TEST_F(TravelGoRunTest, AClickOnTheWordGoTravels) {
    if (testkit::OutlineFaceFile(testkit::OutlineFace::kSansBold).empty())
        GTEST_SKIP() << "built without FreeType or the DejaVu fonts";
    Sample({.outlineFonts = true});
    // The word's pixel nearest its middle, from the button's face at rest as the sample has it.
    const auto graphics =
        testkit::ByName(testkit::SamplePictureLibrary(640, {.outlineFonts = true}));
    const testkit::Picture go = testkit::Decode(graphics.at("travgo.gif"));
    ASSERT_GT(go.width, 0);
    const int height = go.height / 2;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < go.width; ++x)
            if (go.At(x, height + y) == kSignInk) sumX += x, sumY += y, ++count;
    ASSERT_GT(count, 20);
    int wordX = -1, wordY = -1;
    long best = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < go.width; ++x) {
            if (go.At(x, height + y) != kSignInk) continue;
            const long dx = x * count - sumX, dy = y * count - sumY;
            if (best >= 0 && dx * dx + dy * dy >= best) continue;
            best = dx * dx + dy * dy;
            wordX = kGoLeft + x;
            wordY = kGoTop + y;
        }
    // The pointer to the left edge opens the travel panel; the archive's square is picked, then
    // Go is clicked on its word. Focus lost at the end saves the game the check reads.
    const std::string script =
        "200 activate\n3000 move 320 300\n4000 move 0 240\n5000 move 150 "
        "120\n" +
        ClickAt(9000, 242, 222) + DumpAt(10000) + ClickAt(10500, wordX, wordY) +
        "17000 deactivate\n17500 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R7", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The dump shows the word where the click goes.
    const std::string picked = Get(DumpName(0));
    EXPECT_TRUE(SignInk(DumpPixel(picked, wordX, wordY)))
        << wordX << ", " << wordY << ": " << DumpPixel(picked, wordX, wordY);
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kByteVarsOffset + testkit::kStoryArchiveVar]), 1)
        << run.output;
}

}  // namespace
