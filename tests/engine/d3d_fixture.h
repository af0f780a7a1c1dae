// A display with a flip chain on the reference 3-D device for the device rasterizer's tests, a
// call log shared with the device, and worlds whose textures the tests design.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "engine/rasterizer_d3d.h"
#include "engine/view_switches.h"
#include "engine/world.h"
#include "platform/debug_output.h"
#include "platform/display_surfaces.h"
#include "platform/headless_backend.h"
#include "tests/engine/world_fixture.h"
#include "windows/dd_video.h"

namespace d3dtest {

inline plat::HWND FakeWindow() {
    return reinterpret_cast<plat::HWND>(static_cast<uintptr_t>(0x1234));
}

// A driver with 3-D hardware, AGP memory and mip maps.
inline plat::DisplayDriverConfig Driver() {
    plat::DisplayDriverConfig driver;
    driver.hardwareCaps.caps = plat::DDCAPS_3D;
    driver.hardwareCaps.caps2 = plat::DDCAPS2_NONLOCALVIDMEM;
    driver.hardwareCaps.surfaceCaps.caps = plat::DDSCAPS_MIPMAP;
    driver.videoMemory = {8u << 20, 6u << 20, 16u << 20, 12u << 20};
    return driver;
}

// Texture image whose palette entry i is (8i, 255 - 8i, 4i) for i < 32, all texels 'index'.
inline testkit::MapImage SolidImage(int width, int height, uint8_t index = 1, int flags = 0) {
    testkit::MapImage image;
    image.width = width;
    image.height = height;
    image.flags = flags;
    for (int i = 0; i < 32; ++i) {
        image.palette[4 * i] = static_cast<uint8_t>(8 * i);
        image.palette[4 * i + 1] = static_cast<uint8_t>(255 - 8 * i);
        image.palette[4 * i + 2] = static_cast<uint8_t>(4 * i);
    }
    image.indices.assign(static_cast<size_t>(width) * height, index);
    return image;
}

class D3DTest : public ::testing::Test {
protected:
    D3DTest() {
        gnRasterMode = 0;
        gMipMapping = 0;
        gColorKeyHigh = 0;
    }
    ~D3DTest() override {
        raster_.reset();
        world_.reset();
        video_.reset();
        drivers_.reset();
        gnRasterMode = -1;
        gMipMapping = 0;
        gColorKeyHigh = 0;
    }

    // A 640 x 480 x 16 display on 'driver' and a rasterizer of that device mode, not yet Init.
    void Make(int32_t deviceMode, plat::DisplayDriverConfig driver = Driver()) {
        raster_.reset();
        video_.reset();
        drivers_.reset();
        calls_ = std::make_shared<plat::Direct3DCalls>();
        driver.direct3d.calls = calls_;
        drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(
            std::vector<plat::DisplayDriverConfig>{driver});
        video_ = std::make_unique<DDVideo>();
        const DriverCriterion any[] = {{1, nullptr, 1}};
        ASSERT_EQ(
            video_->Init(FakeWindow(), any, 1, plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3),
            plat::DD_OK);
        ASSERT_EQ(video_->SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
        ASSERT_EQ(video_->CreatePrimarySurface(nullptr, 0x11), plat::DD_OK);
        raster_ = std::make_unique<RasterizerD3D>(video_.get(), deviceMode, 64u << 20);
    }
    // Make, then Init, which must succeed.
    void Start(int32_t deviceMode, plat::DisplayDriverConfig driver = Driver()) {
        Make(deviceMode, std::move(driver));
        ASSERT_EQ(raster_->Init(), 0) << raster_->LastErrorText();
    }

    plat::DisplayDevice* Display() const { return plat::AsDisplayDevice(video_->directDraw); }
    plat::DisplaySurface* Back() const { return plat::AsDisplaySurface(video_->backBufferSurface); }
    uint16_t BackPixel(int x, int y) const {
        const uint8_t* p = Back()->Memory() + static_cast<size_t>(y) * Back()->Pitch() + 2 * x;
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }

    // A box room whose textures are 'images' (texture i uses image i), loaded with these flags.
    void LoadWorld(const std::vector<testkit::MapImage>& images, uint32_t flags = 0,
                   std::vector<testkit::MapTexture> textures = {}) {
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.map->images = images;
        if (textures.empty()) {
            textures.assign(images.size(), testkit::MapTexture{});
            for (size_t i = 0; i < images.size(); ++i)
                textures[i].images[0] = static_cast<int32_t>(i);
        }
        room.map->textures = textures;
        room.map->priority.clear();
        for (size_t i = 0; i < textures.size(); ++i)
            room.map->priority.push_back(static_cast<int32_t>(i));
        room.xyz->textureCount = static_cast<int32_t>(textures.size());
        enginetest::PutWorld(drive_, room, "", "ROOM");
        world_ = World::Load("ROOM", 1 << 22, flags, gMipMapping == 1);
        ASSERT_NE(world_, nullptr);
    }
    // Loads textures 0 .. count - 1 of the world.
    std::vector<uint32_t> LoadTextures(int count) {
        std::vector<uint32_t> handles;
        for (int i = 0; i < count; ++i) {
            uint32_t handle = 0;
            EXPECT_EQ(raster_->LoadLibraryTexture(world_.get(), i, &handle), 0)
                << raster_->LastErrorText();
            handles.push_back(handle);
        }
        return handles;
    }

    // Appends a polygon of texture 'texture' with the given screen corners (x, y) and texture
    // coordinates, depth 0.5, rhw 1, white.
    void Add(std::vector<std::array<float, 4>> corners, int16_t texture = 0) {
        WorldPolygon& p = polygons_.emplace_back();
        p.cornerCount = static_cast<int16_t>(corners.size());
        p.textureIndex = texture;
        DisplayList& l = list_;
        l.first[l.polygonCount] = l.vertexCount;
        l.count[l.polygonCount] = static_cast<int32_t>(corners.size());
        l.polygons[l.polygonCount] = &p;
        ++l.polygonCount;
        for (const auto& c : corners) {
            ScreenVertex& v = l.vertices[l.vertexCount++];
            v = ScreenVertex{};
            v.sx = c[0];
            v.sy = c[1];
            v.sz = 0.5f;
            v.rhw = 1;
            v.colour = 0xFFFFFFFF;
            v.specular = 0xFF000000;
            v.u = c[2];
            v.v = c[3];
        }
    }
    // A clockwise quad x0..x1, y0..y1 with the whole texture on it.
    void AddQuad(float x0, float y0, float x1, float y1, int16_t texture = 0) {
        Add({{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}}, texture);
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
    std::shared_ptr<plat::Direct3DCalls> calls_;
    std::unique_ptr<plat::ScopedDisplayDrivers> drivers_;
    std::unique_ptr<DDVideo> video_;
    std::unique_ptr<RasterizerD3D> raster_;
    std::unique_ptr<World> world_;
    DisplayList list_;
    std::vector<WorldPolygon> polygons_ = [] {
        std::vector<WorldPolygon> v;
        v.reserve(kDisplayListPolygons);
        return v;
    }();
};

}  // namespace d3dtest
