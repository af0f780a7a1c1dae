// The character scene manager, as the main loop uses it so far: the step of each pass while a
// scene is active. Entering scenes, speakers and topics join this class later.
#pragma once

class CharacterScene {
public:
    virtual ~CharacterScene() = default;
    // One pass of the main loop in a scene: the scene's per-pass entry.
    virtual void Step();
};

extern CharacterScene* pgCharacterScene;
