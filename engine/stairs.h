// The stairs of a room (.STR) and the code that follows the viewer up and down them. A stair is
// a run of steps, each with a front edge in the floor plane and a height; crossing a front edge
// moves the floor (and the ceiling and rest height of the eye with it), over a 0.4 ramp behind
// the edge.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/matrix4.h"

inline constexpr float kStairRamp = 0.4f;
inline constexpr float kStairFloorTolerance = 1.0f;
// A stair position fits a 16-bit selector: stair number (from 1) in the high byte, step + 1 in
// the low one.
inline constexpr int32_t kMaxStairs = 255;
inline constexpr int32_t kMaxStairSteps = 254;

struct StairStep {
    float x1 = 0, z1 = 0, x2 = 0, z2 = 0;  // the front edge in the floor plane
    float length = 0;                      // of the front edge
    float height = 0;                      // of the floor on the step
};

struct Stair {
    float baseHeight = 0;  // the floor below the first step
    std::vector<StairStep> steps;

    int32_t StepCount() const { return static_cast<int32_t>(steps.size()); }
};

class StairData {
public:
    // Parses a .STR image. Null, with a debug line, when the stair count is negative or above
    // 255, a step count is not a whole number 0 .. 254 once truncated, the steps run past the
    // file or a value is not finite.
    [[nodiscard]] static std::unique_ptr<StairData> Parse(std::span<const uint8_t> bytes);

    // Follows the viewer's step from 'oldPosition' to 'newPosition' over the stairs, moving
    // lower, upper and rest by the change of floor height, which it returns (0 when none).
    float Update(float* lower, float* upper, float* rest, const Vector3& oldPosition,
                 const Vector3& newPosition);

    // 0 when not on a stair, else (stair + 1) << 8 | (step + 1).
    uint16_t GetSelector() const;
    // 0 leaves every stair; a selector naming no stair or step of the file is ignored.
    void SetSelector(uint16_t selector);
    // Leaves every stair (the world state is reset).
    void Leave() { onStair_ = false; }

    bool OnStair() const { return onStair_; }
    int32_t CurrentStair() const { return stair_; }
    int32_t CurrentStep() const { return step_; }
    int32_t StairCount() const { return static_cast<int32_t>(stairs_.size()); }
    const Stair& GetStair(int32_t n) const { return stairs_[static_cast<size_t>(n)]; }

private:
    StairData() = default;
    // The signed test of the motion against a step's front line: 0 when both ends lie on one
    // side, else the new end's value (positive on the step's side).
    float CrossesLine(const StairStep& step) const;
    // Like CrossesLine, but 0 unless the motion crosses the front edge itself.
    float CrossesStep(const StairStep& step) const;
    // On a stair: moves the current step with the viewer and returns the floor height.
    float Follow();
    // The height of the record before step i of the current stair (the base for step 0).
    float HeightBefore(int32_t i) const;

    std::vector<Stair> stairs_;
    bool onStair_ = false;
    int32_t stair_ = 0;  // the stair in use
    int32_t step_ = 0;   // its current step; the step count means past the top
    float oldX_ = 0, oldZ_ = 0, newX_ = 0, newZ_ = 0;
};
