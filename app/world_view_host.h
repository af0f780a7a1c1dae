// What the engine view asks of the layers above it, answered by the application: the load's
// progress window, pointer shapes and message pumps, the character scene, the sound manager.
#pragma once

#include "engine/world_view.h"

class AppWorldViewHost : public WorldViewHost {
public:
    // The progress window over the root window; null without a window manager.
    std::unique_ptr<LoadProgress> MakeProgress(const std::string& title,
                                               const std::string& stem) override;
    // The main window's activation as its window procedure keeps it: no frame is drawn while
    // the program is in the background.
    bool MainWindowActive() override;
    bool CharacterSceneActive() override;
    // Title picture n of the game screen, shown at the start of every world load.
    void ShowTitlePicture(int n) override;
    // The game screen's held movement keys, polled before every frame.
    void PollMovementKeys() override;
    void SetPointerShape(int shape) override;
    void PumpDuringLoad() override;
    void FlushInput() override;
    void LoadTimeMessage(uint32_t ms) override;
    void FreeSounds() override;
    void RedrawHeldItem() override;
    void UpdateListener(const float position[3], const float front[3], const float up[3],
                        World* world) override;
};
