/*
 * Checks the process helpers: joining the arguments after the program name into one command line,
 * finding this program's own file and its size, running work in a copy of the process under a time
 * limit, exiting with a code, and capturing debug output in nested scopes.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/debug_output.h"
#include "platform/files.h"

namespace {

TEST(CommandLineTest, JoinsArgumentsAfterTheProgramName) {
    const char* none[] = {"wardhall"};
    const char* some[] = {"wardhall", "/c12/r5", "/D"};
    // The program name alone gives an empty line, with no stray space.
    EXPECT_EQ(plat::JoinCommandLine(1, none), "");
    EXPECT_EQ(plat::JoinCommandLine(3, some), "/c12/r5 /D");
    plat::SetCommandLine(3, some);
    // GetCommandLine returns the text SetCommandLine joined.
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

// The work runs in a copy: what it writes to a file is there after, what it changes in memory is
// not; its answer, or its not ending within the limit, is the result.
TEST(RunInCopyTest, TheWorkRunsInACopyAndAnswers) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("run_in_copy_" + std::to_string(::getpid()));
    int changed = 0;
    EXPECT_TRUE(plat::RunInCopy(
        [&] {
            changed = 1;
            std::FILE* out = std::fopen(file.c_str(), "w");
            return out != nullptr && std::fputs("written", out) >= 0 && std::fclose(out) == 0;
        },
        10000));
    // The assignment to changed stayed in the copy.
    EXPECT_EQ(changed, 0);
    // The seven bytes of "written" reached the file.
    EXPECT_EQ(std::filesystem::file_size(file), 7u);
    std::filesystem::remove(file);
    EXPECT_FALSE(plat::RunInCopy([] { return false; }, 10000));
    // A copy that never ends is ended at the limit.
    EXPECT_FALSE(plat::RunInCopy(
        [] {
            // pause returns only on a signal, so this loop runs until the 50 ms limit ends the
            // copy.
            for (;;)
                ::pause();
            return true;
        },
        50));
}

TEST(ExitProcessDeathTest, EndsWithTheCodeAndFlushesStreams) {
    // The child must exit with code 3, and its stderr must contain the text written just before.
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
        // While inner lived, text went to it alone; capture took text again once inner ended.
        EXPECT_FALSE(capture.Contains("inner"));
    }
}

}  // namespace
