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

}  // namespace
