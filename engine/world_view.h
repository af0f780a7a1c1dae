// The engine view as the game core uses it so far: the viewer's camera state and its height
// settings. The 3-D world itself (loading, frames, picking) joins this class later.
#pragma once

#include <cstdint>

#include "game/camera_state.h"

class WorldView {
public:
    // Fills the record from the viewer; -1 for a null record, else 0.
    int GetCameraState(CameraState* record) const;
    // Applies the record; fields of -1 stay as they are.
    void SetCameraState(const CameraState* record);
    void SetRestHeight(int16_t height);
    void SetLowerHeightLimit(int16_t height);
    void SetUpperHeightLimit(int16_t height);
    // Every world object visible again, every moving object back at its first key and stopped.
    void ResetWorldState();
    // After the application regains the focus: its surfaces back, textures reloaded when lost.
    void RestoreSurfaces();

private:
    CameraState camera_;
};

extern WorldView* pgWorldView;
