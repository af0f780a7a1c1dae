// The whole-program test's base: a game folder with the sample game, the program run headless
// in it with an input script, and the helpers that write the script's events and read the
// screen dumps.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/program_run.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_runtime_directory.h"

namespace e2e {

namespace fs = std::filesystem;

class SampleRunTest : public testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(WARDHALL_BINARY_DIR) / "wardhall";
        ASSERT_TRUE(fs::exists(program_)) << program_ << " is not built";
        game_ = dir_ / "game";
        fs::create_directories(game_);
    }
    // The program finds names without regard to letter case, and names the files it makes in
    // capitals.
    std::string Get(const std::string& name) {
        fs::path path = game_ / name;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(path.parent_path(), error)) {
            const std::string found = item.path().filename().string();
            if (strcasecmp(found.c_str(), path.filename().c_str()) == 0) path = item.path();
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Sample() {
        ASSERT_TRUE(testkit::WriteSampleGame(game_));
        drives_ = testkit::SampleDriveTable(game_);
    }
    testkit::ProgramRun Start(const std::vector<std::string>& args, const std::string& script,
                              const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        const fs::path scriptFile = dir_ / "input.txt";
        std::ofstream(scriptFile) << script;
        testkit::ProgramLaunch launch;
        launch.program = program_;
        launch.args = args;
        launch.workingDirectory = game_;
        launch.outputFile = dir_ / "output.txt";
        launch.environment = {{"WARDHALL_BACKEND", "headless"},
                              {"WARDHALL_INPUT_SCRIPT", scriptFile.string()},
                              {"WARDHALL_REGISTRY", (dir_ / "registry.txt").string()},
                              {"XDG_DATA_HOME", dir_.string()},
                              {"WARDHALL_DRIVES", drives_}};
        for (const auto& item : extra)
            launch.environment.push_back(item);
        return testkit::RunProgram(launch);
    }
    static bool Has(const testkit::ProgramRun& run, const std::string& text) {
        return run.output.find(text) != std::string::npos;
    }

    fs::path program_;
    testkit::ScopedRuntimeDirectory runtime_{"e2e-sample"};
    const fs::path& dir_ = runtime_.Path();
    fs::path game_;
    std::string drives_;
};

// A 640 x 480 16-bit screen dump's pixel (5-5-5); -1 when the dump is not one.
inline int DumpPixel(const std::string& dump, int x, int y) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(dump[at]); };
    if (dump.size() < 18u || (byte(12) | byte(13) << 8) != 640 || byte(16) != 16) return -1;
    const int row = (byte(17) & 0x20) != 0 ? y : 479 - y;  // bit 5: rows top first
    const size_t at = 18u + byte(0) + (static_cast<size_t>(row) * 640 + x) * 2;
    if (at + 1 >= dump.size()) return -1;
    return byte(at) | byte(at + 1) << 8;
}

inline std::string ClickAt(int ms, int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(ms) + " move " + at + std::to_string(ms + 20) + " down left " + at +
           std::to_string(ms + 70) + " up left " + at;
}

inline std::string KeyAt(int ms, const std::string& key) {
    return std::to_string(ms) + " keydown " + key + "\n" + std::to_string(ms + 40) + " keyup " +
           key + "\n";
}

// Alt+F10 writes the next screen dump, SCRN0000.TGA on.
inline std::string DumpAt(int ms) {
    return std::to_string(ms) + " keydown ALT\n" + std::to_string(ms + 10) + " keydown F10\n" +
           std::to_string(ms + 20) + " keyup F10\n" + std::to_string(ms + 30) + " keyup ALT\n";
}

}  // namespace e2e
