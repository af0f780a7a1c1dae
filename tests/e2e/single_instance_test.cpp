// Two copies of the program: while one holds the main window's claim, a second copy says so
// in a message box and ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "platform/window_claim.h"
#include "testkit/build_paths.h"
#include "testkit/program_run.h"
#include "testkit/scoped_runtime_directory.h"

namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(WARDHALL_BINARY_DIR) / "wardhall";
        ASSERT_TRUE(fs::exists(program_)) << program_ << " is not built";
    }

    // Runs the program headless in the test's runtime directory, where it writes its settings
    // and folders.
    testkit::ProgramRun Start(const std::vector<std::string>& args) {
        testkit::ProgramLaunch launch;
        launch.program = program_;
        launch.args = args;
        launch.workingDirectory = dir_;
        launch.outputFile = dir_ / "output.txt";
        launch.environment = {{"WARDHALL_BACKEND", "headless"},
                              {"WARDHALL_REGISTRY", (dir_ / "registry.txt").string()}};
        return testkit::RunProgram(launch);
    }

    fs::path program_;
    testkit::ScopedRuntimeDirectory runtime_{"e2e"};
    const fs::path& dir_ = runtime_.Path();
};

TEST_F(SingleInstanceTest, SecondCopyIsRefusedWithTheMessage) {
    auto firstCopy = plat::WindowClaim::Acquire(kMainWindowTitle, kMainWindowTitle);
    ASSERT_NE(firstCopy, nullptr);
    const testkit::ProgramRun second = Start({"/D"});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.output.find(
                  "MessageBox \"Dak Corvax: Wardhall Demo\": Only one copy of the game can be run "
                  "at a time."),
              std::string::npos)
        << second.output;
    // It ended before the switches were read: /D would have turned the debug lines on.
    EXPECT_EQ(second.output.find("WinMain:"), std::string::npos) << second.output;
}

TEST_F(SingleInstanceTest, OnlyCopyStartsAndEnds) {
    // An empty directory: the start-up goes as far as the picture library and ends with -1,
    // the player told which file it lacks.
    const testkit::ProgramRun only = Start({"/D", "/c12/r5"});
    EXPECT_EQ(only.exitCode, 255);
    EXPECT_NE(only.output.find("@CANT OPEN GRAPHICS.LS"), std::string::npos) << only.output;
    const std::string box = "MessageBox \"File Error\": The game cannot start without GRAPHICS.LS";
    EXPECT_NE(only.output.find(box), std::string::npos) << only.output;
    EXPECT_EQ(only.output.find("MessageBox", only.output.find(box) + 1), std::string::npos)
        << only.output;
    EXPECT_NE(only.output.find("command line \"/D /c12/r5\""), std::string::npos) << only.output;
}

}  // namespace
