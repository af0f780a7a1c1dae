/*
 * Tests plat::WindowClaim, a claim on a window named by class and title. Acquire returns null
 * while the claim is held, WindowClaimed reports on it without taking it, and destroying the claim
 * object releases it. The claim is also visible from a forked process. It lives in a file whose
 * path sits in the runtime directory, or in a per-user private folder under /tmp when that
 * directory is unset. The fixture gives each test its own runtime directory, so tests do not see
 * each other's claims.
 */
#include "platform/window_claim.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testkit/scoped_runtime_directory.h"

namespace {

namespace fs = std::filesystem;

class WindowClaimTest : public testing::Test {
protected:
    // Declared before dir_ on purpose: members are initialised in declaration order, and dir_
    // binds to this object's path.
    testkit::ScopedRuntimeDirectory runtime_{"claim"};
    const fs::path& dir_ = runtime_.Path();
};

TEST_F(WindowClaimTest, HeldWhileTheClaimLivesAndFreeAfter) {
    EXPECT_FALSE(plat::WindowClaimed("Game", "Game"));
    {
        auto claim = plat::WindowClaim::Acquire("Game", "Game");
        ASSERT_NE(claim, nullptr);
        EXPECT_TRUE(plat::WindowClaimed("Game", "Game"));
        // A second acquire of the same class and title is refused while the first claim lives.
        EXPECT_EQ(plat::WindowClaim::Acquire("Game", "Game"), nullptr);
        // Other titles and classes are other windows.
        EXPECT_FALSE(plat::WindowClaimed("Game", "Other"));
        EXPECT_FALSE(plat::WindowClaimed("Other", "Game"));
        // Looking does not take the claim away.
        EXPECT_TRUE(plat::WindowClaimed("Game", "Game"));
    }
    // The claim object was destroyed when the block ended, and that released the claim.
    EXPECT_FALSE(plat::WindowClaimed("Game", "Game"));
    EXPECT_NE(plat::WindowClaim::Acquire("Game", "Game"), nullptr);
}

TEST_F(WindowClaimTest, SeenFromAnotherProcess) {
    auto claim = plat::WindowClaim::Acquire("Game", "A title: with / odd chars");
    ASSERT_NE(claim, nullptr);
    // The claim file sits directly in the runtime directory even though the title contains ':' and
    // '/', so those characters do not create subfolders.
    EXPECT_EQ(fs::path(plat::WindowClaimPath("Game", "A title: with / odd chars")).parent_path(),
              dir_);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child checks from a separate process, and its exit status is 0 only if it both saw the
    // claim and was refused it.
    if (child == 0) {
        const bool seen = plat::WindowClaimed("Game", "A title: with / odd chars");
        const bool refused =
            plat::WindowClaim::Acquire("Game", "A title: with / odd chars") == nullptr;
        // _exit skips the atexit handlers and static destructors, so the child does not run the
        // test framework's teardown.
        _exit(seen && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WindowClaimTest, PrivateFolderInTmpWithoutARuntimeDirectory) {
    // With no runtime directory, the path falls back to a folder under /tmp named with the user
    // id, with owner-only permissions.
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path path = plat::WindowClaimPath("Game", "Game");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.parent_path(), fs::path("/tmp/wardhall-" + std::to_string(getuid())));
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
