// The engine view: texture budget and flags, loading with its progress window and retries,
// reloads, frames and their timing, the statistics lines and picking; on a recording rasterizer
// and on the 3-D device rasterizer over the kit's box room.
#include "engine/world_view.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "engine/camera.h"
#include "engine/rasterizer_soft.h"
#include "testkit/program_strings.h"
#include "testkit/scoped_install.h"
#include "tests/engine/d3d_fixture.h"

namespace {

using namespace d3dtest;

// Records the calls the engine view makes and answers from a script.
class RecordingRasterizer final : public Rasterizer {
public:
    // Starts with 4 MiB free and in total, well above the 524288 bytes the budget test shows as
    // the lowest passing figure, so loads pass the budget check unless a test lowers it with
    // SetFree.
    RecordingRasterizer() { textureMemoryFree_ = textureMemoryTotal_ = 4u << 20; }
    // These three answers are what TextureFlags reads; the defaults (8 bits, not square, 512 wide)
    // give no flags, and the budget test changes them between calls.
    int32_t GetTextureBitDepth() override { return bits; }
    int32_t RequiresSquareTextures() override { return square; }
    int32_t GetMaxTextureWidth() override { return maxWidth; }
    // Each logged name lets the frame tests compare the exact order of rasterizer calls.
    int32_t BeginFrame() override {
        log.push_back("BeginFrame");
        return 0;
    }
    int32_t DrawTriangleBatches(std::span<const ScreenVertex>,
                                std::span<const TriangleBatch>) override {
        return 0;
    }
    // The polygon count is logged so a test can see how much reached the rasterizer; setting
    // gFrameAbandoned here stands for a frame given up mid-draw, after which the view does not
    // call Flip.
    int32_t DrawPolygons(DisplayList& list) override {
        log.push_back("DrawPolygons " + std::to_string(list.polygonCount));
        if (abandonInDraw) gFrameAbandoned = 1;
        return 0;
    }
    int32_t Flip() override {
        log.push_back("Flip");
        return 0;
    }
    // The handle is the texture index itself, so TextureHandle(n) reads back n. Each call takes
    // the next scripted result, and once the script is empty every load succeeds: with
    // {E_OUTOFMEMORY, 0} the first load fails and all later ones pass.
    int32_t LoadLibraryTexture(World*, int32_t texture, uint32_t* handle) override {
        *handle = static_cast<uint32_t>(texture);
        ++loads;
        if (results.empty()) return 0;
        const int32_t r = results.front();
        results.pop_front();
        return r;
    }
    // Logged so the release test can check this is the only call the view makes.
    int32_t ReleaseAllTextures() override {
        log.push_back("ReleaseAllTextures");
        return 0;
    }
    // The mode and the doubling go into the base class's fields, which the viewport test reads
    // back through ScanlineMode and PixelDouble.
    void SetScanlineMode(int32_t on) override { scanlineMode_ = on; }
    void SetPixelDouble(int32_t on) override { pixelDouble_ = on; }
    // Keeps the last rectangle the view passed on, for comparison with the expected inclusive
    // rectangle.
    void SetViewport(const Rect& view) override { viewport = view; }
    void SetFree(uint32_t free) { textureMemoryFree_ = free; }

    int32_t bits = 8;
    int32_t square = 0;
    int32_t maxWidth = 512;
    bool abandonInDraw = false;
    int loads = 0;
    std::deque<int32_t> results;
    std::vector<std::string> log;
    Rect viewport = Rect::Empty();
};

// Logs each progress call in order; End prints the total truncated to int, so one advance of 500/7
// ends as "End total 71".
class RecordingProgress final : public LoadProgress {
public:
    explicit RecordingProgress(std::vector<std::string>* log) : log_(log) {}
    void Begin() override { log_->push_back("Begin"); }
    void Advance(float amount) override {
        log_->push_back("Advance " + std::to_string(amount));
        total += amount;
    }
    void End() override { log_->push_back("End total " + std::to_string(static_cast<int>(total))); }
    float total = 0;

private:
    std::vector<std::string>* log_;
};

class RecordingHost final : public WorldViewHost {
public:
    // Records the title and stem of every progress window, one for each load attempt, which is how
    // the tests count retries.
    std::unique_ptr<LoadProgress> MakeProgress(const std::string& title,
                                               const std::string& stem) override {
        titles.push_back(title + " / " + stem);
        return std::make_unique<RecordingProgress>(&progress);
    }
    // The titles' and the frame rate's texts as the program ships them; the location's name is
    // one the game's data would bring.
    std::string String(int id) override {
        return id == kStrLocationBase + 3 ? "the Hall" : WorldViewHost::String(id);
    }
    bool MainWindowActive() override { return active; }
    bool CharacterSceneActive() override { return characterScene; }
    // With reloadInPump set, this calls ReloadTextures once from inside the running load and keeps
    // its result; reloadResult starts at 99 so a test can tell that the reload ran.
    void PumpDuringLoad() override {
        ++pumps;
        if (reloadInPump && pgWorldView) {
            reloadInPump = false;
            reloadResult = pgWorldView->ReloadTextures();
        }
    }
    // Runs the callback once and draws nothing, so frames through this host need no window
    // manager.
    void DrawWindowsOverFrame(int (*callback)(void*), void* argument) override {
        if (callback) callback(argument);
    }
    // Keeps the last lines handed over, so a test can check that the statistics reached the host
    // after a frame.
    void DrawOverlay(const std::vector<OverlayLine>& lines) override { overlay = lines; }

    std::vector<std::string> titles;
    std::vector<std::string> progress;
    bool active = true;
    bool characterScene = false;
    bool reloadInPump = false;
    int reloadResult = 99;
    int pumps = 0;
    std::vector<OverlayLine> overlay;
};

class WorldViewTest : public D3DTest {
protected:
    // Installs the host and the view in the globals the view reads, restarts frame timing so
    // gFrameCount and gFrameTime count from this test's first frame, and zeroes the texture memory
    // figures that the statistics lines print.
    WorldViewTest() {
        SetWorldViewHost(&host_);
        viewInstall_.emplace(pgWorldView, &view_);
        ResetFrameTiming();
        gTextureMemTotal = gTextureMemFree = 0;
    }
    // Unloads while the view is still installed, then restores the globals so later tests start
    // with the statistics overlay off.
    ~WorldViewTest() override {
        (void)view_.UnloadWorld();
        viewInstall_.reset();
        SetWorldViewHost(nullptr);
        gShowFrameRate = 0;
        gDebugDisplay = 0;
        gnDebugLevel = 0;
    }
    // Box-room files with 'count' textures of side 'side' (one image each) as "ROOM".
    void PutRoom(int count, int side = 16) {
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.map->images.clear();
        room.map->textures.clear();
        room.map->priority.clear();
        for (int i = 0; i < count; ++i) {
            room.map->images.push_back(SolidImage(side, side, static_cast<uint8_t>(1 + i % 30)));
            testkit::MapTexture t;
            t.images[0] = i;
            room.map->textures.push_back(t);
            room.map->priority.push_back(i);
        }
        room.xyz->textureCount = count;
        enginetest::PutWorld(drive_, room, "", "ROOM");
    }

    testkit::ScopedProgramStrings strings_;
    RecordingHost host_;
    WorldView view_;
    std::optional<testkit::ScopedInstall<WorldView>> viewInstall_;
    RecordingRasterizer fake_;
};

TEST_F(WorldViewTest, TextureBudgetAndFlags) {
    view_.AttachRasterizer(&fake_, 3);
    int32_t status = 0;
    // A free figure of 524288 passes with status 0 while one byte less gives E_OUTOFMEMORY; a
    // value above 2^31 comes back unchanged as a 64-bit number.
    fake_.SetFree(524288);
    EXPECT_EQ(view_.TextureBudget(&status), 524288);
    EXPECT_EQ(status, 0);
    fake_.SetFree(524287);
    view_.TextureBudget(&status);
    EXPECT_EQ(status, plat::E_OUTOFMEMORY);
    fake_.SetFree(4194304);
    EXPECT_EQ(view_.TextureBudget(&status), 4194304);
    fake_.SetFree(0xF0000000u);
    EXPECT_EQ(view_.TextureBudget(&status), int64_t{0xF0000000u});
    EXPECT_EQ(view_.TextureFlags(), 0u);
    // As expected below: square textures give 1, 15 bits give 2, 16 bits give 4 and a maximum
    // width of 256 gives 8.
    fake_.square = 1;
    fake_.bits = 15;
    EXPECT_EQ(view_.TextureFlags(), 1u | 2u);
    fake_.bits = 16;
    fake_.maxWidth = 256;
    EXPECT_EQ(view_.TextureFlags(), 1u | 4u | 8u);
    PutRoom(1);
    // The budget check fails before any texture is loaded and leaves no world; a null name is
    // rejected as E_INVALIDARG.
    fake_.SetFree(524287);
    EXPECT_EQ(view_.LoadWorld("ROOM", 3, 6), plat::E_OUTOFMEMORY);
    EXPECT_EQ(view_.GetWorld(), nullptr);
    EXPECT_EQ(view_.LoadWorld(nullptr, 3, 6), plat::E_INVALIDARG);
}

TEST_F(WorldViewTest, ProgressAdvancesEveryFifthTextureAndPumpsEveryTwentieth) {
    view_.AttachRasterizer(&fake_, 3);
    PutRoom(7);
    // With 7 textures the only advance comes after the fifth, worth five sevenths of 100, that is
    // 500/7; the title takes "the Hall", the string for kStrLocationBase + 3, since the load asks
    // for location 3.
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(host_.titles, std::vector<std::string>{"Going to the Hall... / ROOM"});
    EXPECT_EQ(host_.progress,
              (std::vector<std::string>{"Begin", "Advance " + std::to_string(500.0f / 7),
                                        "End total 71"}));
    EXPECT_EQ(fake_.loads, 7);
    EXPECT_EQ(view_.Loading(), 0);
    EXPECT_EQ(view_.TextureHandle(6), 6);
    host_.progress.clear();
    PutRoom(20);
    // Twenty textures give four advances of 25 each, so six entries ending at 100, and a single
    // pump at the twentieth texture.
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(host_.progress.size(), 6u);
    EXPECT_EQ(host_.progress.back(), "End total 100");
    EXPECT_EQ(host_.pumps, 1);
    // Gamma two levels up in scan-line mode.
    fake_.SetScanlineMode(1);
    // In scan-line mode the requested gamma 6 is raised by two, to 8.
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(view_.GetWorld()->GetGamma(), 8);
}

TEST_F(WorldViewTest, OutOfMemoryRetriesTwiceWithSmallerBudgetsAndOtherErrorsStop) {
    view_.AttachRasterizer(&fake_, 3);
    PutRoom(3);
    // The first attempt fails at its first texture, the second fails at its first with the
    // video-memory error, and the third loads all three; each attempt opens its own progress
    // window, the later ones titled "Reloading".
    fake_.results = {plat::E_OUTOFMEMORY, plat::DDERR_OUTOFVIDEOMEMORY, 0, 0, 0};
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(host_.titles.size(), 3u);
    EXPECT_EQ(host_.titles[1], "Reloading the Hall... / ROOM");
    ASSERT_NE(view_.GetWorld(), nullptr);
    // Three out-of-memory failures use up both retries: the world is dropped, the loading flag is
    // cleared and the global progress pointer is null again.
    fake_.results = {plat::E_OUTOFMEMORY, plat::E_OUTOFMEMORY, plat::E_OUTOFMEMORY};
    EXPECT_EQ(view_.LoadWorld("ROOM", 3, 6), -1);
    EXPECT_EQ(view_.GetWorld(), nullptr);
    EXPECT_EQ(view_.Loading(), 0);
    EXPECT_EQ(gLoadProgress, nullptr);
    // Any other failure ends the load with the world attached.
    fake_.results = {0, plat::E_INVALIDARG};
    // The error on the second texture is not a memory error, so the load returns -1 at once
    // without a retry.
    EXPECT_EQ(view_.LoadWorld("ROOM", 3, 6), -1);
    EXPECT_NE(view_.GetWorld(), nullptr);
    EXPECT_EQ(gLoadProgress, nullptr);
}

TEST_F(WorldViewTest, WorldsWithMoreThan256TexturesAreRefused) {
    view_.AttachRasterizer(&fake_, 3);
    // The 257 textures are refused before any texture reaches the rasterizer.
    PutRoom(257, 4);
    EXPECT_EQ(view_.LoadWorld("ROOM", 3, 6), -1);
    EXPECT_EQ(view_.GetWorld(), nullptr);
    EXPECT_EQ(fake_.loads, 0);
}

TEST_F(WorldViewTest, ReloadsInACharacterSceneDuringALoadAndOutOfMemory) {
    view_.AttachRasterizer(&fake_, 3);
    // With no world loaded there is nothing to reload.
    EXPECT_EQ(view_.ReloadTextures(), plat::E_INVALIDARG);
    PutRoom(25);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    host_.titles.clear();
    // Reloading a loaded world opens one progress window titled "Returning to".
    ASSERT_EQ(view_.ReloadTextures(), 0);
    EXPECT_EQ(host_.titles, std::vector<std::string>{"Returning to the Hall... / ROOM"});
    // A reload while a load runs loads the world again from the start.
    host_.reloadInPump = true;
    host_.titles.clear();
    // 25 textures make sure the pump at the twentieth fires, so the reload runs in the middle of
    // the load; two progress windows open in all and the load still ends with a world and no
    // progress pointer.
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(host_.reloadResult, 0);
    EXPECT_EQ(host_.titles.size(), 2u);
    EXPECT_NE(view_.GetWorld(), nullptr);
    EXPECT_EQ(gLoadProgress, nullptr);
    // Out of memory: no world, and the caller is told.
    fake_.results = {plat::E_OUTOFMEMORY};
    EXPECT_EQ(view_.ReloadTextures(), plat::E_OUTOFMEMORY);
    EXPECT_EQ(view_.GetWorld(), nullptr);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    // In a character scene the reload returns 0 but leaves no world attached.
    host_.characterScene = true;
    EXPECT_EQ(view_.ReloadTextures(), 0);
    EXPECT_EQ(view_.GetWorld(), nullptr);
}

// Releasing the textures (before the configuration reloads them in another detail) frees the
// rasterizer's textures and keeps the world; without a rasterizer there is nothing to release.
TEST_F(WorldViewTest, ReleasingTexturesFreesTheRasterizersAndKeepsTheWorld) {
    EXPECT_EQ(view_.ReleaseTextures(), plat::E_INVALIDARG);
    view_.AttachRasterizer(&fake_, 3);
    PutRoom(3);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    fake_.log.clear();
    // Only the rasterizer's textures are released; the world object stays attached.
    EXPECT_EQ(view_.ReleaseTextures(), 0);
    EXPECT_EQ(fake_.log, std::vector<std::string>{"ReleaseAllTextures"});
    EXPECT_NE(view_.GetWorld(), nullptr);
}

TEST_F(WorldViewTest, FramesDrawInOrderAndNotWhenInactiveOrAbandoned) {
    view_.AttachRasterizer(&fake_, 3);
    // With no world a frame returns 0 and makes no rasterizer call.
    EXPECT_EQ(view_.RenderFrame(), 0);
    EXPECT_TRUE(fake_.log.empty());
    PutRoom(1);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    fake_.log.clear();
    EXPECT_EQ(view_.RenderFrame(), 0);
    EXPECT_EQ(fake_.log, (std::vector<std::string>{"BeginFrame", "DrawPolygons 1", "Flip"}));
    // With the main window inactive the whole frame is skipped, still returning 0.
    host_.active = false;
    fake_.log.clear();
    EXPECT_EQ(view_.RenderFrame(), 0);
    EXPECT_TRUE(fake_.log.empty());
    host_.active = true;
    // Once DrawPolygons marks the frame abandoned, Flip is not called.
    fake_.abandonInDraw = true;
    EXPECT_EQ(view_.RenderFrame(), 0);
    EXPECT_EQ(fake_.log, (std::vector<std::string>{"BeginFrame", "DrawPolygons 1"}));
}

TEST_F(WorldViewTest, TheFirstElevenFramesMeasureNoTimeAndTheTwelfthStepsAtMost500) {
    view_.AttachRasterizer(&fake_, 3);
    PutRoom(1);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    // The headless backend's clock is set by hand so that the frame times are exact.
    auto& clock = static_cast<plat::HeadlessBackend&>(plat::GetBackend()).Time();
    clock.Set(10000);
    // The ten frames of the loop report zero frame time even though the clock stands at 10000.
    for (int i = 0; i < 10; ++i) {
        view_.RenderFrame();
        EXPECT_EQ(gFrameTime, 0u);
    }
    view_.RenderFrame();
    EXPECT_EQ(gFrameTime, 500u);  // measured from time 0, capped
    // After a 40 ms step the time is reported uncapped, and gFrameCount has counted all twelve
    // calls.
    clock.Advance(40);
    view_.RenderFrame();
    EXPECT_EQ(gFrameTime, 40u);
    EXPECT_EQ(gFrameCount, 12u);
}

TEST_F(WorldViewTest, StatisticsLinesWhenAsked) {
    view_.AttachRasterizer(&fake_, 3);
    // With neither flag set no lines are built.
    EXPECT_TRUE(view_.StatisticsLines(480).empty());
    gShowFrameRate = 1;
    gnDebugLevel = 1;
    // The single frame-rate line sits 20 pixels above the bottom of a 480-high view.
    ASSERT_EQ(view_.StatisticsLines(480).size(), 1u);
    EXPECT_EQ(view_.StatisticsLines(480)[0].text, "Frame Rate 0.0");
    EXPECT_EQ(view_.StatisticsLines(480)[0].y, 460);
    // At debug level 3 with the debug display on, five lines are built from y 3, 16 apart, so the
    // fourth is at 51; the zero memory figures come from the fixture's reset.
    gDebugDisplay = 1;
    gnDebugLevel = 3;
    const std::vector<OverlayLine> lines = view_.StatisticsLines(480);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "FPS 0.0 nPolys 00000 nListPolys 00000");
    EXPECT_EQ(lines[1].text, "Texture Mem Total 0000000 Used 0000000");
    EXPECT_EQ(lines[2].text, "VR: -1 SCR: -1");
    EXPECT_EQ(lines[3].y, 51);
    // Drawn through the host each frame.
    PutRoom(1);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    view_.RenderFrame();
    EXPECT_EQ(host_.overlay.size(), 5u);
}

// The view rectangle reaches the camera and from it the rasterizer; pixel doubling draws a
// half-size image centred in the rectangle.
TEST_F(WorldViewTest, TheViewportReachesTheCameraAndTheRasterizer) {
    // Each case pairs the rasterizer switch mode with the inclusive rectangle, pixel doubling and
    // scan-line setting expected from it.
    struct Case {
        int swMode;
        Rect rasterized;
        int32_t pixelDouble;
        int32_t scanline;
    };
    for (const Case& c :
         {Case{0, Rect(80, 60, 719, 539, 0), 0, 0}, Case{1, Rect(80, 60, 719, 539, 0), 0, 1},
          Case{2, Rect(240, 180, 558, 418, 0), 1, 0}}) {
        // The settings are installed for each case so that the view reads this swMode when the
        // viewport is set.
        GameSettings settings("test.ini");
        settings.rastSwMode = c.swMode;
        testkit::ScopedInstall<GameSettings> install(pgUserSettings, &settings);
        RecordingRasterizer raster;
        (void)view_.AttachRasterizer(&raster, 1);
        // Rect::FromSize(80, 60, 640, 480) becomes the inclusive Rect(80, 60, 719, 539) in modes 0
        // and 1; mode 2 expects the half-size rectangle 240..558 by 180..418.
        EXPECT_EQ(view_.SetViewport(Rect::FromSize(80, 60, 640, 480)), 0);
        EXPECT_EQ(raster.viewport, c.rasterized) << c.swMode;
        EXPECT_EQ(raster.PixelDouble(), c.pixelDouble) << c.swMode;
        EXPECT_EQ(raster.ScanlineMode(), c.scanline) << c.swMode;
        int32_t left, top, width, height;
        // The camera holds the same rectangle the rasterizer was given.
        view_.GetCamera().GetViewRect(&left, &top, &width, &height);
        EXPECT_EQ(Rect::FromSize(left, top, width, height), c.rasterized) << c.swMode;
        (void)view_.AttachRasterizer(nullptr, 0);
    }
}

TEST_F(WorldViewTest, PickingPointsInsideTheViewNearestFirst) {
    view_.AttachRasterizer(&fake_, 3);
    PutRoom(1);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
    // The display list is filled by hand, so picking is tested without drawing a frame.
    DisplayList& list = view_.GetCamera().List();
    list.Clear();
    std::vector<WorldPolygon> polygons(2);
    polygons[0].idWord = 7;
    // The placed-object bit is set in the id word, yet the pick below returns 9, so the bit is
    // masked off the result.
    polygons[1].idWord = 9 | kPlacedObjectBit;
    // Appends a quad over (x0, y0)..(x1, y1) for polygon p; its four vertices go at the end of the
    // shared vertex array, and first records where they start.
    auto add = [&](int p, float x0, float y0, float x1, float y1) {
        list.first[list.polygonCount] = list.vertexCount;
        list.count[list.polygonCount] = 4;
        list.polygons[list.polygonCount] = &polygons[static_cast<size_t>(p)];
        ++list.polygonCount;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners) {
            ScreenVertex& v = list.vertices[list.vertexCount++];
            v = ScreenVertex{};
            v.sx = c[0];
            v.sy = c[1];
            v.rhw = 1;
        }
    };
    add(0, 0, 0, 640, 480);
    add(1, 100, 100, 200, 200);
    EXPECT_EQ(view_.PickAtPoint(150, 150), 9);  // the later polygon is the nearer
    EXPECT_EQ(view_.PickAtPoint(300, 300), 7);
    EXPECT_EQ(view_.PickAtPoint(0, 300), -1);  // the first column does not count
    EXPECT_EQ(view_.PickAtPoint(640, 300), -1);
    // Pixel double maps the point into the half-size image.
    fake_.SetPixelDouble(1);
    EXPECT_EQ(view_.PickAtPoint(1, 1), 9);      // (160, 120)
    EXPECT_EQ(view_.PickAtPoint(300, 300), 7);  // (310, 270)
    EXPECT_EQ(view_.PickAtPoint(320, 240), 7);  // (320, 240)
    // The quad starting at vertex 0 is the full-screen one and contains (320, 240); the quad
    // starting at vertex 4 spans 100..200 and does not.
    EXPECT_TRUE(WorldView::PointInPolygon(list, 320, 240, 0, 4));
    EXPECT_FALSE(WorldView::PointInPolygon(list, 320, 240, 4, 4));
    float w[4];
    // For a point inside a quad, the fourth weight equals the sum of the other three.
    WorldView::EdgeWeights(list, 150, 150, 4, w);
    EXPECT_FLOAT_EQ(w[3], w[0] + w[1] + w[2]);
}

// A keyed 16-bit texture on the device: a click on a keyed texel picks the polygon behind.
TEST_F(WorldViewTest, AKeyedTexelPicksThePolygonBehind) {
    // The device is restarted with a single 16-bit 5-6-5 texture format, so the keyed texture is
    // stored at 16 bits, as the assertion after the load checks.
    plat::DisplayDriverConfig driver = Driver();
    driver.direct3d.textureFormats = {plat::Direct3DConfig::RgbFormat(16, 0xF800, 0x07E0, 0x001F)};
    Start(kDeviceAgp, driver);
    view_.AttachRasterizer(raster_.get(), 1);
    view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
    testkit::MapImage keyed = SolidImage(16, 16, 1, kImageColourKeyed);
    keyed.palette[0] = 255;  // entry 0 magenta: the key colour
    keyed.palette[1] = 0;
    keyed.palette[2] = 255;
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 16; ++y)
            keyed.indices[static_cast<size_t>(y) * 16 + x] = 0;  // left half keyed
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    room.map->images = {keyed};
    enginetest::PutWorld(drive_, room, "", "ROOM");
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    ASSERT_EQ(raster_->GetTextureBitDepth(), 16);
    DisplayList& list = view_.GetCamera().List();
    list.Clear();
    std::vector<WorldPolygon> polygons(2);
    polygons[0].idWord = 4;
    // Polygon 4 is untextured and lies behind; polygon 5 comes later in the list, so it is the
    // nearer, and its u runs 0 to 1 across x 100..300.
    polygons[0].textureIndex = -1;
    polygons[1].idWord = 5;
    polygons[1].textureIndex = 0;
    for (int p = 0; p < 2; ++p) {
        list.first[p] = list.vertexCount;
        list.count[p] = 4;
        list.polygons[p] = &polygons[static_cast<size_t>(p)];
        const float corners[4][4] = {
            {100, 100, 0, 0}, {300, 100, 1, 0}, {300, 300, 1, 1}, {100, 300, 0, 1}};
        for (const auto& c : corners) {
            ScreenVertex& v = list.vertices[list.vertexCount++];
            v = ScreenVertex{};
            v.sx = c[0];
            v.sy = c[1];
            v.rhw = 1;
            v.u = c[2];
            v.v = c[3];
        }
        ++list.polygonCount;
    }
    EXPECT_EQ(view_.PickAtPoint(150, 200), 4);  // u 0.25: a keyed texel
    EXPECT_EQ(view_.PickAtPoint(250, 200), 5);  // u 0.75: an opaque one
}

// The box room on the 3-D device: loaded through the engine view, drawn frame after frame into
// the front buffer, a wall picked; and the three attempts against the AGP memory limit.
TEST_F(WorldViewTest, TheBoxRoomLoadsDrawsAndPicksOnTheDevice) {
    Start(kDeviceAgp);
    view_.AttachRasterizer(raster_.get(), 1);
    view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
    PutRoom(1, 64);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    view_.GetCamera().ResetToPosition(0, 0, 0);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(view_.RenderFrame(), 0);
    EXPECT_EQ(view_.GetCamera().List().polygonCount, 1);
    // Row 240, byte 640 of the primary surface is the 16-bit pixel (320, 240); a non-zero value
    // means the wall was drawn there.
    auto* front = plat::AsDisplaySurface(video_->primarySurface);
    const uint16_t colour =
        static_cast<uint16_t>(front->Memory()[240 * front->Pitch() + 640] |
                              (front->Memory()[240 * front->Pitch() + 641] << 8));
    EXPECT_NE(colour, 0);
    // Picking the centre returns the wall's id, 0.
    EXPECT_EQ(view_.PickAtPoint(320, 240), 0);
}

// A room with one texture record past the image table, its walls naming a good texture, the
// refused one or one past the library: the room loads, the debug run names the refused record,
// and the 3-D device and the software rasterizer both draw the good walls and neither draws the
// others (before, the whole library was dropped: black in software, white on the device).
TEST_F(WorldViewTest, BothRasterModesDrawADamagedRoomAlike) {
    // Each case names the texture every wall uses, whether the wall should be drawn, and a line
    // the debug output must hold after the load.
    const struct {
        const char* what;
        int16_t wallTexture;
        bool drawn;
        const char* line;
    } cases[] = {
        {"a good texture beside a refused one", 0, true,
         "texture 1 refused: level 0 names image 5 of 1"},
        {"the refused texture", 1, false, "BSP polygon 0 names texture 1"},
        {"a texture past the library", 7, false, "BSP polygon 5 names texture 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.map->images = {SolidImage(64, 64, 9)};
        // Texture 1 names image 5 while the file holds a single image, so the library refuses it;
        // textureCount 2 keeps it in the world's texture table.
        testkit::MapTexture refused;
        refused.images[0] = 5;
        room.map->textures = {testkit::MapTexture{}, refused};
        room.map->priority = {0, 1};
        room.xyz->textureCount = 2;
        for (testkit::KitPolygon& p : room.bsp->polygons)
            p.texture = c.wallTexture;
        enginetest::PutWorld(drive_, room, "", "ROOM");
        uint16_t centre[2] = {};
        int32_t listed[2] = {};
        // Mode 0 uses the 3-D device rasterizer (gnRasterMode 1), mode 1 the software rasterizer
        // over the same video object (gnRasterMode 3); Make rebuilds the device for each mode.
        for (int mode = 0; mode < 2; ++mode) {
            Make(kDeviceAgp);
            std::unique_ptr<RasterizerSoft> soft;
            if (mode == 0) {
                ASSERT_EQ(raster_->Init(), 0);
                gnRasterMode = 1;
                view_.AttachRasterizer(raster_.get(), 1);
            } else {
                soft = std::make_unique<RasterizerSoft>(video_.get(), 0, 64u << 20);
                ASSERT_EQ(soft->Init(), 0);
                gnRasterMode = 3;
                view_.AttachRasterizer(soft.get(), 3);
            }
            view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
            // Debug level 1 is set only around the load, so the captured output holds the load's
            // messages.
            gnDebugLevel = 1;
            plat::ScopedDebugCapture debug;
            ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0) << mode;
            gnDebugLevel = 0;
            EXPECT_TRUE(debug.Contains(c.line)) << mode << ": " << debug.Text();
            view_.GetCamera().ResetToPosition(0, 0, 0);
            for (int frame = 0; frame < 2; ++frame)
                EXPECT_EQ(view_.RenderFrame(), 0) << mode;
            // The polygon count and the centre pixel are kept for each mode and compared once both
            // have run.
            listed[mode] = view_.GetCamera().List().polygonCount;
            const plat::DisplaySurface* front = plat::AsDisplaySurface(video_->primarySurface);
            const uint8_t* at = front->Memory() + 240 * front->Pitch() + 2 * 320;
            centre[mode] = static_cast<uint16_t>(at[0] | (at[1] << 8));
            (void)view_.UnloadWorld();
            // Detached so the next mode attaches its own rasterizer.
            view_.AttachRasterizer(nullptr, 0);
        }
        // Both modes must list the same polygons, one wall when drawn and none otherwise, and the
        // centre must be non-black exactly when the wall is drawn.
        EXPECT_EQ(listed[0], listed[1]);
        EXPECT_EQ(listed[0], c.drawn ? 1 : 0);
        EXPECT_EQ(centre[0] != 0, c.drawn) << centre[0];
        EXPECT_EQ(centre[1] != 0, c.drawn) << centre[1];
    }
}

// On the 3-D device a wall that fills the view covers its edge pixels too: the first and last
// columns and rows, in views at several headings and pitches.
TEST_F(WorldViewTest, DeviceFramesDrawTheViewsEdgePixels) {
    Start(kDeviceAgp);
    view_.AttachRasterizer(raster_.get(), 1);
    view_.SetViewport(Rect::FromSize(0, 0, 640, 480));
    PutRoom(1, 64);
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    auto* front = plat::AsDisplaySurface(video_->primarySurface);
    // Reads the little-endian 16-bit pixel at (x, y); zero counts as an undrawn, black pixel.
    auto pixel = [&](int x, int y) {
        const uint8_t* p = front->Memory() + static_cast<size_t>(y) * front->Pitch() + 2 * x;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    };
    // Standing close to a wall puts it near the eye at the view's edge, where a clipped corner a
    // hair inside the edge misses the edge pixels' sample points.
    const struct {
        float x, y, z;
        int heading, pitch;
    } views[] = {{0, 0, 0, 0, 0},           {0.3f, 0, -0.7f, 0, 0}, {0, 0, 0, 7, 3},
                 {1.1f, 0, 0.4f, -13, -5},  {-4.6f, 0, 0, 0, 0},    {4.6f, 0, 0, 0, 0},
                 {0, 4.6f, 0, 0, 0},        {0, -4.6f, 0, 0, 0},    {-4.2f, 4.2f, 1, 20, 10},
                 {4.5f, -4.5f, -2, -30, -8}};
    for (const auto& v : views) {
        CameraState state;
        (void)view_.GetCameraState(&state);
        // The camera fields are int16 in sixteenths of a unit, so x 4.6 becomes 73, truncated from
        // 73.6.
        state.x = static_cast<int16_t>(v.x * 16);
        state.z = static_cast<int16_t>(v.z * 16);
        state.height = static_cast<int16_t>(v.y * 16);
        state.yaw = static_cast<int16_t>(v.heading);
        state.pitch = static_cast<int16_t>(v.pitch);
        ASSERT_EQ(view_.SetCameraState(&state), 0);
        ASSERT_EQ(view_.RenderFrame(), 0);
        int black = 0;
        // Counts black pixels along the top and bottom rows and the left and right columns;
        // corners count twice, which is harmless since the total must be zero.
        for (int x = 0; x < 640; ++x)
            black += (pixel(x, 0) == 0) + (pixel(x, 479) == 0);
        for (int y = 0; y < 480; ++y)
            black += (pixel(0, y) == 0) + (pixel(639, y) == 0);
        EXPECT_EQ(black, 0) << v.x << " " << v.y << " " << v.z << " " << v.heading << " "
                            << v.pitch;
    }
}

TEST_F(WorldViewTest, TextureRetriesRunAgainstTheAgpLimit) {
    plat::DisplayDriverConfig driver = Driver();
    driver.trackVideoMemory = true;
    // Only 1 MiB of tracked non-local (AGP) video memory is free, so the texture budget really
    // runs out.
    driver.videoMemory.nonLocalFree = 1u << 20;
    Start(kDeviceAgp, driver);
    view_.AttachRasterizer(raster_.get(), 1);
    // 40 textures of 256 x 256 at three levels; a detail of 300 asks for twice what fits.
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    room.map->images.clear();
    room.map->textures.clear();
    room.map->priority.clear();
    for (int i = 0; i < 40; ++i) {
        room.map->images.push_back(SolidImage(256, 256));
        room.map->images.push_back(SolidImage(128, 128));
        room.map->images.push_back(SolidImage(64, 64));
        testkit::MapTexture t;
        t.levelCount = 3;
        t.images[0] = 3 * i;
        t.images[1] = 3 * i + 1;
        t.images[2] = 3 * i + 2;
        room.map->textures.push_back(t);
        room.map->priority.push_back(i);
    }
    room.xyz->textureCount = 40;
    enginetest::PutWorld(drive_, room, "", "ROOM");
    GameSettings settings("test.ini");
    settings.textureDetail = 300;
    settings.animTextures = 1;
    settings.rastSwMode = 0;
    testkit::ScopedInstall<GameSettings> install(pgUserSettings, &settings);
    // At detail 300 the first two attempts fail and the third fits, giving three progress windows
    // and all 40 textures registered.
    ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(host_.titles.size(), 3u);
    EXPECT_EQ(raster_->RegistrationCount(), 40);
    // Far beyond the memory, every attempt fails.
    settings.textureDetail = 3000;
    ASSERT_EQ(view_.UnloadWorld(), 0);
    host_.titles.clear();
    EXPECT_EQ(view_.LoadWorld("ROOM", 3, 6), -1);
    EXPECT_EQ(host_.titles.size(), 3u);
    EXPECT_EQ(view_.GetWorld(), nullptr);
    // Nothing registered by the failed attempts remains in non-local video memory.
    EXPECT_EQ(Display()->NonLocalVideoMemoryUsed(), 0u);
}

}  // namespace
