// One loaded 3-D room: its geometry and objects, the path players of the moving objects, the id
// sets and the brightness table in use. Loaded from the files of one stem (".XYZ" and the
// others, see engine/world_files.h) when a room is entered and deleted when it is left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim_texture.h"
#include "engine/bit_set.h"
#include "engine/brightness_tables.h"
#include "engine/bsp_tree.h"
#include "engine/collision.h"
#include "engine/geometry_file.h"
#include "engine/path_player.h"
#include "engine/sound_source_file.h"
#include "engine/stairs.h"
#include "engine/texture_library.h"
#include "engine/zone_set.h"

// Texture flags given at construction.
inline constexpr uint32_t kTextureFlagSquare = 1;  // hardware: textures must be square
inline constexpr uint32_t kTextureFormatMask = 6;  // 0 palettised 8-bit, 2 RGB555, 4 RGB565
inline constexpr uint32_t kTextureFlagMaxSide256 = 8;
inline constexpr int kTextureFormatPalettised = 0;
inline constexpr int kTextureFormatRgb555 = 2;
inline constexpr int kTextureFormatRgb565 = 4;

inline constexpr float kInitialFarDistance = 300;

class Rasterizer;

class World {
public:
    // Loads the world of 'stem'. Missing optional files leave their parts empty. Null, with a
    // debug line, when the BSP file is missing or damaged or the geometry file is damaged.
    [[nodiscard]] static std::unique_ptr<World> Load(std::string_view stem, int32_t textureBudget,
                                                     uint32_t textureFlags, bool mipmapped);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Brightness: index 0-11 (clamped); NextGamma wraps from 11 to 0 and returns the new index.
    void SetGamma(int index);
    int GetGamma() const { return gamma_; }
    int NextGamma();
    const BrightnessTable& GetGammaTable() const { return GetBrightnessTable(gamma_); }

    // Forwarders to the path player of a moving object, by object id; other ids get nothing
    // done, 0 (moving) or -1 (key queries).
    void StartObjectPath(int32_t id, int32_t key);
    int IsObjectMoving(int32_t id) const;
    // Whether the id names one of the moving objects (running or not).
    bool IsMovingObjectId(int32_t id) const { return MovingNumber(id) >= 0; }
    void StopObjectPath(int32_t id);
    int32_t GetObjectKeyCount(int32_t id) const;
    int32_t GetObjectKey(int32_t id) const;
    void SetObjectKey(int32_t id, int32_t key);
    void SetObjectPathDuration(int32_t id, uint32_t ms);
    // Out values unchanged for an id that is not a moving object.
    void GetObjectPosition(int32_t id, float* x, float* y, float* z) const;

    // The texture library (.MAP): opened by the loader, kept open while the rasterizer loads the
    // textures. Reopen re-reads the texture flags; a budget of 0 keeps the chosen levels.
    [[nodiscard]] bool ReopenTextureLibrary(std::string_view stem, int32_t budget,
                                            uint32_t textureFlags, bool mipmapped);
    // Closes the file and frees the scratch buffer; with 'redrawAnimations', steps every
    // animated texture once through 'rasterizer' so that its first frame is drawn.
    void CloseTextureLibrary(bool redrawAnimations, Rasterizer* rasterizer);
    int ReadTextureImage(int32_t texture, int32_t level, std::span<uint8_t> palette,
                         std::span<uint8_t> pixels, int32_t pitch) {
        return library_.ReadTextureImage(texture, level, palette, pixels, pitch, GetGammaTable());
    }
    int ReadTextureImage16(int32_t texture, int32_t level, std::span<uint16_t> pixels,
                           int32_t pitch) {
        return library_.ReadTextureImage16(texture, level, pixels, pitch, GetGammaTable());
    }
    // The level-0 palette through the current brightness table; false when it was not read.
    bool ReadTexturePalette(int32_t texture, std::span<uint8_t> palette) {
        return library_.ReadTexturePalette(texture, palette, GetGammaTable());
    }
    // Squares the texture images and scales the texture coordinates of every object polygon
    // (and of the BSP polygons once the tree is read) to the part the picture fills.
    void PrepareHardwareTextures();
    TextureLibrary& Library() { return library_; }
    const TextureLibrary& Library() const { return library_; }

    // Visibility, once per frame: objects into the tree, zones and hidden ids into the visible-id
    // set, then the walk. The visible polygons are left in VisiblePolygons().
    void UpdateObjects(float eyeX, float eyeY, float eyeZ);
    void UpdateZoneVisibility();
    int32_t CollectVisiblePolygons(float eyeX, float eyeY, float eyeZ,
                                   const FrustumPlane planes[5]);
    const std::vector<WorldPolygon>& VisiblePolygons() const { return bsp_.Visible(); }
    // Forces every moving object to be placed again on the next update.
    void ResetPlacement() { bakedCount_ = 0; }
    int32_t BakedCount() const { return bakedCount_; }

    int32_t GetZoneCount() const { return zonesPresent_ ? zones_.ZoneCount() : 0; }
    void SetZoneFlag(int32_t zone, int32_t value) {
        if (zonesPresent_) zones_.SetFlag(zone, value);
    }
    void SetZoneUnionMode() {
        if (zonesPresent_) zones_.SetMode(1);
    }
    void SetZoneMaskMode() {
        if (zonesPresent_) zones_.SetMode(0);
    }
    BspTree& Bsp() { return bsp_; }

    const GeometryFile& Geometry() const { return geometry_; }
    int32_t IdCount() const { return geometry_.idCount; }
    int32_t FirstObjectId() const { return geometry_.firstObjectId; }
    int32_t StaticCount() const { return geometry_.StaticCount(); }
    int32_t MovingCount() const { return geometry_.MovingCount(); }
    int32_t TextureCount() const { return geometry_.textureCount; }
    // Object n of the table: the static objects, then the moving objects' object parts.
    int32_t ObjectCount() const { return StaticCount() + MovingCount(); }
    const WorldObject& Object(int32_t n) const;
    MovingObject& Moving(int32_t n) { return geometry_.moving[n]; }
    PathPlayer& Player(int32_t n) { return players_[n]; }
    const PathPlayer& Player(int32_t n) const { return players_[n]; }

    // Positioned sounds (.SND): record n, or null when there is no such record.
    int32_t SoundSourceCount() const { return sounds_ ? sounds_->Count() : 0; }
    const SoundSource3D* GetSoundSource(int32_t n) const {
        return sounds_ ? sounds_->Get(n) : nullptr;
    }

    // Walls (.CLS): null without collision data; the viewer then moves freely.
    CollisionData* Collision() { return collision_.get(); }
    // The set the viewer collides with now (the first after loading); null without sets.
    CollisionSet* CurrentCollisionSet();
    // Makes CollisionData::FindSet(key) the current set.
    void SelectCollisionSet(float key);
    // A group's state (0 off, 1 on, -1 pending); 0 without collision data or for a group
    // number the file does not have.
    int32_t GetCollisionGroup(int32_t group) const;
    // on = 0 switches the group off; another value is stored when the group is on, and a group
    // that was off becomes pending. Nothing happens for a group the file does not have.
    void SetCollisionGroup(int32_t group, int32_t on);

    // Animated textures (.ATM): animation n, or null when there is no such animation.
    int32_t AnimTextureCount() const { return anims_ ? anims_->Count() : 0; }
    AnimTexture* GetAnimTexture(int32_t n) { return anims_ ? anims_->Get(n) : nullptr; }
    const AnimTexture* GetAnimTexture(int32_t n) const { return anims_ ? anims_->Get(n) : nullptr; }

    // Stairs (.STR): null without them.
    StairData* Stairs() { return stairs_.get(); }

    BitSet& HiddenIds() { return hiddenIds_; }
    BitSet& VisibleIds() { return visibleIds_; }

    int TextureFormat() const { return textureFormat_; }
    bool SquareTextures() const { return squareTextures_; }
    int MaxTextureSide() const { return maxTextureSide_; }
    float FarDistance() const { return farDistance_; }
    bool ZonesPresent() const { return zonesPresent_; }

private:
    World() = default;
    [[nodiscard]] bool LoadGeometry(const std::string& path);
    [[nodiscard]] bool ReadBsp(const std::string& path);
    // The optional files: one that is missing or damaged leaves its part empty.
    void ReadSoundSources(const std::string& path);
    void ReadCollision(const std::string& path);
    void ReadStairs(const std::string& path);
    void DropPolygonsWithoutTexture();
    void ReadAnimTextures(const std::string& path);
    // Gives each animation the flags of the texture image that shows it and the library that
    // knows the size its texture is loaded at.
    void LinkAnimTextures();
    // The moving object number of an id, or -1 when the id is not a moving object's.
    int32_t MovingNumber(int32_t id) const;

    std::string stem_;
    int gamma_ = kDefaultBrightnessTable;
    int textureFormat_ = kTextureFormatPalettised;
    bool squareTextures_ = false;
    int maxTextureSide_ = 512;
    void SetTextureFlags(uint32_t textureFlags);
    int32_t textureBudget_ = 0;
    bool mipmapped_ = false;
    bool zonesPresent_ = false;
    float farDistance_ = kInitialFarDistance;

    TextureOptions TextureOptionsOf(uint32_t textureFlags) const;

    bool geometryRead_ = false;
    GeometryFile geometry_;
    TextureLibrary library_;
    BspTree bsp_;
    ZoneSet zones_;
    // Placement bookkeeping: two orders of moving-object numbers, the selector of the current
    // one, how many of its first entries are baked into the tree, and the pool state after the
    // moving objects.
    std::vector<int32_t> orders_[2];
    int selector_ = 0;
    int32_t bakedCount_ = 0;
    PoolState baseState_;
    void PlaceMoving(const Vector3& eye, int32_t n);
    void PlaceStatic(const Vector3& eye, int32_t n);
    // One per moving object, pointing into geometry_.moving (never resized after loading).
    std::vector<PathPlayer> players_;
    BitSet hiddenIds_;
    BitSet visibleIds_;

    std::unique_ptr<SoundSourceFile> sounds_;
    std::unique_ptr<CollisionData> collision_;
    int32_t currentSet_ = -1;
    std::unique_ptr<StairData> stairs_;
    std::unique_ptr<AnimTextureSet> anims_;
};
