// The software rasterizer: fill rate of one screen-covering textured quad at 640 x 480 and
// 800 x 600 against memset of the same bytes ("vs memset", lower is better), set-up rate per
// polygon, and the kit's box room frame stage by stage (visibility, transform and clip, drawing,
// presenting).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/alternate.h"
#include "core/game_settings.h"
#include "engine/camera.h"
#include "engine/rasterizer_d3d.h"
#include "engine/rasterizer_soft.h"
#include "engine/view_switches.h"
#include "engine/world.h"
#include "platform/backend.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "testkit/temp_drive.h"
#include "testkit/world_writer.h"
#include "windows/dd_video.h"

namespace {

// A w x h surface of 16-bit pixels held in memory. Lock always succeeds and hands out that buffer,
// Flip does nothing, and the attached surface is whatever the owner stores in 'attached'.
class BenchSurface : public plat::IDirectDrawSurface {
public:
    BenchSurface(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * h) {}
    plat::HRESULT GetSurfaceDesc(plat::DDSURFACEDESC* d) override {
        d->width = static_cast<uint32_t>(w_);
        d->height = static_cast<uint32_t>(h_);
        // Pitch is in bytes, two per uint16_t pixel with rows packed, so it is 1280 at a width of
        // 640.
        d->pitch = 2 * w_;
        return plat::DD_OK;
    }
    plat::HRESULT Lock(plat::DDSURFACEDESC* d, uint32_t) override {
        GetSurfaceDesc(d);
        d->surface = pixels_.data();
        return plat::DD_OK;
    }
    plat::HRESULT Unlock(void*) override { return plat::DD_OK; }
    // A null 'attached' gives DDERR_NOTFOUND, with *out set to null as well.
    plat::HRESULT GetAttachedSurface(plat::DDSCAPS*, plat::IDirectDrawSurface** out) override {
        *out = attached;
        return attached ? plat::DD_OK : plat::DDERR_NOTFOUND;
    }
    plat::HRESULT Flip(plat::IDirectDrawSurface*, uint32_t) override { return plat::DD_OK; }
    plat::IDirectDrawSurface* attached = nullptr;

private:
    int w_, h_;
    std::vector<uint16_t> pixels_;
};

// A display, a world with the box room's texture loaded, and the software rasterizer.
struct Scene {
    Scene(int w, int h) : primary(w, h), back(w, h) {
        // The primary's attached surface is the back buffer. The masks describe 5-6-5 pixels: red
        // in bits 11 to 15, green in 5 to 10, blue in 0 to 4.
        primary.attached = &back;
        video.primarySurface = &primary;
        video.swapKnown = 1;
        video.redMask = 0xF800;
        video.greenMask = 0x07E0;
        video.blueMask = 0x001F;
        // The drive's folder must exist before the box room's files, named ROOM, are written into
        // it. The world is then loaded by that name, and its texture is loaded only when a world
        // came back, with the result ignored.
        std::filesystem::create_directories(drive.Host(""));
        testkit::WriteWorldFiles(testkit::MakeBoxRoom({.textureSide = 128}), drive.Host(""),
                                 "ROOM");
        world = World::Load("ROOM", 1 << 22, 0, false);
        raster = std::make_unique<RasterizerSoft>(&video, 3, 64u << 20);
        uint32_t handle = 0;
        if (world) (void)raster->LoadLibraryTexture(world.get(), 0, &handle);
        raster->SetViewport(Rect::FromSize(0, 0, w, h));
    }
    ~Scene() {
        // The rasterizer goes first, while the surfaces it was given still exist; the surface
        // pointers are then cleared before video's own destructor runs.
        raster.reset();
        video.primarySurface = nullptr;
        video.backBufferSurface = nullptr;
    }
    // Declared first, so the backend is set up before every member below and torn down after them.
    plat::ScopedBackend backend{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive;
    BenchSurface primary, back;
    DDVideo video;
    std::unique_ptr<World> world;
    std::unique_ptr<RasterizerSoft> raster;
};

const WorldPolygon kQuadPolygon{4, 0, 0, 0, 0};

// A quad over the whole view, receding to the right so the division matters.
void FillQuad(DisplayList& list, int w, int h) {
    // Each corner is x, y, rhw, u, v. rhw falls from 1 on the left to 0.5 on the right while u
    // goes from 0 to 1. Interpolating u*rhw and rhw and then dividing, the column at x = 320 gets
    // u = 0.25 / 0.75 = 1/3, not the 1/2 of a linear walk.
    const float corners[4][5] = {{0, 0, 1, 0, 0},
                                 {float(w), 0, 0.5f, 1, 0},
                                 {float(w), float(h), 0.5f, 1, 1},
                                 {0, float(h), 1, 0, 1}};
    list.Clear();
    // Polygon 0 starts at vertex 0 and has four vertices; the loop appends them at vertexCount.
    list.first[0] = 0;
    list.count[0] = 4;
    list.polygons[0] = &kQuadPolygon;
    list.polygonCount = 1;
    for (const auto& c : corners) {
        ScreenVertex& v = list.vertices[list.vertexCount++];
        // Value-initialised first, so every field not set below is zero on each call.
        v = ScreenVertex{};
        v.sx = c[0];
        v.sy = c[1];
        v.rhw = c[2];
        v.u = c[3];
        v.v = c[4];
    }
}

void BM_TexturedQuad(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Scene scene(w, h);
    DisplayList list, empty;
    auto draw = [&] {
        FillQuad(list, w, h);
        benchmark::DoNotOptimize(scene.raster->DrawPolygons(list));
    };
    // Drawing presents the view too: its cost alone is taken off.
    auto present = [&] { benchmark::DoNotOptimize(scene.raster->DrawPolygons(empty)); };
    // Writes the bytes the quad covers, w two-byte pixels per row, stepping rows by
    // kSoftBufferPitch rather than by w * 2.
    auto fill = [&] {
        uint8_t* rows = reinterpret_cast<uint8_t*>(scene.raster->BackBuffer());
        for (int y = 0; y < h; ++y)
            std::memset(rows + static_cast<size_t>(y) * kSoftBufferPitch, 0x5A,
                        static_cast<size_t>(w) * 2);
    };
    std::vector<double> drawUs, presentUs, fillUs, ratios;
    for (auto _ : state) {
        // Each iteration times one slice of each of the three, so a draw, its present and the fill
        // are measured close together.
        drawUs.push_back(benchalt::TimeSlice(draw, 4));
        presentUs.push_back(benchalt::TimeSlice(present, 4));
        fillUs.push_back(benchalt::TimeSlice(fill, 4));
        // The per-iteration ratio is draw minus present over fill; an iteration with a zero fill
        // time adds no ratio.
        if (fillUs.back() > 0) ratios.push_back((drawUs.back() - presentUs.back()) / fillUs.back());
    }
    const double pixels = double(w) * h;
    const double ratio = benchalt::Median(ratios);
    // Medians in microseconds, times 1000 for nanoseconds, over the pixel count. At 640 x 480,
    // 1,200 us drawing less 200 us presenting is 1,000,000 ns over 307,200 pixels, about 3.3 ns a
    // pixel.
    state.counters["ns/pixel"] =
        (benchalt::Median(drawUs) - benchalt::Median(presentUs)) * 1000 / pixels;
    state.counters["memset ns/pixel"] = benchalt::Median(fillUs) * 1000 / pixels;
    state.counters["vs memset"] = ratio;
    // Half the interquartile range of the ratios over their median: quartiles of 1.8 and 2.2
    // around 2.0 give 0.1, about 10 percent either way.
    state.counters["noise"] =
        ratio > 0 ? (benchalt::Quartile(ratios, 3) - benchalt::Quartile(ratios, 1)) / (2 * ratio)
                  : 0;
}
BENCHMARK(BM_TexturedQuad)->Args({640, 480})->Args({800, 600});

void BM_SetUpPerPolygon(benchmark::State& state) {
    Scene scene(640, 480);
    DisplayList list;
    std::vector<WorldPolygon> polygons(2000, kQuadPolygon);
    for (auto _ : state) {
        // Building the list is paused out, so only SetUpPolygons is timed. The squares are 9
        // pixels wide on a 10-pixel grid, 60 to a row, so polygon 61 sits at (10, 10) and the last
        // row is at y = 330, all inside 640 x 480.
        state.PauseTiming();
        list.Clear();
        for (int i = 0; i < 2000; ++i) {
            const float x = float(i % 60) * 10, y = float(i / 60) * 10;
            list.first[i] = list.vertexCount;
            list.count[i] = 4;
            list.polygons[i] = &polygons[i];
            const float corners[4][2] = {{x, y}, {x + 9, y}, {x + 9, y + 9}, {x, y + 9}};
            for (const auto& c : corners) {
                ScreenVertex& v = list.vertices[list.vertexCount++];
                v = ScreenVertex{};
                v.sx = c[0];
                v.sy = c[1];
                v.rhw = 1;
            }
        }
        list.polygonCount = 2000;
        state.ResumeTiming();
        scene.raster->SetUpPolygons(list);
        benchmark::ClobberMemory();
    }
    // kIsRate turns 2000 polygons per iteration into polygons per second, and kInvert turns that
    // into seconds per polygon, printed with an SI prefix.
    state.counters["ns/polygon"] =
        benchmark::Counter(2000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetUpPerPolygon);

void BM_RoomFrameStages(benchmark::State& state) {
    Scene scene(640, 480);
    if (!scene.world) {
        state.SkipWithError("no world");
        return;
    }
    Camera camera;
    // The camera is posed once and never moves, so every iteration draws the same view.
    camera.ResetToPosition(1, 0, -2);
    camera.Yaw(0.6f);
    camera.Pitch(0.2f);
    double visibility = 0, transform = 0, draw = 0, flip = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        camera.BeginFrame();
        float x, y, z;
        // The software path culls from the camera's culling origin, while RoomFrame<true> uses its
        // position instead.
        camera.GetCullingOrigin(&x, &y, &z);
        scene.world->UpdateObjects(x, y, z);
        scene.world->UpdateZoneVisibility();
        const int32_t n = scene.world->CollectVisiblePolygons(x, y, z, camera.WorldPlanes());
        const auto t1 = std::chrono::steady_clock::now();
        camera.TransformAndClipSoftware(VisibleGeometry::Of(scene.world->Bsp()), n,
                                        scene.world->VisiblePolygons().data());
        const auto t2 = std::chrono::steady_clock::now();
        (void)scene.raster->BeginFrame();
        // This is timed together with the draw, hence the counter name draw+present; the flip is
        // its own stage.
        benchmark::DoNotOptimize(scene.raster->DrawPolygons(camera.List()));
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.raster->Flip());
        const auto t4 = std::chrono::steady_clock::now();
        visibility += std::chrono::duration<double, std::micro>(t1 - t0).count();
        transform += std::chrono::duration<double, std::micro>(t2 - t1).count();
        draw += std::chrono::duration<double, std::micro>(t3 - t2).count();
        flip += std::chrono::duration<double, std::micro>(t4 - t3).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["visibility us"] = visibility / n;
    state.counters["transform us"] = transform / n;
    state.counters["draw+present us"] = draw / n;
    state.counters["flip us"] = flip / n;
}
BENCHMARK(BM_RoomFrameStages);

// The reference 3D device (the device rasterizer on the headless display driver) drawing the
// same room frame as the software rasterizer, each frame whole: visibility, transform, drawing
// and the flip. "ratio" is the device's frame time over the software rasterizer's, in
// alternated slices (lower is better).
struct DeviceScene {
    DeviceScene() {
        // These globals are set before anything else is built, and the destructor sets
        // gnRasterMode to -1.
        gnRasterMode = 0;
        gMipMapping = 0;
        gColorKeyHigh = 0;
        plat::DisplayDriverConfig driver;
        driver.hardwareCaps.caps = plat::DDCAPS_3D;
        driver.hardwareCaps.caps2 = plat::DDCAPS2_NONLOCALVIDMEM;
        driver.hardwareCaps.surfaceCaps.caps = plat::DDSCAPS_MIPMAP;
        driver.videoMemory = {8u << 20, 6u << 20, 16u << 20, 12u << 20};
        drivers = std::make_unique<plat::ScopedDisplayDrivers>(
            std::vector<plat::DisplayDriverConfig>{driver});
        const DriverCriterion any[] = {{1, nullptr, 1}};
        const auto window = reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(0x1234));
        // Any failed step returns with raster null, which BM_DeviceRoomFrame checks.
        if (video.Init(window, any, 1, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3) !=
                plat::DD_OK ||
            video.SetDisplayMode(640, 480, 16, 0, 0) != plat::DD_OK ||
            video.CreatePrimarySurface(nullptr, 0x11) != plat::DD_OK)
            return;
        raster = std::make_unique<RasterizerD3D>(&video, kDeviceAgp, 64u << 20);
        if (raster->Init() != 0) {
            raster.reset();
            return;
        }
        // Loads the world by the name Scene writes; BM_DeviceRoomFrame builds its Scene first.
        world = World::Load("ROOM", 1 << 22, 0, false);
        uint32_t handle = 0;
        if (world) (void)raster->LoadLibraryTexture(world.get(), 0, &handle);
    }
    ~DeviceScene() {
        // The rasterizer is released before the world. Member order alone would do the reverse,
        // since the world is declared last and would go first.
        raster.reset();
        world.reset();
        gnRasterMode = -1;
    }
    std::unique_ptr<plat::ScopedDisplayDrivers> drivers;
    DDVideo video;
    std::unique_ptr<RasterizerD3D> raster;
    std::unique_ptr<World> world;
};

// The two paths differ only in the camera point used for culling and in which transform-and-clip
// the camera runs; kHardware picks them at compile time.
template <bool kHardware>
void RoomFrame(World& world, Rasterizer& raster, Camera& camera) {
    camera.BeginFrame();
    float x, y, z;
    if (kHardware)
        camera.GetPosition(&x, &y, &z);
    else
        camera.GetCullingOrigin(&x, &y, &z);
    world.UpdateObjects(x, y, z);
    world.UpdateZoneVisibility();
    const int32_t n = world.CollectVisiblePolygons(x, y, z, camera.WorldPlanes());
    if (kHardware)
        camera.TransformAndClipHardware(VisibleGeometry::Of(world.Bsp()), n,
                                        world.VisiblePolygons().data());
    else
        camera.TransformAndClipSoftware(VisibleGeometry::Of(world.Bsp()), n,
                                        world.VisiblePolygons().data());
    (void)raster.BeginFrame();
    benchmark::DoNotOptimize(raster.DrawPolygons(camera.List()));
    benchmark::DoNotOptimize(raster.Flip());
}

void BM_DeviceRoomFrame(benchmark::State& state) {
    // The software Scene is built before the DeviceScene. Each renderer has its own camera, so
    // neither sees the other's camera state from frame to frame; both start from the pose
    // BM_RoomFrameStages uses.
    Scene soft(640, 480);
    DeviceScene device;
    if (!soft.world || !device.world || !device.raster) {
        state.SkipWithError("no world or no device");
        return;
    }
    Camera softCamera, deviceCamera;
    for (Camera* c : {&softCamera, &deviceCamera}) {
        c->ResetToPosition(1, 0, -2);
        c->Yaw(0.6f);
        c->Pitch(0.2f);
    }
    benchalt::Alternate(
        state, [&] { RoomFrame<false>(*soft.world, *soft.raster, softCamera); },
        [&] { RoomFrame<true>(*device.world, *device.raster, deviceCamera); }, 2, "soft", "device");
}
BENCHMARK(BM_DeviceRoomFrame);

}  // namespace
