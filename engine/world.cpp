/*
 * Builds a world from the files that share one stem, and runs its per-frame upkeep. Load reads the
 * geometry first, then the BSP, which takes its pool sizes and, without geometry, its id count
 * from it. Then come the zones, the texture library, the dropping of polygons with unusable
 * textures, the square-texture scaling, the optional animation, sound, collision and stair files,
 * and last the linking of animations to the library. Each frame UpdateObjects rolls the BSP back
 * and places objects again through two order buffers that swap roles, and UpdateZoneVisibility
 * merges zone results with the hidden ids. A damaged optional file is reported to the player, and
 * loading goes on without what it holds.
 */
#include "engine/world.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "engine/world_files.h"

namespace {

// A world file that is there but cannot be used leaves the room without what it holds (its
// sounds, its walls, its stairs): the player is told which.
void NoteDamagedWorldFile(const std::string& path) {
    NoteFileFault(FileFault::kNotRead, path, FaultReason::kDamaged);
}

}  // namespace

std::unique_ptr<World> World::Load(std::string_view stem, int32_t textureBudget,
                                   uint32_t textureFlags, bool mipmapped) {
    std::unique_ptr<World> world(new World());
    World& w = *world;
    w.stem_ = std::string(stem);
    // The flags are decoded before any file is read, because ReadAnimTextures passes the texture
    // format to its parser and Load tests squareTextures_.
    w.SetTextureFlags(textureFlags);
    w.textureBudget_ = textureBudget;
    w.mipmapped_ = mipmapped;

    // A missing or empty geometry file still succeeds; only one that fails to parse stops the
    // load.
    if (!w.LoadGeometry(WorldFileName(stem, ".XYZ"))) return nullptr;

    // The BSP must follow the geometry: it sizes its pools from the geometry's counts, and without
    // geometry it sets the id count itself.
    if (!w.ReadBsp(WorldFileName(stem, ".BSP"))) return nullptr;
    // Zones are combined with id sets of the geometry's size, so they come after it is known.
    std::optional<std::vector<uint8_t>> zones = ReadWholeWorldFile(WorldFileName(stem, ".GZA"));
    // The zones count as present only when the file is there and parses against the id count just
    // fixed.
    w.zonesPresent_ = zones && w.zones_.Parse(*zones, w.geometry_.idCount);
    // An absent zone file is silent; one that is there but will not parse is reported.
    if (zones && !w.zonesPresent_) NoteDamagedWorldFile(WorldFileName(stem, ".GZA"));
    // Without a geometry file the library's own texture count is used.
    if (!w.library_.Open(WorldFileName(stem, ".MAP"), textureBudget, mipmapped,
                         w.TextureOptionsOf(textureFlags),
                         w.geometryRead_ ? w.geometry_.textureCount : -1)) {
        DebugPrint(1, "World: %s has no usable texture library\n", w.stem_.c_str());
        const std::string library = WorldFileName(stem, ".MAP");
        // A missing library is only logged, and any other read fault is reported. Loading goes on
        // either way: with no tables kept, the next step finds no texture usable and drops every
        // polygon.
        if (const FaultReason why = ReadFaultOf(library); why != FaultReason::kMissing)
            NoteFileFault(FileFault::kNotRead, library, why);
    }
    w.DropPolygonsWithoutTexture();
    if (w.squareTextures_) w.PrepareHardwareTextures();
    w.ReadAnimTextures(WorldFileName(stem, ".ATM"));
    w.ReadSoundSources(WorldFileName(stem, ".SND"));
    w.ReadCollision(WorldFileName(stem, ".CLS"));
    w.ReadStairs(WorldFileName(stem, ".STR"));

    // The id sets are sized only now, to the id count that the geometry or the BSP gave.
    w.hiddenIds_.Resize(w.geometry_.idCount);
    w.visibleIds_.Resize(w.geometry_.idCount);
    w.bsp_.SetVisibleIds(&w.visibleIds_);
    // Runs last, because it reads the library's image table and needs the animations already
    // parsed.
    w.LinkAnimTextures();
    return world;
}

World::~World() = default;

bool World::ReadBsp(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes) {
        DebugPrint(1, "World: no BSP file %s\n", path.c_str());
        return false;
    }
    if (!bsp_.Parse(*bytes)) return false;
    if (!geometryRead_) {
        // Without a geometry file the ids cover the BSP regions.
        int32_t largest = -1;
        for (const WorldPolygon& p : bsp_.polygons)
            largest = std::max(largest, p.ObjectId());
        // Example: BSP polygons whose largest object id is 41 give an id count of 42 and a first
        // object id of 42, so no BSP id falls in the object range. With no polygons the count is
        // 0.
        geometry_.idCount = largest + 1;
        geometry_.firstObjectId = geometry_.idCount;
    }
    bsp_.SizePools(geometry_.vertexCount, geometry_.cornerCount, geometry_.polygonCount,
                   geometry_.StaticCount());
    // Both order buffers hold one slot per moving object; buffer 0 starts as 0, 1, 2 and so on,
    // and UpdateObjects swaps between them.
    orders_[0].resize(MovingCount());
    orders_[1].resize(MovingCount());
    for (int32_t n = 0; n < MovingCount(); ++n)
        orders_[0][n] = n;
    selector_ = 0;
    // With nothing baked, the first update places every moving object.
    bakedCount_ = 0;
    // The counts of the bare tree, before any object is placed; UpdateObjects rolls back to them
    // when nothing is left to re-place.
    baseState_ = bsp_.Counts();
    farDistance_ = bsp_.FarDistance();
    return true;
}

// A polygon naming a texture the library cannot give is drawn by neither rasterizer, rather than
// one drawing it black and the other white; its texture becomes kNoTexture, which the walk skips.
void World::DropPolygonsWithoutTexture() {
    // Only the first eight dropped polygons are named; a single total line follows when there are
    // more.
    constexpr int kLinesNamed = 8;
    int dropped = 0;
    auto check = [&](WorldPolygon& p, const char* kind, size_t n) {
        if (library_.Usable(p.textureIndex)) return;
        if (dropped < kLinesNamed)
            DebugPrint(1,
                       "World: %s polygon %d names texture %d, which the library of %d cannot "
                       "give: not drawn\n",
                       kind, static_cast<int>(n), p.textureIndex, library_.TextureCount());
        ++dropped;
        p.textureIndex = kNoTexture;
    };
    for (size_t n = 0; n < bsp_.polygons.size(); ++n)
        check(bsp_.polygons[n], "BSP", n);
    for (size_t n = 0; n < geometry_.polygons.size(); ++n)
        check(geometry_.polygons[n], "object", n);
    if (dropped > kLinesNamed)
        DebugPrint(1, "World: %s: %d polygons in all are not drawn\n", stem_.c_str(), dropped);
}

void World::ReadAnimTextures(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes) return;
    anims_ = AnimTextureSet::Parse(std::move(*bytes), textureFormat_);
    if (!anims_) {
        DebugPrint(1, "World: %s is damaged: no animated textures\n", path.c_str());
        NoteDamagedWorldFile(path);
    }
}

void World::LinkAnimTextures() {
    if (!anims_) return;
    const std::vector<TextureImage>& images = library_.Images();
    for (const TextureRecord& t : library_.Textures()) {
        if (!t.usable) continue;
        // Only the level-0 image decides whether a texture is animated and which animation it
        // shows.
        const TextureImage& image = images[static_cast<size_t>(t.images[0])];
        if (!(image.flags & kImageAnimated)) continue;
        AnimTexture* a = anims_->Get(image.animNumber);
        if (!a) {
            DebugPrint(1, "World: a texture shows animation %d of %d\n", image.animNumber,
                       anims_->Count());
            continue;
        }
        // The pixel size stays the one the world's texture format gave.
        a->flags_ |= image.flags & ~kAnimDraws16;
    }
    // Every animation gets the library, including those no texture links to.
    for (AnimTexture& a : anims_->All())
        a.library_ = &library_;
}

void World::ReadSoundSources(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes) return;
    sounds_ = SoundSourceFile::Parse(std::move(*bytes));
    if (!sounds_) {
        DebugPrint(1, "World: %s is damaged: no sound sources\n", path.c_str());
        NoteDamagedWorldFile(path);
    }
}

void World::ReadCollision(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes) return;
    collision_ = CollisionData::Parse(*bytes);
    if (!collision_) {
        DebugPrint(1, "World: %s is damaged: no collision\n", path.c_str());
        NoteDamagedWorldFile(path);
    }
    // After a read the first set is current, or -1 when the file did not parse or holds no sets.
    currentSet_ = collision_ && collision_->SetCount() > 0 ? 0 : -1;
}

void World::ReadStairs(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes) return;
    stairs_ = StairData::Parse(*bytes);
    if (!stairs_) {
        DebugPrint(1, "World: %s is damaged: no stairs\n", path.c_str());
        NoteDamagedWorldFile(path);
    }
}

CollisionSet* World::CurrentCollisionSet() {
    return collision_ && currentSet_ >= 0 ? &collision_->Set(currentSet_) : nullptr;
}

void World::SelectCollisionSet(float key) {
    if (collision_) currentSet_ = collision_->FindSet(key);
}

int32_t World::GetCollisionGroup(int32_t group) const {
    // A world without collision, or a group out of range, reads as off.
    if (!collision_ || group < 0 || group >= collision_->GroupCount()) return kGroupOff;
    return collision_->Group(group).state;
}

void World::SetCollisionGroup(int32_t group, int32_t on) {
    if (!collision_) return;
    if (group < 0 || group >= collision_->GroupCount()) {
        DebugPrint(1, "World: collision group %d does not exist\n", group);
        return;
    }
    int32_t& state = collision_->Group(group).state;
    // Switching on a group that is off makes it pending, not on. A group that is already on or
    // pending takes the new value at once.
    if (on == 0)
        state = kGroupOff;
    else
        state = state != kGroupOff ? on : kGroupPending;
}

void World::PlaceMoving(const Vector3& eye, int32_t n) {
    MovingObject& m = geometry_.moving[n];
    bsp_.PlaceObject(eye, m.object, &m, geometry_.vertices, geometry_.texCoords, geometry_.polygons,
                     geometry_.corners);
}

void World::PlaceStatic(const Vector3& eye, int32_t n) {
    bsp_.PlaceObject(eye, geometry_.statics[n], nullptr, geometry_.vertices, geometry_.texCoords,
                     geometry_.polygons, geometry_.corners);
}

void World::UpdateObjects(float eyeX, float eyeY, float eyeZ) {
    const Vector3 eye{eyeX, eyeY, eyeZ};
    const int32_t count = MovingCount();
    // Reads this frame's order and writes the next into the other buffer, so the two never alias.
    const std::vector<int32_t>& current = orders_[selector_];
    selector_ ^= 1;
    std::vector<int32_t>& next = orders_[selector_];
    int32_t i = 0;
    // A leading run of stopped objects stays in the tree as baked last frame. bakedCount_ shrinks
    // to that run when a running object breaks it.
    if (bakedCount_ != 0) {
        // Objects that stand still keep their place in the tree up to the first running one.
        for (; i < count; ++i) {
            if (players_[current[i]].IsRunning()) break;
            next[i] = current[i];
        }
        if (i < count) bakedCount_ = i;
    }
    if (i < count) {
        // Example: order [0, 1, 2], where 1 runs and 0 and 2 stand, with some objects baked: i
        // stops at 1, the tree rolls back to object 1's saved state, 2 is placed and baked, then 1
        // advances and is placed, so the next order is [0, 2, 1].
        bsp_.RollBack(geometry_.moving[current[i]].saved);
        int32_t front = i, back = count;
        for (int32_t j = i; j < count; ++j) {
            const int32_t n = current[j];
            if (!players_[n].IsRunning()) {
                next[front++] = n;
                PlaceMoving(eye, n);
                ++bakedCount_;
            } else {
                // Running objects fill from the end of the buffer, so their order reverses each
                // frame, but they always come after every stopped one.
                next[--back] = n;
            }
        }
        for (int32_t j = back; j < count; ++j) {
            players_[next[j]].Advance();
            PlaceMoving(eye, next[j]);
        }
    } else {
        // Every moving object is baked, so only the last frame's statics are undone.
        bsp_.RollBack(baseState_);
    }
    // Taken after the moving objects and before the statics, so the next rollback removes the
    // statics, which are placed again each frame for the current eye.
    baseState_ = bsp_.Counts();
    for (int32_t n = 0; n < StaticCount(); ++n)
        PlaceStatic(eye, n);
}

void World::UpdateZoneVisibility() {
    if (zonesPresent_) zones_.Update();
    std::vector<uint32_t>& visible = visibleIds_.Words();
    const std::vector<uint32_t>& hidden = hiddenIds_.Words();
    for (size_t w = 0; w < visible.size(); ++w) {
        // Without zones every id is visible unless hidden. Example word: zone 1011, hidden 0010,
        // visible 1001.
        const uint32_t zone = zonesPresent_ ? zones_.Result().Words()[w] : ~0u;
        visible[w] = zone & ~hidden[w];
    }
}

int32_t World::CollectVisiblePolygons(float eyeX, float eyeY, float eyeZ,
                                      const FrustumPlane planes[5]) {
    return bsp_.CollectVisible(Vector3{eyeX, eyeY, eyeZ}, planes);
}

bool World::LoadGeometry(const std::string& path) {
    std::optional<std::vector<uint8_t>> bytes = ReadWholeWorldFile(path);
    if (!bytes || bytes->empty()) {
        // The geometry is optional: the world is then the BSP architecture alone.
        DebugPrint(2, "World: no geometry file %s\n", path.c_str());
        return true;
    }
    if (!ParseGeometryFile(*bytes, geometry_)) {
        DebugPrint(1, "World: cannot load %s\n", path.c_str());
        return false;
    }
    geometryRead_ = true;
    // Each player holds the address of its moving object, so geometry_.moving must not be resized
    // while the players exist.
    players_.clear();
    players_.reserve(geometry_.moving.size());
    for (MovingObject& m : geometry_.moving)
        players_.emplace_back(&m);
    return true;
}

void World::SetTextureFlags(uint32_t textureFlags) {
    squareTextures_ = (textureFlags & kTextureFlagSquare) != 0;
    textureFormat_ = static_cast<int>(textureFlags & kTextureFormatMask);
    if (textureFormat_ == 6) textureFormat_ = kTextureFormatRgb565;
    maxTextureSide_ = (textureFlags & kTextureFlagMaxSide256) ? 256 : 512;
}

// Decodes the flags exactly as SetTextureFlags does, so the library and the world agree on format,
// squaring and maximum side.
TextureOptions World::TextureOptionsOf(uint32_t textureFlags) const {
    TextureOptions o;
    o.square = (textureFlags & kTextureFlagSquare) != 0;
    o.format = static_cast<int>(textureFlags & kTextureFormatMask);
    if (o.format == 6) o.format = kTextureFormatRgb565;
    o.maxSide = (textureFlags & kTextureFlagMaxSide256) ? 256 : 512;
    return o;
}

bool World::ReopenTextureLibrary(std::string_view stem, int32_t budget, uint32_t textureFlags,
                                 bool mipmapped) {
    // The world's own copies of the flags are updated before the library reopens with them.
    SetTextureFlags(textureFlags);
    return library_.Reopen(WorldFileName(stem, ".MAP"), budget, mipmapped,
                           TextureOptionsOf(textureFlags));
}

void World::CloseTextureLibrary(bool redrawAnimations, Rasterizer* rasterizer) {
    library_.Close();
    if (!redrawAnimations || !anims_) return;
    // When asked, each animation is stepped once with the current gamma table, and the result is
    // ignored.
    for (AnimTexture& a : anims_->All())
        (void)a.Step(rasterizer, GetGammaTable(), 1);
}

void World::PrepareHardwareTextures() {
    library_.PrepareHardwareTextures();
    const std::vector<TexCoordScale>& scales = library_.Scales();
    auto scale = [&](const WorldPolygon& p, int32_t firstTexCoord) {
        // A texture index outside the scale table leaves its coordinates as they are.
        if (p.textureIndex < 0 || static_cast<size_t>(p.textureIndex) >= scales.size()) return;
        const TexCoordScale& s = scales[p.textureIndex];
        for (int32_t c = 0; c < p.cornerCount; ++c) {
            // Object coordinates are found through the object's first coordinate plus the
            // polygon's first corner, BSP ones through the first corner alone. The scaling
            // multiplies in place, so it must run only once per set of coordinates.
            TexCoord& uv = geometry_.texCoords[firstTexCoord + p.firstCorner + c];
            uv.u *= s.u;
            uv.v *= s.v;
        }
    };
    for (int32_t n = 0; n < ObjectCount(); ++n) {
        const WorldObject& o = Object(n);
        for (int32_t p = 0; p < o.polygonCount; ++p)
            scale(geometry_.polygons[o.firstPolygon + p], o.firstTexCoord);
    }
    for (const WorldPolygon& p : bsp_.polygons) {
        if (p.textureIndex < 0 || static_cast<size_t>(p.textureIndex) >= scales.size()) continue;
        const TexCoordScale& s = scales[p.textureIndex];
        for (int32_t c = 0; c < p.cornerCount; ++c) {
            TexCoord& uv = bsp_.texCoords[p.firstCorner + c];
            uv.u *= s.u;
            uv.v *= s.v;
        }
    }
}

const WorldObject& World::Object(int32_t n) const {
    // Statics are numbered first, then moving objects.
    return n < StaticCount() ? geometry_.statics[n] : geometry_.moving[n - StaticCount()].object;
}

void World::SetGamma(int index) {
    gamma_ = std::clamp(index, 0, kBrightnessTableCount - 1);
}

int World::NextGamma() {
    // Steps through the brightness tables, wrapping from the last back to 0.
    gamma_ = gamma_ >= kBrightnessTableCount - 1 ? 0 : gamma_ + 1;
    return gamma_;
}

int32_t World::MovingNumber(int32_t id) const {
    // Example: a first object id of 100 and 5 statics make id 107 moving object 2. Ids outside the
    // range give -1, which every caller below ignores.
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
    // -1 when the id names no moving object.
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
    // The outputs stay untouched for an id that is not a moving object, and null outputs are
    // skipped.
    if (n < 0) return;
    Vector3 p;
    players_[n].GetPosition(&p);
    if (x) *x = p.x;
    if (y) *y = p.y;
    if (z) *z = p.z;
}
