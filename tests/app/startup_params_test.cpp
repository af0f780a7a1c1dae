/*
 * Checks how ParseCommandLine fills a fresh StartupParams from one command-line string and which
 * process-wide values it sets on the way. The first table covers the per-run fields. The second
 * covers the globals for colour key, debug, frame rate and raster mode. The last case covers a
 * null line. The fixture resets those globals before and after each test, so switches parsed in
 * one test cannot show up in the next.
 */
#include "app/startup_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/view_switches.h"

namespace {

// The process-wide values the switches set, reset around each case.
class CommandLineTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        gColorKeyHigh = 0;
        gDebugMode = 0;
        gnDebugLevel = 0;
        gShowFrameRate = 0;
        // -1 is the raster mode the tables expect when no W, Y, Z or X switch appears.
        gnRasterMode = -1;
    }
};

struct SwitchCase {
    const char* line;
    // -1 in scene, room or entry means the switch never appeared; askResume defaults to 1 and
    // runUpdate to 0.
    int scene, room, entry, startMode, askResume, runUpdate, updateMask;
    const char* drives;
};

// A few traced rows. In "/c12/r5" the later /r makes it a room start, while "/R5 /C12" makes a
// scene start. "/C0", "/C" and "/C 12" leave scene 0 and the menu start, while "/C3/" starts scene
// 3. /N upper-cases the letters that follow, stops at a non-letter ("/Nde1" gives "DE") and keeps
// at most 26. Numbers too big for an int clamp to INT_MAX.
TEST_F(CommandLineTest, SwitchTable) {
    const SwitchCase cases[] = {
        // line              scene room entry mode          ask upd mask drives
        {"", -1, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"/c12/r5", 12, 5, -1, kStartRoom, 1, 0, 0, ""},
        {"/R5 /C12", 12, 5, -1, kStartScene, 1, 0, 0, ""},
        {"/C0", 0, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"/C", 0, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"/R", -1, 0, -1, kStartRoom, 1, 0, 0, ""},
        {"/r0", -1, 0, -1, kStartRoom, 1, 0, 0, ""},
        {"/E7", -1, -1, 7, kStartMenu, 1, 0, 0, ""},
        {"/Nd", -1, -1, -1, kStartMenu, 1, 0, 0, "D"},
        {"/Nde1", -1, -1, -1, kStartMenu, 1, 0, 0, "DE"},
        {"/nDeF/r2", -1, 2, -1, kStartRoom, 1, 0, 0, "DEF"},
        {"/Nabcdefghijklmnopqrstuvwxyzab", -1, -1, -1, kStartMenu, 1, 0, 0,
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"/N", -1, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"/I", -1, -1, -1, kStartMenu, 0, 0, 0, ""},
        {"/U", -1, -1, -1, kStartMenu, 1, 1, 0, ""},
        {"/u12", -1, -1, -1, kStartMenu, 1, 1, 12, ""},
        {"/Q/B/G9 junk /K", -1, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"/C3/", 3, -1, -1, kStartScene, 1, 0, 0, ""},
        {"/", -1, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"/C 12", 0, -1, -1, kStartMenu, 1, 0, 0, ""},
        {"words/C4 between/R6", 4, 6, -1, kStartRoom, 1, 0, 0, ""},
        {"/C99999999999999999999", INT_MAX, -1, -1, kStartScene, 1, 0, 0, ""},
        {"/E2147483648/R2147483647", -1, INT_MAX, INT_MAX, kStartRoom, 1, 0, 0, ""},
    };
    // SCOPED_TRACE prints the command line with any failing expectation, so one loop covers every
    // row.
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row starts from a default StartupParams, the state the empty-line row shows: no
        // scene, room or entry, menu start, resume question on.
        StartupParams p;
        ParseCommandLine(c.line, p);
        EXPECT_EQ(p.scene, c.scene);
        EXPECT_EQ(p.room, c.room);
        EXPECT_EQ(p.entry, c.entry);
        EXPECT_EQ(p.startMode, c.startMode);
        EXPECT_EQ(p.askResume, c.askResume);
        EXPECT_EQ(p.runUpdate, c.runUpdate);
        EXPECT_EQ(p.updateMask, c.updateMask);
        EXPECT_STREQ(p.cdDrives, c.drives);
    }
}

struct GlobalCase {
    const char* line;
    int colorKeyHigh, debugMode, debugLevel, frameRate, rasterMode;
};

// /d sets debug mode 1 and level 3. W, Y, Z and X pick raster modes 0, 1, 2 and 3, and the last
// one wins: "/X/W" ends at 0. Letters match in either case.
TEST_F(CommandLineTest, SwitchesSetProcessWideValues) {
    const GlobalCase cases[] = {
        {"", 0, 0, 0, 0, -1},        {"/A", 1, 0, 0, 0, -1},  {"/d", 0, 1, 3, 0, -1},
        {"/F", 0, 0, 0, 1, -1},      {"/W", 0, 0, 0, 0, 0},   {"/y", 0, 0, 0, 0, 1},
        {"/Z", 0, 0, 0, 0, 2},       {"/x", 0, 0, 0, 0, 3},   {"/X/W", 0, 0, 0, 0, 0},
        {"/a/D/f/Z", 1, 1, 3, 1, 2}, {"/D/", 0, 1, 3, 0, -1},
    };
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The fixture resets only around the whole test, so each row resets again to start from
        // zero.
        Reset();
        StartupParams p;
        ParseCommandLine(c.line, p);
        EXPECT_EQ(gColorKeyHigh, c.colorKeyHigh);
        EXPECT_EQ(gDebugMode, c.debugMode);
        EXPECT_EQ(gnDebugLevel, c.debugLevel);
        EXPECT_EQ(gShowFrameRate, c.frameRate);
        EXPECT_EQ(gnRasterMode, c.rasterMode);
    }
}

// With a null line, the params keep their defaults and no global changes.
TEST_F(CommandLineTest, NullLineChangesNothing) {
    StartupParams p;
    ParseCommandLine(nullptr, p);
    EXPECT_EQ(p.startMode, kStartMenu);
    EXPECT_EQ(gnRasterMode, -1);
}

}  // namespace
