#include "engine/world.h"

#include <algorithm>
#include <optional>

#include "core/debug_log.h"
#include "engine/world_files.h"

std::unique_ptr<World> World::Load(std::string_view stem, int32_t textureBudget,
                                   uint32_t textureFlags, bool mipmapped) {
    std::unique_ptr<World> world(new World());
    World& w = *world;
    w.stem_ = std::string(stem);
    w.squareTextures_ = (textureFlags & kTextureFlagSquare) != 0;
    w.textureFormat_ = static_cast<int>(textureFlags & kTextureFormatMask);
    if (w.textureFormat_ == 6) w.textureFormat_ = kTextureFormatRgb565;
    w.maxTextureSide_ = (textureFlags & kTextureFlagMaxSide256) ? 256 : 512;
    w.textureBudget_ = textureBudget;
    w.mipmapped_ = mipmapped;

    if (!w.LoadGeometry(WorldFileName(stem, ".XYZ"))) return nullptr;

    static bool told = false;
    if (!told) {
        told = true;
        DebugPrint(1,
                   "not built yet: world zones, BSP tree, texture library, animated "
                   "textures, sound sources, collision sets and stairs");
    }

    w.hiddenIds_.Resize(w.geometry_.idCount);
    w.visibleIds_.Resize(w.geometry_.idCount);
    return world;
}

World::~World() = default;

bool World::LoadGeometry(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes || bytes->empty()) {
        // The geometry is optional: the world is then the BSP architecture alone.
        DebugPrint(2, "World: no geometry file %s", path.c_str());
        return true;
    }
    if (!ParseGeometryFile(*bytes, geometry_)) {
        DebugPrint(1, "World: cannot load %s", path.c_str());
        return false;
    }
    players_.clear();
    players_.reserve(geometry_.moving.size());
    for (MovingObject& m : geometry_.moving)
        players_.emplace_back(&m);
    return true;
}

const WorldObject& World::Object(int32_t n) const {
    return n < StaticCount() ? geometry_.statics[n] : geometry_.moving[n - StaticCount()].object;
}

void World::SetGamma(int index) {
    gamma_ = std::clamp(index, 0, kBrightnessTableCount - 1);
}

int World::NextGamma() {
    gamma_ = gamma_ >= kBrightnessTableCount - 1 ? 0 : gamma_ + 1;
    return gamma_;
}

int32_t World::MovingNumber(int32_t id) const {
    const int32_t n = id - geometry_.firstObjectId - StaticCount();
    return n >= 0 && n < MovingCount() ? n : -1;
}

void World::StartObjectPath(int32_t id, int32_t key) {
    const int32_t n = MovingNumber(id);
    if (n >= 0) players_[n].Start(key);
}

int World::IsObjectMoving(int32_t id) const {
    const int32_t n = MovingNumber(id);
    return n >= 0 && players_[n].IsRunning() ? 1 : 0;
}

void World::StopObjectPath(int32_t id) {
    const int32_t n = MovingNumber(id);
    if (n >= 0) players_[n].Stop();
}

int32_t World::GetObjectKeyCount(int32_t id) const {
    const int32_t n = MovingNumber(id);
    return n >= 0 ? players_[n].GetKeyCount() : -1;
}

int32_t World::GetObjectKey(int32_t id) const {
    const int32_t n = MovingNumber(id);
    return n >= 0 ? players_[n].GetKey() : -1;
}

void World::SetObjectKey(int32_t id, int32_t key) {
    const int32_t n = MovingNumber(id);
    if (n >= 0) players_[n].SetKey(key);
}

void World::SetObjectPathDuration(int32_t id, uint32_t ms) {
    const int32_t n = MovingNumber(id);
    if (n >= 0) players_[n].SetDuration(ms);
}

void World::GetObjectPosition(int32_t id, float* x, float* y, float* z) const {
    const int32_t n = MovingNumber(id);
    if (n < 0) return;
    Vector3 p;
    players_[n].GetPosition(&p);
    if (x) *x = p.x;
    if (y) *y = p.y;
    if (z) *z = p.z;
}
