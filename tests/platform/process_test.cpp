#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/debug_output.h"
#include "platform/files.h"

namespace {

TEST(CommandLineTest, JoinsArgumentsAfterTheProgramName) {
    const char* none[] = {"wardhall"};
    const char* some[] = {"wardhall", "/c12/r5", "/D"};
    EXPECT_EQ(plat::JoinCommandLine(1, none), "");
    EXPECT_EQ(plat::JoinCommandLine(3, some), "/c12/r5 /D");
    plat::SetCommandLine(3, some);
    EXPECT_STREQ(plat::GetCommandLine(), "/c12/r5 /D");
}

TEST(ExecutablePathTest, NamesThisTestProgramsOwnFile) {
    const std::string path = plat::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).filename(), "test_platform");
    plat::FindData data;
    ASSERT_TRUE(plat::GetHostFileInformation(path, data));
    EXPECT_EQ(data.size, std::filesystem::file_size(path));
    EXPECT_FALSE(plat::GetHostFileInformation(path + ".missing", data));
    EXPECT_FALSE(plat::GetHostFileInformation("", data));
}

TEST(ExitProcessDeathTest, EndsWithTheCodeAndFlushesStreams) {
    EXPECT_EXIT(
        {
            std::fputs("flushed", stderr);
            plat::ExitProcess(3);
        },
        testing::ExitedWithCode(3), "flushed");
}

TEST(DebugOutputTest, CaptureTakesTextAndRestores) {
    {
        plat::ScopedDebugCapture capture;
        plat::OutputDebugString("one ");
        plat::OutputDebugString(std::string_view("two\n"));
        EXPECT_EQ(capture.Text(), "one two\n");
        {
            plat::ScopedDebugCapture inner;
            plat::OutputDebugString("inner");
            EXPECT_EQ(inner.Text(), "inner");
        }
        plat::OutputDebugString("three");
        EXPECT_TRUE(capture.Contains("three"));
        EXPECT_FALSE(capture.Contains("inner"));
    }
}

}  // namespace
