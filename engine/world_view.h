// The engine view as the game core uses it so far: the viewer's camera state and its height
// settings. Loading worlds, frames and picking stand in until the 3-D world is built: they say
// so and report that nothing was loaded, drawn or picked.
#pragma once

#include <cstdint>

#include "game/camera_state.h"

class WorldView {
public:
    virtual ~WorldView() = default;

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
    virtual int RenderFrame(int (*callback)(void*), void* argument);
    // The id of the front-most world object under a screen point; -1 for none.
    int PickAtPoint(int x, int y);
    // Every world object visible again, every moving object back at its first key and stopped.
    void ResetWorldState();
    // What the scripts do with the world's objects, animated textures, collision groups and
    // zones. Until the world is built there is nothing to act on: the answers are those for an
    // id that is not a moving object or an animation out of range.
    virtual void StartObjectPath(int id, int key);
    virtual void SetObjectKey(int id, int key);
    virtual void StopObjectPath(int id);
    virtual void SetObjectPathDuration(int id, int milliseconds);
    // -1 for an id that is not a moving object.
    virtual int GetObjectKey(int id);
    virtual int GetObjectKeyCount(int id);
    // Non-zero when the object is not travelling (or there is no world).
    virtual int IsObjectPathDone(int id);
    // A moving object's x, z and height into the record; other ids leave it as it is.
    virtual void GetObjectPosition(int id, CameraState* record);
    virtual void ShowObject(int id);
    virtual void HideObject(int id);
    // All motion rates zero.
    virtual void StopMotion();
    virtual void RestartAnimTexture(int n);
    virtual void PauseAnimTexture(int n);
    virtual void ResumeAnimTexture(int n);
    virtual void ReplayAnimTexture(int n);
    virtual void SetAnimTextureMode(int n, int mode);
    // 0 out of range.
    virtual int GetAnimTextureFrame(int n);
    // Non-zero at the last frame; 1 out of range.
    virtual int IsAnimTextureDone(int n);
    virtual void SetCollisionGroup(int group, int on);
    virtual void SetZoneFlag(int zone, int value);
    // After the application regains the focus: its surfaces back, textures reloaded when lost.
    void RestoreSurfaces();

private:
    CameraState camera_;
};

extern WorldView* pgWorldView;

// Set by window handlers that run inside a frame (through the rasterizer's message pump) to drop
// the rest of that frame; cleared at the start of every frame.
extern int gFrameAbandoned;
