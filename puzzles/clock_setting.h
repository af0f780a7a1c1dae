// The set-time clocks' rules without drawing: the hours of the three clocks, the settings made and
// the targets of the next, and their saved form.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kClockCount = 3;
inline constexpr int kClockStages = 3;
inline constexpr int kClockStateBytes = 16;  // the stage and three hours, 32 bits each

struct ClockSetting {
    int32_t stage = 0;  // right settings made, 0-3
    std::array<int32_t, kClockCount> hours{};
    std::array<int32_t, kClockCount> targets{};

    static int32_t HourUp(int32_t hour) { return hour >= 23 ? 0 : hour + 1; }
    static int32_t HourDown(int32_t hour) { return hour <= 0 ? 23 : hour - 1; }
    // The targets of the current stage: the answer's two digits for it, then 9 and 18 hours on.
    void ComputeTargets(const char* answer);
    bool AtTargets() const { return hours == targets; }
    // The saved stage and hours, each brought into range (a damaged save cannot index past the
    // answer or the face sheets).
    void Restore(const uint8_t* data);
    void Save(uint8_t* data) const;
};
