// The start-up and shutdown of a run in a fixture directory on the headless back end with a
// stand-in display driver: what exists after the start-up, the failures that end it, the
// questions it asks, and a shutdown that copes with any subset of the objects.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../engine/quiet_rasterizer.h"
#include "app/app_movie_host.h"
#include "app/character_scene.h"
#include "app/display_startup.h"
#include "app/game_services.h"
#include "app/room.h"
#include "app/shutdown.h"
#include "app/system_checker.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "core/run_flags.h"
#include "engine/rasterizer.h"
#include "engine/rasterizer_d3d.h"
#include "engine/rasterizer_soft.h"
#include "engine/view_switches.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "interface/inventory_panel.h"
#include "interface/notebook_panel.h"
#include "interface/response_menu.h"
#include "interface/travel_strip.h"
#include "media/avi_text.h"
#include "media/caption_box.h"
#include "media/movie_player.h"
#include "media/sound_3d.h"
#include "menus/help_system.h"
#include "platform/debug_output.h"
#include "platform/dialog_box.h"
#include "platform/display_surfaces.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/sound_runtime.h"
#include "platform/windows_api.h"
#include "testkit/library_writer.h"
#include "testkit/notebook_sample.h"
#include "testkit/panel_probe.h"
#include "testkit/sample_game.h"
#include "testkit/save_game_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_runtime_directory.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"
#include "windows/dd_video.h"
#include "windows/dialog.h"
#include "windows/hot_quad.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

// The answers the window system's boxes get, and what they showed.
struct BoxAnswers {
    // The answers are consumed front first, one per box; once the list is empty every box gets 1.
    std::vector<int> answers;
    // Captions and texts are filled in the order the boxes appear, so index 0 is the first box
    // shown.
    std::vector<std::string> captions;
    std::vector<std::string> texts;
    // Counts pump calls with no message box in focus. After 100 in a row, UserExit ends the window
    // manager's loop, so a wait that no box will end cannot hang the test.
    int idle = 0;
};
// The fixture points this at its own record for the test's lifetime and clears it in its
// destructor.
BoxAnswers* gBoxes = nullptr;

// Installed as the window manager's pump function. On each call it answers the message box holding
// focus capture, if any, and records what the box showed.
int AnswerBoxes() {
    if (pgWinMan == nullptr) return 0;
    Window* box = pgWinMan->FocusCapture();
    if (box == nullptr || box->Type() != kTypeMsgBox) {
        if (++gBoxes->idle > 100) pgWinMan->UserExit();
        return 0;
    }
    auto* dialog = static_cast<Dialog*>(box);
    // Answered already: the box ends once the pump returns.
    if (dialog->IsEnded()) return 0;
    // A real box resets the idle count, so only an unbroken run of empty pumps ends the loop.
    gBoxes->idle = 0;
    gBoxes->captions.push_back(box->GetText() != nullptr ? box->GetText() : "");
    // Reads this item's text as the box's body text; an item missing or without text records "".
    Window* text = dialog->GetDlgItem(65535);
    gBoxes->texts.push_back(text != nullptr && text->GetText() != nullptr ? text->GetText() : "");
    int answer = 1;
    if (!gBoxes->answers.empty()) {
        answer = gBoxes->answers.front();
        gBoxes->answers.erase(gBoxes->answers.begin());
    }
    dialog->EndDialog(answer);
    return 0;
}

// Appended to each written Default.ini so that disk 1 maps to drive D, the CD-ROM drive the
// fixture adds.
constexpr char kDiscMap[] = "[CD_MAP]\r\nDisk1=D\r\n";

// The modes of the one display driver: 640 x 480 at 16 bits and 800 x 600 at 15 and 16 bits.
const std::vector<plat::DisplayMode> kModes = {{640, 480, 16}, {800, 600, 15}, {800, 600, 16}};

class StartUpTest : public testing::Test {
protected:
    // Runs in this order: reset messages, install resources, point the registry at a temporary
    // file, reset globals, set the current directory, install the box-answering pump, capture
    // debug output into debug_, then install the driver.
    StartUpTest() {
        plat::ResetMessageSystem();
        EXPECT_TRUE(InstallProgramResources());
        previousRegistry_ = plat::GetRegistryFile();
        plat::SetRegistryFile(temp_.File("registry.txt"));
        ResetGlobals();
        gszCurrentDir = "C:\\";
        gBoxes = &boxes_;
        WinMan::SetPumpFunctions(AnswerBoxes, nullptr);
        // The previous sink is kept so the destructor can put it back.
        previousSink_ = plat::SetDebugSink([this](std::string_view text) { debug_ += text; });
        UseDriver(true);
        // Disc 1 in its drive (with no logo movie on it), so that a menu start asks for no disc.
        drive_.AddDrive('D', plat::DRIVE_CDROM, "ZELTDEMO1");
    }
    // ShutdownGame runs first, while the pump, debug sink and display drivers are still installed,
    // so a test that stops mid-run is torn down in the environment it started in. The rest is then
    // undone roughly in reverse.
    ~StartUpTest() override {
        ShutdownGame();
        if (ghMainWnd != nullptr) plat::DestroyWindow(ghMainWnd);
        ghMainWnd = nullptr;
        WinMan::SetPumpFunctions(nullptr, nullptr);
        plat::SetDebugSink(previousSink_);
        gBoxes = nullptr;
        drivers_.reset();
        plat::SetRegistryFile(previousRegistry_);
        ResetGlobals();
        plat::ResetMessageSystem();
    }
    // These globals are set by command-line switches and by start-up fallbacks, so they are reset
    // both before and after each test.
    static void ResetGlobals() {
        gnRasterMode = -1;
        gnTextureMemory = 0;
        gMipMapping = 0;
        gnDebugLevel = 0;
        gKeepResumeSave = 0;
        gQuitGame = 0;
    }
    // One driver; with 3-D memory the display keeps the hardware raster modes.
    void UseDriver(bool textureMemory, bool device3D = true) {
        plat::DisplayDriverConfig driver;
        driver.direct3d.available = device3D;
        driver.modes = kModes;
        const plat::DWORD local = textureMemory ? 4u << 20 : 0;
        driver.videoMemory = {8u << 20, local, 8u << 20, 0};
        driver.hardwareCaps.caps |= plat::DDCAPS_3D;
        // Releases the installed set before making the new one, so only one scoped driver set
        // exists at a time.
        drivers_.reset();
        drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(
            std::vector<plat::DisplayDriverConfig>{driver});
    }
    // Writes Default.ini with the given VideoMode and RasterMode, an empty LastPlayer, the disc
    // map and any extra text. For example, WriteDefaults(6, 3) gives "VideoMode=6" and
    // "RasterMode=3".
    void WriteDefaults(int videoMode, int rasterMode, const std::string& extra = "") {
        drive_.Put("Default.ini", "[SYSTEM]\r\nVideoMode=" + std::to_string(videoMode) +
                                      "\r\nLastPlayer=\r\n[ROOM3D]\r\nRasterMode=" +
                                      std::to_string(rasterMode) + "\r\n" + kDiscMap + extra);
    }
    // A library holding one entry, WAIT.GIF, whose bytes are "GIF89a". The ASSERT returns only
    // from this helper, not from the calling test.
    void WriteLibrary(const char* name = "GRAPHICS.LS") {
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host(name), {{"WAIT.GIF", "GIF89a"}}));
    }
    // exit_ is set to 99 before every start, so a 99 afterwards means StartUp left the exit code
    // untouched.
    int Start(StartupParams& params) {
        exit_ = 99;
        return StartUp(params, nullptr, plat::SW_SHOWNORMAL, exit_);
    }
    // Reads the user settings file that shutdown writes.
    std::string Ini() { return drive_.Get("Dak.ini"); }
    plat::HeadlessBackend& Headless() {
        return static_cast<plat::HeadlessBackend&>(plat::GetBackend());
    }

    static plat::HeadlessBackend::Options Ticking() {
        plat::HeadlessBackend::Options options;
        options.stepPerReadMs = 1;
        return options;
    }
    // Members are destroyed in reverse order, so the headless back end outlives the drive,
    // temporary directory and driver set declared after it.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>(Ticking())};
    testkit::ScopedRuntimeDirectory runtime_{"startup"};
    testkit::ScopedTempDir temp_;
    testkit::TempDrive drive_{'C'};
    std::string previousRegistry_;
    std::unique_ptr<plat::ScopedDisplayDrivers> drivers_;
    BoxAnswers boxes_;
    std::string debug_;
    plat::DebugSink previousSink_;
    int exit_ = 99;
};

// The globals that shutdown must null in every case. The world view, help, movie player and
// similar objects are checked separately by the tests that give them.
void ExpectAllGone() {
    EXPECT_EQ(pgFileManager, nullptr);
    EXPECT_EQ(pgDefaultSettings, nullptr);
    EXPECT_EQ(pgUserSettings, nullptr);
    EXPECT_EQ(pgWinMan, nullptr);
    EXPECT_EQ(pgScreenCanvas, nullptr);
    EXPECT_EQ(pgRes, nullptr);
    EXPECT_EQ(pgDDVideo, nullptr);
    EXPECT_EQ(pgSound3D, nullptr);
    EXPECT_EQ(pgGameScreen, nullptr);
    EXPECT_EQ(pgInventory, nullptr);
    EXPECT_EQ(pgRasterizer, nullptr);
    EXPECT_EQ(pgRasterizerD3D, nullptr);
    EXPECT_EQ(gGraphicsLibrary, nullptr);
}

// The library follows the screen width: 640 gives GRAPHICS.LS and 800 gives GRAPHIC8.LS. Raster
// modes 0, 1 and 2 map to device modes 1, 2 and 4; mode 3 and anything outside 0 to 3 give 0.
TEST(StartUpTables, LibraryAndDeviceMode) {
    EXPECT_STREQ(GraphicsLibraryFor(640), "GRAPHICS.LS");
    EXPECT_STREQ(GraphicsLibraryFor(800), "GRAPHIC8.LS");
    const int modes[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 0}, {-1, 0}, {7, 0}};
    for (const auto& m : modes)
        EXPECT_EQ(DeviceModeFor(m[0]), m[1]) << m[0];
}

// No library is written, so StartUp returns 0, sets exit code -1 and logs the failure. Everything
// is freed, yet Dak.ini is still written with VideoMode=6 and without the KEYBOARD and VERSIONINFO
// sections.
TEST_F(StartUpTest, AMissingLibraryEndsTheRunAndStillWritesTheSettings) {
    WriteDefaults(6, 3);
    StartupParams params;
    EXPECT_EQ(Start(params), 0);
    EXPECT_EQ(exit_, -1);
    EXPECT_NE(debug_.find("@CANT OPEN GRAPHICS.LS"), std::string::npos);
    ExpectAllGone();
    const std::string ini = Ini();
    EXPECT_NE(ini.find("VideoMode=6"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("[KEYBOARD]"), std::string::npos);
    EXPECT_EQ(ini.find("[VERSIONINFO]"), std::string::npos);
}

// Two different failures run through the same loop; each must end with return 0, exit code 0, no
// screen canvas and no Dak.ini.
TEST_F(StartUpTest, ADisplayThatCannotStartEndsTheRunWithoutWritingTheSettings) {
    // A first run (no Dak.ini): neither a display without a usable mode nor the player's Exit
    // in the system checker may leave a settings file behind.
    const std::function<void()> failures[] = {
        [this] {
            // The driver offers only 1024 x 768, a mode outside those the start-up asks for.
            drivers_.reset();
            plat::DisplayDriverConfig driver;
            driver.modes = {{1024, 768, 16}};
            drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(
                std::vector<plat::DisplayDriverConfig>{driver});
        },
        [] {
            // A window of the agent class makes the system checker show its dialog; the queued
            // Escape answers it.
            plat::AddForeignWindow({kAgentClass, "System Agent", false, 0});
            plat::HeadlessDialogs().Queue(kAgentDialog, {plat::DialogAction::Escape()});
        },
    };
    for (const auto& fail : failures) {
        WriteDefaults(6, 3);
        WriteLibrary();
        fail();
        StartupParams params;
        // askResume 0 keeps the resume question from adding a box.
        params.askResume = 0;
        EXPECT_EQ(Start(params), 0);
        EXPECT_EQ(exit_, 0);
        EXPECT_EQ(pgScreenCanvas, nullptr);
        EXPECT_FALSE(drive_.Exists("Dak.ini")) << Ini();
        // What the start-up made before the display stays until the process ends.
        ShutdownGame();
        std::filesystem::remove(drive_.Host("Dak.ini"));
        if (ghMainWnd != nullptr) plat::DestroyWindow(ghMainWnd);
        ghMainWnd = nullptr;
        plat::HeadlessDialogs().Clear();
        plat::ResetMessageSystem();
        UseDriver(true);
    }
}

// A full start with mode 6 and raster mode 3 on the normal driver. Every object exists until
// FinishRun, which returns 0, frees them all and writes Dak.ini.
TEST_F(StartUpTest, EveryObjectExistsAfterTheStartAndIsGoneAfterTheRun) {
    WriteDefaults(6, 3);
    WriteLibrary();
    StartupParams params;
    params.askResume = 0;
    ASSERT_EQ(Start(params), 1);
    EXPECT_NE(pgFileManager, nullptr);
    EXPECT_NE(pgDefaultSettings, nullptr);
    EXPECT_NE(pgUserSettings, nullptr);
    EXPECT_NE(pgScreenCanvas, nullptr);
    EXPECT_NE(gGraphicsLibrary, nullptr);
    EXPECT_NE(pgRes, nullptr);
    EXPECT_NE(pgWinMan, nullptr);
    EXPECT_NE(pgHelp, nullptr);
    EXPECT_NE(pgWorldView, nullptr);
    EXPECT_NE(pgSound3D, nullptr);
    EXPECT_NE(pgRasterizer, nullptr);
    EXPECT_EQ(pgRasterizerD3D, nullptr);  // raster mode 3: the software one
    EXPECT_EQ(pgWorldView->GetRasterizer(), pgRasterizer);
    EXPECT_NE(pgMoviePlayer, nullptr);
    EXPECT_NE(pgAviText, nullptr);
    EXPECT_NE(pgInventory, nullptr);
    EXPECT_NE(pgScriptVM, nullptr);
    EXPECT_NE(pgCharacterScene, nullptr);
    EXPECT_NE(pgRoom, nullptr);
    ASSERT_NE(pgGameScreen, nullptr);
    EXPECT_NE(pgGameScreen->GetTravelStrip(), nullptr);
    // 1000 ms over 60 refreshes is 16.67, truncated to 16.
    EXPECT_EQ(gnMsPerRefresh, 16);  // 60 blanks of a 60 Hz display
    EXPECT_TRUE(drive_.Exists("games"));
    EXPECT_TRUE(drive_.Exists("players"));
    // No box may appear on a clean start.
    EXPECT_TRUE(boxes_.captions.empty());
    EXPECT_EQ(FinishRun(), 0);
    ExpectAllGone();
    EXPECT_TRUE(drive_.Exists("Dak.ini"));
}

TEST_F(StartUpTest, TheLibraryFollowsTheScreenActuallySet) {
    // VideoMode 7 asks for 800 x 600, which this driver lacks: the display falls back to
    // 640 x 480 keeping the setting, and the 640 x 480 pictures are the ones to open.
    plat::DisplayDriverConfig driver;
    driver.modes = {{640, 480, 16}};
    driver.videoMemory = {8u << 20, 4u << 20, 8u << 20, 0};
    driver.hardwareCaps.caps |= plat::DDCAPS_3D;
    driver.direct3d.available = false;
    drivers_.reset();
    drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(
        std::vector<plat::DisplayDriverConfig>{driver});
    WriteDefaults(7, 1);
    WriteLibrary("GRAPHICS.LS");
    StartupParams params;
    params.askResume = 0;
    // The library opens; the run then ends at the 3-D device, which is not there at mode 7.
    EXPECT_EQ(Start(params), 0);
    EXPECT_EQ(debug_.find("@CANT OPEN GRAPHICS.LS"), std::string::npos) << debug_;
    // One box, the 3-D device failure; no box about the library.
    EXPECT_EQ(boxes_.texts.size(), 1u);
}

// The filters of the settings reach the rasterizer, and MipMap the switch the texture loads read.
TEST_F(StartUpTest, TheFiltersOfTheSettingsReachTheRasterizerAndTheTextureLoads) {
    // Two filter sets, (1, 0, 1) and (0, 1, 0), so each filter is seen both on and off.
    for (const auto& f : {std::array<int, 3>{1, 0, 1}, std::array<int, 3>{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << f[0] << f[1] << f[2]);
        drive_.Put("Default.ini",
                   "[SYSTEM]\r\nVideoMode=6\r\nLastPlayer=\r\n[ROOM3D]\r\n"
                   "RasterMode=3\r\nTrilinear=" +
                       std::to_string(f[0]) + "\r\nBilinear=" + std::to_string(f[1]) +
                       "\r\nMipMap=" + std::to_string(f[2]) + "\r\n" + kDiscMap);
        // Dak.ini from the previous pass is removed so that pass's filters cannot carry into this
        // one.
        std::filesystem::remove(drive_.Host("Dak.ini"));
        WriteLibrary();
        StartupParams params;
        params.askResume = 0;
        ASSERT_EQ(Start(params), 1);
        ASSERT_NE(pgRasterizer, nullptr);
        EXPECT_EQ(pgRasterizer->Trilinear(), f[0]);
        EXPECT_EQ(pgRasterizer->Bilinear(), f[1]);
        EXPECT_EQ(pgRasterizer->MipMapping(), f[2]);
        EXPECT_EQ(gMipMapping, f[2]);
        EXPECT_EQ(FinishRun(), 0);
    }
}

// With no Direct3D device, raster mode 1 falls back to software mode 3 with texture memory 1,
// without a box. FinishRun then saves RasterMode=3.
TEST_F(StartUpTest, AFailing3DDeviceFallsBackToSoftwareAndIsRemembered) {
    UseDriver(true, false);
    WriteDefaults(6, 1);
    WriteLibrary();
    StartupParams params;
    params.askResume = 0;
    ASSERT_EQ(Start(params), 1);
    EXPECT_EQ(gnRasterMode, 3);
    EXPECT_EQ(gnTextureMemory, 1);
    EXPECT_NE(pgRasterizer, nullptr);
    EXPECT_EQ(pgRasterizerD3D, nullptr);
    EXPECT_TRUE(boxes_.captions.empty());
    EXPECT_EQ(FinishRun(), 0);
    EXPECT_NE(Ini().find("RasterMode=3"), std::string::npos) << Ini();
}

// Raster mode 5 is outside 0 to 3, yet it still tries the device; it ends at the same software
// fallback and saves it.
TEST_F(StartUpTest, ARasterModeOutOfRangeTriesTheDeviceAndRemembersTheFallBack) {
    UseDriver(true, false);
    WriteDefaults(6, 5);
    WriteLibrary();
    StartupParams params;
    params.askResume = 0;
    ASSERT_EQ(Start(params), 1);
    EXPECT_EQ(gnRasterMode, 3);
    EXPECT_EQ(gnTextureMemory, 1);
    EXPECT_EQ(pgRasterizerD3D, nullptr);
    EXPECT_EQ(FinishRun(), 0);
    EXPECT_NE(Ini().find("RasterMode=3"), std::string::npos) << Ini();
}

// At video mode 7 with no Direct3D device, the run ends with exit code -1 and one box. The saved
// settings step down to VideoMode=6 and RasterMode=3, so the next start uses those.
TEST_F(StartUpTest, AFailing3DDeviceAtTheHighModesEndsTheRunOneModeLower) {
    UseDriver(true, false);
    WriteDefaults(7, 1);
    WriteLibrary("GRAPHIC8.LS");
    StartupParams params;
    params.askResume = 0;
    EXPECT_EQ(Start(params), 0);
    EXPECT_EQ(exit_, -1);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    // The short text in the box, the long sentence as its caption.
    EXPECT_EQ(boxes_.texts[0], "AGP Card Initialization Failure");
    EXPECT_EQ(boxes_.captions[0], "Direct3D could not be initialized for the AGP Card.");
    ExpectAllGone();
    EXPECT_NE(Ini().find("VideoMode=6"), std::string::npos) << Ini();
    EXPECT_NE(Ini().find("RasterMode=3"), std::string::npos) << Ini();
}

// Creating the sound runtime fails. The sound object still exists but is not ready, one box
// explains it, and the start still returns 1.
TEST_F(StartUpTest, SoundThatCannotStartIsReportedAndTheRunGoesOn) {
    WriteDefaults(6, 3);
    WriteLibrary();
    plat::SoundRuntimeFaults faults;
    faults.createRuntime = true;
    plat::ScopedSoundRuntimeFaults scoped(faults);
    StartupParams params;
    params.askResume = 0;
    ASSERT_EQ(Start(params), 1);
    ASSERT_NE(pgSound3D, nullptr);
    EXPECT_FALSE(pgSound3D->Ready());
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0],
              "Another application is currently using the Sound Device or Intel RSX 3D drivers "
              "are not installed.");
    EXPECT_EQ(boxes_.captions[0], "Digital Sound Initialization Error");
}

// Three traced cases. "Ann" with her file is loaded. "Bob" without a file leaves an empty name.
// "..\\Ann" is refused even though Ann's file exists.
TEST_F(StartUpTest, ThePlayerOfLastPlayerIsLoadedAndAnUnsafeNameIsRefused) {
    WriteLibrary();
    drive_.Put("players/readme.txt", "");
    struct Case {
        const char* lastPlayer;
        bool fileThere;
        std::string expected;
    } cases[] = {{"Ann", true, "Ann"}, {"Bob", false, ""}, {"..\\Ann", true, ""}};
    for (const Case& c : cases) {
        WriteDefaults(6, 3);
        // Dak.ini supplies LastPlayer and overrides the defaults written just before.
        drive_.Put("Dak.ini", std::string("[SYSTEM]\r\nVideoMode=6\r\nLastPlayer=") + c.lastPlayer +
                                  "\r\n[ROOM3D]\r\nRasterMode=3\r\n" + kDiscMap);
        if (c.fileThere) {
            // Ann's player file is written from the game state before start-up.
            gGameState.NewPlayer("Ann", 0);
            ASSERT_EQ(gGameState.WritePlayerFile(), 0);
        }
        // The current player is switched to "Someone", so a name of "Ann" after start can only
        // come from loading.
        gGameState.NewPlayer("Someone", 0);
        StartupParams params;
        params.askResume = 0;
        ASSERT_EQ(Start(params), 1) << c.lastPlayer;
        EXPECT_EQ(gGameState.PlayerName(), c.expected) << c.lastPlayer;
        // lastPlayer keeps the written value only when that player loaded; otherwise it is
        // cleared.
        EXPECT_EQ(std::string(pgUserSettings->lastPlayer), c.expected.empty() ? "" : c.lastPlayer)
            << c.lastPlayer;
        ShutdownGame();
        if (ghMainWnd != nullptr) plat::DestroyWindow(ghMainWnd);
        ghMainWnd = nullptr;
    }
}

// One save for "Ann" in room 12, scene 4, scene active, entry 7. It is declined, then accepted,
// then skipped with the question off.
TEST_F(StartUpTest, AResumeSaveIsOfferedUnlessSwitchedOff) {
    WriteDefaults(6, 3);
    WriteLibrary();
    testkit::SaveGameContents save;
    save.name = "Ann";
    save.room = 12;
    save.scene = 4;
    save.sceneActive = 1;
    // The start follows the saved game state, which the header repeats.
    testkit::PutStateWord(save, kRoomOffset, 12);
    testkit::PutStateWord(save, kSceneOffset, 4);
    testkit::PutStateByte(save, kSceneActiveOffset, 1);
    testkit::PutStateWord(save, kSceneEntryOffset, 7);
    const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
    drive_.Put("games/savegame.000", std::string(bytes.begin(), bytes.end()));

    StartupParams declined;
    // 7 is No: the start stays at the menu.
    boxes_.answers = {7};  // No
    ASSERT_EQ(Start(declined), 1);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.captions[0], "Game In Progress");
    EXPECT_EQ(boxes_.texts[0], "Do you wish to continue the current game in progress?");
    EXPECT_EQ(declined.startMode, kStartMenu);
    ShutdownGame();
    plat::DestroyWindow(ghMainWnd);
    ghMainWnd = nullptr;

    StartupParams accepted;
    // 6 is Yes: the start mode, scene 4 and entry 7 come from the saved state.
    boxes_.answers = {6};  // Yes
    ASSERT_EQ(Start(accepted), 1);
    EXPECT_EQ(accepted.startMode, kStartScene);
    EXPECT_EQ(accepted.scene, 4);
    EXPECT_EQ(accepted.entry, 7);
    EXPECT_EQ(gGameState.PlayerName(), "Ann");
    ShutdownGame();
    plat::DestroyWindow(ghMainWnd);
    ghMainWnd = nullptr;

    // /I: no question, and the save goes at the end of a normal run.
    StartupParams noQuestion;
    // askResume 0 is what /I sets.
    noQuestion.askResume = 0;
    const size_t asked = boxes_.texts.size();
    ASSERT_EQ(Start(noQuestion), 1);
    // The question count must not grow.
    EXPECT_EQ(boxes_.texts.size(), asked);
    EXPECT_EQ(FinishRun(), 0);
    // After a normal FinishRun the resume save is deleted.
    EXPECT_FALSE(drive_.Exists("games/savegame.000"));
}

// The movies the start-up plays, by the player each went to.
struct PlayedMovies {
    std::vector<std::string> smacker;
    std::vector<std::string> mci;
};
PlayedMovies* gPlayed = nullptr;

// Records the file name for each MCI movie and returns 0 without playing anything.
int RecordMovieDlg(const char* file, int, int, int, float, int, int) {
    gPlayed->mci.push_back(file);
    return 0;
}
// Records the path for each Smacker movie and returns 0.
int RecordSmackMovieDlg(const char* path, int, uint32_t, float, int, float) {
    gPlayed->smacker.push_back(path);
    return 0;
}
int CloseNothing(int) {
    return 0;
}
// Handed to SetMoviePlayerCalls in the order MCI player, Smacker player, close.
const MoviePlayerCalls kRecordingCalls = {&RecordMovieDlg, &RecordSmackMovieDlg, &CloseNothing};

// Start-up and the first room, scene or menu on the sample game, its disc in a CD-ROM drive D.
class StartPlayTest : public StartUpTest {
protected:
    // Writes the sample game into the drive's host folder and maps D to its CD folder as a CD-ROM
    // with the same label as the base fixture's drive.
    StartPlayTest() {
        EXPECT_TRUE(testkit::WriteSampleGame(drive_.HostDir()));
        EXPECT_TRUE(plat::MapDrive({'D', drive_.Host("CD"), plat::DRIVE_CDROM, "ZELTDEMO1"}));
        gPlayed = &played_;
        SetMoviePlayerCalls(&kRecordingCalls);
        NoGame();
    }
    ~StartPlayTest() override {
        SetMoviePlayerCalls(nullptr);
        gPlayed = nullptr;
        NoGame();
    }
    // Clears gameActive and the scene-active byte so game state from an earlier test or case
    // cannot decide the start.
    static void NoGame() {
        gGameState.gameActive = 0;
        gGameState.SetByte(kSceneActiveOffset, 0);
    }
    // Runs the start-up with no resume question, then StartPlay on the same params.
    void Run(StartupParams& params) {
        params.askResume = 0;
        ASSERT_EQ(Start(params), 1);
        StartPlay(params);
    }
    void EndRun() {
        ShutdownGame();
        if (ghMainWnd != nullptr) plat::DestroyWindow(ghMainWnd);
        ghMainWnd = nullptr;
    }

    PlayedMovies played_;
};

TEST_F(StartPlayTest, ARoomStartLoadsTheRoomAtItsEntryInPlayMode) {
    // A negative entry is entry 1.
    const int entries[][2] = {{-1, 1}, {0, 0}, {3, 3}};
    for (const auto& e : entries) {
        StartupParams params;
        params.startMode = kStartRoom;
        params.room = 0;
        params.entry = static_cast<int16_t>(e[0]);
        Run(params);
        ASSERT_NE(pgRoom, nullptr);
        EXPECT_EQ(pgRoom->currentRoom, 0) << e[0];
        EXPECT_EQ(pgRoom->flags, Room::kLoaded) << e[0];
        EXPECT_EQ(gGameState.Byte(kViewpointOffset), e[1]) << e[0];
        EXPECT_EQ(gGameState.gameActive, 1);
        EXPECT_EQ(gGameState.Byte(kSceneActiveOffset), 0);
        EXPECT_TRUE(pgGameScreen->GetInventoryPanel()->Enabled());
        EXPECT_FALSE(pgGameScreen->GetNotebookPanel()->Enabled());
        // The test room's set-up entry is what runs next.
        gGameState.SetByteVar(testkit::kSampleRoomSetUpVar, 0);
        pgScriptVM->Run();
        EXPECT_EQ(gGameState.GetByteVar(testkit::kSampleRoomSetUpVar), 1);
        // Captions stand on the 3-D view: no fill, no border.
        CaptionBox* box = pgGameScreen->GetCaptionBox();
        ASSERT_NE(box, nullptr);
        // The caption box spans x 60 to 580, a width of 520.
        EXPECT_EQ(box->WindowRect().left, 60);
        EXPECT_EQ(box->WindowRect().right, 60 + 520);
        EXPECT_EQ(box->drawFlags, 0);
        EXPECT_TRUE(played_.smacker.empty());
        EndRun();
    }
}

TEST_F(StartPlayTest, ASceneStartEntersTheSceneAtItsEntry) {
    // A negative entry is entry 0.
    const int entries[][2] = {{-1, 0}, {2, 2}};
    for (const auto& e : entries) {
        StartupParams params;
        params.startMode = kStartScene;
        params.scene = testkit::kSampleScene;
        params.entry = static_cast<int16_t>(e[0]);
        Run(params);
        ASSERT_NE(pgCharacterScene, nullptr);
        EXPECT_EQ(pgCharacterScene->CurrentCharacter(), testkit::kSampleScene);
        EXPECT_EQ(gGameState.Word(kSceneEntryOffset), e[1]) << e[0];
        EXPECT_EQ(gGameState.Byte(kSceneActiveOffset), 1);
        EXPECT_EQ(gGameState.gameActive, 1);
        EXPECT_FALSE(pgGameScreen->GetInventoryPanel()->Enabled());
        // Scene captions are a filled box low on the screen.
        CaptionBox* box = pgGameScreen->GetCaptionBox();
        ASSERT_NE(box, nullptr);
        // The scene caption box spans x 15 to 595, a width of 580.
        EXPECT_EQ(box->WindowRect().left, 15);
        EXPECT_EQ(box->WindowRect().right, 15 + 580);
        EXPECT_EQ(box->drawFlags, CaptionBox::kFill);
        EndRun();
    }
}

TEST_F(StartPlayTest, AResumedSceneStartsWhereItWasSaved) {
    testkit::SaveGameContents save;
    save.name = "Ann";
    save.scene = testkit::kSampleScene;
    save.sceneActive = 1;
    testkit::PutStateWord(save, kSceneOffset, testkit::kSampleScene);
    testkit::PutStateByte(save, kSceneActiveOffset, 1);
    testkit::PutStateWord(save, kSceneEntryOffset, 1);
    const std::vector<uint8_t> bytes = testkit::SaveGameBytes(save);
    drive_.Put("games/savegame.000", std::string(bytes.begin(), bytes.end()));
    boxes_.answers = {6};  // Yes
    StartupParams params;
    ASSERT_EQ(Start(params), 1);
    StartPlay(params);
    EXPECT_EQ(pgCharacterScene->CurrentCharacter(), testkit::kSampleScene);
    EXPECT_EQ(gGameState.Word(kSceneEntryOffset), 1);
    pgScriptVM->Run();
    EXPECT_EQ(gGameState.GetByteVar(testkit::kSampleScenePassVar), 1);
    // The logo comes before the question, while the start is still the menu's.
    EXPECT_EQ(played_.smacker.size(), 1u);
}

// The set-up entry waits at three replies. Reply 1 asks about a topic and opens the notebook.
// Clicking a topic line on the second page hands the topic to the character and to the script.
TEST_F(StartPlayTest, ATopicPickedFromTheNotebookGoesToTheCharacter) {
    ScopedGameServices services;
    StartupParams params;
    params.startMode = kStartScene;
    params.scene = testkit::kSampleNotebookScene;
    Run(params);
    // The set-up entry fills the notebook and waits at its replies.
    pgScriptVM->Run();
    ResponseMenu* menu = pgGameScreen->GetResponseMenu();
    // Kind 1 marks reply 1 as the topic reply that the notebook answers.
    ASSERT_EQ(menu->ReplyCount(), 3);
    ASSERT_EQ(menu->Kind(1), 1);
    NotebookPanel* notebook = pgGameScreen->GetNotebookPanel();
    // The reply that asks about a topic: the notebook rises for the pick.
    menu->ChooseResponse(1);
    ASSERT_EQ(notebook->State(), SlidePanel::kOpen);
    EXPECT_GE(notebook->PageCount(), 2);
    ASSERT_NE(notebook->PageCanvas(), nullptr);
    const auto clickQuad = [&](int i) {
        const HotQuad& q = notebook->Quad(i);
        // The centre of a quad is the mean of its four corners, shifted by the notebook's left and
        // top into window coordinates. For example, corner x values 10, 30, 30 and 10 give 20,
        // plus Left().
        const int x = (q.X(0) + q.X(1) + q.X(2) + q.X(3)) / 4 + notebook->Left();
        const int y = (q.Y(0) + q.Y(1) + q.Y(2) + q.Y(3)) / 4 + notebook->Top();
        // Packs y into the high 16 bits and x into the low 16, the layout the window manager reads
        // from mouse messages.
        const auto lp = static_cast<plat::LPARAM>((y << 16) | (x & 0xFFFF));
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, lp);
        pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, lp);
    };
    // The next page, and its first line.
    clickQuad(NotebookPanel::kNextQuad);
    EXPECT_EQ(notebook->Page(), 1);
    int line = 12;
    while (line < 24 && notebook->Lines().topic[line] < 0)
        ++line;
    ASSERT_LT(line, 24);
    const int topic = notebook->Lines().topic[line];
    clickQuad(line - 12);
    EXPECT_EQ(notebook->PickedTopic(), topic);
    EXPECT_NE(pgCharacterScene->TopicAsked(topic), 0);
    // The script resumes once the pick is in; 1 reports that it did.
    ASSERT_EQ(pgScriptVM->ResumeAfterChoice(), 1);
    pgScriptVM->Run();
    EXPECT_EQ(gGameState.GetByteVar(testkit::kSampleTopicPickedVar), 1);
    // The picked topic reaches the script in word variable 0.
    EXPECT_EQ(gGameState.GetWordVar(0), topic);
    // Still asking about topics: the next replies show the notebook again; closing it brings
    // the replies back.
    EXPECT_EQ(notebook->State(), SlidePanel::kOpen);
    clickQuad(NotebookPanel::kCloseQuad);
    // Closing the notebook clears choicesInNotebook, and the reply menu shows again.
    EXPECT_EQ(pgScriptVM->choicesInNotebook, 0);
    EXPECT_TRUE(menu->Visible());
    EndRun();
}

TEST_F(StartPlayTest, AMenuStartPlaysTheLogoFromTheDiscAndRemembersItsKind) {
    // A folder whose settings have not chosen the Smacker player yet.
    std::string defaults = drive_.Get("Default.ini");
    // 9 is the length of "VIDTYPE=1".
    defaults.replace(defaults.find("VIDTYPE=1"), 9, "VIDTYPE=0");
    drive_.Put("Default.ini", defaults);
    StartupParams params;
    Run(params);
    // The logo is taken from the disc's DATA folder on D and goes to the Smacker player even
    // though the settings said 0.
    EXPECT_EQ(played_.smacker, (std::vector<std::string>{"D:\\DATA\\QuorLogo.smk"}));
    EXPECT_TRUE(played_.mci.empty());
    EXPECT_EQ(pgMoviePlayer->Kind(), kMovieKindSmacker);
    EXPECT_EQ(gGameState.gameActive, 0);
    EXPECT_EQ(FinishRun(), 0);
    // The kind actually used is saved back as VIDTYPE=1.
    EXPECT_NE(Ini().find("VIDTYPE=1"), std::string::npos) << Ini();
}

TEST_F(StartPlayTest, TheMovieHostReachesTheProgramsObjects) {
    StartupParams params;
    Run(params);
    AppMovieHost host;
    EXPECT_EQ(host.MainWindow(), ghMainWnd);
    EXPECT_NE(host.MainWindow(), nullptr);
    EXPECT_EQ(host.WorldLoading(), 0);
    // Only the open and locked-open states count as open; closed and opening count as closed.
    const std::pair<SlidePanel::PanelState, int> states[] = {{SlidePanel::kClosed, 0},
                                                             {SlidePanel::kOpen, 1},
                                                             {SlidePanel::kLockedOpen, 1},
                                                             {SlidePanel::kOpening, 0}};
    for (const auto& [state, open] : states) {
        PanelProbe::SetState(*pgGameScreen->GetNotebookPanel(), state);
        EXPECT_EQ(host.NotebookOpen(), open) << static_cast<int>(state);
    }
    EndRun();
    // After shutdown the host answers with no window and a closed notebook instead of reaching
    // freed objects.
    EXPECT_EQ(host.MainWindow(), nullptr);
    EXPECT_EQ(host.NotebookOpen(), 0);
    host.PrepareDisplay();  // nothing to prepare without a movie player
    host.RedrawGameScreen();
}

// Objects that note when they are deleted.
std::vector<std::string>* gDeleted = nullptr;
// Forwards its arguments to Base and appends its name to gDeleted when destroyed, so gDeleted must
// be set while any Noted object lives.
template <typename Base>
class Noted : public Base {
public:
    template <typename... Args>
    explicit Noted(const char* name, Args&&... args)
        : Base(std::forward<Args>(args)...), name_(name) {}
    ~Noted() override { gDeleted->push_back(name_); }

private:
    const char* name_;
};

TEST_F(StartUpTest, ShutdownCopesWithAnySubsetOfTheObjects) {
    // Shutdown with no objects at all must do nothing harmful.
    ShutdownGame();  // nothing at all
    ExpectAllGone();

    {
        // ScopedHandOvers places each object in its global and returns the raw pointer; shutdown
        // takes ownership from there.
        testkit::ScopedHandOvers program;
        program.Give(pgFileManager, std::make_unique<FileManager>(16));
        program.Give(pgDefaultSettings, std::make_unique<GameSettings>("Default.ini"));
        program.Give(pgUserSettings, std::make_unique<GameSettings>("Dak.ini"))->videoMode = 6;
        // A file named "inls" that shutdown must delete.
        drive_.Put("inls", "scratch");
        ShutdownGame();
    }
    ExpectAllGone();
    // The user settings were present, so shutdown wrote Dak.ini.
    EXPECT_TRUE(drive_.Exists("Dak.ini"));
    EXPECT_FALSE(drive_.Exists("inls"));

    std::vector<std::string> deleted;
    gDeleted = &deleted;
    {
        testkit::ScopedHandOvers program;
        // The game screen owns the travel strip: it goes with the screen.
        program.Give(pgGameScreen,
                     std::make_unique<Noted<GameScreen>>(
                         "game screen", std::make_unique<Noted<TravelStrip>>("travel strip")));
        program.Give(pgRoom, std::make_unique<Noted<Room>>("room"));
        program.Give(pgCharacterScene, std::make_unique<Noted<CharacterScene>>("scene"));
        program.Give(pgInventory, std::make_unique<Noted<Inventory>>("inventory"));
        program.Give(pgAviText, std::make_unique<AVIText>());
        program.Give(pgHelp, std::make_unique<Noted<HelpSystem>>("help", "DakHelp.CMD"));
        program.Give(pgMoviePlayer, std::make_unique<MoviePlayer>());
        program.Give(pgScriptVM, std::make_unique<ScriptVM>());
        program.Give(pgWorldView, std::make_unique<WorldView>());
        ShutdownGame();
    }
    gDeleted = nullptr;
    // Noted<GameScreen>'s destructor body records "game screen" before the base destructor frees
    // its owned strip. That order shows the strip goes with the screen, and the rest follow in
    // shutdown's order.
    EXPECT_EQ(deleted, (std::vector<std::string>{"game screen", "travel strip", "room", "scene",
                                                 "inventory", "help"}));
    EXPECT_EQ(pgAviText, nullptr);
    EXPECT_EQ(pgMoviePlayer, nullptr);
    EXPECT_EQ(pgScriptVM, nullptr);
    EXPECT_EQ(pgWorldView, nullptr);
}

// A rasterizer that notes when the world gives its textures back and when it is deleted.
class NotingRasterizer final : public QuietRasterizer {
public:
    ~NotingRasterizer() override { gDeleted->push_back("rasterizer"); }
    // Records the release and reports 0 without touching any texture.
    int32_t ReleaseAllTextures() override {
        gDeleted->push_back("textures released");
        return 0;
    }
};

TEST_F(StartUpTest, ShutdownUnloadsTheWorldBeforeTheRasterizerGoes) {
    std::vector<std::string> deleted;
    gDeleted = &deleted;
    {
        testkit::ScopedHandOvers program;
        WorldView* view = program.Give(pgWorldView, std::make_unique<WorldView>());
        (void)view->AttachRasterizer(
            program.Give(pgRasterizer, std::make_unique<NotingRasterizer>()), 1);
        ShutdownGame();
    }
    gDeleted = nullptr;
    // The world gives its textures back to the rasterizer before the rasterizer is deleted.
    EXPECT_EQ(deleted, (std::vector<std::string>{"textures released", "rasterizer"}));
    EXPECT_EQ(pgWorldView, nullptr);
    EXPECT_EQ(pgRasterizer, nullptr);
}

TEST_F(StartUpTest, EverySubsetOfTheObjectsStillWritesTheUserSettings) {
    // Bit 0 the file manager, bit 1 the default settings, bit 2 the game objects, bit 3 the
    // world view, help and sound manager; the user settings are always there.
    for (int subset = 0; subset < 16; ++subset) {
        // Removes the previous pass's Dak.ini so it cannot satisfy this pass's check.
        std::filesystem::remove(drive_.Host("Dak.ini"));
        testkit::ScopedHandOvers program;
        GameSettings* user =
            program.Give(pgUserSettings, std::make_unique<GameSettings>("Dak.ini"));
        user->videoMode = 6;
        user->masterVolume = 40 + subset;
        if (subset & 1) program.Give(pgFileManager, std::make_unique<FileManager>(16));
        if (subset & 2)
            program.Give(pgDefaultSettings, std::make_unique<GameSettings>("Default.ini"));
        if (subset & 4) {
            program.Give(pgMoviePlayer, std::make_unique<MoviePlayer>());
            program.Give(pgAviText, std::make_unique<AVIText>());
            program.Give(pgInventory, std::make_unique<Inventory>(640));
            // The travel strip is made first and moved into the game screen, which then owns it.
            auto travelStrip = std::make_unique<TravelStrip>();
            program.Give(pgScriptVM, std::make_unique<ScriptVM>());
            program.Give(pgCharacterScene, std::make_unique<CharacterScene>());
            program.Give(pgRoom, std::make_unique<Room>());
            program.Give(pgGameScreen, std::make_unique<GameScreen>(std::move(travelStrip)));
        }
        if (subset & 8) {
            program.Give(pgWorldView, std::make_unique<WorldView>());
            program.Give(pgHelp, std::make_unique<HelpSystem>("DakHelp.CMD"));
            program.Give(pgSound3D, std::make_unique<Sound3D>(3, Sound3D::Options{}));
        }
        ShutdownGame();
        ExpectAllGone();
        EXPECT_EQ(pgWorldView, nullptr);
        EXPECT_EQ(pgMoviePlayer, nullptr);
        const std::string ini = Ini();
        EXPECT_NE(ini.find("MasterVolume=" + std::to_string(40 + subset)), std::string::npos)
            << subset << ": " << ini;
    }
}

}  // namespace
