// Whole runs of the program, headless, through the menus as a player meets them: the sample game
// started, a new game begun from the console, and the configuration screen opened from the
// console in the scene and closed again, with screen dumps checked after each step.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/program_run.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_runtime_directory.h"
#include "tests/e2e/sample_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::ClickAt;
using e2e::DumpAt;
using e2e::DumpPixel;
using e2e::KeyAt;

// The sample game is laid out before every run.
class MenusRunTest : public e2e::SampleRunTest {
protected:
    void SetUp() override {
        SampleRunTest::SetUp();
        Sample();
    }
};

// The narrow console (at x 69, y 0) over a 640 x 480 screen: its New Game and Configure buttons.
constexpr int kConsoleNewGame[] = {180, 19};
constexpr int kConsoleConfigure[] = {318, 49};

// The configuration screen is opened from the console in the first scene and cancelled with
// Esc. The pointer, drawn by the program, stood on Configure while the screen took the picture
// under it; once the pointer has moved away nothing of it may stay where it was.
TEST_F(MenusRunTest, ClosingTheConfigurationScreenLeavesNoPictureOfThePointer) {
    std::string script =
        "3900 activate\n" + DumpAt(3950) + ClickAt(4000, kConsoleNewGame[0], kConsoleNewGame[1]);
    script += KeyAt(5000, "Z") + KeyAt(6000, "RETURN") + KeyAt(7000, "RETURN");
    // In the scene: the console slides in at the top edge and is dumped before the click.
    script += "9000 move 320 0\n" + DumpAt(10000) +
              ClickAt(10500, kConsoleConfigure[0], kConsoleConfigure[1]) + DumpAt(11500) +
              KeyAt(12000, "ESCAPE") + "12500 move 200 300\n" + DumpAt(13500) + "15000 close\n";
    const testkit::ProgramRun run = Start({"/D"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string menu = Get("SCRN0000.TGA");
    const std::string console = Get("SCRN0001.TGA");
    const std::string config = Get("SCRN0002.TGA");
    const std::string closed = Get("SCRN0003.TGA");
    ASSERT_NE(DumpPixel(menu, 0, 0), -1) << run.output;
    ASSERT_NE(DumpPixel(console, 0, 0), -1) << run.output;
    ASSERT_NE(DumpPixel(config, 0, 0), -1) << run.output;
    ASSERT_NE(DumpPixel(closed, 0, 0), -1) << run.output;
    // The console shows New Game, then Configure, where each is clicked, over the black above the
    // title picture; the configuration screen then covers the black around it.
    EXPECT_TRUE(e2e::ShownOver(menu, 0, kConsoleNewGame[0], kConsoleNewGame[1]));
    EXPECT_TRUE(e2e::ShownOver(console, 0, kConsoleConfigure[0], kConsoleConfigure[1]));
    EXPECT_NE(DumpPixel(config, 10, 10), 0);
    // Closed, with the console gone and the pointer elsewhere: the black above the title picture
    // is black again where the pointer stood.
    int drawn = 0;
    for (int y = kConsoleConfigure[1] - 4; y < kConsoleConfigure[1] + 30; ++y)
        for (int x = kConsoleConfigure[0] - 4; x < kConsoleConfigure[0] + 24; ++x)
            drawn += DumpPixel(closed, x, y) != 0;
    EXPECT_EQ(drawn, 0) << run.output;
    EXPECT_EQ(DumpPixel(closed, 10, 10), 0);
}

}  // namespace
