// What the engine view asks of the layers above it, answered by the application: the load's
// pointer shapes and message pumps, the character scene, the sound manager.
#pragma once

#include "engine/world_view.h"

class AppWorldViewHost : public WorldViewHost {
public:
    bool CharacterSceneActive() override;
    void SetPointerShape(int shape) override;
    void PumpDuringLoad() override;
    void FlushInput() override;
    void LoadTimeMessage(uint32_t ms) override;
    void FreeSounds() override;
    void UpdateListener(const float position[3], const float front[3], const float up[3],
                        World* world) override;
};
