#include "game/game_events.h"

#include <cstdint>
#include <cstdlib>

#include "core/debug_log.h"
#include "game/game_state.h"

void MarkEventDone(int n) {
    const int points = n >= 0 ? 1 : 0;
    const int64_t event = std::abs(static_cast<int64_t>(n));
    if (event >= kEventFlags.count) {
        DebugPrint(1, "MarkEventDone: event %d out of range\n", n);
        return;
    }
    const uint8_t flag = gGameState.GetState(kEventFlags, static_cast<int>(event));
    if (flag & 1) return;
    gGameState.SetState(kEventFlags, static_cast<int>(event), static_cast<uint8_t>(flag | 1));
    gGameState.stateChanged = 1;
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(gGameState.Word(kScoreOffset) + points));
}
