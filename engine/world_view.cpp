#include "engine/world_view.h"

WorldView* pgWorldView = nullptr;

namespace {

int16_t Get16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}
void Put16(uint8_t* p, int16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
void Put32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}

template <typename T>
void Apply(T& field, T value) {
    if (value != -1) field = value;
}

}  // namespace

CameraState ReadCameraState(const uint8_t* bytes) {
    CameraState s;
    s.x = Get16(bytes + kCameraX);
    s.z = Get16(bytes + kCameraZ);
    s.height = Get16(bytes + kCameraHeight);
    s.yaw = Get16(bytes + kCameraYaw);
    s.pitch = Get16(bytes + kCameraPitch);
    s.restHeight = Get16(bytes + kCameraRestHeight);
    s.lowerLimit = Get32(bytes + kCameraLowerLimit);
    s.upperLimit = Get32(bytes + kCameraUpperLimit);
    s.stair = Get16(bytes + kCameraStair);
    return s;
}

void WriteCameraState(const CameraState& s, uint8_t* bytes) {
    Put16(bytes + kCameraX, s.x);
    Put16(bytes + kCameraZ, s.z);
    Put16(bytes + kCameraHeight, s.height);
    Put16(bytes + kCameraYaw, s.yaw);
    Put16(bytes + kCameraPitch, s.pitch);
    Put16(bytes + kCameraRestHeight, s.restHeight);
    Put32(bytes + kCameraLowerLimit, s.lowerLimit);
    Put32(bytes + kCameraUpperLimit, s.upperLimit);
    Put16(bytes + kCameraStair, s.stair);
}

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
