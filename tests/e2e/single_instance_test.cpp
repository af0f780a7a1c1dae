// Two copies of the program: while one holds the main window's claim, a second copy says so
// in a message box and ends with 0.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win_main.h"
#include "platform/window_claim.h"
#include "testkit/scoped_runtime_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(WARDHALL_BINARY_DIR) / "wardhall";
        ASSERT_TRUE(fs::exists(program_)) << program_ << " is not built";
    }

    // Runs the program headless in the test's runtime directory; stdout and stderr together.
    ProgramRun Start(const std::vector<std::string>& args) {
        const fs::path log = dir_ / "output.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The run writes its settings and folders where it runs.
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        std::vector<std::string> words{program_.string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        setenv("WARDHALL_BACKEND", "headless", 1);
        setenv("WARDHALL_REGISTRY", (dir_ / "registry.txt").c_str(), 1);
        ProgramRun run;
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return run;
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        run.output = text.str();
        return run;
    }

    fs::path program_;
    testkit::ScopedRuntimeDirectory runtime_{"e2e"};
    const fs::path& dir_ = runtime_.Path();
};

TEST_F(SingleInstanceTest, SecondCopyIsRefusedWithTheMessage) {
    auto firstCopy = plat::WindowClaim::Acquire(kMainWindowTitle, kMainWindowTitle);
    ASSERT_NE(firstCopy, nullptr);
    const ProgramRun second = Start({"/D"});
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
    // An empty directory: the start-up goes as far as the picture library and ends with -1.
    const ProgramRun only = Start({"/D", "/c12/r5"});
    EXPECT_EQ(only.exitCode, 255);
    EXPECT_NE(only.output.find("@CANT OPEN GRAPHICS.LS"), std::string::npos) << only.output;
    EXPECT_EQ(only.output.find("MessageBox"), std::string::npos) << only.output;
    EXPECT_NE(only.output.find("command line \"/D /c12/r5\""), std::string::npos) << only.output;
}

}  // namespace
