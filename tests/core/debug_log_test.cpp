#include "core/debug_log.h"

#include <gtest/gtest.h>

#include "platform/debug_output.h"

namespace {

TEST(DebugLogTest, PrintsOnlyUpToTheLevelAndNothingAtZero) {
    plat::ScopedDebugCapture capture;
    const int saved = gnDebugLevel;
    gnDebugLevel = 0;
    DebugPrint(0, "zero\n");
    DebugPrint(1, "one\n");
    EXPECT_EQ(capture.Text(), "");
    gnDebugLevel = 3;
    DebugPrint(3, "three %d\n", 3);
    DebugPrint(4, "four\n");
    EXPECT_EQ(capture.Text(), "three 3\n");
    gnDebugLevel = saved;
}

// A failure the player is not told of reaches standard error once even at level 0; repeats of
// the same line go to the debug output only.
TEST(DebugLogTest, FailuresArePrintedOnceWhateverTheLevel) {
    plat::ScopedDebugCapture capture;
    const int saved = gnDebugLevel;
    gnDebugLevel = 0;
    ReportFailure("%s could not be written\n", "DebugLogTest.A");
    ReportFailure("%s could not be written\n", "DebugLogTest.A");
    ReportFailure("%s could not be written\n", "DebugLogTest.B");
    EXPECT_EQ(capture.Text(),
              "Wardhall: DebugLogTest.A could not be written\n"
              "Wardhall: DebugLogTest.B could not be written\n");
    capture.Clear();
    gnDebugLevel = 1;
    ReportFailure("%s could not be written\n", "DebugLogTest.A");
    EXPECT_EQ(capture.Text(), "DebugLogTest.A could not be written\n");
    gnDebugLevel = saved;
}

}  // namespace
