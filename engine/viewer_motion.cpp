// The motion model's rules that need no engine view: levelling toward a target and the cap on
// the speeds.
#include "engine/viewer_motion.h"

#include <algorithm>

// Starts on, so collision and stairs act unless the configuration switches it off.
int gCollisionOn = 1;

int LevellingDirection(float difference) {
    if (difference == 0) return 0;
    return difference > 0 ? 1 : -1;
}

bool LevellingArrived(int direction, float difference) {
    return (direction == 1 && difference <= 0) || (direction == -1 && difference >= 0);
}

float LevellingRate(float speed, float difference, float slowZone) {
    float rate = speed;
    // Example: speed 30, difference -5, slow zone 10: the rate halves to 15 and turns to -15,
    // toward the target.
    if (-slowZone < difference && difference < slowZone) rate /= 2;
    return difference < 0 ? -rate : rate;
}

void CapSpeeds(MotionRates& speeds) {
    // The last preset is the fastest, so with a factor of 3 a move speed is held at 3 x 12 = 36 at
    // most.
    const MotionRates& fastest = kSpeedPresets[kSpeedPresetCount - 1];
    speeds.move = std::min(speeds.move, kSpeedCapFactor * fastest.move);
    speeds.slide = std::min(speeds.slide, kSpeedCapFactor * fastest.slide);
    speeds.look = std::min(speeds.look, kSpeedCapFactor * fastest.look);
    speeds.turn = std::min(speeds.turn, kSpeedCapFactor * fastest.turn);
    speeds.rise = std::min(speeds.rise, kSpeedCapFactor * fastest.rise);
}
