// What rooms and character scenes ask of the 3-D view, the sound and movie players, the speech
// caption box and the game screen. The program's services reach the global objects (each
// skipped while null); tests install their own to watch a load step by step.
#pragma once

#include <cstdint>

struct CameraState;

class RoomServices {
public:
    virtual ~RoomServices() = default;

    // The screen's width in pixels (800 or 640).
    virtual int ScreenWidth();
    // Closes the shared video device when the settings keep it open between movies.
    virtual void CloseMciDevice(int repaint);
    // Moves and sizes the speech caption box; its draw flags become the frame flags (bit 0 fill,
    // bit 1 border).
    virtual void PlaceCaptionBox(int x, int y, int width, int height, int frameFlags);
    virtual void StopCaptions();
    virtual void FreeAllSounds();
    virtual void StopMusic();

    // The 3-D view.
    virtual int HasWorld();
    // 0 on success.
    virtual int LoadWorld(const char* stem, int room, int gamma);
    virtual void UnloadWorld();
    virtual void ResetWorldState();
    virtual void SetCameraState(const CameraState& camera);
    virtual void RenderFrame();
    // The world object under a screen point; -1 for none.
    virtual int PickAtPoint(int x, int y);

    // The game screen.
    virtual void EnterPlayMode();
    // Whether the console, inventory, travel, movement and notebook panels keep the screen
    // under them.
    virtual void SetPanelsSaveUnder(int on);
    // Hides and disables the travel, inventory and movement panels.
    virtual void HidePlayPanels();

    // A message box of the given type; the button pressed.
    virtual int ShowMessage(const char* text, const char* caption, int type);
    // Shuts the game down and ends the process; the program's services never return.
    virtual void ShutdownAndExit(int code);
};

// The installed services; never null.
RoomServices& Places();
// Installs services that the caller keeps alive; null puts back the program's own.
void SetRoomServices(RoomServices* services);

class ScopedRoomServices {
public:
    explicit ScopedRoomServices(RoomServices& services) : previous_(&Places()) {
        SetRoomServices(&services);
    }
    ~ScopedRoomServices() { SetRoomServices(previous_); }
    ScopedRoomServices(const ScopedRoomServices&) = delete;
    ScopedRoomServices& operator=(const ScopedRoomServices&) = delete;

private:
    RoomServices* previous_;
};
