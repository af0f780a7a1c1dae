/*
 * Exercises WinMain and EnterProgram against a headless back end. A first copy reads its switches
 * and records the current directory and stack top. A second copy, started while the main window
 * claim is held, shows one warning box, returns 0 and sets no globals. EnterProgram succeeds once
 * the claim is released and fills StartupParams. The current directory is accepted only if it fits
 * in kCurrentDirSize with its terminator. The fixture saves the working directory and resets the
 * globals before and after each test.
 */
#include "core/win_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/debug_log.h"
#include "core/globals.h"
#include "core/program_resources.h"
#include "core/stack_top.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "platform/window_claim.h"
#include "testkit/scoped_runtime_directory.h"

namespace {

namespace fs = std::filesystem;

// A headless back end, the program's resources and a private runtime directory, so a claim
// made here does not meet a game running on the machine.
class WinMainTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallProgramResources());
        // The tests change the working directory, so the original is saved here for TearDown.
        oldCwd_ = fs::current_path();
        ResetGlobals();
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        ResetGlobals();
    }
    // These are the globals WinMain writes. Clearing them lets each test see only its own run.
    static void ResetGlobals() {
        gnDebugLevel = 0;
        gDebugMode = 0;
        gszCurrentDir[0] = '\0';
        gStackTop = nullptr;
    }
    plat::HeadlessBackend& Headless() {
        return static_cast<plat::HeadlessBackend&>(backend_.Get());
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::ScopedRuntimeDirectory runtimeDir_{"entry"};
    // This member must follow runtimeDir_, because members are initialized in declaration order.
    const fs::path& runtime_ = runtimeDir_.Path();
    fs::path oldCwd_;
};

TEST_F(WinMainTest, FirstCopyScansSwitchesAndKeepsTheDirectory) {
    fs::current_path(runtime_);
    EXPECT_EQ(WinMain("/D /c12/r5"), 0);
    EXPECT_EQ(gnDebugLevel, 3);
    EXPECT_EQ(gDebugMode, 1);
    EXPECT_EQ(fs::path(gszCurrentDir), fs::current_path());
    EXPECT_NE(gStackTop, nullptr);
    EXPECT_TRUE(Headless().MessageBoxes().History().empty());
}

TEST_F(WinMainTest, SecondCopyShowsTheMessageAndEndsWithZero) {
    // Holding this claim makes WinMain see another copy already running.
    auto claim = plat::WindowClaim::Acquire(kMainWindowTitle, kMainWindowTitle);
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(WinMain("/D"), 0);
    const auto shown = Headless().MessageBoxes().History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "Only one copy of the game can be run at a time.");
    EXPECT_EQ(shown[0].request.caption, "Dak Corvax: Wardhall Demo");
    EXPECT_EQ(shown[0].request.flags, plat::MB_OK | plat::MB_ICONWARNING);
    EXPECT_FALSE(shown[0].request.hasOwner);
    // Nothing else happened: no switch was read, no directory kept.
    EXPECT_EQ(gnDebugLevel, 0);
    EXPECT_STREQ(gszCurrentDir, "");
}

TEST_F(WinMainTest, ClaimGoneLetsTheNextCopyStart) {
    // The claim is taken and dropped at once, so nothing is left to stop EnterProgram.
    plat::WindowClaim::Acquire(kMainWindowTitle, kMainWindowTitle).reset();
    StartupParams params;
    int exitCode = 99;
    EXPECT_TRUE(EnterProgram("/R4", params, exitCode));
    EXPECT_EQ(params.room, 4);
    EXPECT_EQ(params.startMode, kStartRoom);
}

TEST_F(WinMainTest, DirectoryTooLongIsAClearFailure) {
    fs::path deep = runtime_;
    // Path components of 40 characters are added until the path reaches kCurrentDirSize, so it
    // cannot fit with its terminator.
    while (deep.string().size() < kCurrentDirSize)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    fs::current_path(deep);
    StartupParams params;
    int exitCode = 0;
    EXPECT_FALSE(EnterProgram("/R4", params, exitCode));
    EXPECT_EQ(exitCode, -1);
    EXPECT_STREQ(gszCurrentDir, "");
    const auto shown = Headless().MessageBoxes().History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].request.text.find("too long"), std::string::npos);
}

TEST_F(WinMainTest, DirectoryOfExactlyTheLimitFits) {
    fs::path dir = runtime_;
    // This is the longest path that still fits, leaving one byte for the terminating null.
    const size_t want = kCurrentDirSize - 1;
    if (dir.string().size() + 2 > want) GTEST_SKIP() << "temporary directory path too long";
    // For a runtime path of length L, the separator plus want - L - 1 'e's brings the path to
    // exactly want.
    dir /= std::string(want - dir.string().size() - 1, 'e');
    ASSERT_EQ(dir.string().size(), want);
    fs::create_directories(dir);
    fs::current_path(dir);
    StartupParams params;
    int exitCode = 0;
    EXPECT_TRUE(EnterProgram("", params, exitCode));
    EXPECT_EQ(std::string(gszCurrentDir), fs::current_path().string());
    EXPECT_EQ(std::string(gszCurrentDir).size(), want);
}

}  // namespace
