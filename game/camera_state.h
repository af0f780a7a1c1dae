// The 28-byte viewer record exchanged with scripts, rooms and saved games. The game state keeps
// it in its record; the 3-D view applies it.
#pragma once

#include <cstdint>

// A field of -1 is left unchanged when the record is applied, but for the stair position, which
// is always applied (one naming no stair step leaves the viewer off the stairs).
struct CameraState {
    int16_t x = 0;
    int16_t z = 0;
    int16_t height = 0;
    int16_t yaw = 0;    // degrees
    int16_t pitch = 0;  // degrees
    int16_t restHeight = 0;
    int32_t lowerLimit = 0;
    int32_t upperLimit = 0;
    int16_t stair = 0;
};

inline constexpr int kCameraStateSize = 28;
// Byte offsets of the fields in the stored record.
inline constexpr int kCameraX = 0;
inline constexpr int kCameraZ = 2;
inline constexpr int kCameraHeight = 4;
inline constexpr int kCameraYaw = 8;
inline constexpr int kCameraPitch = 10;
inline constexpr int kCameraRestHeight = 12;
inline constexpr int kCameraLowerLimit = 14;
inline constexpr int kCameraUpperLimit = 18;
inline constexpr int kCameraStair = 26;

// The record from and to its 28 little-endian bytes; the unread bytes are left as they are.
CameraState ReadCameraState(const uint8_t* bytes);
void WriteCameraState(const CameraState& state, uint8_t* bytes);
