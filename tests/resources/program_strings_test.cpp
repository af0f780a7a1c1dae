// The program asks its own string table only for ids the table it ships holds: every id that
// windows/string_ids.h names and every id a table of the code names, and no caller writes an id
// as a bare number where this list cannot see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_resources.h"
#include "interface/verb_menu.h"
#include "platform/resource_module.h"
#include "puzzles/comp_terminal_dlg.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/verse_puzzle_dlg.h"
#include "testkit/build_paths.h"
#include "testkit/program_strings.h"
#include "testkit/sanitized_build.h"
#include "windows/string_ids.h"

namespace {

namespace fs = std::filesystem;

class ProgramStringsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InstallProgramResources()); }

    static bool Shipped(int id) {
        std::string text;
        return id >= 0 &&
               plat::GetModuleHandle(nullptr)->GetString(static_cast<uint32_t>(id), text);
    }
    // "what: id" for each id of the list the shipped table lacks.
    static std::string Missing(const std::string& what, const std::vector<int>& ids) {
        std::string missing;
        for (int id : ids)
            if (!Shipped(id)) missing += what + ": " + std::to_string(id) + "\n";
        return missing;
    }
};

TEST_F(ProgramStringsTest, EveryNamedIdHasItsString) {
    std::string error;
    const std::vector<testkit::NamedStringIds> named = testkit::ReadNamedStringIds(&error);
    ASSERT_FALSE(named.empty()) << "windows/string_ids.h: " << error;
    std::string missing;
    for (const testkit::NamedStringIds& n : named) {
        std::vector<int> ids;
        for (int id = n.first; id <= n.last; ++id)
            ids.push_back(id);
        missing += Missing(n.name, ids);
    }
    EXPECT_EQ(missing, "");
    // The list is the one the code compiles: a name read from it has the value it gives.
    const auto ladder = std::find_if(named.begin(), named.end(),
                                     [](const auto& n) { return n.name == "kStrLadderQuestion"; });
    ASSERT_NE(ladder, named.end());
    EXPECT_EQ(ladder->first, kStrLadderQuestion);
}

TEST_F(ProgramStringsTest, TheCodesTablesNameShippedStrings) {
    std::vector<int> verbs, answers, terminal, clues;
    for (const VerbInfo& verb : kVerbInfo)
        verbs.push_back(verb.tipId);
    for (const PuzzleInfo& row : kPuzzleInfo)
        if (row.answerId != 0) answers.push_back(static_cast<int>(row.answerId));
    for (const TerminalRow& row : kTerminalTable) {
        if (row.password >= 0) terminal.push_back(row.password);
        if (row.text >= 0) terminal.push_back(row.text);
    }
    for (int n = 0; n < kVerseFields; ++n)
        clues.push_back(kStrVerseClueBase + 10 * n);
    EXPECT_EQ(Missing("verb tip", verbs) + Missing("puzzle answer", answers) +
                  Missing("terminal", terminal) + Missing("verse passage", clues),
              "");
}

// A string id written as a number at a look-up, or a kStr name defined outside
// windows/string_ids.h, escapes the list the test above holds against the table.
TEST(ProgramStringCallersTest, NameEveryIdInTheOneList) {
    // The sources read the same in every build; the sanitized one reads them ten times slower.
    if (testkit::SanitizedBuild()) GTEST_SKIP() << "the plain build reads the sources";
    static const std::regex kNumberedLookUp(
        R"((\b(GetString|JoinStrings|StringRunLength)\s*\(\s*|\bLoadString\s*\([^,;]*,\s*)\d)");
    static const std::regex kStrDefinition(R"(\bkStr[A-Z]\w*\s*=\s*[^=])");
    const fs::path root = kWardhallSourceDir;
    std::string found;
    for (const char* folder : {"core", "graphics", "windows", "game", "engine", "media",
                               "interface", "puzzles", "menus", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            if (std::regex_search(source, kNumberedLookUp))
                found += name + ": a string id written as a number\n";
            if (name != "windows/string_ids.h" && std::regex_search(source, kStrDefinition))
                found += name + ": a kStr name defined outside windows/string_ids.h\n";
        }
    }
    EXPECT_EQ(found, "");
}

TEST_F(ProgramStringsTest, AGameTextCannotStandInForAProgramString) {
    testkit::ScopedProgramStrings strings;
    ASSERT_TRUE(strings.Ok());
    for (int id : {kStrLadderQuestion, kStrFinalScorePoints, kStrKeyNameFirst + 65,
                   kStrChessMoveFirst + 3, kStrPlayLevelTextFirst})
        EXPECT_FALSE(strings.AddGameText(id, "made by a test")) << id;
    EXPECT_TRUE(strings.AddGameText(9000 + 40, "Item name: Old letter~ Info: From the keeper."));
    EXPECT_STREQ(pgRes->GetString(9040), "Item name: Old letter~ Info: From the keeper.");
    EXPECT_STREQ(pgRes->GetString(kStrLadderQuestion), "Do you want to climb this ladder?");
}

}  // namespace
