// Whole runs of the program, headless, in a fixture directory with an input script: the start
// into a room and the end by closing the window, and the end of a run without its library.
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

#include "testkit/library_writer.h"
#include "testkit/save_game_writer.h"
#include "testkit/scoped_runtime_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

class StartupRunTest : public testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(WARDHALL_BINARY_DIR) / "wardhall";
        ASSERT_TRUE(fs::exists(program_)) << program_ << " is not built";
        game_ = dir_ / "game";
        fs::create_directories(game_);
    }
    void Put(const std::string& name, const std::string& bytes) {
        fs::create_directories((game_ / name).parent_path());
        std::ofstream(game_ / name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) {
        std::ifstream in(game_ / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Defaults() {
        Put("Default.ini",
            "[SYSTEM]\r\nVideoMode=6\r\nLastPlayer=\r\n[ROOM3D]\r\nRasterMode=3\r\n"
            "[MIDI]\r\nMute=1\r\n");
    }
    void Library() {
        ASSERT_TRUE(
            testkit::WriteLibraryFile((game_ / "GRAPHICS.LS").string(), {{"WAIT.GIF", "GIF89a"}}));
    }

    // Runs the program headless in the game folder with the input script.
    ProgramRun Start(const std::vector<std::string>& args, const std::string& script) {
        const fs::path log = dir_ / "output.txt";
        const fs::path scriptFile = dir_ / "input.txt";
        std::ofstream(scriptFile) << script;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, game_.c_str());
        std::vector<std::string> words{program_.string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        setenv("WARDHALL_BACKEND", "headless", 1);
        setenv("WARDHALL_INPUT_SCRIPT", scriptFile.c_str(), 1);
        setenv("WARDHALL_REGISTRY", (dir_ / "registry.txt").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        ProgramRun run;
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        unsetenv("WARDHALL_INPUT_SCRIPT");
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
    testkit::ScopedRuntimeDirectory runtime_{"e2e-start"};
    const fs::path& dir_ = runtime_.Path();
    fs::path game_;
};

TEST_F(StartupRunTest, RoomZeroReachesTheMainLoopAndClosingKeepsTheResumeSave) {
    Defaults();
    Library();
    testkit::SaveGameContents save;
    save.name = "Ann";
    save.room = 3;
    const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
    Put("games/savegame.000", std::string(bytes.begin(), bytes.end()));
    const ProgramRun run = Start({"/D", "/R0", "/I"}, "500 close\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("room 0, entry 1"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("MessageBox"), std::string::npos) << run.output;
    EXPECT_EQ(Get("games/savegame.000").size(), 8192u);
    const std::string ini = Get("Dak.ini");
    EXPECT_NE(ini.find("VideoMode=6"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("[KEYBOARD]"), std::string::npos) << ini;
}

TEST_F(StartupRunTest, WithoutThePictureLibraryTheRunEndsAtOnce) {
    Defaults();
    const ProgramRun run = Start({"/D", "/R0"}, "");
    EXPECT_EQ(run.exitCode, 255) << run.output;
    EXPECT_NE(run.output.find("@CANT OPEN GRAPHICS.LS"), std::string::npos) << run.output;
    EXPECT_FALSE(Get("Dak.ini").empty());
}

}  // namespace
