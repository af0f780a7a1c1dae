// Whole runs of the program, headless, in a game folder with an input script: the sample game
// started into its test room, its box room (with a screen dump), its character scene and its
// menu with the logo movie, the notebook scene's replies chosen by clicks, each ended by closing
// the window; items combined and examined in the inventory room; a journey through the travel panel
// and a room script's forced travel choice; the resume question dumped from a fonts library that
// lacks the caption font; and a folder without the picture library.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/disc_locator.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "testkit/build_paths.h"
#include "testkit/font_writer.h"
#include "testkit/library_writer.h"
#include "testkit/notebook_sample.h"
#include "testkit/program_run.h"
#include "testkit/sample_game.h"
#include "testkit/sample_speech.h"
#include "testkit/sample_story.h"
#include "testkit/save_game_writer.h"
#include "testkit/scoped_runtime_directory.h"
#include "testkit/screen_text.h"
#include "testkit/script_assembler.h"
#include "testkit/travel_data.h"
#include "tests/e2e/sample_run.h"

namespace {

using e2e::ClickAt;
using e2e::DumpAt;
using e2e::DumpPixel;
using e2e::KeyAt;
using e2e::WoodAt;

namespace fs = std::filesystem;

class StartupRunTest : public e2e::SampleRunTest {
protected:
    void Put(const std::string& name, const std::string& bytes) {
        fs::create_directories((game_ / name).parent_path());
        std::ofstream(game_ / name, std::ios::binary) << bytes;
    }
    void PutResumeSave() {
        testkit::SaveGameContents save;
        save.name = "Ann";
        save.room = testkit::kSamplePhoneRoom;
        testkit::PutStateWord(save, kRoomOffset, testkit::kSamplePhoneRoom);
        const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
        Put("games/savegame.000", std::string(bytes.begin(), bytes.end()));
    }
    static int Count(const testkit::ProgramRun& run, const std::string& text) {
        int count = 0;
        for (size_t at = run.output.find(text); at != std::string::npos;
             at = run.output.find(text, at + 1))
            ++count;
        return count;
    }
    // Whether a message box the run showed holds the text (debug lines may name host paths).
    static bool BoxHas(const testkit::ProgramRun& run, const std::string& text) {
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.find("MsgBox \"") != std::string::npos && line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(StartupRunTest, RoomZeroReachesTheMainLoopAndClosingKeepsTheResumeSave) {
    Sample();
    PutResumeSave();
    const testkit::ProgramRun run = Start({"/D", "/R0", "/I"}, "3000 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Start-up: room 0, entry 1")) << run.output;
    EXPECT_FALSE(Has(run, "could not be loaded")) << run.output;
    EXPECT_FALSE(Has(run, "has no program")) << run.output;
    EXPECT_FALSE(Has(run, "MessageBox")) << run.output;
    // Closing the window keeps the save; the room was never left, so the save is the old one.
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u);
    EXPECT_EQ(static_cast<uint8_t>(save[kRoomOffset]), testkit::kSamplePhoneRoom);
    const std::string ini = Get("Dak.ini");
    EXPECT_NE(ini.find("VideoMode=6"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Disk1=D"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("[KEYBOARD]"), std::string::npos) << ini;
}

TEST_F(StartupRunTest, TheRoomsProgramRunsInTheMainLoop) {
    Sample();
    // Leaving the program saves the game in progress; closing the window then keeps that save.
    const testkit::ProgramRun run = Start({"/D", "/R0", "/I"}, "3000 deactivate\n3500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kRoomOffset]), 0);
    EXPECT_EQ(static_cast<uint8_t>(save[kSceneActiveOffset]), 0);
    // The set-up entry ran once and the per-pass entry on the main loop's passes.
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleRoomSetUpVar], 1);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleRoomPassVar], 1);
}

TEST_F(StartupRunTest, ASceneStartRunsTheScenesProgram) {
    Sample();
    const testkit::ProgramRun run = Start({"/D", "/C1", "/I"}, "3000 deactivate\n3500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Start-up: scene 1, entry 0")) << run.output;
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kSceneActiveOffset]), 1);
    EXPECT_EQ(static_cast<uint8_t>(save[kSceneOffset]), testkit::kSampleScene);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleSceneSetUpVar], 1);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleScenePassVar], 1);
}

TEST_F(StartupRunTest, TheNotebookScenesTopicsAreWrittenInItsHandAndWaitForAPick) {
    Sample();
    const testkit::ProgramRun run = Start({"/D", "/C3", "/I"}, "3000 deactivate\n3500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The notebook's page and handwriting were read at the start.
    EXPECT_FALSE(Has(run, "notebook.gif not read")) << run.output;
    EXPECT_FALSE(Has(run, "handwriting font not read")) << run.output;
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kSceneOffset]), testkit::kSampleNotebookScene);
    // Its set-up put the topics into the notebook, newest first, and waits at its replies.
    const auto word = [&](int offset) {
        return static_cast<int16_t>(static_cast<uint8_t>(save[offset]) |
                                    static_cast<uint8_t>(save[offset + 1]) << 8);
    };
    EXPECT_EQ(word(kTopicListOffset), testkit::kSampleNotebookTopics);
    EXPECT_EQ(word(kTopicListOffset + 10), testkit::kSampleNotebookTopics);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleTopicPickedVar], 0);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleSceneLeftVar], 0);
}

// The middle of reply row i (from 0) of a three-row reply menu: at the lower right, moved above
// the caption band (captions are on in the sample); -1 without the sample's font.
int ReplyRowY(int i) {
    const int fontHeight = testkit::SampleInterfaceFontHeight();
    if (fontHeight <= 0) return -1;
    const int line = fontHeight + 2 * (fontHeight / 8);
    int top = 480 - (5 * line + 2 * 5);
    const int bottom = 3 * line + top + 2 * 5 - 1;
    if (bottom >= 420) top -= bottom - 420 + 4;
    return top + 5 + i * line + line / 2;  // below the outer margin
}

// A notebook topic is written in dark grey ink on the page's cream: the line through (x, y)
// carries handwriting (the scene under the page has no pixel of that grey).
bool TopicWrittenAt(const std::string& dump, int x, int y) {
    constexpr int kInk = 5 << 10 | 5 << 5 | 5;
    int ink = 0;
    for (int dy = -8; dy <= 6; ++dy)
        for (int dx = -30; dx <= 30; ++dx)
            ink += DumpPixel(dump, x + dx, y + dy) == kInk;
    return ink >= 20;
}

// A reply row is clicked on its bullet, a gold square left of the text (the row's own ground is
// see-through), at the row's middle.
constexpr int kReplyBulletX = 337;
int ReplyBulletY(int i) {
    return ReplyRowY(i);
}

// Scene 3's replies, clicked: the second asks for a notebook topic, whose pick the script
// notes before offering the replies again (in the notebook, until it is closed); "Goodbye."
// ends the scene. Every click lands where the screen dump before it shows the control: the
// page stands again after the pick, and the replies are drawn again after its close tab.
TEST_F(StartupRunTest, TheNotebookScenesRepliesAreChosenByClicks) {
    Sample();
    ASSERT_GT(ReplyRowY(0), 0);
    // The notebook's page (227 x 253) stands open at the lower right: its first line's quad
    // centres at (92, 55) on the page, the close tab's at (148, 9).
    const int pageLeft = 639 - 227;
    const int pageTop = 479 - 253;
    const int lineX = pageLeft + 92, lineY = pageTop + 55;
    const int tabX = pageLeft + 148, tabY = pageTop + 9;
    const std::string script =
        "2900 activate\n" + DumpAt(2950) + ClickAt(3000, kReplyBulletX, ReplyBulletY(1)) +
        DumpAt(3600) + ClickAt(3800, lineX, lineY) + DumpAt(4400) + ClickAt(4600, tabX, tabY) +
        DumpAt(5200) + ClickAt(5400, kReplyBulletX, ReplyBulletY(2)) +
        "6000 deactivate\n6500 close\n";
    const testkit::ProgramRun run = Start({"/D", "/C3", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Has(run, "attitude.mfa not read")) << run.output;
    EXPECT_FALSE(Has(run, "BUTTON16.TGA not read")) << run.output;
    const std::string replies = Get("SCRN0000.TGA");
    const std::string page = Get("SCRN0001.TGA");
    const std::string afterPick = Get("SCRN0002.TGA");
    const std::string afterClose = Get("SCRN0003.TGA");
    for (const std::string* d : {&replies, &page, &afterPick, &afterClose})
        ASSERT_NE(DumpPixel(*d, 0, 0), -1) << run.output;
    // Each click where the dump before it shows its control: the reply's bullet, the page over
    // the scene at its first line and at its close tab, the last reply's bullet.
    EXPECT_TRUE(e2e::ReplyBulletAt(replies, kReplyBulletX, ReplyBulletY(1)));
    EXPECT_TRUE(e2e::ShownAt(page, replies, lineX, lineY));
    EXPECT_TRUE(TopicWrittenAt(page, lineX, lineY));
    EXPECT_FALSE(TopicWrittenAt(replies, lineX, lineY));
    EXPECT_TRUE(e2e::ShownAt(afterPick, replies, tabX, tabY));
    EXPECT_TRUE(e2e::ReplyBulletAt(afterClose, kReplyBulletX, ReplyBulletY(2)));
    // A pixel of the close tab.
    const int tabProbeX = pageLeft + 128, tabProbeY = pageTop + 3;
    EXPECT_NE(DumpPixel(page, tabProbeX, tabProbeY), DumpPixel(replies, tabProbeX, tabProbeY));
    // After the pick the page stands there again, as it stood before.
    for (const auto& [x, y] :
         {std::pair{tabProbeX, tabProbeY}, std::pair{pageLeft + 60, pageTop + 150},
          std::pair{pageLeft + 150, pageTop + 200}})
        EXPECT_EQ(DumpPixel(afterPick, x, y), DumpPixel(page, x, y)) << x << " " << y;
    // After the close tab the replies are drawn again where they first stood, and the page is
    // gone.
    int rowPixels = 0, sameAsFirst = 0;
    for (int x = 420; x < 630; ++x) {
        ++rowPixels;
        if (DumpPixel(afterClose, x, ReplyRowY(2)) == DumpPixel(replies, x, ReplyRowY(2)))
            ++sameAsFirst;
    }
    EXPECT_EQ(sameAsFirst, rowPixels);
    EXPECT_EQ(DumpPixel(afterClose, tabProbeX, tabProbeY),
              DumpPixel(replies, tabProbeX, tabProbeY));
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kSceneOffset]), testkit::kSampleNotebookScene);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleTopicPickedVar], 1) << run.output;
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleSceneLeftVar], 1) << run.output;
}

// A scene started with the window active from the first moment (as a player's window is): the
// activation moves the pointer from the corner to the middle before the screen is live. The dump
// shows the title picture clean: no pointer left in the corner, no dark square where it rests.
TEST_F(StartupRunTest, AStartInASceneLeavesNoStalePointerPixels) {
    for (const char* scene : {"/C1", "/C3"}) {
        SCOPED_TRACE(scene);
        fs::remove_all(game_);
        fs::create_directories(game_);
        Sample();
        const testkit::ProgramRun run =
            Start({"/D", scene, "/I"},
                  "0 activate\n2950 keydown ALT\n2960 keydown F10\n2970 keyup F10\n"
                  "2980 keyup ALT\n3500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string dump = Get("SCRN0000.TGA");
        ASSERT_NE(DumpPixel(dump, 0, 0), -1) << run.output;
        int lit = 0, black = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                lit += DumpPixel(dump, x, y) != 0 ? 1 : 0;
                // The sample's title picture (480 x 300, centred) has no black pixel.
                black += DumpPixel(dump, 320 + x, 240 + y) == 0 ? 1 : 0;
            }
        EXPECT_EQ(lit, 0);
        EXPECT_EQ(black, 0);
    }
}

TEST_F(StartupRunTest, AMenuStartPlaysTheLogoFirst) {
    Sample();
    // Settings that have not chosen the Smacker player yet.
    std::string defaults = Get("Default.ini");
    defaults.replace(defaults.find("VIDTYPE=1"), 9, "VIDTYPE=0");
    Put("Default.ini", defaults);
    // The logo lasts 1.2 s; the close comes well after it.
    const testkit::ProgramRun run = Start({"/D", "/I"}, "5000 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Has(run, "Logo movie:")) << run.output;
    // The logo's first bytes chose the Smacker player, for this run and the next.
    EXPECT_NE(Get("Dak.ini").find("VIDTYPE=1"), std::string::npos) << Get("Dak.ini");
    EXPECT_FALSE(Has(run, "MessageBox")) << run.output;
}

TEST_F(StartupRunTest, TheBoxRoomDrawsItsWorld) {
    Sample();
    // Alt+F10 dumps the screen to SCRN0000.TGA once the program has the focus.
    const testkit::ProgramRun run =
        Start({"/D", "/R1", "/I"},
              "2400 activate\n2500 keydown ALT\n2510 keydown F10\n2520 keyup F10\n"
              "2530 keyup ALT\n3500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Start-up: room 1, entry 1")) << run.output;
    const std::string dump = Get("SCRN0000.TGA");
    ASSERT_GE(dump.size(), 18u) << run.output;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(dump[at]); };
    const int width = byte(12) | byte(13) << 8;
    const int height = byte(14) | byte(15) << 8;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    ASSERT_EQ(byte(16), 16);
    ASSERT_EQ(dump.size(), 18u + byte(0) + 640u * 480u * 2u);
    // The middle of the 3-D view shows the wall's pattern: several colours, not a cleared
    // screen.
    std::set<uint16_t> colours;
    for (int y = 200; y < 280; ++y)
        for (int x = 280; x < 360; ++x) {
            const size_t at = 18u + byte(0) + (static_cast<size_t>(y) * 640 + x) * 2;
            colours.insert(static_cast<uint16_t>(byte(at) | byte(at + 1) << 8));
        }
    EXPECT_GE(colours.size(), 3u);
}

TEST_F(StartupRunTest, WithoutTheCaptionFontDialogsKeepTheirTextureAndColours) {
    Sample();
    // fonts.ls holds the dialog font only.
    testkit::AaFontGlyphs glyphs;
    glyphs.SetLineHeight(12);
    glyphs.glyphs['0'].advance = 7;
    const std::vector<uint8_t> font = testkit::WriteAaFont(glyphs);
    ASSERT_TRUE(testkit::WriteLibraryFile((game_ / "fonts.ls").string(),
                                          {{"bed12W.mfa", std::string(font.begin(), font.end())}}));
    // The resume question is the dialog on screen when Alt+F10 dumps it.
    PutResumeSave();
    const testkit::ProgramRun run = Start({"/D", "/R0"},
                                          "2400 activate\n2500 keydown ALT\n2510 keydown F10\n"
                                          "2520 keyup F10\n2530 keyup ALT\n3500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "bed16.mfa cannot be read")) << run.output;
    const std::string dump = Get("SCRN0000.TGA");
    ASSERT_GE(dump.size(), 18u) << run.output;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(dump[at]); };
    ASSERT_EQ(byte(12) | byte(13) << 8, 640);
    ASSERT_EQ(byte(14) | byte(15) << 8, 480);
    ASSERT_EQ(dump.size(), 18u + byte(0) + 640u * 480u * 2u);
    // 5-5-5 pixels, bottom row first; y counts from the top here.
    struct Rgb {
        int r, g, b;
    };
    const auto at = [&](int x, int y) {
        const size_t i = 18u + byte(0) + (static_cast<size_t>(479 - y) * 640 + x) * 2;
        const int v = byte(i) | byte(i + 1) << 8;
        return Rgb{(v >> 10) & 31, (v >> 5) & 31, v & 31};
    };
    // The box: its weave and its greenish edges (the title picture under it has neither), away
    // from the pointer in the top-left corner.
    const auto boxColour = [](const Rgb& c) {
        const bool weave = c.r == c.b && c.r >= 18 && c.r <= 22 && std::abs(c.g - c.r) <= 1;
        return weave || (c.g > c.r && c.g > c.b);
    };
    int left = 640, right = -1, top = 480, bottom = -1;
    for (int y = 40; y < 480; ++y)
        for (int x = 40; x < 640; ++x) {
            const Rgb c = at(x, y);
            if (!boxColour(c)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // Laid out in the dialog font's units: a box, not a speck.
    ASSERT_GT(right - left, 200) << run.output;
    ASSERT_GT(bottom - top, 20);
    // Its face is the dialog texture, a weave of greys 150-183 (18-22 in five bits).
    std::set<int> weave;
    const int middle = (top + bottom) / 2;
    for (int x = left + 8; x < left + 72; ++x) {
        const Rgb c = at(x, middle);
        EXPECT_TRUE(c.r == c.b && c.r >= 18 && c.r <= 22 && std::abs(c.g - c.r) <= 1) << x;
        weave.insert(c.r);
    }
    EXPECT_GE(weave.size(), 3u);
    // The right bevel is drawn in the dark edge colour that TILE.INI's defaults give
    // (106, 114, 107): greener than it is red or blue.
    int greenish = 0;
    for (int y = top + 4; y < bottom - 4; ++y)
        for (int x = right - 4; x < right; ++x) {
            const Rgb c = at(x, y);
            if (c.g > c.r && c.g > c.b) {
                ++greenish;
                break;
            }
        }
    EXPECT_GE(greenish, (bottom - top - 8) / 2);
}

// Closing the window while a box of the game waits: the box ends, then every loop, and only then
// is the run shut down (the sanitizer build reports a freed stack object otherwise). Each of
// the three boxes a player can close the window on.
TEST_F(StartupRunTest, ClosingOnTheResumeQuestionEndsTheRunFromTheMainLoop) {
    Sample();
    PutResumeSave();
    const testkit::ProgramRun run = Start({"/D", "/R0"}, "3000 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Main loop: the run ends")) << run.output;
    EXPECT_FALSE(Has(run, "Start-up: room 0")) << run.output;  // no play after the close
    EXPECT_FALSE(Has(run, "AddressSanitizer")) << run.output;
    EXPECT_FALSE(Get("games/savegame.000").empty());  // kept
}

TEST_F(StartupRunTest, ClosingOnAScriptsYesNoQuestionEndsTheRunFromTheMainLoop) {
    Sample();
    const ScriptAssembly program = AssembleScript(
        "entry 0\nLADDER yes\nSETB 60 2\nSTOP\nyes: SETB 60 1\nSTOP\n"
        "entry 1\nSTOP\n");
    ASSERT_TRUE(program.ok) << program.error;
    ASSERT_TRUE(testkit::WriteLibraryFile(
        (game_ / "test.ls").string(),
        {{"test.dat", std::string(program.program.begin(), program.program.end())}}));
    const testkit::ProgramRun run = Start({"/D", "/R0", "/I"}, "3000 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Start-up: room 0, entry 1")) << run.output;
    EXPECT_TRUE(Has(run, "Main loop: the run ends")) << run.output;
    EXPECT_FALSE(Has(run, "AddressSanitizer")) << run.output;
}

TEST_F(StartupRunTest, ClosingOnTheWorldLoadErrorEndsTheRunAfterTheBox) {
    Sample();
    // The box room's world files cut short: the world cannot load.
    const fs::path world = game_ / "CD" / "DATA" / DataDirName(testkit::kSampleBoxRoomWorld);
    for (const auto& file : fs::directory_iterator(world))
        fs::resize_file(file.path(), 4);
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, "3000 close\n");
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_TRUE(Has(run, "Start-up: room 1, entry 1")) << run.output;
    EXPECT_FALSE(Has(run, "AddressSanitizer")) << run.output;
}

// The box room's world cut short and the games folder read-only: the one box says that nothing
// could be saved, rather than that an emergency save was made.
TEST_F(StartupRunTest, AWorldLoadErrorWithoutASaveSaysSo) {
    Sample();
    const fs::path world = game_ / "CD" / "DATA" / DataDirName(testkit::kSampleBoxRoomWorld);
    for (const auto& file : fs::directory_iterator(world))
        fs::resize_file(file.path(), 4);
    fs::create_directories(game_ / "games");
    fs::permissions(game_ / "games", fs::perms::owner_read | fs::perms::owner_exec);
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, "3000 close\n");
    fs::permissions(game_ / "games", fs::perms::owner_all);
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_TRUE(Has(run,
                    "MsgBox \"Room Load Error\": The VR Room could not be Loaded, and the game "
                    "could not be saved.  The game will now Exit."))
        << run.output;
    EXPECT_FALSE(Has(run, "An Emergency Saved Game has been saved")) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    EXPECT_TRUE(fs::is_empty(game_ / "games"));
}

// A room program that cannot be read: the room goes on without it, and the player is told once,
// in a box naming the file.
TEST_F(StartupRunTest, ADamagedRoomProgramIsToldInOneBox) {
    Sample();
    testkit::LibraryMember lying{"r01.dat", "SETB 1 1"};
    lying.unpackedOverride = 100000;  // more than the member holds
    ASSERT_TRUE(testkit::WriteLibraryFile((game_ / "room.ls").string(), {lying}));
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, "3000 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Start-up: room 1, entry 1")) << run.output;
    EXPECT_TRUE(Has(run,
                    "MsgBox \"File Error\": Some game files could not be read: room.ls (the "
                    "file is damaged).  Parts of the game may be missing."))
        << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
}

// A resume save of a room that does not exist, or of an unknown play level, is damaged: no resume
// question, and the run goes on as without a save.
TEST_F(StartupRunTest, AResumeSaveOfAnUnknownRoomOrLevelIsNotOffered) {
    Sample();
    const struct {
        int room;
        int level;
        std::string damage;
    } cases[] = {
        {300, 0, "room 300 does not exist"},
        {65535, 0, "room 65535 does not exist"},
        {testkit::kSamplePhoneRoom, 9, "play level 9"},
        {testkit::kSamplePhoneRoom, 255, "play level 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        testkit::SaveGameContents save;
        save.name = "Ann";
        save.room = static_cast<uint16_t>(c.room);
        save.playLevel = static_cast<uint8_t>(c.level);
        testkit::PutStateWord(save, kRoomOffset, static_cast<uint16_t>(c.room));
        const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
        Put("games/savegame.000", std::string(bytes.begin(), bytes.end()));
        // Enter takes the box that tells of the save.
        const testkit::ProgramRun run =
            Start({"/D", "/R0"}, "200 activate\n" + KeyAt(3500, "RETURN") + "4500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(Has(run, "savegame.000 is damaged: " + c.damage)) << run.output;
        EXPECT_TRUE(Has(run, "Start-up: room 0")) << run.output;
        // Not offered: the player is told why instead, and the file is kept aside.
        EXPECT_FALSE(Has(run, "Game In Progress")) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
        EXPECT_TRUE(Has(run, "could not be resumed: GAMES\\savegame.000 (the file is damaged)"))
            << run.output;
        EXPECT_EQ(Get("games/SAVEGAME.BAD"), std::string(bytes.begin(), bytes.end()));
        fs::remove(game_ / "games/SAVEGAME.BAD");
    }
}

// The settings cannot be written: the player is told once, in a box naming the file, though the
// last write comes after the game's windows are gone.
TEST_F(StartupRunTest, SettingsThatCannotBeSavedAreToldOnce) {
    Sample();
    const testkit::ProgramRun first = Start({"/D", "/R0", "/I"}, "3000 close\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_FALSE(Get("Dak.ini").empty());
    fs::permissions(game_ / "Dak.ini", fs::perms::owner_read);
    const testkit::ProgramRun run = Start({"/D", "/R0", "/I"}, "3000 close\n");
    fs::permissions(game_ / "Dak.ini", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    EXPECT_TRUE(Has(run, "MsgBox \"File Error\": Some game files could not be saved: "))
        << run.output;
    EXPECT_TRUE(Has(run, "C:\\Dak.ini (the file is read-only).\n")) << run.output;
}

// Settings and registry files that cannot be read (8 GB sparse files, each refused before a
// byte is read; a FIFO without a writer and a folder, neither of which may hang the start): the
// run starts from the defaults, a box for each names it as the player knows it (the settings by
// their name in the game's folder, the registry by its file's name) with what the run does
// without it, and both are left as they were.
TEST_F(StartupRunTest, SettingsAndRegistryThatCannotBeReadAreToldAndLeftAsTheyWere) {
    Sample();
    const fs::path ini = game_ / "Dak.ini";
    const fs::path registry = dir_ / "registry.txt";
    const std::string settings = "[SYSTEM]\r\nVideoMode=6\r\n";
    for (const bool huge : {true, false}) {
        SCOPED_TRACE(huge ? "8 GB files" : "a FIFO and a folder");
        fs::remove_all(ini);
        fs::remove_all(registry);
        if (huge) {
            Put("Dak.ini", settings);
            fs::resize_file(ini, uintmax_t{8} << 30);
            std::ofstream(registry) << "[HKEY_CURRENT_USER\\Control Panel\\desktop]\n";
            fs::resize_file(registry, uintmax_t{8} << 30);
        } else {
            ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
            fs::create_directory(registry);
        }
        const testkit::ProgramRun run = Start({"/D", "/R0", "/I"}, "3000 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(Has(run, "Start-up: room 0")) << run.output;
        EXPECT_EQ(Count(run, "MsgBox \""), 2) << run.output;
        const std::string why = huge ? "the file is too large" : "it is not a plain file";
        const std::string registryWhy = huge ? "the file is too large" : "a folder has its name";
        EXPECT_TRUE(
            Has(run, "MsgBox \"File Error\": The settings file could not be read: Dak.ini (" + why +
                         ").  The game uses its default settings and leaves the file as "
                         "it is.\n"))
            << run.output;
        EXPECT_TRUE(Has(run,
                        "MsgBox \"File Error\": The game's registry file could not be read: "
                        "registry.txt (" +
                            registryWhy +
                            ").  The game uses its default display choices and leaves the file "
                            "as it is.\n"))
            << run.output;
        EXPECT_FALSE(BoxHas(run, registry.string())) << run.output;
        EXPECT_FALSE(Has(run, "Parts of the game may be missing")) << run.output;
        if (huge) {
            EXPECT_EQ(fs::file_size(ini), uintmax_t{8} << 30);
            EXPECT_EQ(fs::file_size(registry), uintmax_t{8} << 30);
            std::string start(settings.size(), '\0');
            std::ifstream(ini, std::ios::binary).read(start.data(), std::ssize(start));
            EXPECT_EQ(start, settings);
        } else {
            EXPECT_TRUE(fs::is_fifo(ini));
            EXPECT_TRUE(fs::is_empty(registry));
        }
    }
    fs::remove_all(ini);
    fs::remove_all(registry);
}

// The last player's file with a damaged play level byte (200): the player is told in a box (Enter
// takes its OK) and plays on at Entertainment, so that a game saved with F2 (Enter takes the
// proposed slot) carries a level F3's list shows. F3 before the save shows an empty list, black
// where its first row goes; after it, the first row is there, selected.
TEST_F(StartupRunTest, ASaveOfAPlayerWithADamagedLevelIsInTheirLoadList) {
    Sample();
    testkit::PlayerFileContents player;
    player.name = "Ann Lee";
    player.playLevel = 200;
    const std::vector<uint8_t> record = testkit::PlayerFileBytes(player);
    Put("players/ANN LEE.PLR", std::string(record.begin(), record.end()));
    std::string defaults = Get("Default.ini");
    const size_t at = defaults.find("LastPlayer=");
    ASSERT_NE(at, std::string::npos);
    Put("Default.ini", defaults.insert(at + 11, "Ann Lee"));

    const std::string script = "0 activate\n" + KeyAt(3800, "RETURN") + KeyAt(5000, "F3") +
                               DumpAt(5800) + KeyAt(6000, "ESCAPE") + KeyAt(7000, "F2") +
                               DumpAt(7800) + KeyAt(8000, "RETURN") + KeyAt(9000, "F3") +
                               DumpAt(9800) + KeyAt(10000, "ESCAPE") + "11000 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R7", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run,
                    "MsgBox \"File Error\": A player file could not be read in full: "
                    "PLAYERS\\Ann Lee.plr (the file is damaged).  The player goes on at the "
                    "Entertainment level.\n"))
        << run.output;
    EXPECT_EQ(Count(run, "MsgBox \""), 1) << run.output;
    const std::string save = Get("games/Ann Lee.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(save[222], 0);  // the play level: Entertainment
    const std::string emptyList = Get(e2e::DumpName(0));
    const std::string saveDialog = Get(e2e::DumpName(1));
    const std::string listed = Get(e2e::DumpName(2));
    // The first row of the list, between its location and comment columns: black in the load
    // dialog before the save and in the save dialog, the selected row's colour after it.
    constexpr int kRowX = 330, kRowY = 262;
    EXPECT_TRUE(e2e::ColourShown(emptyList, 0, kRowX, kRowY));
    EXPECT_TRUE(e2e::ColourShown(saveDialog, 0, kRowX, kRowY));
    EXPECT_FALSE(e2e::ColourShown(listed, 0, kRowX, kRowY));
    EXPECT_TRUE(e2e::ShownAt(listed, emptyList, kRowX, kRowY));
}

TEST_F(StartupRunTest, WithoutThePictureLibraryTheRunEndsAtOnce) {
    Put("Default.ini",
        "[SYSTEM]\r\nVideoMode=6\r\nLastPlayer=\r\n[ROOM3D]\r\nRasterMode=3\r\n"
        "[MIDI]\r\nMute=Yes\r\n");
    const testkit::ProgramRun run = Start({"/D", "/R0"}, "");
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_TRUE(Has(run, "@CANT OPEN GRAPHICS.LS")) << run.output;
    EXPECT_FALSE(Get("Dak.ini").empty());
}

// The phone room's set-up opens the video phone; a call (a contact picked, then Dial) or a
// message (Message) closes it and enters the scene, whose program runs.
TEST_F(StartupRunTest, ThePhoneRoomsPhoneCallsAndPlaysIntoScenes) {
    struct Case {
        std::string clicks;
        int scene;
        int called;
    };
    // The list's rows are 23 pixels from y = 41; contact 17 is the fifth row, its name drawn in
    // green. Message and Dial sit at (124, 325) and (296, 325), their face a bluish grey; each
    // is clicked on its face, left of its icon and above its label.
    constexpr int kContactNameColour = e2e::Pixel555(0x00C000);
    constexpr int kPhoneButtonFace = 12 << 10 | 14 << 5 | 17;
    const Case cases[] = {
        {"2900 activate\n" + DumpAt(2950) + ClickAt(3000, 90, 145) + DumpAt(3100) +
             ClickAt(3200, 310, 340),
         18, 1},
        {"2900 activate\n" + DumpAt(2950) + ClickAt(3000, 140, 340), 12, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(game_);
        fs::create_directories(game_);
        Sample();
        const testkit::ProgramRun run =
            Start({"/D", "/R2", "/I"}, c.clicks + "6000 deactivate\n6500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The dump before each click shows it: contact 17's name in the list's green, the
        // buttons' face.
        const std::string phone = Get("SCRN0000.TGA");
        ASSERT_NE(DumpPixel(phone, 0, 0), -1) << run.output;
        if (c.called == 1) {
            int green = 0;
            for (int dy = 0; dy < e2e::kClickSquare; ++dy)
                for (int dx = 0; dx < e2e::kClickSquare; ++dx)
                    green += DumpPixel(phone, 90 - dx, 145 - dy) == kContactNameColour;
            EXPECT_GE(green, 3);
            EXPECT_TRUE(e2e::ColourShown(Get("SCRN0001.TGA"), kPhoneButtonFace, 310, 340));
        } else {
            EXPECT_TRUE(e2e::ColourShown(phone, kPhoneButtonFace, 140, 340));
        }
        const std::string save = Get("games/savegame.000");
        ASSERT_EQ(save.size(), 8192u) << run.output;
        EXPECT_EQ(save[kByteVarsOffset + testkit::kSamplePhoneRoomSetUpVar], 1);
        EXPECT_EQ(static_cast<uint8_t>(save[kSceneActiveOffset]), 1) << c.scene;
        EXPECT_EQ(static_cast<uint8_t>(save[kSceneOffset]), c.scene);
        EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleCallSceneVar + c.scene], 1) << c.scene;
        EXPECT_EQ(save[kByteVarsOffset + kPhoneCallVar], c.called) << c.scene;
        // The message of contact 0 is seen once played; contact 1's still waits unseen.
        EXPECT_EQ(save[kContactFlagsOffset], c.called ? 1 : 5) << c.scene;
        EXPECT_EQ(save[kContactFlagsOffset + 1], 1) << c.scene;
    }
}

// After the logo the menu shows the first title picture, centred on a black screen.
TEST_F(StartupRunTest, TheMenuShowsTheTitlePicture) {
    Sample();
    const testkit::ProgramRun run = Start({"/D", "/I"},
                                          "3900 activate\n4000 keydown ALT\n4010 keydown F10\n"
                                          "4020 keyup F10\n4030 keyup ALT\n5000 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string dump = Get("SCRN0000.TGA");
    ASSERT_NE(DumpPixel(dump, 0, 0), -1) << run.output;
    // The sample's title pictures are 480 x 300 with a light frame.
    EXPECT_EQ(DumpPixel(dump, 40, 40), 0);
    EXPECT_EQ(DumpPixel(dump, 639, 479), 0);
    EXPECT_NE(DumpPixel(dump, 80, 240), 0);
    EXPECT_NE(DumpPixel(dump, 320, 100), 0);
    EXPECT_EQ(DumpPixel(dump, 79, 240), 0);
}

// The movement keys turn and walk the viewer of the box room: the camera saved when the program
// loses the focus has moved from where a run without keys leaves it.
TEST_F(StartupRunTest, TheMovementKeysMoveTheViewer) {
    struct Case {
        const char* keys;
        bool turned;
        bool walked;
    };
    const Case cases[] = {
        {"", false, false},
        {"2600 keydown LEFT\n3100 keyup LEFT\n", true, false},
        {"2600 keydown UP\n3100 keyup UP\n", false, true},
    };
    // The room's entry 1 faces the viewer a quarter turn round: the first run, without keys,
    // gives the heading the others are compared with.
    int16_t restingYaw = 0;
    for (const Case& c : cases) {
        fs::remove_all(game_);
        fs::create_directories(game_);
        Sample();
        const testkit::ProgramRun run =
            Start({"/D", "/R1", "/I"},
                  "2400 activate\n" + std::string(c.keys) + "3300 deactivate\n3500 close\n");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string save = Get("games/savegame.000");
        ASSERT_EQ(save.size(), 8192u) << run.output;
        const auto word = [&](int at) {
            return static_cast<int16_t>(static_cast<uint8_t>(save[at]) |
                                        static_cast<uint8_t>(save[at + 1]) << 8);
        };
        if (c.keys[0] == '\0') restingYaw = word(kCameraOffset + 8);
        const bool turned = word(kCameraOffset + 8) != restingYaw;
        const bool walked = word(kCameraOffset) != 0 || word(kCameraOffset + 2) != 0;
        EXPECT_EQ(turned, c.turned) << c.keys;
        EXPECT_EQ(walked, c.walked) << c.keys;
    }
}

// F4 on the phone opens the hint dialog: the phone room opened topic 80 with its first step
// achieved; its row, then the offered second hint, then OK. The dialog sits at the screen's
// top left; row r's button is at (34, 144 + 24 r), OK at (520, 438).
TEST_F(StartupRunTest, F4OnThePhoneBuysAHint) {
    Sample();
    const testkit::ProgramRun run =
        Start({"/D", "/R2", "/I"}, "2900 activate\n" + DumpAt(2950) + KeyAt(3000, "F4") +
                                       DumpAt(3250) + ClickAt(3300, 43, 177) + DumpAt(3550) +
                                       ClickAt(3600, 43, 177) + DumpAt(3850) +
                                       ClickAt(3900, 570, 453) + "6000 deactivate\n6500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Each click where the dump before it shows the hint dialog over the phone, and on it the
    // row's button (not the empty list's black below it) or OK (not the bar below it).
    const std::string phone = Get("SCRN0000.TGA");
    const std::string list = Get("SCRN0001.TGA");
    const std::string offer = Get("SCRN0002.TGA");
    const std::string bought = Get("SCRN0003.TGA");
    for (const std::string* d : {&list, &offer}) {
        EXPECT_TRUE(e2e::ShownAt(*d, phone, 43, 177));
        EXPECT_GT(e2e::ChangedNear(*d, 43, 177, *d, 43, 225), 12);
    }
    EXPECT_TRUE(e2e::ShownAt(bought, phone, 570, 453));
    EXPECT_GT(e2e::ChangedNear(bought, 570, 453, bought, 570, 474), 12);
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(save[kEventFlagsOffset + 682], 1);
    EXPECT_EQ(save[kEventFlagsOffset + 683], 2);  // revealed, not achieved
    EXPECT_EQ(save[kEventFlagsOffset + 684], 0);
    EXPECT_EQ(save[kHintStatesOffset + 80], 1);
    // One point for event 682, one for opening, four for the hint.
    const auto score = static_cast<int16_t>(static_cast<uint8_t>(save[kScoreOffset]) |
                                            static_cast<uint8_t>(save[kScoreOffset + 1]) << 8);
    EXPECT_EQ(score, -4);
}

// The piece puzzle room's set-up opens its five screens one after the other; Esc leaves each
// (outcome 0) and the entry goes on to its byte variable. The brick board's first-visit
// narration takes one more Esc, and a narration's wait may swallow one; the Esc presses leave
// room for the narrations, and those left over fall on the room, where they do nothing.
TEST_F(StartupRunTest, ThePieceRoomOpensItsPuzzlesInTurn) {
    Sample();
    std::string script = "2900 activate\n";
    for (int k = 0; k < 10; ++k) {
        const int at = 3500 + 1500 * k;
        script +=
            std::to_string(at) + " keydown ESCAPE\n" + std::to_string(at + 50) + " keyup ESCAPE\n";
    }
    const testkit::ProgramRun run =
        Start({"/D", "/R23", "/I"}, script + "20000 deactivate\n20500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Has(run, "not built yet: special screen")) << run.output;
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSamplePieceRoomSetUpVar], 1) << run.output;
    EXPECT_EQ(save[kByteVarsOffset + kPuzzleOutcomeVar], 0);
}

// The inventory room: the panel opened at the right edge, items 53 and 55 (the second column,
// 55 above) combined by a click on one and a click on the other, item 12 (the foot of the first
// column) examined with the magnifier (resting at (579, 74)) and the viewer closed by Esc. The
// combination's animation takes a little over four seconds. Slots of the panel, open at x 320:
// columns 64 pixels apart from x 368, rows 64 apart from y 128, 56 square.
TEST_F(StartupRunTest, ItemsAreCombinedAndExaminedInTheInventoryPanel) {
    Sample();
    const auto slot = [](int column, int row) {
        return std::to_string(396 + 64 * column) + " " + std::to_string(156 + 64 * row);
    };
    const std::string script =
        "2400 activate\n" + DumpAt(2450) + "2500 move 600 240\n2550 move 639 240\n" + DumpAt(2560) +
        "2600 down left 639 240\n2650 up left 639 240\n" + DumpAt(2900) + "3000 down left " +
        slot(1, 1) + "\n3050 up left " + slot(1, 1) + "\n3200 move " + slot(1, 0) +
        "\n3250 down left " + slot(1, 0) + "\n3300 up left " + slot(1, 0) + "\n" + DumpAt(7800) +
        "8000 move 579 74\n8050 down left 579 74\n8100 move " + slot(0, 4) + "\n8150 up left " +
        slot(0, 4) + "\n9000 keydown ESCAPE\n9050 keyup ESCAPE\n9500 deactivate\n10000 close\n";
    const testkit::ProgramRun run =
        Start({"/D", "/R" + std::to_string(testkit::kSampleInventoryRoom), "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The dumps: the room, the panel's edge at the right, the panel open (55 above 53 in the
    // second column), the panel after the combination (the magnifier, 12 at the first column's
    // foot). Each click where one shows its target over the room, and an item where a slot
    // differs from the empty well of the third column.
    const std::string room = Get("SCRN0000.TGA");
    const std::string edge = Get("SCRN0001.TGA");
    const std::string open = Get("SCRN0002.TGA");
    const std::string combined = Get("SCRN0003.TGA");
    const auto item = [](const std::string& d, int column, int row) {
        return e2e::ChangedNear(d, 396 + 64 * column, 156 + 64 * row, d, 396 + 64 * 2,
                                156 + 64 * row) > 12;
    };
    EXPECT_TRUE(e2e::ShownAt(edge, room, 639, 240));
    for (const int row : {1, 0}) {
        EXPECT_TRUE(e2e::ShownAt(open, room, 396 + 64, 156 + 64 * row)) << row;
        EXPECT_TRUE(item(open, 1, row)) << row;
    }
    EXPECT_TRUE(e2e::ShownAt(combined, room, 579, 74));
    EXPECT_TRUE(e2e::ShownAt(combined, room, 396, 156 + 64 * 4));
    EXPECT_TRUE(item(combined, 0, 4));
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    const auto byte = [&](int at) { return static_cast<uint8_t>(save[static_cast<size_t>(at)]); };
    const auto word = [&](int at) { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); };
    EXPECT_EQ(byte(kByteVarsOffset + testkit::kSampleInventoryRoomSetUpVar), 1);
    // 53 and 55 gave 84, and the examine closed the gap 53 left; the list is newest first.
    std::vector<int> list;
    for (int i = 0; i < word(kItemList.offset + kListCount); ++i)
        list.push_back(word(kItemList.offset + kStateListHead + 2 * i));
    EXPECT_EQ(list, (std::vector<int>{61, 44, 31, 20, 12, testkit::kSampleCombinedItem}))
        << run.output;
    EXPECT_EQ(byte(kItemStatesOffset + 53) & 3, kStateUsed);
    EXPECT_EQ(byte(kItemStatesOffset + 55) & 3, kStateUsed);
    // Item 12's examine record ran: its variable set, the item kept and marked.
    EXPECT_EQ(byte(kByteVarsOffset + testkit::kSampleExamineVar), 1) << run.output;
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kSampleExaminedItem) & kStateMark, kStateMark);
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kSampleExaminedItem) & 3, kStateInList);
}

// ---- travel ------------------------------------------------------------------------------------

// The second slot of the travel strip at 640 x 480: destination 4 after the home destination 1.
constexpr const char* kSecondSlot = "242 222";
constexpr int kSecondSlotX = 242, kSecondSlotY = 222;

// The dump shows destination 4's picture, in its own colour, in the second slot.
bool SecondSlotShown(const std::string& dump) {
    return e2e::ColourShown(dump, e2e::Pixel555(testkit::TravelColour(4)), kSecondSlotX,
                            kSecondSlotY);
}

std::string DoubleClickAt(int ms, const std::string& at) {
    const std::string t[] = {std::to_string(ms), std::to_string(ms + 40), std::to_string(ms + 80),
                             std::to_string(ms + 120), std::to_string(ms + 160)};
    return t[0] + " move " + at + "\n" + t[1] + " down left " + at + "\n" + t[2] + " up left " +
           at + "\n" + t[3] + " down left " + at + "\n" + t[4] + " up left " + at + "\n";
}

TEST_F(StartupRunTest, ThePlayerOpensTheTravelPanelAndTravelsToADestination) {
    Sample();
    // The pointer rests against the left edge until the panel slides in; then a double click
    // on the top destination.
    const testkit::ProgramRun run =
        Start({"/D", "/R1", "/I"}, "2400 activate\n" + DumpAt(2900) + "3000 move 0 240\n" +
                                       DumpAt(4400) + DoubleClickAt(4500, kSecondSlot) +
                                       "6000 deactivate\n6500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(e2e::ShownAt(Get("SCRN0001.TGA"), Get("SCRN0000.TGA"), kSecondSlotX, kSecondSlotY));
    EXPECT_TRUE(SecondSlotShown(Get("SCRN0001.TGA")));
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kRoomOffset]), testkit::kSampleTravelRoom) << run.output;
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleTravelRoomSetUpVar], 1);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleBoxRoomSetUpVar], 1);
}

TEST_F(StartupRunTest, ARoomScriptMakesThePlayerChooseWhereToGo) {
    Sample();
    // Room 5's set-up opens the travel panel locked; the double click ends the choice.
    const testkit::ProgramRun run = Start(
        {"/D", "/R5", "/I"}, "2400 activate\n" + DumpAt(3400) + DoubleClickAt(3500, kSecondSlot) +
                                 "5000 deactivate\n5500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(SecondSlotShown(Get("SCRN0000.TGA")));
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kRoomOffset]), testkit::kSampleTravelRoom) << run.output;
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleTravelRoomSetUpVar], 1) << run.output;
    // The chooser's program did not run on after the journey.
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleModalTravelAfterVar], 0);
}

// Peek mode as a player meets it: the travel panel opened at the left edge, its lock pressed
// (the pointer slipping a pixel while held) and the pointer taken away; the dump shows the strip
// with the lock in it and no button over the 3-D view; the lock is clicked where the dump shows it
// (slipping a pixel again) and the strip goes: the lock changed once for each press.
TEST_F(StartupRunTest, TheTravelPanelsLockIsInThePeekStripAndUnlocksThere) {
    Sample();
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    const auto dump = [](int ms) {
        return std::to_string(ms) + " keydown ALT\n" + std::to_string(ms + 10) + " keydown F10\n" +
               std::to_string(ms + 20) + " keyup F10\n" + std::to_string(ms + 30) + " keyup ALT\n";
    };
    // At 640 x 480 the panel is 321 wide and peeks 110: the lock's middle at (267, 466) on the
    // open panel lies at (56, 466) in the strip; the up button's middle at (296, 148) is over
    // the 3-D view when the panel peeks.
    const int lockX = 267, lockY = 466, stripLockX = lockX - (321 - 110), upX = 296, upY = 148;
    const std::string script =
        "2400 activate\n" + dump(2900) + "3000 move 0 240\n" + dump(4400) + "4500 move " +
        at(lockX, lockY) + "\n4600 down left " + at(lockX, lockY) + "\n4650 move " +
        at(lockX + 1, lockY) + "\n4700 up left " + at(lockX + 1, lockY) +
        "\n5000 move 500 240\n5100 move 600 240\n" + dump(7000) + "7500 move " +
        at(stripLockX, lockY) + "\n7600 down left " + at(stripLockX, lockY) + "\n7620 move " +
        at(stripLockX + 1, lockY) + "\n7650 up left " + at(stripLockX + 1, lockY) +
        "\n8000 move 600 240\n" + dump(9000) + "9500 deactivate\n10000 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R1", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string view = Get("SCRN0000.TGA");
    const std::string open = Get("SCRN0001.TGA");
    const std::string peeking = Get("SCRN0002.TGA");
    const std::string unlocked = Get("SCRN0003.TGA");
    for (const std::string* d : {&view, &open, &peeking, &unlocked})
        ASSERT_NE(DumpPixel(*d, 0, 0), -1) << run.output;
    // The lock is pressed where the open panel shows it, and the strip's lock where it shows.
    EXPECT_TRUE(e2e::ShownAt(open, view, lockX, lockY));
    EXPECT_TRUE(e2e::ShownAt(peeking, view, stripLockX, lockY));
    EXPECT_NE(DumpPixel(peeking, stripLockX, lockY), DumpPixel(view, stripLockX, lockY));
    EXPECT_EQ(DumpPixel(peeking, upX, upY), DumpPixel(view, upX, upY));
    EXPECT_EQ(DumpPixel(unlocked, stripLockX, lockY), DumpPixel(view, stripLockX, lockY));
}

// The forced choice as a player meets it, the window active from the start (no activation's
// repaint comes to draw what the choice left out): the dump shows the panel with its Go button
// before anything is clicked; a destination is picked with one click and Go is clicked where the
// dump showed it; the next dump shows the place travelled to, without the panel.
TEST_F(StartupRunTest, InAForcedChoiceGoIsDrawnAndTakesTheClick) {
    Sample();
    const auto click = [](int ms, const std::string& at) {
        return std::to_string(ms) + " move " + at + "\n" + std::to_string(ms + 20) + " down left " +
               at + "\n" + std::to_string(ms + 70) + " up left " + at + "\n";
    };
    const auto dump = [](int ms) {
        return std::to_string(ms) + " keydown ALT\n" + std::to_string(ms + 10) + " keydown F10\n" +
               std::to_string(ms + 20) + " keyup F10\n" + std::to_string(ms + 30) + " keyup ALT\n";
    };
    // The 640-wide panel's Go button at (0, 401): a point inside its shape, and a point of the
    // panel's own face above it.
    const int goX = 20, goY = 440, faceX = 100, faceY = 300;
    const std::string script = "0 activate\n" + dump(3000) + click(3300, kSecondSlot) +
                               click(3800, std::to_string(goX) + " " + std::to_string(goY)) +
                               dump(4800) + "5500 deactivate\n6000 close\n";
    const testkit::ProgramRun run = Start({"/D", "/R5", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string choosing = Get("SCRN0000.TGA");
    const std::string arrived = Get("SCRN0001.TGA");
    ASSERT_NE(DumpPixel(choosing, 0, 0), -1) << run.output;
    ASSERT_NE(DumpPixel(arrived, 0, 0), -1) << run.output;
    EXPECT_TRUE(SecondSlotShown(choosing));
    // Go is drawn on the panel: its face is not the panel's.
    EXPECT_NE(DumpPixel(choosing, goX, goY), DumpPixel(choosing, faceX, faceY));
    EXPECT_NE(DumpPixel(arrived, faceX, faceY), DumpPixel(choosing, faceX, faceY));
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    EXPECT_EQ(static_cast<uint8_t>(save[kRoomOffset]), testkit::kSampleTravelRoom) << run.output;
    EXPECT_EQ(save[kByteVarsOffset + testkit::kSampleTravelRoomSetUpVar], 1) << run.output;
}

// The console over the title picture after the logo: its Exit asks first. No leaves the console
// where it was (a screen dump shows it); Yes ends the run by itself, and the resume save with it.
TEST_F(StartupRunTest, TheConsolesExitAsksAndYesEndsTheRunWithoutTheResumeSave) {
    Sample();
    PutResumeSave();
    // The Exit button of the 640-wide console (at x 69) and a point of its face away from the
    // label; without the console that point is black.
    const std::string exitButton = "451 19";
    const std::string script =
        "3900 activate\n" + DumpAt(3950) + "4000 move " + exitButton + "\n4100 down left " +
        exitButton + "\n4150 up left " + exitButton +
        "\n4600 keydown N\n4650 keyup N\n5000 keydown ALT\n5010 keydown F10\n"
        "5020 keyup F10\n5030 keyup ALT\n5400 down left " +
        exitButton + "\n5450 up left " + exitButton +
        "\n5900 keydown Y\n5950 keyup Y\n9000 close\n";
    const testkit::ProgramRun run = Start({"/D", "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "Main loop: the run ends")) << run.output;
    // Exit stands over the black above the title picture in both dumps, before either click.
    EXPECT_TRUE(e2e::ShownOver(Get("SCRN0000.TGA"), 0, 451, 19));
    const std::string dump = Get("SCRN0001.TGA");
    ASSERT_NE(DumpPixel(dump, 0, 0), -1) << run.output;
    EXPECT_TRUE(e2e::ShownOver(dump, 0, 451, 19));
    EXPECT_EQ(DumpPixel(dump, 40, 40), 0);
    // Closing the window would have kept it.
    EXPECT_TRUE(Get("games/savegame.000").empty()) << run.output;
}

// ---- the story ---------------------------------------------------------------------------------

// Types 'text' from 'ms' on, a key every 100 ms, capitals with Shift; returns the time after it.
int TypeAt(std::string& script, int ms, const std::string& text) {
    for (const char c : text) {
        if (c == ' ') {
            script += KeyAt(ms, "SPACE");
        } else if (c >= 'A' && c <= 'Z') {
            script += std::to_string(ms) + " keydown SHIFT\n" + KeyAt(ms + 5, std::string(1, c)) +
                      std::to_string(ms + 60) + " keyup SHIFT\n";
        } else {
            script +=
                KeyAt(ms, std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c)));
        }
        ms += 100;
    }
    return ms;
}

// The console's buttons over the title picture at 640 x 480 (the narrow console at x 69, y 0),
// and where it slides in during the game.
constexpr int kConsoleNewGame[] = {180, 19};
constexpr int kConsoleLoadGame[] = {220, 80};
constexpr int kConsoleExit[] = {451, 19};
// The OK of the final score box over the first title picture.
constexpr int kFinalScoreOk[] = {320, 292};
const std::string kStoryPlayer = "Ann Lee";
const std::string kStoryComment = "By the chest";
const std::string kStorySave = "games/ANN LEE.004";

// The first story run's screen dumps, in the order it takes them: one before each click, after
// what is clicked has appeared (none while an item is carried: a key press lets it go).
enum StoryDump {
    kConsoleOverTitle,
    kNameDialog,
    kLevelDialog,
    kSceneReplies,
    kRepliesAfterAnswer,
    kNotebookPage,
    kPageAfterPick,
    kRepliesAfterNotebook,
    kSceneInventory,
    kGatehouseShut,
    kChestVerbs,
    kChestAgain,
    kChestVerbsAgain,
    kDoorShut,
    kDoorVerbs,
    kDoorOpen,
    kInventoryEdge,
    kGatehouseInventory,
    kLanternMade,
    kHintList,
    kHintPicked,
    kSaveDialog,
    kConsoleOverGatehouse,
    kStoryDumpCount
};

// Scene 1 to the gatehouse as a player plays it: the console after the logo, New Game with the
// player's name and the play level's OK; the keeper's three replies (a plain one, a notebook
// topic, the letter shown from the inventory); in the gatehouse the chest looked at and its lamp
// taken, the door opened, the wick and the lamp combined into the lantern and the letter
// examined; the hints (F4) for the gatehouse's topics, the second one picked; F2 saves with a
// comment into slot 4, and the console's Exit (Yes) ends the run.
// Screen places at 640 x 480: the reply rows at the lower right above the caption band; the
// notebook page at the lower right; inventory slots 64 apart from (396, 156); the chest at
// (458, 326) with its verb icons Look (423, 276) and Get (493, 276) above the click; the door
// at (278, 246) with Open at (245, 198); the magnifier at (579, 74); the hint screen's topic
// list at the upper left and its OK at (570, 453); the save dialog's comment at (300, 140).
std::string FirstStoryRun() {
    const auto slotX = [](int column) { return 396 + 64 * column; };
    const auto slotY = [](int r) { return 156 + 64 * r; };
    const int pageLeft = 639 - 227, pageTop = 479 - 253;
    // The logo lasts 1.2 s, the console then slides in over the title picture.
    std::string script = "3900 activate\n" + DumpAt(3950) +
                         ClickAt(4000, kConsoleNewGame[0], kConsoleNewGame[1]) + DumpAt(4600);
    (void)TypeAt(script, 5000, kStoryPlayer);
    script += KeyAt(6000, "RETURN") + DumpAt(6500) + KeyAt(7000, "RETURN") + DumpAt(7800);
    // Scene 1 begins; from here the times are those of a start in the scene, 5 s later.
    constexpr int b = 5000;
    script += ClickAt(b + 3000, kReplyBulletX, ReplyBulletY(0)) + DumpAt(b + 3450) +
              ClickAt(b + 3600, kReplyBulletX, ReplyBulletY(1)) + DumpAt(b + 4250) +
              ClickAt(b + 4400, pageLeft + 92, pageTop + 55) + DumpAt(b + 5050) +
              ClickAt(b + 5200, pageLeft + 148, pageTop + 9) + DumpAt(b + 5850) +
              ClickAt(b + 6000, kReplyBulletX, ReplyBulletY(2));
    // The inventory holds the wick (53) above the letter (12): the letter is carried to the scene.
    script +=
        DumpAt(b + 6850) + ClickAt(b + 7000, slotX(0), slotY(1)) + ClickAt(b + 7400, 200, 150);
    // The gatehouse (dumped with its door shut): Look, then Get on the chest; Open on the door.
    script += DumpAt(b + 9000) + ClickAt(b + 9500, 458, 326) + DumpAt(b + 10300) +
              ClickAt(b + 10500, 423, 276) + DumpAt(b + 11300) + ClickAt(b + 11500, 458, 326) +
              DumpAt(b + 12300) + ClickAt(b + 12500, 493, 276) + DumpAt(b + 13300) +
              ClickAt(b + 13500, 278, 246) + DumpAt(b + 14300) + ClickAt(b + 14500, 245, 198);
    // The inventory at the right edge: the lamp (55), the wick and the letter; the wick onto the
    // lamp, then the magnifier onto the letter and Esc.
    script += DumpAt(b + 16400) + std::to_string(b + 16500) + " move 600 240\n" +
              std::to_string(b + 16550) + " move 639 240\n" + DumpAt(b + 16560) +
              ClickAt(b + 16600, 639, 240) + DumpAt(b + 17400) +
              ClickAt(b + 17500, slotX(0), slotY(1)) + ClickAt(b + 17800, slotX(0), slotY(0));
    const std::string letter = std::to_string(slotX(0)) + " " + std::to_string(slotY(2)) + "\n";
    script += DumpAt(b + 22800) + std::to_string(b + 23000) + " move 579 74\n" +
              std::to_string(b + 23050) + " down left 579 74\n" + std::to_string(b + 23100) +
              " move " + letter + std::to_string(b + 23150) + " up left " + letter +
              KeyAt(b + 24000, "ESCAPE");
    // The hints: the two topics listed, the second picked; then OK.
    script += KeyAt(30000, "F4") + DumpAt(30800) + ClickAt(31000, 43, 177) + DumpAt(31800) +
              ClickAt(33000, 570, 453);
    // F2: the comment clicked and typed, Tab to the slot, 4 and Enter (Save).
    script += KeyAt(34000, "F2") + DumpAt(34600) + ClickAt(34800, 300, 140);
    (void)TypeAt(script, 35000, kStoryComment);
    script += KeyAt(36500, "TAB") + KeyAt(36700, "4") + KeyAt(37000, "RETURN");
    // The pointer against the top edge brings the console; Exit asks, Yes ends the run.
    script += "38000 move 320 0\n" + DumpAt(39300) +
              ClickAt(39500, kConsoleExit[0], kConsoleExit[1]) + KeyAt(40500, "Y") +
              "45000 close\n";
    return script;
}

// Where the gatehouse's door stands at the first viewpoint (the place Open is clicked).
constexpr int kDoorAt[] = {278, 246};

// Pixels that differ between two dumps in the first lines of the game screen's caption box, over
// the still frame above the view: a caption shown in one and not the other, or another caption.
int CaptionChanged(const std::string& a, const std::string& b) {
    int changed = 0;
    for (int y = 6; y < 32; ++y)
        for (int x = 60; x < 580; ++x)
            changed += DumpPixel(a, x, y) != DumpPixel(b, x, y);
    return changed;
}

// Every click of the first story run lands where the dump before it shows the thing clicked.
void CheckStoryClicks(const std::vector<std::string>& d) {
    const int slotX = 396, slotY[] = {156, 220, 284}, emptySlotX = slotX + 64;
    const int pageLeft = 639 - 227, pageTop = 479 - 253;
    // The console's New Game over the black above the title picture.
    EXPECT_TRUE(e2e::ShownOver(d[kConsoleOverTitle], 0, kConsoleNewGame[0], kConsoleNewGame[1]));
    // The replies' bullets: "Who are you?", the notebook reply, "Show her something".
    EXPECT_TRUE(e2e::ReplyBulletAt(d[kSceneReplies], kReplyBulletX, ReplyBulletY(0)));
    EXPECT_TRUE(e2e::ReplyBulletAt(d[kRepliesAfterAnswer], kReplyBulletX, ReplyBulletY(1)));
    EXPECT_TRUE(e2e::ReplyBulletAt(d[kRepliesAfterNotebook], kReplyBulletX, ReplyBulletY(2)));
    // Controls drawn over a screen that lacked them there: the dump with the control, the one
    // without, and the place clicked.
    struct Shown {
        StoryDump with, without;
        int x, y;
        const char* what;
    };
    const Shown shown[] = {
        {kNotebookPage, kSceneReplies, pageLeft + 92, pageTop + 55, "the first topic"},
        {kPageAfterPick, kSceneReplies, pageLeft + 148, pageTop + 9, "the close tab"},
        {kSceneInventory, kSceneReplies, slotX, slotY[1], "the letter"},
        {kChestVerbs, kGatehouseShut, 423, 276, "Look"},
        {kChestVerbsAgain, kGatehouseShut, 493, 276, "Get"},
        {kDoorVerbs, kGatehouseShut, 245, 198, "Open"},
        {kInventoryEdge, kDoorOpen, 639, 240, "the inventory's edge"},
        {kHintList, kDoorOpen, 43, 177, "the second topic"},
        {kHintPicked, kDoorOpen, 570, 453, "OK"},
        {kSaveDialog, kDoorOpen, 300, 140, "the comment"},
        {kConsoleOverGatehouse, kDoorOpen, kConsoleExit[0], kConsoleExit[1], "Exit"},
    };
    for (const Shown& c : shown)
        EXPECT_TRUE(e2e::ShownAt(d[c.with], d[c.without], c.x, c.y))
            << c.what << ": " << e2e::ChangedNear(d[c.with], d[c.without], c.x, c.y);
    EXPECT_TRUE(TopicWrittenAt(d[kNotebookPage], pageLeft + 92, pageTop + 55));
    // The letter is carried onto the keeper's picture, which the panel leaves uncovered.
    EXPECT_TRUE(e2e::ShownOver(d[kSceneInventory], 0, 200, 150));
    EXPECT_TRUE(e2e::SameAt(d[kSceneInventory], 200, 150, d[kSceneReplies], 200, 150));
    // The chest, twice, and the door: wood where they are clicked; where the door stood, no wood
    // once it has risen.
    EXPECT_TRUE(WoodAt(d[kGatehouseShut], 458, 326));
    EXPECT_TRUE(WoodAt(d[kChestAgain], 458, 326));
    EXPECT_TRUE(WoodAt(d[kDoorShut], kDoorAt[0], kDoorAt[1]));
    EXPECT_FALSE(WoodAt(d[kDoorOpen], kDoorAt[0], kDoorAt[1]));
    // The gatehouse's banner moves, so the panel's pictures there are told by those the scene's
    // panel showed: its empty well beside the lamp, the wick's token (first in the scene), the
    // magnifier, and the letter's token, the magnifier's drop.
    const std::string& panel = d[kGatehouseInventory];
    EXPECT_TRUE(e2e::SameAt(panel, emptySlotX, slotY[0], d[kSceneInventory], emptySlotX, slotY[0]));
    EXPECT_GT(e2e::ChangedNear(panel, slotX, slotY[0], panel, emptySlotX, slotY[0]),
              e2e::kClickSquare * e2e::kClickSquare / 2);
    EXPECT_TRUE(e2e::SameAt(panel, slotX, slotY[1], d[kSceneInventory], slotX, slotY[0]));
    EXPECT_TRUE(e2e::ShownAt(d[kSceneInventory], d[kSceneReplies], 579, 74));
    EXPECT_TRUE(e2e::SameAt(d[kLanternMade], 579, 74, d[kSceneInventory], 579, 74));
    EXPECT_TRUE(e2e::SameAt(d[kLanternMade], slotX, slotY[2], d[kSceneInventory], slotX, slotY[1]));
    // On the hint screen, which covers the gatehouse whole: the topic's button and OK differ from
    // the screen's face below them (the empty list's black, the bottom bar).
    EXPECT_GT(e2e::ChangedNear(d[kHintList], 43, 177, d[kHintList], 43, 225),
              e2e::kClickSquare * e2e::kClickSquare / 2);
    EXPECT_GT(e2e::ChangedNear(d[kHintPicked], 570, 453, d[kHintPicked], 570, 474),
              e2e::kClickSquare * e2e::kClickSquare / 2);
    // The comment field's plain face runs on to the right, where the banner has other stripes.
    EXPECT_TRUE(e2e::SameAt(d[kSaveDialog], 300, 140, d[kSaveDialog], 520, 140));
}

TEST_F(StartupRunTest, TheStoryIsPlayedFromTheKeepersSceneIntoTheGatehouse) {
    Sample();
    ASSERT_GT(ReplyRowY(0), 0);
    const std::string script = FirstStoryRun();
    const testkit::ProgramRun run = Start({"/D"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Has(run, "not built yet")) << run.output;
    EXPECT_TRUE(Has(run, "Main loop: the run ends")) << run.output;
    std::vector<std::string> dumps;
    for (int n = 0; n < kStoryDumpCount; ++n) {
        dumps.push_back(Get(e2e::DumpName(n)));
        ASSERT_NE(DumpPixel(dumps.back(), 0, 0), -1) << n << run.output;
    }
    EXPECT_TRUE(Get(e2e::DumpName(kStoryDumpCount)).empty());
    CheckStoryClicks(dumps);
    // Look and Get on the chest each answer with the narrator's line, captioned at the top of the
    // game screen while it is spoken: the dump after each against the gatehouse before them, and
    // the two lines against each other.
    EXPECT_GT(CaptionChanged(dumps[kChestAgain], dumps[kGatehouseShut]), 100);
    EXPECT_GT(CaptionChanged(dumps[kDoorShut], dumps[kGatehouseShut]), 100);
    EXPECT_GT(CaptionChanged(dumps[kDoorShut], dumps[kChestAgain]), 100);
    // The name dialog, then the play level dialog over the title.
    EXPECT_NE(DumpPixel(dumps[kNameDialog], 300, 200), DumpPixel(dumps[kLevelDialog], 300, 200));
    // Scene 1 over the title picture: the console that stood over it is gone with it.
    const std::string& scene = dumps[kSceneReplies];
    EXPECT_EQ(DumpPixel(scene, 415, 10), 0);
    EXPECT_NE(DumpPixel(scene, 80, 240), 0);

    // The player's file and the settings' last player.
    const std::string player = Get("players/ANN LEE.PLR");
    ASSERT_EQ(player.size(), 256u) << run.output;
    EXPECT_EQ(player.substr(1, kStoryPlayer.size() + 1), kStoryPlayer + '\0');
    EXPECT_EQ(static_cast<uint8_t>(player[kPlayLevelOffset]), 0);  // Entertainment
    EXPECT_NE(Get("Dak.ini").find("LastPlayer=" + kStoryPlayer), std::string::npos)
        << Get("Dak.ini");
    // Exit with Yes leaves no resume save.
    EXPECT_TRUE(Get("games/savegame.000").empty());

    const std::string save = Get(kStorySave);
    ASSERT_EQ(save.size(), 8192u) << run.output;
    SaveGameHeader header;
    ASSERT_TRUE(SaveGameHeader::Parse(
        std::span(reinterpret_cast<const uint8_t*>(save.data()), kSaveHeaderSize), header));
    EXPECT_EQ(header.name, kStoryPlayer);
    EXPECT_EQ(header.comment, kStoryComment);
    EXPECT_EQ(header.room, testkit::kStoryGatehouse);
    EXPECT_EQ(header.sceneActive, 0);
    EXPECT_EQ(header.playLevel, 0);
    const auto byte = [&](int at) { return static_cast<uint8_t>(save[static_cast<size_t>(at)]); };
    const auto var = [&](int n) { return byte(kByteVarsOffset + n); };
    EXPECT_EQ(byte(kSceneActiveOffset), 0);
    EXPECT_EQ(byte(kRoomOffset), testkit::kStoryGatehouse);
    for (int v : {testkit::kStoryAskedVar, testkit::kStoryTopicVar, testkit::kStoryShownVar,
                  testkit::kStoryGatehouseVar, testkit::kStoryLookedVar, testkit::kStoryTookVar,
                  testkit::kStoryDoorVar, testkit::kSampleExamineVar})
        EXPECT_EQ(var(v), 1) << "byte variable " << v << "\n" << run.output;
    // The wick and the lamp were used up for the lantern; the letter is kept, marked examined.
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kStoryWick) & 3, kStateUsed);
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kStoryLamp) & 3, kStateUsed);
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kStoryLantern) & 3, kStateInList);
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kStoryLetter) & kStateMark, kStateMark);
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kStoryLetter) & 3, kStateInList);
    // The gatehouse opened hint topics 0 and 80; the hint screen listed both, and picking the
    // second showed its name at the top.
    EXPECT_EQ(byte(kHintStatesOffset + 0), 1);
    EXPECT_EQ(byte(kHintStatesOffset + 80), 1);
    const std::string& hints = dumps[kHintList];
    const std::string& picked = dumps[kHintPicked];
    const auto redInHeading = [](const std::string& dump) {
        int red = 0;
        for (int y = 70; y < 95; ++y)
            for (int x = 200; x < 360; ++x)
                red += ((DumpPixel(dump, x, y) >> 10) & 31) >= 20;
        return red;
    };
    EXPECT_EQ(redInHeading(hints), 0);
    EXPECT_GT(redInHeading(picked), 20);
    // The console slid in over the gatehouse: its face at the Exit button.
    const std::string& console = dumps[kConsoleOverGatehouse];
    EXPECT_NE(DumpPixel(console, 415, 10), 0);
    // Below the console the door has risen out of the way.
    const std::string& shut = dumps[kGatehouseShut];
    EXPECT_NE(DumpPixel(console, kDoorAt[0], kDoorAt[1]), DumpPixel(shut, kDoorAt[0], kDoorAt[1]));
}

// The gatehouse's stair at the first viewpoint: a step, the Move icon above it, and the Yes of the
// ladder and money questions.
constexpr int kStairStep[] = {80, 320}, kStairMove[] = {80, 269}, kLadderYes[] = {275, 273},
              kMoneyYes[] = {275, 279};

// From 'at' (ms): the pointer moved off the view's edges, the stair's step clicked, Move, and Yes
// to the ladder and to the money question, with a dump before each click and one half a second
// after the last, while the narrator tells that the oil was bought.
std::string BuyTheOil(int at) {
    const auto t = [at](int ms) { return at + ms; };
    return std::to_string(t(0)) + " move 600 200\n" + DumpAt(t(1700)) +
           ClickAt(t(2000), kStairStep[0], kStairStep[1]) + std::to_string(t(2300)) +
           " move 80 269\n" + DumpAt(t(3300)) + ClickAt(t(3500), kStairMove[0], kStairMove[1]) +
           DumpAt(t(4500)) + ClickAt(t(4700), kLadderYes[0], kLadderYes[1]) + DumpAt(t(5700)) +
           ClickAt(t(5900), kMoneyYes[0], kMoneyYes[1]) + DumpAt(t(6400));
}

// The saved game loaded through the console's Load Game, and on from the gatehouse to the end:
// the stair climbed and the lamp oil bought, the travel panel's second slot (the archive, after
// the home destination), the letter keypad solved by typing LANTERN and Enter, the domino square
// left with Esc, the closing movie, the final score over the first title picture (its OK clicked)
// and the end of the game. Dumps: the load dialog, the gatehouse as loaded (the door open, as
// saved), the stair's clicks and the narrator's line on the oil, the domino square after the
// keypad closed (its first yellow piece at (240, 150)), the movie playing (twice, a second
// apart), the final score box, the first title picture after the end.
TEST_F(StartupRunTest, TheStoryEndsAfterTheArchivesPuzzlesAndMovie) {
    Sample();
    ASSERT_GT(ReplyRowY(0), 0);
    // The first run leaves the save in the gatehouse with the door open; its dump on entering
    // shows the door shut.
    int shutDoor = -1;
    {
        const testkit::ProgramRun first = Start({"/D"}, FirstStoryRun());
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_EQ(Get(kStorySave).size(), 8192u) << first.output;
        shutDoor = DumpPixel(Get(e2e::DumpName(kGatehouseShut)), kDoorAt[0], kDoorAt[1]);
        ASSERT_NE(shutDoor, -1) << first.output;
        for (int n = 0; n < kStoryDumpCount; ++n)
            fs::remove(game_ / e2e::DumpName(n));
    }
    // Load Game: the player's one saved game is selected; Enter loads it.
    std::string script = "3900 activate\n" + DumpAt(3950) +
                         ClickAt(4000, kConsoleLoadGame[0], kConsoleLoadGame[1]) + DumpAt(4800) +
                         KeyAt(5000, "RETURN") + DumpAt(6500) + BuyTheOil(7000);
    constexpr int b = 12000;
    script += std::to_string(b + 3000) + " move 0 240\n" + DumpAt(b + 4400) +
              DoubleClickAt(b + 4500, kSecondSlot);
    int at = b + 6500;
    for (const char* key : {"L", "A", "N", "T", "E", "R", "N", "RETURN"})
        script += KeyAt(at += 150, key);
    script += DumpAt(b + 11000) + KeyAt(b + 11500, "ESCAPE") + DumpAt(b + 13000) +
              DumpAt(b + 14000) + DumpAt(b + 17500) +
              ClickAt(b + 18000, kFinalScoreOk[0], kFinalScoreOk[1]) + DumpAt(b + 21500) +
              std::to_string(b + 22500) + " close\n";
    const testkit::ProgramRun run = Start({"/D"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Has(run, "not built yet")) << run.output;
    EXPECT_FALSE(Has(run, "MessageBox")) << run.output;  // the movie was found and played
    EXPECT_FALSE(Has(run, "not a kind of movie")) << run.output;
    const std::string console = Get("SCRN0000.TGA");
    EXPECT_TRUE(e2e::ShownOver(console, 0, kConsoleLoadGame[0], kConsoleLoadGame[1]));
    const std::string load = Get("SCRN0001.TGA");
    ASSERT_NE(DumpPixel(load, 0, 0), -1) << run.output;
    // The gatehouse as loaded: the door stands open, as it was saved.
    const std::string loaded = Get("SCRN0002.TGA");
    ASSERT_NE(DumpPixel(loaded, 0, 0), -1) << run.output;
    EXPECT_NE(DumpPixel(loaded, kDoorAt[0], kDoorAt[1]), shutDoor);
    // The stair: each click where the dump before it shows the thing clicked; the money question
    // asked, and the narrator's line that the oil was bought captioned at the top.
    const std::string stair = Get("SCRN0003.TGA");
    EXPECT_TRUE(WoodAt(stair, kStairStep[0], kStairStep[1]));
    EXPECT_TRUE(e2e::ShownAt(Get("SCRN0004.TGA"), stair, kStairMove[0], kStairMove[1]));
    EXPECT_TRUE(e2e::ShownAt(Get("SCRN0005.TGA"), stair, kLadderYes[0], kLadderYes[1]));
    EXPECT_TRUE(e2e::ShownAt(Get("SCRN0006.TGA"), stair, kMoneyYes[0], kMoneyYes[1]));
    EXPECT_TRUE(Has(run, "Would you like to convert 500  points")) << run.output;
    testkit::ScreenText text;
    ASSERT_TRUE(text.Loaded());
    EXPECT_TRUE(text.Shows(Get("SCRN0007.TGA"), testkit::kOilBoughtText));
    const std::string travel = Get("SCRN0008.TGA");
    EXPECT_TRUE(e2e::ColourShown(travel,
                                 e2e::Pixel555(testkit::TravelColour(testkit::kStoryArchive)),
                                 kSecondSlotX, kSecondSlotY));
    const std::string domino = Get("SCRN0009.TGA");
    const int piece = DumpPixel(domino, 240, 150);
    ASSERT_NE(piece, -1) << run.output;
    // The dump's pixels are 5-5-5: much red and green, little blue is the yellow piece.
    EXPECT_GE((piece >> 10) & 31, 28) << std::hex << piece;
    EXPECT_GE((piece >> 5) & 31, 24) << std::hex << piece;
    EXPECT_LE(piece & 31, 4) << std::hex << piece;
    // The final score: the score the first run saved and the keypad's points; its OK where the
    // dump shows the box over the title.
    const auto word = [](const std::string& bytes, int at) {
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[static_cast<size_t>(at)]) |
                                    static_cast<uint8_t>(bytes[static_cast<size_t>(at) + 1]) << 8);
    };
    // The game played through ends with a score of 0 or more: the oil cost points, and earned
    // more than it cost.
    const int saved = word(Get(kStorySave), kScoreOffset);
    const int final =
        saved - testkit::kStoryOilPrice + testkit::kStoryOilPoints + testkit::kStoryKeypadPoints;
    EXPECT_GE(final, 0);
    EXPECT_TRUE(Has(run,
                    "MsgBox \"Congratulations!\": You have successfully completed Dak Corvax: "
                    "Wardhall on the Entertainment level.  Your final score is " +
                        std::to_string(final) + " out of a possible 1500 points."))
        << run.output;
    // The closing movie fills its place, the screen's width from row 60 down to the caption band
    // at 420, with the black band above it; a second later its picture has moved on.
    const std::string early = Get("SCRN0010.TGA");
    const std::string movie = Get("SCRN0011.TGA");
    ASSERT_NE(DumpPixel(early, 0, 0), -1) << run.output;
    ASSERT_NE(DumpPixel(movie, 0, 0), -1) << run.output;
    for (const auto& [x, y] : {std::pair{320, 240}, {0, 60}, {639, 60}, {0, 419}, {639, 419}})
        EXPECT_NE(DumpPixel(movie, x, y), 0) << x << ", " << y;
    EXPECT_EQ(DumpPixel(movie, 320, 59), 0);
    int moved = 0;
    for (int y = 60; y < 420; y += 4)
        for (int x = 0; x < 640; x += 4)
            moved += DumpPixel(early, x, y) != DumpPixel(movie, x, y);
    EXPECT_GT(moved, 160 * 90 / 4) << "the movie's picture did not change";
    const std::string score = Get("SCRN0012.TGA");
    ASSERT_NE(DumpPixel(score, 0, 0), -1) << run.output;
    EXPECT_TRUE(e2e::ShownAt(score, Get("SCRN0013.TGA"), kFinalScoreOk[0], kFinalScoreOk[1]));
    const std::string end = Get("SCRN0013.TGA");
    ASSERT_NE(DumpPixel(end, 0, 0), -1) << run.output;
    EXPECT_EQ(DumpPixel(end, 40, 40), 0);
    EXPECT_NE(DumpPixel(end, 80, 240), 0);
    const std::string ini = Get("Dak.ini");
    EXPECT_NE(ini.find("VIDTYPE=1"), std::string::npos);
    EXPECT_NE(ini.find("LastPlayer=" + kStoryPlayer), std::string::npos) << ini;
}

// The gatehouse's stair as a player meets it: a click on a step offers Move, Move asks whether to
// climb the ladder, Yes climbs it, and the lamp oil at its top costs more than the player has:
// the money question offers score points for it, and Yes buys it. Each click where the dump before
// it shows the thing clicked: the step's wood, the Move icon, each box's Yes.
TEST_F(StartupRunTest, TheGatehouseStairAsksBeforeItIsClimbedAndSellsTheOil) {
    Sample();
    const testkit::ProgramRun run =
        Start({"/D", "/R7", "/I"},
              "2900 activate\n" + BuyTheOil(3000) + "10000 deactivate\n10500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run, "MsgBox \" \": Do you want to climb this ladder?")) << run.output;
    EXPECT_TRUE(Has(run,
                    "MsgBox \" \": You do not have enough money to do that.  Would you like "
                    "to convert 500  points from your score into 500  dollars?"))
        << run.output;
    const std::string gatehouse = Get("SCRN0000.TGA");
    const std::string verbs = Get("SCRN0001.TGA");
    const std::string ladder = Get("SCRN0002.TGA");
    const std::string money = Get("SCRN0003.TGA");
    ASSERT_NE(DumpPixel(money, 0, 0), -1) << run.output;
    EXPECT_TRUE(WoodAt(gatehouse, kStairStep[0], kStairStep[1]));
    EXPECT_TRUE(e2e::ShownAt(verbs, gatehouse, kStairMove[0], kStairMove[1]));
    EXPECT_TRUE(e2e::ShownAt(ladder, gatehouse, kLadderYes[0], kLadderYes[1]));
    EXPECT_TRUE(e2e::ShownAt(money, gatehouse, kMoneyYes[0], kMoneyYes[1]));
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    const auto word = [&](int at) {
        return static_cast<int16_t>(static_cast<uint8_t>(save[static_cast<size_t>(at)]) |
                                    static_cast<uint8_t>(save[static_cast<size_t>(at) + 1]) << 8);
    };
    EXPECT_EQ(save[kByteVarsOffset + testkit::kStoryClimbedVar], 1);
    EXPECT_EQ(save[kByteVarsOffset + testkit::kStoryOilVar], 1);
    // 500 points became 500 dollars, which the oil cost; the oil bought earned its points.
    EXPECT_EQ(word(kScoreOffset), testkit::kStoryOilPoints - testkit::kStoryOilPrice);
    EXPECT_GE(word(kScoreOffset), 0);
    EXPECT_EQ(word(kMoneyOffset), 0);
}

}  // namespace
