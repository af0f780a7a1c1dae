// The engine view as the game core uses it so far: the viewer's camera state and its height
// settings. The 3-D world itself (loading, frames, picking) joins this class later.
#pragma once

#include <cstdint>

// The 28-byte viewer record exchanged with scripts, rooms and saved games. A field of -1 is left
// unchanged when the record is applied.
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

class WorldView {
public:
    // Fills the record from the viewer; -1 for a null record, else 0.
    int GetCameraState(CameraState* record) const;
    // Applies the record; fields of -1 stay as they are.
    void SetCameraState(const CameraState* record);
    void SetRestHeight(int16_t height);
    void SetLowerHeightLimit(int16_t height);
    void SetUpperHeightLimit(int16_t height);

private:
    CameraState camera_;
};

extern WorldView* pgWorldView;
