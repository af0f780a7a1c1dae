// A whole run of the program, headless, in the sample game's inventory room: the panel opened at
// the right edge, two items combined by a click on one and a click on the other, a third examined
// with the magnifier (the viewer closed by Esc), and the game saved when the program loses the
// focus.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "testkit/program_run.h"
#include "testkit/sample_game.h"
#include "testkit/scoped_runtime_directory.h"

namespace {

namespace fs = std::filesystem;

// The slots of the 640 x 480 panel, open at x 320: columns 64 pixels apart from x 368, rows 64
// apart from y 128, 56 square. The set-up entry lists its items newest first.
std::string SlotPoint(int column, int row) {
    return std::to_string(320 + 48 + 64 * column + 28) + " " + std::to_string(128 + 64 * row + 28);
}

class InventoryRunTest : public testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(WARDHALL_BINARY_DIR) / "wardhall";
        ASSERT_TRUE(fs::exists(program_)) << program_ << " is not built";
        game_ = dir_ / "game";
        fs::create_directories(game_);
        ASSERT_TRUE(testkit::WriteSampleGame(game_));
    }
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
    testkit::ProgramRun Start(const std::vector<std::string>& args, const std::string& script) {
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
                              {"WARDHALL_DRIVES", testkit::SampleDriveTable(game_)}};
        return testkit::RunProgram(launch);
    }

    fs::path program_;
    testkit::ScopedRuntimeDirectory runtime_{"e2e-inventory"};
    const fs::path& dir_ = runtime_.Path();
    fs::path game_;
};

TEST_F(InventoryRunTest, ItemsAreCombinedAndExaminedInThePanel) {
    // Items 53 and 55 sit in the second column (55 above), 12 at the foot of the first. The
    // combination's animation takes a little over four seconds; the magnifier rests at
    // (579, 74).
    const std::string script =
        "2400 activate\n2500 move 600 240\n2550 move 639 240\n2600 down left 639 240\n"
        "2650 up left 639 240\n"
        "3000 down left " +
        SlotPoint(1, 1) + "\n3050 up left " + SlotPoint(1, 1) + "\n" + "3200 move " +
        SlotPoint(1, 0) + "\n3250 down left " + SlotPoint(1, 0) + "\n" + "3300 up left " +
        SlotPoint(1, 0) + "\n" + "8000 move 579 74\n8050 down left 579 74\n8100 move " +
        SlotPoint(0, 4) + "\n" + "8150 up left " + SlotPoint(0, 4) + "\n" +
        "9000 keydown ESCAPE\n9050 keyup ESCAPE\n9500 deactivate\n10000 close\n";
    const testkit::ProgramRun run =
        Start({"/D", "/R" + std::to_string(testkit::kSampleInventoryRoom), "/I"}, script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string save = Get("games/savegame.000");
    ASSERT_EQ(save.size(), 8192u) << run.output;
    const auto byte = [&](int at) { return static_cast<uint8_t>(save[static_cast<size_t>(at)]); };
    const auto word = [&](int at) { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); };
    EXPECT_EQ(byte(kByteVarsOffset + testkit::kSampleInventoryRoomSetUpVar), 1);
    // 53 and 55 gave 84, and the examine closed the gap 53 left.
    std::vector<int> list;
    for (int i = 0; i < word(kItemList.offset + kListCount); ++i)
        list.push_back(word(kItemList.offset + kStateListHead + 2 * i));
    EXPECT_EQ(list, (std::vector<int>{61, 44, 31, 20, 12, testkit::kSampleCombinedItem}))
        << run.output;
    EXPECT_EQ(byte(kItemStatesOffset + 53) & 3, kStateUsed);
    EXPECT_EQ(byte(kItemStatesOffset + 55) & 3, kStateUsed);
    // The examine record of item 12 ran: its variable set, the item kept and marked.
    EXPECT_EQ(byte(kByteVarsOffset + testkit::kSampleExamineVar), 1) << run.output;
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kSampleExaminedItem) & kStateMark, kStateMark);
    EXPECT_EQ(byte(kItemStatesOffset + testkit::kSampleExaminedItem) & 3, kStateInList);
}

}  // namespace
