/*
 * Marks story events done and moves hints between states by fixed tables. MarkEventDone sets an
 * event's flag once, adding a point for a non-negative number and unlocking and using up hints,
 * then follows the implication pairs to further events; using up a hint marks its linked events
 * done in turn, so the three functions call one another. RunHintScreen shows the hint screen when
 * hints are enabled, first offering a gamer-level player the switch to the entertainment level.
 */
#include "game/game_events.h"

#include <cstdlib>
#include <memory>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "windows/msg_box.h"
#include "windows/string_ids.h"

namespace {

// clang-format off
constexpr int16_t kImplications[] = {
    38, 111,   38, 125,   47, 107,   50, 109,   60, 72,    77, 141,   150, 137,  150, 216,
    150, 218,  188, 187,  196, 195,  231, 114,  231, 285,  278, 276,  325, 315,  328, 326,
    330, 317,  333, 331,  335, 318,  335, 336,  335, 338,  335, 340,  346, 345,  348, 116,
    348, 322,  348, 354,  401, 400,  426, 415,  447, 451,  422, 453,  423, 454,  426, 419,
    426, 425,  481, 478,  488, 610,  593, 592,  684, 681,
    -1};

// Event 554 names hint 565, which does not exist: hints past the table are ignored when applied.
constexpr int16_t kUnlocks[] = {
    38, 11, 12, -1,
    47, 3, -1,
    139, 13, -1,
    150, 24, -1,
    323, 35, -1,
    326, 36, -1,
    331, 37, -1,
    335, 38, 39, 40, -1,
    342, 41, -1,
    348, 46, -1,
    368, 46, -1,
    419, 50, -1,
    451, 53, -1,
    487, 56, -1,
    554, 565, -1,
    -1};

// Hints an event uses up, in the same layout as the unlocks; a used hint is never made available
// again.
constexpr int16_t kUseUps[] = {
    77, 13, -1,
    150, 14, -1,
    231, 24, -1,
    348, 34, 41, -1,
    325, 35, -1,
    330, 36, -1,
    335, 37, -1,
    426, 50, -1,
    488, 56, -1,
    555, 65, -1,
    684, 80, -1,
    -1};

// Keyed by hint, not by event: using up hint 71 marks event 469 done.
constexpr int16_t kLinks[] = {
    71, 469, -1,
    -1};
// clang-format on

constexpr int kGamerLevel = 1;
constexpr int kEntertainmentLevel = 0;
constexpr unsigned long kBoxOk = 2;
constexpr unsigned long kBoxYesNo = 4;
constexpr int kAnswerYes = 6;

// Calls 'apply' with each value listed for 'key' in a table of lists {key, value, ..., -1}
// ending with a key of -1. The table's own end stops the walk too.
template <typename Apply>
void ForListed(std::span<const int16_t> table, int key, Apply apply) {
    // For key 47 over the unlock table: the list at 0 is skipped, the one at 4 applies hint 3, and
    // the walk goes on to the closing -1.
    size_t i = 0;
    while (i < table.size() && table[i] != -1) {
        const bool match = table[i] == key;
        for (++i; i < table.size() && table[i] != -1; ++i)
            if (match) apply(table[i]);
        ++i;  // the list's -1
    }
}

bool HintInRange(int hint) {
    if (hint >= 0 && hint < kHintCount) return true;
    DebugPrint(2, "Events: hint %d is past the hint table; ignored\n", hint);
    return false;
}

}  // namespace

const std::span<const int16_t> kEventImplications(kImplications);
const std::span<const int16_t> kHintUnlocks(kUnlocks);
const std::span<const int16_t> kHintUseUps(kUseUps);
const std::span<const int16_t> kHintLinks(kLinks);

void MarkEventDone(int n) {
    // A negative number marks the same event without the point: -38 marks event 38 and adds 0 to
    // the score.
    const int points = n >= 0 ? 1 : 0;
    // Widened before abs, so the most negative int is rejected as out of range instead of
    // overflowing.
    const int64_t event = std::abs(static_cast<int64_t>(n));
    if (event >= kEventCount) {
        DebugPrint(1, "MarkEventDone: event %d out of range\n", n);
        return;
    }
    const int e = static_cast<int>(event);
    const uint8_t flag = gGameState.GetState(kEventFlags, e);
    // Score and hints change only the first time; the implications below are followed on every
    // call.
    if (!(flag & 1)) {
        gGameState.SetState(kEventFlags, e, static_cast<uint8_t>(flag | 1));
        gGameState.stateChanged = 1;
        gGameState.SetWord(kScoreOffset,
                           static_cast<uint16_t>(gGameState.Word(kScoreOffset) + points));
        UnlockHints(e);
    }
    // The implications form no cycle, so this ends.
    for (size_t i = 0; i + 1 < kEventImplications.size() && kEventImplications[i] != -1; i += 2)
        if (kEventImplications[i] == e) MarkEventDone(kEventImplications[i + 1]);
}

void UnlockHints(int event) {
    ForListed(kHintUnlocks, event, [](int hint) {
        // An unlock never turns a used hint back to available.
        if (!HintInRange(hint) || gGameState.GetState(kHintStates, hint) == kHintUsed) return;
        gGameState.SetState(kHintStates, hint, kHintAvailable);
        gGameState.stateChanged = 1;
    });
    ForListed(kHintUseUps, event, [](int hint) {
        if (!HintInRange(hint) || gGameState.GetState(kHintStates, hint) == kHintUsed) return;
        gGameState.SetState(kHintStates, hint, kHintUsed);
        gGameState.stateChanged = 1;
        // Using up a hint can mark further events done, which can unlock or use up more hints.
        MarkLinkedEvents(hint);
    });
}

void MarkLinkedEvents(int hint) {
    ForListed(kHintLinks, hint, [](int event) { MarkEventDone(event); });
}

// The screen is built first so that it is gone (destroyed) on every way out.
int RunHintScreen() {
    const std::unique_ptr<HintScreen> screen = Host().CreateHintScreen();
    // restartRequest stays set on every way out, including a declined question.
    gGameState.restartRequest = 1;
    if (gGameState.Byte(kPlayLevelOffset) == kGamerLevel) {
        MsgBox ask(ResourceString(kStrGamerHint), ResourceString(kStrHintCaption), kBoxYesNo);
        // Declining returns 0 with the player still at the gamer level.
        if (ask.DoModal() != kAnswerYes) return 0;
        gGameState.SetByte(kPlayLevelOffset, kEntertainmentLevel);
        gGameState.SetByteVar(kPlayLevelVar, 0);
        // A failed player-file write is only logged; the new level stays in the game state.
        if (gGameState.WritePlayerFile() != 0)
            DebugPrint(1, "RunHintScreen: the new play level is not in the player file\n");
        if (pgUserSettings) pgUserSettings->hints = 1;
    }
    // Without settings, hints count as disabled.
    if (!pgUserSettings || !pgUserSettings->hints) {
        MsgBox told(ResourceString(kStrHintsDisabled), ResourceString(kStrHintCaption), kBoxOk);
        told.DoModal();
        return 0;
    }
    // Returns 1 only when the screen was built and shown.
    if (!screen || !screen->Built()) return 0;
    screen->DoModal();
    return 1;
}
