#include "game/camera_state.h"

#include <span>

#include "core/byte_reader.h"

namespace {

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
    // The caller holds the whole record: room maps and the game state check its size.
    const std::span<const uint8_t> record(bytes, kCameraStateSize);
    const auto get16 = [&](int at) { return static_cast<int16_t>(LeU16At(record, at)); };
    const auto get32 = [&](int at) { return static_cast<int32_t>(LeU32At(record, at)); };
    CameraState s;
    s.x = get16(kCameraX);
    s.z = get16(kCameraZ);
    s.height = get16(kCameraHeight);
    s.yaw = get16(kCameraYaw);
    s.pitch = get16(kCameraPitch);
    s.restHeight = get16(kCameraRestHeight);
    s.lowerLimit = get32(kCameraLowerLimit);
    s.upperLimit = get32(kCameraUpperLimit);
    s.stair = get16(kCameraStair);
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
