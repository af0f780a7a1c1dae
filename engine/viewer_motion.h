// The viewer's motion model: five rates (move, slide, look, turn, rise) that the keys, the
// movement panel and the mouse look set, the three speed presets they scale, and the constants of
// the levelling that returns the view to its rest pitch and the eye to its rest height. The
// engine view integrates them once per frame (engine/world_view_motion.cpp); nothing here knows
// the engine view.
#pragma once

#include <cstdint>

// Move and slide in world units per second, look and turn in degrees per second, rise in units
// per second. Positive: forward, right, up, left (the heading grows), up.
struct MotionRates {
    float move = 0;
    float slide = 0;
    float look = 0;
    float turn = 0;
    float rise = 0;
};

inline constexpr int kSpeedPresetCount = 3;
inline constexpr MotionRates kSpeedPresets[kSpeedPresetCount] = {
    {4, 4, 30, 30, 4},
    {8, 8, 45, 45, 5},
    {12, 12, 50, 50, 6},
};
inline constexpr int kDefaultSpeedPreset = 1;
// No speed is ever above this many times the fastest preset's.
inline constexpr float kSpeedCapFactor = 3;
// Look and turn factors above this count as this (below it they are not limited).
inline constexpr float kMaxLookTurnFactor = 2;

// The view at rest looks slightly down.
inline constexpr float kRestPitch = -12;
inline constexpr float kMaxPitch = 90;
// Levelling slows to half speed this close to its target.
inline constexpr float kPitchSlowZone = 10;
inline constexpr float kHeightSlowZone = 1;
// A rise keeps the eye at least this far above the lower limit while collision is on.
inline constexpr float kEyeClearance = 1;

inline constexpr float kDegreesToRadians = 0.017453292522222223f;

// Positions and heights in the camera record are 1/16 units; the eye limits are x 65535.
inline constexpr float kRecordUnitsPerUnit = 16;
inline constexpr float kLimitScale = 65535;
// A height in 1/16 units becomes a limit as h x 4096 / 65535 (the stored limit is h << 12).
inline constexpr int32_t kLimitFromHeight = 4096;

// Collision and stairs act while this is set; the developer option of the configuration
// switches it off to walk through walls.
extern int gCollisionOn;

// +1 to raise a value toward its target, -1 to lower it, 0 when it is there ('difference' is
// target - value).
int LevellingDirection(float difference);
// True once a levelling in 'direction' has reached or passed its target. Reaching it exactly
// counts: otherwise the half-speed rate at a difference of 0 would carry the view past the target
// and back again every frame.
bool LevellingArrived(int direction, float difference);
// The rate a levelling runs at: its speed, halved within 'slowZone' of the target, toward it.
float LevellingRate(float speed, float difference, float slowZone);
// Holds each speed at most kSpeedCapFactor times the fastest preset's.
void CapSpeeds(MotionRates& speeds);
