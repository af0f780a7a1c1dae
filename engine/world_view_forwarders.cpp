// The engine view's small operations for scripts, the configuration and developers: each checks
// the id it is given and forwards to the loaded world or to the attached rasterizer.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/debug_log.h"
#include "engine/rasterizer.h"
#include "engine/texture_library.h"
#include "engine/view_switches.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "platform/direct_draw.h"

namespace {

// The interpreter maps an object the world does not have to -1, and damaged room tables can
// name anything: only ids inside the world's id range reach the world's sets and players.
bool IsWorldId(const World* world, int id) {
    return world && id >= 0 && id < world->IdCount();
}

}  // namespace

// ---- moving objects ------------------------------------------------------------------------

void WorldView::StartObjectPath(int id, int key) {
    if (IsWorldId(world_.get(), id)) world_->StartObjectPath(id, key);
}

void WorldView::SetObjectKey(int id, int key) {
    if (IsWorldId(world_.get(), id)) world_->SetObjectKey(id, key);
}

void WorldView::StopObjectPath(int id) {
    if (IsWorldId(world_.get(), id)) world_->StopObjectPath(id);
}

// A negative duration would turn into a path of some fifty days.
void WorldView::SetObjectPathDuration(int id, int milliseconds) {
    if (milliseconds < 0) {
        DebugPrint(2, "World view: path duration %d ms of object %d ignored\n", milliseconds, id);
        return;
    }
    if (IsWorldId(world_.get(), id))
        world_->SetObjectPathDuration(id, static_cast<uint32_t>(milliseconds));
}

int WorldView::GetObjectKey(int id) {
    return IsWorldId(world_.get(), id) ? world_->GetObjectKey(id) : -1;
}

int WorldView::GetObjectKeyCount(int id) {
    return IsWorldId(world_.get(), id) ? world_->GetObjectKeyCount(id) : -1;
}

int WorldView::IsObjectPathDone(int id) {
    return IsObjectPathRunning(id) ? 0 : 1;
}

int WorldView::IsObjectPathRunning(int id) const {
    return IsWorldId(world_.get(), id) ? world_->IsObjectMoving(id) : 0;
}

// ---- visibility ----------------------------------------------------------------------------

void WorldView::ShowObject(int id) {
    if (!IsWorldId(world_.get(), id)) {
        DebugPrint(2, "World view: no object %d to show\n", id);
        return;
    }
    world_->HiddenIds().Clear(id);
}

void WorldView::HideObject(int id) {
    if (!IsWorldId(world_.get(), id)) {
        DebugPrint(2, "World view: no object %d to hide\n", id);
        return;
    }
    world_->HiddenIds().Set(id);
}

// ---- sounds, collision groups, zones -------------------------------------------------------

const SoundSource3D* WorldView::GetSoundSource(int n) const {
    return world_ ? world_->GetSoundSource(n) : nullptr;
}

void WorldView::SetCollisionGroup(int group, int on) {
    if (world_) world_->SetCollisionGroup(group, on);
}

int WorldView::GetCollisionGroup(int group) const {
    return world_ ? world_->GetCollisionGroup(group) : kGroupOff;
}

void WorldView::SetZoneFlag(int zone, int value) {
    if (world_ && zone >= 0 && zone < world_->GetZoneCount()) world_->SetZoneFlag(zone, value);
}

int WorldView::GetZoneCount() const {
    return world_ ? world_->GetZoneCount() : 0;
}

void WorldView::SetZoneUnionMode() {
    if (world_) world_->SetZoneUnionMode();
}

void WorldView::SetZoneMaskMode() {
    if (world_) world_->SetZoneMaskMode();
}

// ---- rasterizer switches -------------------------------------------------------------------

int WorldView::SetFilterSettings(int trilinear, int bilinear, int mipMapping) {
    if (!rasterizer_) return plat::E_INVALIDARG;
    return rasterizer_->SetFilterSettings(trilinear, bilinear, mipMapping);
}

int WorldView::ToggleZBuffer() {
    if (!rasterizer_) return plat::E_INVALIDARG;
    zOn_ = zOn_ ? 0 : 1;
    return rasterizer_->SetZBufferOn(zOn_);
}

// The count goes on past a function the rasterizer refuses, so every one can be tried in turn.
int WorldView::NextZFunction() {
    if (!rasterizer_) return plat::E_INVALIDARG;
    zFunction_ = zFunction_ >= kZAlways ? kZNever : zFunction_ + 1;
    return rasterizer_->SetZBufferZFunc(zFunction_);
}

int WorldView::ResetRenderTarget() {
    return rasterizer_ ? rasterizer_->ResetRenderTarget() : 0;
}

// The rasterizer knows its textures by the handles it gave out: the texture index goes through
// the view's handle table, and a handle that maps to another texture means it is not loaded.
int WorldView::SetObjectPalette(int id, std::span<const uint8_t> entries, int count) {
    if (!world_ || entries.empty() || count <= 0 || static_cast<size_t>(count) > entries.size() / 4)
        return plat::E_INVALIDARG;
    const int32_t n = id - world_->FirstObjectId();
    if (!IsWorldId(world_.get(), id) || n < 0 || n >= world_->ObjectCount())
        return plat::E_INVALIDARG;
    const WorldObject& object = world_->Object(n);
    const std::vector<WorldPolygon>& polygons = world_->Geometry().polygons;
    if (object.polygonCount < 1 || object.firstPolygon < 0 ||
        static_cast<size_t>(object.firstPolygon) >= polygons.size())
        return kPaletteTextureNotFound;
    const int texture = polygons[static_cast<size_t>(object.firstPolygon)].textureIndex;
    if (!rasterizer_ || texture < 0 || texture >= kMaxWorldTextures) return kPaletteTextureNotFound;
    const int32_t key = rasterizer_->FindTexture(static_cast<uint32_t>(handles_[texture]));
    if (key < 0 || key != texture) return kPaletteTextureNotFound;
    (void)rasterizer_->ChangeTexturePalette(key, entries.first(static_cast<size_t>(count) * 4));
    return 0;
}

// A texture whose palette cannot be read keeps the one it has rather than taking another's.
int WorldView::CycleGamma() {
    if (!world_ || !rasterizer_) return -1;
    const int gamma = world_->NextGamma();
    if (!world_->ReopenTextureLibrary(stem_, 0, TextureFlags(), gMipMapping == 1)) {
        DebugPrint(1, "World view: texture library of %s not reopened\n", stem_.c_str());
        return -1;
    }
    const int32_t count = std::min(world_->Library().TextureCount(), kMaxWorldTextures);
    std::array<uint8_t, kTexturePaletteSize> palette{};
    for (int32_t k = 0; k < count; ++k)
        if (world_->ReadTexturePalette(k, palette))
            (void)rasterizer_->ChangeTexturePalette(k, palette);
    world_->CloseTextureLibrary(animTextures_ != 0, rasterizer_);
    return gamma;
}

// ---- animated textures ---------------------------------------------------------------------

namespace {

AnimTexture* AnimationOf(World* world, int n) {
    return world ? world->GetAnimTexture(n) : nullptr;
}

}  // namespace

int WorldView::GetAnimTextureCount() const {
    return world_ ? world_->AnimTextureCount() : 0;
}

int WorldView::GetAnimTextureFrame(int n) {
    const AnimTexture* a = AnimationOf(world_.get(), n);
    return a ? a->GetFrame() : 0;
}

int WorldView::IsAnimTextureDone(int n) {
    const AnimTexture* a = AnimationOf(world_.get(), n);
    return a ? (a->IsDone() ? 1 : 0) : 1;
}

void WorldView::RestartAnimTexture(int n) {
    if (AnimTexture* a = AnimationOf(world_.get(), n))
        a->Restart(rasterizer_, world_->GetGammaTable());
}

void WorldView::SetAnimTextureMode(int n, int mode) {
    if (AnimTexture* a = AnimationOf(world_.get(), n)) a->SetMode(mode);
}

void WorldView::PauseAnimTexture(int n) {
    if (AnimTexture* a = AnimationOf(world_.get(), n)) a->Pause();
}

void WorldView::ResumeAnimTexture(int n) {
    if (AnimTexture* a = AnimationOf(world_.get(), n)) a->Resume();
}

void WorldView::ReplayAnimTexture(int n) {
    if (AnimTexture* a = AnimationOf(world_.get(), n))
        a->Replay(rasterizer_, world_->GetGammaTable());
}

void WorldView::SeekAnimTexture(int n, int frame) {
    if (AnimTexture* a = AnimationOf(world_.get(), n))
        a->Seek(rasterizer_, world_->GetGammaTable(), frame);
}
