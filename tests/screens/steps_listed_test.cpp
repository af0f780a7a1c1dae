// The tour's list of steps, its reference pictures and the contact sheet agree: every listed
// step has its picture and its place in docs/screens.md, and every picture is of a listed step.
// A step whose name promises a box or a question is taken only with a text of it to read.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "testkit/build_paths.h"
#include "tests/screens/player_tour.h"
#include "tests/screens/screen_tour.h"

namespace {

namespace fs = std::filesystem;

TEST(ScreenTourSteps, EveryStepHasItsPictureAndItsPlaceInTheContactSheet) {
    const auto steps = screens::ListedSteps();
    ASSERT_FALSE(steps.empty());
    const fs::path source = WARDHALL_SOURCE_DIR;
    std::ifstream in(source / "docs" / "screens.md");
    std::stringstream sheet;
    sheet << in.rdbuf();
    std::set<std::string> names;
    for (const auto& [name, text] : steps) {
        EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
        EXPECT_FALSE(text.empty()) << name << " has no description";
        const fs::path picture = screens::ReferencePicture(name);
        EXPECT_TRUE(fs::exists(picture)) << name;
        const std::string folder = picture.parent_path().filename().string();
        EXPECT_NE(sheet.str().find("](../tests/screens/" + folder + "/" + name + ".png)"),
                  std::string::npos)
            << name << " is not in docs/screens.md; scripts/screens writes it again";
        EXPECT_NE(sheet.str().find(text), std::string::npos)
            << name << "'s line is not in docs/screens.md; scripts/screens writes it again";
    }
    // The player's folder holds the versions its pictures were made with beside them.
    for (const char* folder : {"expected", "expected-player"})
        for (const auto& item : fs::directory_iterator(source / "tests" / "screens" / folder))
            EXPECT_TRUE(item.path() == screens::RecordedVersionsFile() ||
                        (names.count(item.path().stem().string()) == 1u &&
                         screens::ReferencePicture(item.path().stem().string()) == item.path()))
                << item.path() << " is the picture of no listed step";
}

// Steps taken, never walked: no game is laid out.
class StepRules : public screens::ScreenTour {
protected:
    void LayOutSample() override {}
};

TEST_F(StepRules, AStepWhoseNamePromisesABoxIsTakenOnlyWithItsText) {
    const screens::Caption question{{100, 190, 440, 80}, "Do you want to climb this ladder?"};
    struct Case {
        const char* name;
        bool withText;
        bool refused;
    } const cases[] = {
        {"ladder-question", false, true},
        {"ladder-question", true, false},
        {"config-keys-conflict-warning", false, true},
        {"load-dialog", false, false},
    };
    for (const Case& c : cases) {
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            screens::Step step(c.name);
            if (c.withText) step.Reads(question);
            Shot(1000, step);
        }
        ASSERT_EQ(failures.size(), c.refused ? 1 : 0) << c.name;
        if (c.refused) {
            EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                          .find("promises a box or a question, and reads no text of it"),
                      std::string::npos)
                << c.name;
        }
    }
}

}  // namespace
