// Every fuzz target starts from seeds in the repository: a target added without them would
// begin from nothing in CI's short run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/build_paths.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzSeedsTest, EveryTargetHasSeedsAndEverySeedFolderATarget) {
    const fs::path fuzz = fs::path(WARDHALL_SOURCE_DIR) / "fuzz";
    int targets = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz)) {
        if (entry.path().extension() != ".cpp") continue;
        ++targets;
        const fs::path seeds = fuzz / "seeds" / entry.path().stem();
        SCOPED_TRACE(seeds.string());
        ASSERT_TRUE(fs::is_directory(seeds));
        EXPECT_FALSE(fs::is_empty(seeds));
    }
    EXPECT_GE(targets, 19);
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz / "seeds")) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(fs::exists(fuzz / (entry.path().filename().string() + ".cpp")));
    }
}

}  // namespace
