// The whole-program tests' launcher: arguments, folder, added environment, exit status and the
// gathered output of a child process.
#include "testkit/program_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/scoped_temp_dir.h"

namespace {

// sh -c takes "sh" as $0 and "first" as $1; pwd -P prints the physical path, so it is matched
// against the canonical form of the temporary folder, which may be reached through a symbolic
// link.
TEST(ProgramRunTest, TheChildGetsItsArgumentsFolderAndVariables) {
    testkit::ScopedTempDir temp;
    testkit::ProgramLaunch launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", "echo \"$1 $WARDHALL_TEST_VALUE $(pwd -P)\"; echo oops >&2; exit 3", "sh",
                   "first"};
    launch.workingDirectory = temp.Path();
    launch.outputFile = temp.File("output.txt");
    launch.environment = {{"WARDHALL_TEST_VALUE", "given"}};
    // The child's standard output and standard error both land in run.output, and its exit status
    // in exitCode.
    const testkit::ProgramRun run = testkit::RunProgram(launch);
    EXPECT_EQ(run.exitCode, 3);
    const std::string folder = std::filesystem::canonical(temp.Path()).string();
    EXPECT_NE(run.output.find("first given " + folder), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("oops"), std::string::npos) << run.output;
    // The variable was the child's only.
    EXPECT_EQ(std::getenv("WARDHALL_TEST_VALUE"), nullptr);
}

// A program that cannot start shows as exit code -1 with a message in the output, not as a thrown
// error.
TEST(ProgramRunTest, AProgramThatCannotStartSaysSo) {
    testkit::ScopedTempDir temp;
    testkit::ProgramLaunch launch;
    launch.program = temp.File("missing");
    launch.outputFile = temp.File("output.txt");
    const testkit::ProgramRun run = testkit::RunProgram(launch);
    EXPECT_EQ(run.exitCode, -1);
    EXPECT_NE(run.output.find("could not be started"), std::string::npos) << run.output;
}

}  // namespace
