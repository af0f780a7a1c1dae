// The engine view as the game core uses it so far: the viewer's camera state and its height
// settings. Loading worlds, frames and picking stand in until the 3-D world is built: they say
// so and report that nothing was loaded, drawn or picked.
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
    // Loads the world files of the stem for room n at a brightness level; 0 on success.
    int LoadWorld(const char* stem, int n, int gamma);
    // Releases the textures, frees the 3-D sound channels and deletes the world; 0.
    int UnloadWorld();
    // 1 while a world is loaded.
    int HasWorld() const { return 0; }
    // Draws one frame of the world; the callback (may be null) runs inside it. 0 when nothing
    // was drawn.
    int RenderFrame(int (*callback)(void*), void* argument);
    // The id of the front-most world object under a screen point; -1 for none.
    int PickAtPoint(int x, int y);
    // Every world object visible again, every moving object back at its first key and stopped.
    void ResetWorldState();
    // After the application regains the focus: its surfaces back, textures reloaded when lost.
    void RestoreSurfaces();

private:
    CameraState camera_;
};

extern WorldView* pgWorldView;

// Set by window handlers that run inside a frame (through the rasterizer's message pump) to drop
// the rest of that frame; cleared at the start of every frame.
extern int gFrameAbandoned;
