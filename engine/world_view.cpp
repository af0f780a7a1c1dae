#include "engine/world_view.h"

#include "core/not_built.h"

WorldView* pgWorldView = nullptr;
int gFrameAbandoned = 0;

namespace {

template <typename T>
void Apply(T& field, T value) {
    if (value != -1) field = value;
}

}  // namespace

int WorldView::GetCameraState(CameraState* record) const {
    if (!record) return -1;
    *record = camera_;
    return 0;
}

void WorldView::SetCameraState(const CameraState* record) {
    if (!record) return;
    Apply(camera_.x, record->x);
    Apply(camera_.z, record->z);
    Apply(camera_.height, record->height);
    Apply(camera_.yaw, record->yaw);
    Apply(camera_.pitch, record->pitch);
    Apply(camera_.restHeight, record->restHeight);
    Apply(camera_.lowerLimit, record->lowerLimit);
    Apply(camera_.upperLimit, record->upperLimit);
    Apply(camera_.stair, record->stair);
}

void WorldView::SetRestHeight(int16_t height) {
    camera_.restHeight = height;
}
// The viewer keeps its limits in the stored form, height shifted left by 12.
void WorldView::SetLowerHeightLimit(int16_t height) {
    camera_.lowerLimit = height * 4096;
}
void WorldView::SetUpperHeightLimit(int16_t height) {
    camera_.upperLimit = height * 4096;
}

int WorldView::LoadWorld(const char* /*stem*/, int /*n*/, int /*gamma*/) {
    NotBuiltYet("3-D world loading");
    return -1;
}

int WorldView::UnloadWorld() {
    return 0;
}

int WorldView::RenderFrame(int (* /*callback*/)(void*), void* /*argument*/) {
    NotBuiltYet("3-D frames");
    return 0;
}

int WorldView::PickAtPoint(int /*x*/, int /*y*/) {
    NotBuiltYet("3-D picking");
    return -1;
}

void WorldView::ResetWorldState() {
    NotBuiltYet("world objects");
}

void WorldView::RestoreSurfaces() {
    NotBuiltYet("3-D view surfaces");
}

// Scripts' operations on the world: nothing to act on until the world is built.

void WorldView::StartObjectPath(int, int) {
    NotBuiltYet("world objects");
}
void WorldView::SetObjectKey(int, int) {
    NotBuiltYet("world objects");
}
void WorldView::StopObjectPath(int) {
    NotBuiltYet("world objects");
}
void WorldView::SetObjectPathDuration(int, int) {
    NotBuiltYet("world objects");
}
int WorldView::GetObjectKey(int) {
    NotBuiltYet("world objects");
    return -1;
}
int WorldView::GetObjectKeyCount(int) {
    NotBuiltYet("world objects");
    return -1;
}
int WorldView::IsObjectPathDone(int) {
    NotBuiltYet("world objects");
    return 1;
}
void WorldView::GetObjectPosition(int, CameraState*) {
    NotBuiltYet("world objects");
}
void WorldView::ShowObject(int) {
    NotBuiltYet("world objects");
}
void WorldView::HideObject(int) {
    NotBuiltYet("world objects");
}
void WorldView::StopMotion() {
    NotBuiltYet("viewer motion");
}
void WorldView::RestartAnimTexture(int) {
    NotBuiltYet("animated textures");
}
void WorldView::PauseAnimTexture(int) {
    NotBuiltYet("animated textures");
}
void WorldView::ResumeAnimTexture(int) {
    NotBuiltYet("animated textures");
}
void WorldView::ReplayAnimTexture(int) {
    NotBuiltYet("animated textures");
}
void WorldView::SetAnimTextureMode(int, int) {
    NotBuiltYet("animated textures");
}
int WorldView::GetAnimTextureFrame(int) {
    NotBuiltYet("animated textures");
    return 0;
}
int WorldView::IsAnimTextureDone(int) {
    NotBuiltYet("animated textures");
    return 1;
}
void WorldView::SetCollisionGroup(int, int) {
    NotBuiltYet("collision groups");
}
void WorldView::SetZoneFlag(int, int) {
    NotBuiltYet("zones");
}
