#include "app/win_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/display_startup.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "core/stack_top.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window_claim.h"
#include "platform/windows_api.h"
#include "testkit/scoped_runtime_directory.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// A headless back end, the program's resources and a private runtime directory, so a claim
// made here does not meet a game running on the machine.
class WinMainTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallProgramResources());
        oldCwd_ = fs::current_path();
        ResetGlobals();
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        ResetGlobals();
    }
    static void ResetGlobals() {
        gnDebugLevel = 0;
        gDebugMode = 0;
        gszCurrentDir.clear();
        gStackTop = nullptr;
        ResetFileFaults();  // a run of its own: no file noted or told before
    }
    plat::HeadlessBackend& Headless() {
        return static_cast<plat::HeadlessBackend&>(backend_.Get());
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::ScopedRuntimeDirectory runtimeDir_{"entry"};
    const fs::path& runtime_ = runtimeDir_.Path();
    fs::path oldCwd_;
};

TEST_F(WinMainTest, FirstCopyScansSwitchesAndKeepsTheDirectory) {
    testkit::TempDrive drive;
    testkit::ScopedTempDir temp;
    setenv("WARDHALL_REGISTRY", temp.File("registry.txt").c_str(), 1);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string previousDataHome = dataHome != nullptr ? dataHome : "";
    setenv("XDG_DATA_HOME", temp.File("").c_str(), 1);
    // An empty directory has no picture library: the start-up ends there with -1, after
    // telling the player which file it lacks and writing the settings it made from the
    // defaults.
    EXPECT_EQ(WinMain("/D /c12/r5"), -1);
    if (ghMainWnd != nullptr) plat::DestroyWindow(ghMainWnd);
    ghMainWnd = nullptr;
    unsetenv("WARDHALL_REGISTRY");
    if (previousDataHome.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
    EXPECT_EQ(gnDebugLevel, 3);
    EXPECT_EQ(gDebugMode, 1);
    EXPECT_EQ(gszCurrentDir, "C:\\");
    EXPECT_NE(gStackTop, nullptr);
    const auto shown = Headless().MessageBoxes().History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text,
              "The game cannot start without GRAPHICS.LS (the file is missing).");
    EXPECT_TRUE(drive.Exists("Dak.ini"));
}

TEST_F(WinMainTest, SecondCopyShowsTheMessageAndEndsWithZero) {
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
    EXPECT_TRUE(gszCurrentDir.empty());
}

TEST_F(WinMainTest, ClaimGoneLetsTheNextCopyStart) {
    plat::WindowClaim::Acquire(kMainWindowTitle, kMainWindowTitle).reset();
    StartupParams params;
    int exitCode = 99;
    EXPECT_TRUE(EnterProgram("/R4", params, exitCode));
    EXPECT_EQ(params.room, 4);
    EXPECT_EQ(params.startMode, kStartRoom);
}

TEST_F(WinMainTest, LongDirectoryIsKeptWhole) {
    // Longer than the game's 256-character buffer, and than the system's path limit of old.
    testkit::TempDrive drive;
    std::string relative = std::string(40, 'd');
    while (relative.size() < 300)
        relative += "/" + std::string(40, 'd');
    fs::create_directories(drive.Host(relative));
    std::string deep = "C:\\" + relative;
    std::replace(deep.begin(), deep.end(), '/', '\\');
    ASSERT_TRUE(plat::SetCurrentDirectory(deep.c_str()));
    StartupParams params;
    int exitCode = 0;
    EXPECT_TRUE(EnterProgram("", params, exitCode));
    EXPECT_EQ(gszCurrentDir, deep);
    EXPECT_GE(gszCurrentDir.size(), 300u);
}

TEST_F(WinMainTest, UnreadableDirectoryIsAClearFailure) {
    // No drive and no current directory: nothing the settings could be found in.
    testkit::TempDrive drive;
    plat::ClearDrives();
    plat::detail::StoreCurrentDirectory("");
    StartupParams params;
    int exitCode = 0;
    EXPECT_FALSE(EnterProgram("", params, exitCode));
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(gszCurrentDir.empty());
    const auto shown = Headless().MessageBoxes().History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "The current directory cannot be read.");
}

}  // namespace
