// A display for the software rasterizer's tests: a primary surface with one attached back buffer
// in memory, injectable lock and flip results, and a world whose textures the tests design.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/rasterizer_soft.h"
#include "engine/world.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "tests/engine/world_fixture.h"
#include "windows/dd_video.h"

namespace softtest {

// A 16-bit surface in memory. Lock consumes one queued result per call, and each counter records
// how often its method ran.
class TestSurface : public plat::IDirectDrawSurface {
public:
    TestSurface(int width, int height) : width_(width), height_(height) {
        pixels.assign(static_cast<size_t>(width) * height, 0);
    }
    plat::HRESULT GetSurfaceDesc(plat::DDSURFACEDESC* desc) override {
        desc->width = static_cast<uint32_t>(width_);
        desc->height = static_cast<uint32_t>(height_);
        // The pitch is exactly two bytes a pixel, so At can index y × width + x with no padding.
        desc->pitch = 2 * width_;
        desc->bitCount = 16;
        return plat::DD_OK;
    }
    plat::HRESULT Lock(plat::DDSURFACEDESC* desc, uint32_t flags) override {
        // Flags are recorded even for a lock that then fails.
        lockFlags.push_back(flags);
        if (!lockResults.empty()) {
            const plat::HRESULT r = lockResults.front();
            lockResults.pop_front();
            // A queued failure returns before the description is filled or the lock counted. An
            // empty queue or a queued DD_OK locks normally.
            if (r != plat::DD_OK) return r;
        }
        GetSurfaceDesc(desc);
        desc->surface = pixels.data();
        ++locks;
        return plat::DD_OK;
    }
    // Unlock only counts; it does not check that a lock is held.
    plat::HRESULT Unlock(void*) override {
        ++unlocks;
        return plat::DD_OK;
    }
    plat::HRESULT GetAttachedSurface(plat::DDSCAPS*, plat::IDirectDrawSurface** out) override {
        // With no attached surface, *out is not written.
        if (!attached) return plat::DDERR_NOTFOUND;
        *out = attached;
        return plat::DD_OK;
    }
    plat::HRESULT Flip(plat::IDirectDrawSurface*, uint32_t) override {
        ++flips;
        return flipResult;
    }
    // Never reports the surface lost; only counts the check.
    plat::HRESULT IsLost() override {
        ++lostChecks;
        return plat::DD_OK;
    }
    plat::HRESULT Restore() override {
        ++restores;
        return restoreResult;
    }

    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width_ + x]; }

    std::vector<uint16_t> pixels;
    std::deque<plat::HRESULT> lockResults;
    std::vector<uint32_t> lockFlags;
    plat::HRESULT flipResult = plat::DD_OK;
    plat::HRESULT restoreResult = plat::DD_OK;
    plat::IDirectDrawSurface* attached = nullptr;
    int locks = 0, unlocks = 0, flips = 0, lostChecks = 0, restores = 0;

private:
    int width_, height_;
};

// Palette entry i of the test textures is red 8 x i (i < 32), so the 5-bit red of a drawn pixel
// names its texel.
inline testkit::MapImage RedRampImage(int width, int height, int flags = 0) {
    testkit::MapImage image;
    image.width = width;
    image.height = height;
    image.flags = flags;
    for (int i = 0; i < 32; ++i)
        image.palette[4 * i] = static_cast<uint8_t>(8 * i);
    image.indices.assign(static_cast<size_t>(width) * height, 1);
    return image;
}

class SoftTest : public ::testing::Test {
protected:
    explicit SoftTest(int width = 640, int height = 480, bool rgb565 = true)
        : primary_(width, height), back_(width, height) {
        // GetAttachedSurface on the primary answers with back_.
        primary_.attached = &back_;
        video_.primarySurface = &primary_;
        video_.swapKnown = 1;
        // RGB565 puts red in the top five bits; the 555 layout shifts red and green down one bit,
        // and blue is the same in both.
        video_.redMask = rgb565 ? 0xF800 : 0x7C00;
        video_.greenMask = rgb565 ? 0x07E0 : 0x03E0;
        video_.blueMask = 0x001F;
        // 64u << 20 is 64 MiB.
        raster_ = std::make_unique<RasterizerSoft>(&video_, 3, 64u << 20);
    }
    ~SoftTest() override {
        // The rasterizer is destroyed here in the body, before world_ and the surfaces it uses.
        // The video's surface pointers are then cleared before video_ itself is destroyed.
        raster_.reset();
        video_.primarySurface = nullptr;
        video_.backBufferSurface = nullptr;
    }

    // Loads a world whose textures are 'images' (texture i uses image i) and every texture of it.
    void LoadTextures(const std::vector<testkit::MapImage>& images) {
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.map->images = images;
        room.map->textures.assign(images.size(), testkit::MapTexture{});
        room.map->priority.clear();
        for (size_t i = 0; i < images.size(); ++i) {
            // Texture i shows image i, and the priority list names every texture in order.
            room.map->textures[i].images[0] = static_cast<int32_t>(i);
            room.map->priority.push_back(static_cast<int32_t>(i));
        }
        // The texture count has to match the images for the load to take all of them.
        room.xyz->textureCount = static_cast<int32_t>(images.size());
        enginetest::PutWorld(drive_, room, "", "ROOM");
        world_ = World::Load("ROOM", 1 << 22, 0, false);
        ASSERT_NE(world_, nullptr);
        for (size_t i = 0; i < images.size(); ++i) {
            // The 99 proves LoadLibraryTexture wrote the handle. Handle i equals index i only when
            // textures load in order into a rasterizer holding none.
            uint32_t handle = 99;
            ASSERT_EQ(raster_->LoadLibraryTexture(world_.get(), static_cast<int32_t>(i), &handle),
                      0);
            ASSERT_EQ(handle, i);
        }
    }

    // Appends a polygon of texture 'texture' with the given screen corners and texture
    // coordinates, rhw 1.
    void Add(std::vector<std::array<float, 4>> corners, int16_t texture = 0) {
        WorldPolygon& p = polygons_.emplace_back();
        p.cornerCount = static_cast<int16_t>(corners.size());
        p.textureIndex = texture;
        DisplayList& l = list_;
        // first and count locate the polygon's corners in the shared vertex array; vertexCount
        // advances as they are written.
        l.first[l.polygonCount] = l.vertexCount;
        l.count[l.polygonCount] = static_cast<int32_t>(corners.size());
        ++l.polygonCount;
        for (const auto& c : corners) {
            ScreenVertex& v = l.vertices[l.vertexCount++];
            // Resetting each vertex first keeps values from an earlier use of the slot out of the
            // new polygon.
            v = ScreenVertex{};
            v.sx = c[0];
            v.sy = c[1];
            v.rhw = 1;
            v.u = c[2];
            v.v = c[3];
        }
        // Polygon references are taken once the vector stops growing.
        for (int32_t i = 0; i < l.polygonCount; ++i)
            l.polygons[i] = &polygons_[static_cast<size_t>(i)];
    }
    void ClearList() {
        list_.Clear();
        polygons_.clear();
        // Restores the 8000-entry reserve, so pointers into polygons_ stay valid while it grows.
        polygons_.reserve(8000);
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
    TestSurface primary_;
    TestSurface back_;
    DDVideo video_;
    std::unique_ptr<RasterizerSoft> raster_;
    std::unique_ptr<World> world_;
    DisplayList list_;
    // Starts with room for 8000 polygons, so Add's pointers survive emplace_back up to that many.
    std::vector<WorldPolygon> polygons_ = [] {
        std::vector<WorldPolygon> v;
        v.reserve(8000);
        return v;
    }();
};

}  // namespace softtest
