// Where the hint screen (640 x 480) draws a hint's row: the marker of an achieved step in the
// marker column, the hint's text right of it, and the colours of achieved and revealed hints.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "tests/screens/screen_tour.h"

namespace screens {

inline constexpr uint32_t kAchievedHintColour = 0x00FF00;
inline constexpr uint32_t kRevealedHintColour = 0xFF0000;

// The marker of row r (0-11), as the sample's "hint06.gif" draws it.
inline Face HintMarker(int r) {
    return {"hint06.gif", 1, 0, 34, 144 + 24 * r, {}};
}
// The first line of a hint drawn from row r.
inline Rect HintTextRow(int r) {
    return {78, 144 + 24 * r, 515, 16};
}
// The step shows the hints beginning at these rows achieved: each with its marker, its first
// line in green.
inline Step AchievedHints(Step step, std::initializer_list<int> rows) {
    for (const int r : rows)
        step.Shows(HintMarker(r)).Shows(HintTextRow(r), kAchievedHintColour);
    return step;
}

}  // namespace screens
