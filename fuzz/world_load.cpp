// A room's world files loaded together: the input is a bundle (testkit/file_bundle.h) of the
// .XYZ, .BSP, .GZA, .MAP, .ATM, .SND, .CLS and .STR files (an empty one is not written), loaded
// by World::Load as a room is, so that each file is read against the counts of the others (ids,
// textures, vertices, zones). A world that loads is then used: its objects placed and moved, the
// visible polygons collected from a few eyes, zones switched, every texture and animation frame
// read, the sound sources, collision sets and stairs walked.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/world.h"
#include "fuzz/fuzz_support.h"
#include "platform/backend.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "testkit/file_bundle.h"

namespace {

constexpr const char* kExtensions[] = {".XYZ", ".BSP", ".GZA", ".MAP",
                                       ".ATM", ".SND", ".CLS", ".STR"};
constexpr size_t kFileCount = sizeof kExtensions / sizeof kExtensions[0];

void UseWorld(World& world, uint32_t flags) {
    FrustumPlane planes[5];
    for (FrustumPlane& p : planes)
        p = {{0, 0, 0}, -1e6f};
    const float eyes[3][3] = {{0, 0, 0}, {3, 1, -2}, {-50, 7, 11}};
    for (int32_t n = 0; n < world.MovingCount() && n < 8; ++n) {
        const int32_t id = world.FirstObjectId() + world.StaticCount() + n;
        world.StartObjectPath(id, 1);
        world.SetObjectPathDuration(id, 500);
        float x, y, z;
        world.GetObjectPosition(id, &x, &y, &z);
    }
    for (int32_t zone = 0; zone < world.GetZoneCount() && zone < 16; ++zone)
        world.SetZoneFlag(zone, zone & 1);
    for (const auto& eye : eyes) {
        world.UpdateObjects(eye[0], eye[1], eye[2]);
        world.UpdateZoneVisibility();
        world.CollectVisiblePolygons(eye[0], eye[1], eye[2], planes);
        world.ResetPlacement();
    }
    // Textures at the first two levels, in the format the flags chose.
    std::vector<uint8_t> palette(kTexturePaletteSize), pixels(512 * 512);
    std::vector<uint16_t> pixels16(512 * 512);
    for (int32_t t = 0; t < world.TextureCount() && t < 8; ++t)
        for (int32_t level = 0; level < 2; ++level) {
            if (flags & kTextureFormatMask)
                world.ReadTextureImage16(t, level, pixels16, 1024);
            else
                world.ReadTextureImage(t, level, palette, pixels, 512);
        }
    for (int32_t n = 0; n < world.AnimTextureCount() && n < 8; ++n)
        (void)world.GetAnimTexture(n);
    for (int32_t n = 0; n < world.SoundSourceCount() && n < 16; ++n)
        (void)world.GetSoundSource(n);
    for (float key : {0.0f, 1.0f, 1000.0f}) {
        world.SelectCollisionSet(key);
        (void)world.CurrentCollisionSet();
    }
    for (int32_t group = 0; group < 4; ++group) {
        world.SetCollisionGroup(group, group & 1);
        (void)world.GetCollisionGroup(group);
    }
    world.NextGamma();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)ready;
    static plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    const std::vector<std::vector<uint8_t>> files =
        testkit::UnpackFileBundle(data, size, kFileCount);
    for (size_t i = 0; i < kFileCount; ++i) {
        const std::string name = std::string("ROOM") + kExtensions[i];
        if (files[i].empty()) {
            std::error_code ignored;
            std::filesystem::remove(fuzz::Temp().Path() / name, ignored);
        } else {
            fuzz::Temp().Put(name, files[i].data(), files[i].size());
        }
    }
    // The last byte picks the texture flags (square, format, largest side) and mipmaps.
    const uint8_t choice = size > 0 ? data[size - 1] : 0;
    const uint32_t flags = choice & 0x0F;
    std::unique_ptr<World> world = World::Load("C:\\ROOM", 1 << 18, flags, (choice & 0x10) != 0);
    if (world) UseWorld(*world, flags);
    return 0;
}
