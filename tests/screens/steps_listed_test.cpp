// The tour's list of steps, its reference pictures and the contact sheet agree: every listed
// step has its picture and its place in docs/screens.md, every picture is of a listed step, and
// steps whose pictures are the same say so in their lines. A step whose name promises a box or a
// question is taken only with a text of it to read.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "testkit/build_paths.h"
#include "tests/screens/player_tour.h"
#include "tests/screens/png_file.h"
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

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool SamePixels(const std::string& one, const std::string& other) {
    screens::RgbPicture a, b;
    std::string error;
    EXPECT_TRUE(screens::ReadPng(screens::ReferencePicture(one), a, error)) << one << ": " << error;
    EXPECT_TRUE(screens::ReadPng(screens::ReferencePicture(other), b, error))
        << other << ": " << error;
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// Identical pictures are easily read as two states that look alike by chance, or as a step
// that failed to reach its screen: the lines say which they are. The first of a group (in the
// list's order) names every other, each other names the first, and a line names as its twin
// only a step whose picture is the same. The tour writes every reference through one PNG
// writer, so the same pixels make the same file and the groups are found by the files' bytes;
// a named twin whose file differs is compared pixel by pixel before it counts as a false claim.
TEST(ScreenTourSteps, IdenticalPicturesNameEachOtherInTheirLines) {
    const auto steps = screens::ListedSteps();
    ASSERT_FALSE(steps.empty());
    std::map<std::string, size_t> firstWithBytes;
    std::vector<size_t> firstOf(steps.size());
    std::map<size_t, std::vector<size_t>> groups;
    for (size_t i = 0; i < steps.size(); ++i) {
        firstOf[i] =
            firstWithBytes.try_emplace(FileBytes(screens::ReferencePicture(steps[i].first)), i)
                .first->second;
        groups[firstOf[i]].push_back(i);
    }
    auto names = [&steps](size_t i, size_t other) {
        return steps[i].second.find("`" + steps[other].first + "`") != std::string::npos;
    };
    for (const auto& [first, members] : groups) {
        for (size_t other : members) {
            if (other == first) continue;
            EXPECT_TRUE(names(first, other)) << steps[first].first << " is the same picture as "
                                             << steps[other].first << " and does not say so";
            EXPECT_TRUE(names(other, first)) << steps[other].first << " is the same picture as "
                                             << steps[first].first << " and does not say so";
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        for (size_t other = 0; other < steps.size(); ++other) {
            if (other == i || !names(i, other) || firstOf[i] == firstOf[other]) continue;
            EXPECT_TRUE(SamePixels(steps[i].first, steps[other].first))
                << steps[i].first << " names " << steps[other].first
                << " as its twin, but their pictures differ";
        }
    }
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
