// The game state record: the first 8,192 bytes of the input are the record as a save or
// player file brings it in (zero-filled when shorter); every part of it that holds counts,
// ids, timers or tags is then read and updated as the game does, and the bytes after the
// record drive further updates, two-byte ids and states at a time, and serve as the topic
// and item-point tables that game data supply.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/game_state.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"

namespace {

const StateBytes* const kArrays[] = {&kPlayerVars,        &kByteVars,      &kItemStates,
                                     &kTopicStates,       &kEventFlags,    &kHintStates,
                                     &kDestinationStates, &kContactStates, &kContactFlags};
const StateList* const kLists[] = {&kItemList, &kTopicList, &kDestinationList, &kContactList};

void ReadLists(const GameState& state) {
    for (const StateList* list : kLists) {
        const int count = state.ListCount(*list);
        for (int position = -1; position <= std::min(count, list->capacity) + 1; ++position)
            (void)state.ListId(*list, position);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static plat::ScopedBackend backend{std::make_unique<plat::HeadlessBackend>()};
    GameState& state = gGameState;
    const size_t recordBytes = std::min<size_t>(size, kGameStateSize);
    std::memset(state.Record(), 0, kGameStateSize);
    std::memcpy(state.Record(), data, recordBytes);
    const uint8_t* rest = data + recordBytes;
    const size_t restSize = size - recordBytes;

    ReadLists(state);
    for (int n = -1; n <= kTimerCount; ++n)
        (void)state.TimerRemaining(n), (void)state.TimerActive(n);
    for (int n = -1; n <= kWordVarCount; ++n)
        (void)state.GetWordVar(n);
    state.UpdateTimers();
    uint8_t flags[kCharacterFlagBytes], keys[64];
    for (int n = -1; n <= kCharacterCount; ++n)
        state.GetCharacterFlags(n, flags);
    state.GetKeyBindings(keys);
    for (int n = -1; n <= kPuzzleBufferCount; ++n) {
        int bytes = 0;
        uint8_t* buffer = state.PuzzleState(n, 0, &bytes);
        if (bytes > 0) buffer[bytes - 1] ^= 1;
        (void)state.IsPuzzleSolved(n);
    }
    state.RestoreTravelStates();
    state.SaveTravelStates();

    // Updates from the rest: id (16 bits), then state; the id's top bits pick the list.
    for (size_t i = 0; i + 3 <= restSize; i += 3) {
        const int id = static_cast<int16_t>(rest[i] | (rest[i + 1] << 8));
        const int value = rest[i + 2];
        switch ((value >> 4) & 7) {
            case 0:
                state.SetItemState(id, value & 15);
                break;
            case 1:
                state.SetTopicState(id, value & 15);
                break;
            case 2:
                state.SetContactState(id, value & 15);
                break;
            case 3:
                state.SetTravelState(id, value & 15);
                break;
            case 4:
                state.StartTimer(id, static_cast<uint16_t>(value * 37));
                break;
            case 5:
                state.SetPuzzleSolved(id);
                break;
            case 6:
                state.SetState(*kArrays[value % 9], id, static_cast<uint8_t>(value));
                break;
            default:
                state.SetWordVar(id, static_cast<int16_t>(id * 3));
                break;
        }
    }
    state.ApplyTopicList(rest, restSize);
    state.AddItemPoints(restSize > 0 ? rest[0] : 0, rest, restSize);
    state.UpdateTimers();
    ReadLists(state);
    return 0;
}
