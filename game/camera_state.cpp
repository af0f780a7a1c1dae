#include "game/camera_state.h"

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
