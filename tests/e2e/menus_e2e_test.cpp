// Whole runs of the program, headless, through the menus as a player meets them: the sample game
// started, a new game begun from the console, and the configuration screen opened from the
// console in the scene, cancelled, then opened again to rebind a key, with screen dumps checked
// after each step and the player's file after the run.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/program_run.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_runtime_directory.h"
#include "testkit/screen_text.h"
#include "testkit/shipped_string.h"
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

// The configuration screen's Keys tab, the keys page's Forward field and its OK, as the screen
// places them at 640 x 480.
constexpr int kKeysTab[] = {405, 105};
constexpr int kForwardField[] = {272, 159};
constexpr int kConfigOk[] = {570, 445};
// The key name the program's string table gives the J key (its virtual-key code 74).
constexpr int kJKeyName = 8000 + 74;

// The configuration screen is opened from the console in the first scene and cancelled with
// Esc. The pointer, drawn by the program, stood on Configure while the screen took the picture
// under it; once the pointer has moved away nothing of it may stay where it was. Opened again,
// the keys page's Forward is bound to J and OK pressed: the field shows J, and the player's file
// holds it.
TEST_F(MenusRunTest, CancelLeavesNoPictureOfThePointerAndOkKeepsARebinding) {
    std::string script =
        "3900 activate\n" + DumpAt(3950) + ClickAt(4000, kConsoleNewGame[0], kConsoleNewGame[1]);
    script += KeyAt(5000, "Z") + KeyAt(6000, "RETURN") + KeyAt(7000, "RETURN");
    // In the scene: the console slides in at the top edge and is dumped before the click.
    script += "9000 move 320 0\n" + DumpAt(10000) +
              ClickAt(10500, kConsoleConfigure[0], kConsoleConfigure[1]) + DumpAt(11500) +
              KeyAt(12000, "ESCAPE") + "12500 move 200 300\n" + DumpAt(13500);
    // Again, to the keys page: Forward's field chosen, J pressed, OK.
    script += "14000 move 320 0\n" + DumpAt(15300) +
              ClickAt(15500, kConsoleConfigure[0], kConsoleConfigure[1]) + DumpAt(16500) +
              ClickAt(16700, kKeysTab[0], kKeysTab[1]) + DumpAt(17500) +
              ClickAt(17700, kForwardField[0], kForwardField[1]) + KeyAt(18000, "J") +
              DumpAt(18500) + ClickAt(18700, kConfigOk[0], kConfigOk[1]) + "20000 close\n";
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

    // The second visit clicks only what its dumps show: Configure, the Keys tab, Forward's field
    // and OK.
    const std::string consoleAgain = Get("SCRN0004.TGA");
    const std::string configAgain = Get("SCRN0005.TGA");
    const std::string keys = Get("SCRN0006.TGA");
    const std::string bound = Get("SCRN0007.TGA");
    EXPECT_TRUE(e2e::SameAt(consoleAgain, kConsoleConfigure[0], kConsoleConfigure[1], console,
                            kConsoleConfigure[0], kConsoleConfigure[1]));
    testkit::ScreenText text;
    ASSERT_TRUE(text.Loaded());
    const auto near = [&](const std::string& dump, const std::string& word, const int at[2]) {
        const auto found = text.Find(dump, word, at[0] - 60, at[1] - 20);
        return found.has_value() && std::abs(found->first - at[0]) < 60 &&
               std::abs(found->second - at[1]) < 20;
    };
    EXPECT_TRUE(near(configAgain, "Keys", kKeysTab)) << run.output;
    EXPECT_TRUE(text.Find(keys, "Forward").has_value()) << run.output;
    EXPECT_TRUE(near(keys, "OK", kConfigOk)) << run.output;
    const std::string jKey = testkit::ShippedString(kJKeyName);
    ASSERT_FALSE(jKey.empty());
    EXPECT_FALSE(near(keys, jKey, kForwardField)) << run.output;
    EXPECT_TRUE(near(bound, jKey, kForwardField)) << run.output;
    // OK stored the binding in the player's file: Forward is the first of the bindings at byte
    // 65 of the record.
    const std::string player = Get("players/Z.PLR");
    ASSERT_EQ(player.size(), 256u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(player[65]), 74) << run.output;
}

}  // namespace
