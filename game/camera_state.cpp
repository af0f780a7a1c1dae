/*
 * Converts the 28-byte little-endian viewer record to a CameraState and back, field by field at
 * the header's offsets; bytes 6-7 and 22-25 are neither read nor written.
 */
#include "game/camera_state.h"

#include <span>

#include "core/byte_reader.h"

CameraState ReadCameraState(const uint8_t* bytes) {
    // The caller holds the whole record: room maps and the game state check its size.
    const std::span<const uint8_t> record(bytes, kCameraStateSize);
    // Through the signed cast the two bytes FF FF come back as -1, the value that leaves a field
    // unchanged.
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

// The buffer must hold 28 bytes; -1 is stored as FF FF, so reading the record gives it back.
void WriteCameraState(const CameraState& s, uint8_t* bytes) {
    PutLe16(bytes + kCameraX, static_cast<uint16_t>(s.x));
    PutLe16(bytes + kCameraZ, static_cast<uint16_t>(s.z));
    PutLe16(bytes + kCameraHeight, static_cast<uint16_t>(s.height));
    PutLe16(bytes + kCameraYaw, static_cast<uint16_t>(s.yaw));
    PutLe16(bytes + kCameraPitch, static_cast<uint16_t>(s.pitch));
    PutLe16(bytes + kCameraRestHeight, static_cast<uint16_t>(s.restHeight));
    PutLe32(bytes + kCameraLowerLimit, s.lowerLimit);
    PutLe32(bytes + kCameraUpperLimit, s.upperLimit);
    PutLe16(bytes + kCameraStair, static_cast<uint16_t>(s.stair));
}
