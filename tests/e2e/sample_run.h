// The whole-program test's base: a game folder with the sample game, the program run headless
// in it with an input script, and the helpers that write the script's events and read the
// screen dumps.
#pragma once

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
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
    void Sample(const testkit::SampleGameOptions& options = {}) {
        ASSERT_TRUE(testkit::WriteSampleGame(game_, options));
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

// The reply menu's bullets (orange-gold squares, left of each reply) in a dump: the centre row
// of each, top to bottom, found in column 'x'.
inline std::vector<int> BulletRows(const std::string& dump, int x) {
    std::vector<int> rows;
    int runStart = -1;
    for (int y = 0; y <= 480; ++y) {
        const int p = y < 480 ? DumpPixel(dump, x, y) : -1;
        const bool gold =
            p >= 0 && ((p >> 10) & 31) >= 24 && ((p >> 5) & 31) >= 18 && (p & 31) <= 12;
        if (gold && runStart < 0) runStart = y;
        if (!gold && runStart >= 0) {
            rows.push_back((runStart + y - 1) / 2);
            runStart = -1;
        }
    }
    return rows;
}

// The file of a run's n-th screen dump (from 0).
inline std::string DumpName(int n) {
    std::string name = std::to_string(n);
    return "SCRN" + std::string(name.size() < 4 ? 4 - name.size() : 0, '0') + name + ".TGA";
}

// Whether a click lands where the dump shows the thing clicked: the 5 x 5 pixels whose lower
// right corner is the click point are compared with those at the same place of another dump or
// with a plain colour. The square keeps up and left of the point, clear of a pointer resting
// there (its picture hangs down and right from its tip).
constexpr int kClickSquare = 5;

// How many pixels of the square at (x, y) of 'dump' differ from those of the square at
// (otherX, otherY) of 'other'; -1 when either is not a screen dump or the square leaves it.
inline int ChangedNear(const std::string& dump, int x, int y, const std::string& other, int otherX,
                       int otherY) {
    if (x < kClickSquare - 1 || y < kClickSquare - 1 || otherX < kClickSquare - 1 ||
        otherY < kClickSquare - 1 || x > 639 || y > 479 || otherX > 639 || otherY > 479)
        return -1;
    int changed = 0;
    for (int dy = 0; dy < kClickSquare; ++dy)
        for (int dx = 0; dx < kClickSquare; ++dx) {
            const int a = DumpPixel(dump, x - dx, y - dy);
            const int b = DumpPixel(other, otherX - dx, otherY - dy);
            if (a < 0 || b < 0) return -1;
            changed += a != b;
        }
    return changed;
}

inline int ChangedNear(const std::string& dump, const std::string& before, int x, int y) {
    return ChangedNear(dump, x, y, before, x, y);
}

// The dump shows at (x, y) what the screen 'before' did not have there: most of the square
// changed. 'before' is the screen without the thing clicked.
inline bool ShownAt(const std::string& dump, const std::string& before, int x, int y) {
    return ChangedNear(dump, before, x, y) > kClickSquare * kClickSquare / 2;
}

// The same over a plain background of one colour (5-5-5), the black around the title picture.
inline bool ShownOver(const std::string& dump, int colour, int x, int y) {
    int changed = 0;
    for (int dy = 0; dy < kClickSquare; ++dy)
        for (int dx = 0; dx < kClickSquare; ++dx) {
            const int p = x - dx >= 0 && y - dy >= 0 ? DumpPixel(dump, x - dx, y - dy) : -1;
            if (p < 0) return false;
            changed += p != colour;
        }
    return changed > kClickSquare * kClickSquare / 2;
}

// The square at (x, y) of 'dump' is pixel for pixel that at (otherX, otherY) of 'other': the
// same picture (a control's, a panel's) stands there.
inline bool SameAt(const std::string& dump, int x, int y, const std::string& other, int otherX,
                   int otherY) {
    return ChangedNear(dump, x, y, other, otherX, otherY) == 0;
}

// A 24-bit colour (0xRRGGBB) as the dump's 5-5-5 pixel.
constexpr int Pixel555(uint32_t rgb) {
    return static_cast<int>((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
}

// Most of the square at (x, y) is in 'colour' (5-5-5): a picture known to be of that colour
// stands there.
inline bool ColourShown(const std::string& dump, int colour, int x, int y) {
    int same = 0;
    for (int dy = 0; dy < kClickSquare; ++dy)
        for (int dx = 0; dx < kClickSquare; ++dx)
            same += x - dx >= 0 && y - dy >= 0 && DumpPixel(dump, x - dx, y - dy) == colour;
    return same > kClickSquare * kClickSquare / 2;
}

// The gatehouse's furniture is of one wood, lit brown (red over green over a little blue), in
// most of the square at (x, y); the banner behind it is red, orange or blue, the walls grey.
inline bool WoodAt(const std::string& dump, int x, int y) {
    int wood = 0;
    for (int dy = 0; dy < kClickSquare; ++dy)
        for (int dx = 0; dx < kClickSquare; ++dx) {
            const int p = DumpPixel(dump, x - dx, y - dy);
            const int r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            wood += p >= 0 && r > g && g > b && b >= 1 && 4 * g >= r;
        }
    return wood > kClickSquare * kClickSquare / 2;
}

// The reply menu's bullet, an orange-gold square left of each reply, fills most of the square at
// (x, y).
inline bool ReplyBulletAt(const std::string& dump, int x, int y) {
    int gold = 0;
    for (int dy = 0; dy < kClickSquare; ++dy)
        for (int dx = 0; dx < kClickSquare; ++dx) {
            const int p = x - dx >= 0 && y - dy >= 0 ? DumpPixel(dump, x - dx, y - dy) : -1;
            gold += p >= 0 && ((p >> 10) & 31) >= 24 && ((p >> 5) & 31) >= 18 && (p & 31) <= 12;
        }
    return gold > kClickSquare * kClickSquare / 2;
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
