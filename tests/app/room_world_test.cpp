// A room whose world is real: the kit's box room loaded through Room and the program's own
// services, its progress window, frames drawn on the headless 3-D device one after another with
// a window and the statistics line over them, a pick on a wall answering its region, and a
// screen dump whose chosen pixels show the room.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "app/display_startup.h"
#include "app/game_services.h"
#include "app/main_wnd_proc.h"
#include "app/room.h"
#include "app/world_view_host.h"
#include "core/app_active.h"
#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "engine/camera.h"
#include "engine/view_switches.h"
#include "engine/world_view.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "platform/messages.h"
#include "platform/resource_module.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/script_assembler.h"
#include "tests/engine/d3d_fixture.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

using namespace d3dtest;

constexpr int kRoom = 5;
constexpr int kWallRegion = 1;  // the room's object table lists the walls' id 0 second
constexpr uint32_t kWindowColour = 0xC01010;

std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The load's progress windows, counted as the program's host makes them.
class WatchingHost final : public AppWorldViewHost {
public:
    std::unique_ptr<LoadProgress> MakeProgress(const std::string& title,
                                               const std::string& stem) override {
        std::unique_ptr<LoadProgress> made = AppWorldViewHost::MakeProgress(title, stem);
        if (made) titles.push_back(title + " / " + stem);
        return made;
    }
    std::vector<std::string> titles;
};

// A window of one colour, standing for the game's windows over the 3-D view.
class SolidWindow final : public Window {
public:
    SolidWindow(int x, int y, int w, int h) : Window(x, y, w, h, nullptr, 77, 0) {}
    void Paint() override {
        Canvas* screen = pgWinMan->BeginPaint(this);
        screen->fillFlag = 1;
        screen->SetColor(kWindowColour);
        screen->Rectangle(Left(), Top(), Right(), Bottom());
        pgWinMan->EndPaint();
    }
};

class RoomWorldTest : public D3DTest {
protected:
    void SetUp() override {
        Start(kDeviceAgp);
        gnRasterMode = 1;
        gAppActive.store(1);
        gWindowActive.store(1);
        videoInstall_.emplace(pgDDVideo, video_.get());
        std::unique_ptr<Canvas> screen = CreateScreenCanvas(video_->primarySurface, 0);
        ASSERT_NE(screen, nullptr);
        screenInstall_.emplace(pgScreenCanvas, screen.get());
        winMan_ = std::make_unique<WinMan>(screen.release(), video_.get());

        testkit::AaFontGlyphs spec;
        spec.SetLineHeight(12);
        for (int c = 33; c < 127; ++c)
            spec.glyphs[c] = testkit::AaGlyph::FromArt(5, {"####", "####", "####"});
        spec.glyphs[' '] = testkit::AaGlyph::FromArt(5, {});
        font_ = aa_test::Attach(testkit::WriteAaFont(spec));
        winMan_->SetDlgFont(font_.get());
        fontInstall_.emplace(gDialogFont, font_.get());

        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        resInstall_.emplace(pgRes, program_.get());

        settings_.discMap[0] = 'C';
        settings_.discCount = 1;
        settings_.textureDetail = 100;
        settings_.animTextures = 0;
        settings_.rastSwMode = 0;
        ScanDiscDrives();
        gGameState.ResetGame();

        SetWorldViewHost(&host_);
        viewInstall_.emplace(pgWorldView, &view_);
        ResetFrameTiming();
        view_.AttachRasterizer(raster_.get(), 1);
        view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
        WriteRoom();
    }
    void TearDown() override {
        (void)view_.UnloadWorld();
        viewInstall_.reset();
        SetWorldViewHost(nullptr);
        gShowFrameRate = 0;
        gnDebugLevel = 0;
        gWindowActive.store(0);
        files_.CloseAll();
        winMan_.reset();
    }

    // Room 5: program 7 (entry 1 counts the passes), the box room as world directory 61 (R05)
    // with one green texture, the walls' id 0 as region 1.
    void WriteRoom() {
        testkit::WorldFiles world = testkit::MakeBoxRoom();
        world.map->images = {SolidImage(64, 64, 1)};
        world.map->textures = {testkit::MapTexture{}};
        world.map->priority = {0};
        enginetest::PutWorld(drive_, world, "DATA/R05", "R05");
        testkit::RoomSectionSpec section;
        section.script = 7;
        section.world = 61;
        section.objects = {12, 0};
        const std::vector<CameraState> views = {CameraState{}};
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("RMAP.LS"), {{"r05.dat", Bytes(testkit::WriteRoomMap(views, section))}}));
        const ScriptAssembly program = AssembleScript("entry 0\nSTOP\nentry 1\nADDB 10 1\nSTOP\n");
        ASSERT_TRUE(program.ok) << program.error;
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("ROOM.LS"),
                                              {{"r07.dat", Bytes(program.program)}}));
    }

    // Pixel (x, y) of a 640 x 480 dump as red, green, blue of five bits each.
    static std::array<int, 3> DumpPixel(const std::string& tga, int x, int y) {
        const size_t first = 18 + static_cast<uint8_t>(tga[0]);
        const size_t at = first + (static_cast<size_t>(479 - y) * 640 + x) * 2;
        const int v = static_cast<uint8_t>(tga[at]) | (static_cast<uint8_t>(tga[at + 1]) << 8);
        return {(v >> 10) & 0x1F, (v >> 5) & 0x1F, v & 0x1F};
    }
    // The five-bit channels of a 0xRRGGBB colour.
    static std::array<int, 3> Five(uint32_t rgb) {
        return {static_cast<int>((rgb >> 19) & 0x1F), static_cast<int>((rgb >> 11) & 0x1F),
                static_cast<int>((rgb >> 3) & 0x1F)};
    }
    static bool Near(std::array<int, 3> a, std::array<int, 3> b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 1) return false;
        return true;
    }
    // How many pixels of the screen's rectangle have the window text colour.
    int TextPixels(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += winMan_->Screen()->GetPixel(x, y) == gWindowTextPen ? 1 : 0;
        return n;
    }

    std::optional<testkit::ScopedInstall<DDVideo>> videoInstall_;
    std::optional<testkit::ScopedInstall<Canvas>> screenInstall_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<AAFont> font_;
    std::optional<testkit::ScopedInstall<AAFont>> fontInstall_;
    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> resInstall_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    Room room_;
    testkit::ScopedInstall<Room> installRoom_{pgRoom, &room_};
    ScopedGameServices services_;
    WatchingHost host_;
    WorldView view_;
    std::optional<testkit::ScopedInstall<WorldView>> viewInstall_;
};

TEST_F(RoomWorldTest, TheRoomLoadsDrawsFramesPicksItsWallShowsTheOverlayAndDumpsTheScreen) {
    ASSERT_EQ(room_.Load(kRoom, 0, 0), 1);
    ASSERT_TRUE(view_.HasWorld());
    EXPECT_EQ(host_.titles,
              (std::vector<std::string>{"Going to Travel Desk... / C:\\DATA\\R05\\R05"}));
    // The progress window is gone again; only the root is left.
    EXPECT_EQ(winMan_->Root()->FirstChild(), nullptr);
    view_.GetCamera().ResetToPosition(0, 0, 0);

    auto* window = new SolidWindow(520, 20, 100, 40);
    window->Show();
    for (int pass = 0; pass < 4; ++pass)
        room_.Step();
    EXPECT_EQ(gGameState.GetByteVar(10), 4);
    EXPECT_EQ(gFrameCount, 4u);
    EXPECT_EQ(view_.GetCamera().List().polygonCount, 1);
    EXPECT_EQ(TextPixels(0, 455, 200, 479), 0);

    // The wall under the middle of the view is the room's region 1.
    EXPECT_EQ(room_.PickHotspot(320, 240), kWallRegion);
    EXPECT_EQ(gLastPickedWorldId, 0);
    EXPECT_EQ(gLastPickedObject, kWallRegion);
    EXPECT_EQ(room_.PickHotspot(0, 0), -1);

    // Asked for, the frame rate line stands at the bottom left, in the window text colour.
    gShowFrameRate = 1;
    gnDebugLevel = 1;
    room_.Step();
    EXPECT_GT(TextPixels(3, 460, 200, 472), 20);
    EXPECT_EQ(TextPixels(0, 0, 639, 440), 0);

    ASSERT_EQ(winMan_->DumpScreen(), 1);
    const std::string tga = drive_.Get("SCRN0000.TGA");
    ASSERT_GE(tga.size(), 18u + 640u * 480u * 2u);
    // The wall's green texel (palette entry 1: red 8, green 247, blue 4) fills the view.
    const std::array<int, 3> wall = Five(0x08F704);
    for (auto [x, y] : {std::pair{320, 240}, std::pair{100, 100}, std::pair{600, 400}})
        EXPECT_TRUE(Near(DumpPixel(tga, x, y), wall)) << x << "," << y;
    // The window drawn over the frame, and the overlay's text.
    EXPECT_EQ(DumpPixel(tga, 570, 40), Five(kWindowColour));
    EXPECT_TRUE(Near(DumpPixel(tga, 300, 300), wall));
    int white = 0;
    for (int y = 460; y <= 472; ++y)
        for (int x = 3; x <= 200; ++x)
            white += DumpPixel(tga, x, y) == std::array<int, 3>{31, 31, 31} ? 1 : 0;
    EXPECT_GT(white, 20);
    delete window;
}

// The program's own host answers the view from the main window's activation, which the window
// procedure keeps: while the program is in the background the room goes on stepping but no
// frame reaches the device, and the frames come back with the activation.
TEST_F(RoomWorldTest, NoFrameIsDrawnWhileTheProgramIsInTheBackground) {
    AppWorldViewHost program;
    SetWorldViewHost(&program);
    // TearDown unloads the world through the host: the fixture's own is back before this one goes.
    struct HostBack {
        WorldViewHost* host;
        ~HostBack() { SetWorldViewHost(host); }
    } hostBack{&host_};
    ASSERT_EQ(room_.Load(kRoom, 0, 0), 1);
    ASSERT_TRUE(view_.HasWorld());
    view_.GetCamera().ResetToPosition(0, 0, 0);
    room_.Step();
    ASSERT_EQ(gFrameCount, 1u);
    const int scenes = calls_->Count("BeginScene");
    ASSERT_GT(scenes, 0);

    // The deactivation keeps the game in its emergency save.
    std::filesystem::create_directories(drive_.Host("GAMES"));
    EXPECT_EQ(MainWndProc(nullptr, plat::WM_ACTIVATEAPP, 0, 0), 0);
    EXPECT_EQ(gWindowActive.load(), 0);
    for (int pass = 0; pass < 3; ++pass)
        room_.Step();
    EXPECT_EQ(gGameState.GetByteVar(10), 4);  // the room's program ran on every pass
    EXPECT_EQ(gFrameCount, 1u);
    EXPECT_EQ(calls_->Count("BeginScene"), scenes);

    EXPECT_EQ(MainWndProc(nullptr, plat::WM_ACTIVATEAPP, 1, 0), 0);
    room_.Step();
    room_.Step();
    EXPECT_EQ(gFrameCount, 3u);
    EXPECT_GT(calls_->Count("BeginScene"), scenes);
}

}  // namespace
