// The display start-up against configured stand-in display drivers: raster modes, texture
// memory, the display-mode chain, failures and the registry's sound device type.
#include "app/display_startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/system_checker.h"
#include "app/win_main.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "graphics/canvas.h"
#include "platform/dialog_box.h"
#include "platform/direct_draw.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/window_claim.h"
#include "platform/windows_api.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_runtime_directory.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"
#include "windows/dd_video.h"

namespace {

using plat::DisplayMode;

// Each test starts with the registry pointed at a file in a temporary directory, gnRasterMode at
// -1 (the automatic mode), gnTextureMemory at 0 and pgDDVideo installed as null. Whatever display
// object the start-up leaves in pgDDVideo belongs to the test and is deleted in the destructor.
class DisplayStartupTest : public testing::Test {
protected:
    // The settings install sits in the initializer list, so pgUserSettings points at settings_
    // before the constructor body runs and for the whole test.
    DisplayStartupTest() : installSettings_(pgUserSettings, &settings_) {
        plat::ResetMessageSystem();
        previousRegistry_ = plat::GetRegistryFile();
        plat::SetRegistryFile(temp_.File("registry.txt"));
        // The start-up reads gnRasterMode: -1 lets it choose the raster mode from the texture
        // memory, as AutomaticRasterModeFromTheTextureMemory expects.
        gnRasterMode = -1;
        gnTextureMemory = 0;
        // A null pgDDVideo is the "no display object yet" state that RestoreVideoSurfaces answers
        // with CO_E_NOTINITIALIZED.
        installVideo_.emplace(pgDDVideo, nullptr);
    }
    ~DisplayStartupTest() override {
        // The canvas is released before the display object it was made on is deleted.
        canvas_.reset();
        // This delete must come before installVideo_.reset(): the reset puts the previous pointer
        // back, and after that the object the start-up made could no longer be reached.
        delete pgDDVideo;  // the start-up made it
        installVideo_.reset();
        // A failed start-up has already destroyed its window and left ghMainWnd null, so only a
        // successful run leaves a window to destroy here.
        if (ghMainWnd != nullptr) plat::DestroyWindow(ghMainWnd);
        ghMainWnd = nullptr;
        plat::ResetMessageSystem();
        // Puts back the registry path saved in the constructor, so the next test file does not
        // write into this test's temporary registry.
        plat::SetRegistryFile(previousRegistry_);
        plat::HeadlessDialogs().Clear();
        gnRasterMode = -1;
        gnTextureMemory = 0;
    }
    // Runs the start-up on one driver with these modes and free texture memory.
    void Start(std::vector<DisplayMode> modes, int videoMode, plat::DWORD localFree = 4u << 20,
               plat::DWORD agpFree = 0) {
        // One driver that offers the given modes. The second and fourth memory entries carry the
        // free local and free AGP memory the test passes, and the other two stay at 8 MiB. With
        // the defaults that is 4 MiB local and no AGP.
        plat::DisplayDriverConfig driver;
        driver.modes = std::move(modes);
        driver.videoMemory = {8u << 20, localFree, 8u << 20, agpFree};
        // Texture memory is only reported by 3-D hardware; AGP memory by a driver that has it.
        driver.hardwareCaps.caps |= plat::DDCAPS_3D;
        driver.hardwareCaps.caps2 |= plat::DDCAPS2_NONLOCALVIDMEM;
        // The settings get the same video mode as the argument, because tests later check whether
        // the start-up rewrote it (for example 8 becoming 6 without texture memory).
        settings_.videoMode = videoMode;
        StartOn({driver}, videoMode);
    }
    // Runs the start-up on the drivers the test configured.
    void StartOn(std::vector<plat::DisplayDriverConfig> drivers, int videoMode) {
        drivers_.reset();  // puts the previous list back before the new one is installed
        drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(std::move(drivers));
        // CreateMainWindow runs the whole start-up. A null canvas means it failed or the system
        // checker ended it, and the tests tell these apart by the message boxes shown.
        canvas_ = CreateMainWindow(nullptr, plat::SW_SHOWNORMAL, videoMode);
    }
    std::vector<plat::MessageBoxLog::Shown> Boxes() {
        // The cast relies on backend_ having installed a HeadlessBackend for the life of the
        // fixture.
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes().History();
    }

    // Declared first, so it is destroyed last, after every other member and after the destructor
    // body has finished with the window and the messages.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::ScopedRuntimeDirectory runtimeDir_{"display"};
    testkit::ScopedTempDir temp_;
    // The system checker keeps tolvan.ini in the program's directory, the drive's root.
    testkit::TempDrive drive_{'C'};
    std::string previousRegistry_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_;
    std::unique_ptr<plat::ScopedDisplayDrivers> drivers_;
    std::unique_ptr<Canvas> canvas_;
    // Held in an optional so the destructor can undo the install at a chosen point, after deleting
    // pgDDVideo.
    std::optional<testkit::ScopedInstall<DDVideo>> installVideo_;
};

// Five modes, with 800x600 in 15, 16 and 32 bits, so a fallback can land on a particular depth at
// the same size.
const std::vector<DisplayMode> kAllModes = {
    {640, 480, 16}, {800, 600, 15}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}};

// Each row gives a mode number, its size and depth, and the next mode tried when it cannot be set,
// with -1 ending the chain. For example, 8 (800x600x16) falls to 7 (800x600x15), which falls to 6
// (640x480x16), the end. Modes 11 and 26 also map to 640x480x16 with no fallback, and 0x108 maps
// like mode 8.
TEST(DisplayModeChainTest, RowsAndFallbacks) {
    const struct {
        int mode, width, height, bits, next;
    } rows[] = {{25, 1600, 1200, 32, 24}, {22, 1600, 1200, 15, 20}, {17, 1280, 1024, 15, 15},
                {12, 1024, 768, 15, 10},  {8, 800, 600, 16, 7},     {7, 800, 600, 15, 6},
                {6, 640, 480, 16, -1},    {11, 640, 480, 16, -1},   {26, 640, 480, 16, -1},
                {0x108, 800, 600, 16, 7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        const DisplayModeStep step = DisplayModeFor(r.mode);
        EXPECT_EQ(step.width, r.width);
        EXPECT_EQ(step.height, r.height);
        EXPECT_EQ(step.bits, r.bits);
        EXPECT_EQ(step.next, r.next);
    }
}

// With 4 MiB free local memory and no AGP, the start-up reports texture level 5 and picks raster
// mode 2. Mode 8 is kept at 800x600x16, no box is shown, and the window is claimed under its
// title.
TEST_F(DisplayStartupTest, AutomaticRasterModeFromTheTextureMemory) {
    Start(kAllModes, 8, 4u << 20, 0);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(gnTextureMemory, 5);
    EXPECT_EQ(gnRasterMode, 2);
    EXPECT_EQ(canvas_->width, 800);
    EXPECT_EQ(canvas_->bitsPerPixel, 16);
    EXPECT_NE(ghMainWnd, nullptr);
    EXPECT_TRUE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
    EXPECT_TRUE(Boxes().empty());
}

// The system checker runs inside the start-up. With the agent's window present and its dialog
// answered with Escape, the dialog returns kAgentExit, and the start-up ends quietly with neither
// canvas nor display object. tolvan.ini has already been written to the drive's root by then.
TEST_F(DisplayStartupTest, TheCheckersExitEndsWithoutAMessage) {
    ASSERT_TRUE(InstallProgramResources());
    plat::AddForeignWindow({kAgentClass, "System Agent", false, 0});
    plat::HeadlessDialogs().Queue(kAgentDialog, {plat::DialogAction::Escape()});
    Start(kAllModes, 8);
    EXPECT_EQ(canvas_, nullptr);
    EXPECT_EQ(pgDDVideo, nullptr);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_FALSE(plat::HeadlessDialogs().History().empty());
    EXPECT_EQ(plat::HeadlessDialogs().History().back().result, kAgentExit);
    EXPECT_TRUE(drive_.Exists("tolvan.ini"));
}

// Destroying the main window releases the claim, and starting again claims it anew. The last Start
// runs while the previous window still exists and still finds the claim held.
TEST_F(DisplayStartupTest, TheClaimLivesWithTheMainWindow) {
    Start(kAllModes, 6);
    ASSERT_NE(ghMainWnd, nullptr);
    EXPECT_TRUE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
    canvas_.reset();
    plat::DestroyWindow(ghMainWnd);
    EXPECT_FALSE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
    // A main window made again (while another copy's window is gone) holds it again.
    Start(kAllModes, 6);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_TRUE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
    Start(kAllModes, 6);
    EXPECT_TRUE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
}

// No free local memory but 1 MiB of AGP gives texture level 3 and the hardware raster mode 1.
TEST_F(DisplayStartupTest, AgpMemoryMeansHardwareRasterMode) {
    Start(kAllModes, 6, 0, 1u << 20);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(gnTextureMemory, 3);
    EXPECT_EQ(gnRasterMode, 1);
}

// Without any texture memory the software raster mode 3 is chosen, and mode 8 is replaced by 6
// both for this run and in the saved settings, so the canvas is 640 wide.
TEST_F(DisplayStartupTest, NoTextureMemoryMeansSoftwareAt640) {
    Start(kAllModes, 8, 0, 0);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(gnTextureMemory, 1);
    EXPECT_EQ(gnRasterMode, 3);
    EXPECT_EQ(settings_.videoMode, 6);
    EXPECT_EQ(settings_.rasterMode, 3);
    EXPECT_EQ(canvas_->width, 640);
}

// A raster mode of 0 set beforehand is not overridden by the lack of texture memory, and the
// requested mode 8 stays at 800 wide.
TEST_F(DisplayStartupTest, RgbEmulationIsKeptWithoutTextureMemory) {
    gnRasterMode = 0;
    settings_.rasterMode = 0;
    Start(kAllModes, 8, 0, 0);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(gnRasterMode, 0);
    EXPECT_EQ(settings_.videoMode, 8);
    EXPECT_EQ(canvas_->width, 800);
}

// Three runs. With only 800x600x15 beside 640x480, mode 8 falls one step to 7. With no 800x600
// mode at all, it falls through 7 to 6 at 640 wide while the settings keep 8. Mode 10 with every
// mode available gives a 32-bit canvas.
TEST_F(DisplayStartupTest, FallsBackModeByModeKeepingTheSetting) {
    Start({{640, 480, 16}, {800, 600, 15}}, 8);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(canvas_->width, 800);
    EXPECT_EQ(canvas_->bitsPerPixel, 15);
    canvas_.reset();
    plat::DestroyWindow(ghMainWnd);
    Start({{640, 480, 16}, {1024, 768, 16}}, 8);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(canvas_->width, 640);
    EXPECT_EQ(settings_.videoMode, 8);
    canvas_.reset();
    plat::DestroyWindow(ghMainWnd);
    Start(kAllModes, 10);
    ASSERT_NE(canvas_, nullptr);
    EXPECT_EQ(canvas_->bitsPerPixel, 32);
}

// Only 1024x768 is offered, so the chain from 8 through 7 to 6 finds nothing. One box names the
// failed step, the window is destroyed and its claim released, and pgDDVideo is left for the
// fixture's destructor to delete.
TEST_F(DisplayStartupTest, WithoutEven640ThePlayerIsToldAndTheWindowGoes) {
    Start({{1024, 768, 16}}, 8);
    EXPECT_EQ(canvas_, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "DirectDraw Init FAILED\nSetDisplayMode Failed.");
    EXPECT_EQ(Boxes()[0].request.caption, kMainWindowTitle);
    EXPECT_EQ(ghMainWnd, nullptr);
    EXPECT_FALSE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
    EXPECT_NE(pgDDVideo, nullptr);  // kept until the process ends
}

// The registry key is written only when the settings hold a device type. The first start, with
// none set, leaves "old" in place; the second writes the full "A3D Headphones" string.
TEST_F(DisplayStartupTest, TheSoundDeviceTypeIsWrittenWholeAndOnlyWhenSet) {
    ASSERT_TRUE(plat::RegistrySetString(plat::HKEY_LOCAL_MACHINE,
                                        "Software\\INTEL\\Realistic Sound Experience\\2.0",
                                        "Device Type", "old"));
    Start(kAllModes, 6);
    EXPECT_EQ(
        plat::RegistryGetString(plat::HKEY_LOCAL_MACHINE,
                                "Software\\INTEL\\Realistic Sound Experience\\2.0", "Device Type"),
        "old");
    canvas_.reset();
    plat::DestroyWindow(ghMainWnd);
    // snprintf keeps the copy within the settings field, terminator included.
    std::snprintf(settings_.rsxDeviceType, sizeof settings_.rsxDeviceType, "A3D Headphones");
    Start(kAllModes, 6);
    EXPECT_EQ(
        plat::RegistryGetString(plat::HKEY_LOCAL_MACHINE,
                                "Software\\INTEL\\Realistic Sound Experience\\2.0", "Device Type"),
        "A3D Headphones");
}

// Two drivers that differ only in the secondary's GUID, name and 3D caps. Raster modes -1 and 2
// choose the secondary (index 1); every other mode listed, 7 included, stays on the primary.
TEST_F(DisplayStartupTest, OnlyTheAutomaticModeAndModeTwoPickASecondaryDriver) {
    const struct {
        int rasterMode;
        int chosen;
    } cases[] = {{-1, 1}, {2, 1}, {1, 0}, {0, 0}, {3, 0}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rasterMode);
        plat::DisplayDriverConfig primary;
        primary.modes = kAllModes;
        plat::DisplayDriverConfig secondary = primary;
        secondary.hasGuid = true;
        secondary.guid.data1 = 7;
        secondary.name = "accel";
        secondary.hardwareCaps.caps |= plat::DDCAPS_3D;
        // Set per case, after the previous case's window is gone, so each start-up reads only its
        // own raster mode.
        gnRasterMode = c.rasterMode;
        StartOn({primary, secondary}, 6);
        ASSERT_NE(canvas_, nullptr);
        EXPECT_EQ(pgDDVideo->chosenDriver, c.chosen);
        // Each case removes its canvas and window, so the next StartOn starts without a main
        // window.
        canvas_.reset();
        plat::DestroyWindow(ghMainWnd);
    }
}

// Both drivers have 3D caps here, so only the device name decides. In modes -1 and 2, an empty
// name lets the secondary be chosen and "display" keeps the primary. In modes 1 and 3, even the
// secondary's own name "accel" leaves the primary chosen.
TEST_F(DisplayStartupTest, TheVideoDeviceNameCountsOnlyForTheAutomaticModeAndModeTwo) {
    const struct {
        int rasterMode;
        const char* device;
        int chosen;
    } cases[] = {{-1, "", 1},       {-1, "display", 0}, {2, "", 1},
                 {2, "display", 0}, {1, "accel", 0},    {3, "accel", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rasterMode) + " " + c.device);
        plat::DisplayDriverConfig primary;
        primary.modes = kAllModes;
        primary.hardwareCaps.caps |= plat::DDCAPS_3D;
        plat::DisplayDriverConfig secondary = primary;
        secondary.hasGuid = true;
        secondary.guid.data1 = 7;
        secondary.name = "accel";
        std::snprintf(settings_.videoDevice, sizeof settings_.videoDevice, "%s", c.device);
        gnRasterMode = c.rasterMode;
        StartOn({primary, secondary}, 6);
        ASSERT_NE(canvas_, nullptr);
        EXPECT_EQ(pgDDVideo->chosenDriver, c.chosen);
        canvas_.reset();
        plat::DestroyWindow(ghMainWnd);
    }
}

TEST_F(DisplayStartupTest, ADisplayObjectThatCannotStartIsReportedWithItsStep) {
    // The only driver cannot be opened.
    plat::DisplayDriverConfig broken;
    broken.modes = kAllModes;
    // failCreate makes opening the driver fail, which the start-up reports as its pVideo Init step
    // before any mode is set.
    broken.failCreate = true;
    StartOn({broken}, 6);
    EXPECT_EQ(canvas_, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "DirectDraw Init FAILED\npVideo Init Failed.");
    EXPECT_EQ(ghMainWnd, nullptr);
    EXPECT_FALSE(plat::WindowClaimed(kMainWindowTitle, kMainWindowTitle));
}

TEST_F(DisplayStartupTest, APrimarySurfaceThatDoesNotFitIsReportedWithItsStep) {
    plat::DisplayDriverConfig small;
    small.modes = kAllModes;
    small.trackVideoMemory = true;
    // Only 1000 bytes are free, while a 640x480 surface at 16 bits (mode 6) needs 614400, so
    // creating the primary surface is the step that fails.
    small.videoMemory = {4096, 1000, 0, 0};
    StartOn({small}, 6);
    EXPECT_EQ(canvas_, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].request.text, "DirectDraw Init FAILED\nCreatePrimarySurface Failed.");
    EXPECT_EQ(ghMainWnd, nullptr);
}

// The display object's surfaces, lost as when the program loses the screen, come back with
// their memory addresses read again; a restore that fails gives its result.
TEST_F(DisplayStartupTest, RestoringTheVideoSurfacesBringsTheLostScreenBack) {
    EXPECT_EQ(RestoreVideoSurfaces(), plat::CO_E_NOTINITIALIZED);  // no display object yet
    plat::DisplayDriverConfig moving;
    moving.modes = kAllModes;
    // With restoreMovesMemory a restore gives the surface new memory, which lets the test see that
    // frontMemory is read again afterwards.
    moving.restoreMovesMemory = true;
    StartOn({moving}, 6);
    ASSERT_NE(canvas_, nullptr);
    ASSERT_NE(pgDDVideo, nullptr);
    plat::DisplaySurface* primary = plat::AsDisplaySurface(pgDDVideo->primarySurface);
    plat::DisplayDevice* device = plat::AsDisplayDevice(pgDDVideo->directDraw);
    ASSERT_NE(primary, nullptr);
    uint8_t* const before = pgDDVideo->frontMemory;
    ASSERT_EQ(before, primary->Memory());

    // Loses every surface of the device, as losing the screen to another program does.
    device->LoseSurfaces();
    ASSERT_EQ(primary->IsLost(), plat::DDERR_SURFACELOST);
    EXPECT_EQ(RestoreVideoSurfaces(), plat::DD_OK);
    EXPECT_EQ(primary->IsLost(), plat::DD_OK);
    EXPECT_NE(pgDDVideo->frontMemory, before);
    EXPECT_EQ(pgDDVideo->frontMemory, primary->Memory());

    // A primary surface made in another mode cannot be restored.
    ASSERT_NE(device->CurrentMode().width, 1024);
    ASSERT_EQ(device->SetDisplayMode(1024, 768, 16), plat::DD_OK);
    EXPECT_EQ(RestoreVideoSurfaces(), plat::DDERR_WRONGMODE);
    EXPECT_EQ(primary->IsLost(), plat::DDERR_SURFACELOST);
}

}  // namespace
