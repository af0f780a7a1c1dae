/*
 * Checks the text format for scripted input, where each line is a time in milliseconds, a verb and
 * its arguments. ParseInputScript turns the text into InputEvents, and LoadInputScript reads a
 * file and injects its events into a HeadlessBackend. A refused script reports the number of the
 * bad line and yields no events at all.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "testkit/build_paths.h"

namespace {

using plat::InputEvent;
using plat::InputKind;

TEST(InputScriptTest, ReadsEveryKindOfLine) {
    // A '#' starts a comment that runs to the end of the line, and blank lines are skipped, so
    // these fifteen lines give 13 events, one for each command line.
    const char* script =
        "# start\n"
        "0 activate\n"
        "10 keydown a   # the A key\n"
        "\n"
        "12 keyup F4\n"
        "15 keydown 0x12\n"
        "20 move 320 -5\n"
        "30 down right 1 2\n"
        "31 up left 1 2\n"
        "40 wheel -1 3 4\n"
        "50 power 4\n"
        "60 syscommand 0xF130\n"
        "70 close\n"
        "80 frame\n"
        "90 still 300 5000\n";
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(plat::ParseInputScript(script, events, error)) << error;
    ASSERT_EQ(events.size(), 13u);
    EXPECT_EQ(events[0].kind, InputKind::Activate);
    EXPECT_EQ(events[1].kind, InputKind::KeyDown);
    // The lowercase letter a in the script gives the key code 'A'.
    EXPECT_EQ(events[1].key, 'A');
    EXPECT_EQ(events[1].timeMs, 10u);
    EXPECT_EQ(events[2].key, plat::VK_F4);
    // A number such as 0x12 is taken as a key code as it stands, which this check compares with
    // VK_MENU.
    EXPECT_EQ(events[3].key, plat::VK_MENU);
    EXPECT_EQ(events[4].y, -5);
    EXPECT_EQ(events[5].kind, InputKind::MouseDown);
    EXPECT_EQ(events[5].button, 1);
    EXPECT_EQ(events[6].kind, InputKind::MouseUp);
    EXPECT_EQ(events[7].wheel, -1);
    EXPECT_EQ(events[8].kind, InputKind::Power);
    EXPECT_EQ(events[8].code, 4);
    EXPECT_EQ(events[9].code, 0xF130);
    EXPECT_EQ(events[10].kind, InputKind::Close);
    EXPECT_EQ(events[11].kind, InputKind::SaveFrame);
    EXPECT_EQ(events[12].kind, InputKind::WaitStill);
    EXPECT_EQ(events[12].stillMs, 300u);
    EXPECT_EQ(events[12].stillLimitMs, 5000u);
}

TEST(InputScriptTest, RefusesBadLinesWithTheirNumber) {
    const char* bad[] = {"x keydown A",       "10 keydown",        "10 keydown NOSUCHKEY",
                         "10 move 1",         "10 down thumb 1 2", "10 wheel 1000 1 2",
                         "-1 close",          "10 close now",      "10 jump",
                         "99999999999 close", "10 power 0x10000",  "10 move 1 2 3",
                         "10 frame 1",        "10 still 300",      "10 still 0 100",
                         "10 still 300 200"};
    for (const char* line : bad) {
        std::vector<InputEvent> events;
        std::string error;
        const std::string text = std::string("0 activate\n") + line + "\n";
        EXPECT_FALSE(plat::ParseInputScript(text, events, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(events.empty());
    }
}

TEST(InputScriptTest, FileIsInjectedIntoTheHeadlessBackEnd) {
    const std::string path = std::string(WARDHALL_BINARY_DIR) + "/input_script_test.txt";
    {
        // The stream closes at the end of this block, so the text is flushed before
        // LoadInputScript reads it.
        std::ofstream file(path);
        file << "5 keydown ESC\n7 keyup ESC\n";
    }
    plat::HeadlessBackend backend;
    ASSERT_TRUE(plat::LoadInputScript(path, backend));
    EXPECT_EQ(backend.PendingInput(), 2u);
    // Removing the file makes the second load fail, and the capture shows that the failure is
    // reported on debug output.
    std::remove(path.c_str());
    plat::ScopedDebugCapture capture;
    EXPECT_FALSE(plat::LoadInputScript(path, backend));
    EXPECT_TRUE(capture.Contains("cannot open"));
}

}  // namespace
