// The key bindings of the player record, by their place in it; the game screen and the movement
// panel read the movement keys.
#pragma once

enum KeyBinding : int {
    kBindForward = 0,
    kBindBackward = 1,
    kBindUp = 2,
    kBindEyeLevel = 3,
    kBindDown = 4,
    kBindTurnLeft = 5,
    kBindTurnRight = 6,
    kBindSlideLeft = 7,
    kBindSlideRight = 8,
    kBindLookUp = 9,
    kBindLookForward = 10,
    kBindLookDown = 11,
    kBindRun = 12,
    kBindCaptioning = 13,
    kBindRunFast = 14,
    kBindWalkSlow = 15,
    kBindPause = 16,
};
