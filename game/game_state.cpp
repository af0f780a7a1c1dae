/*
 * Keeps the game in one 8,192-byte record of little-endian fields, laid out as the static_asserts
 * fix, with checked access to its arrays, id lists, timers, puzzle buffers and camera fields.
 * Indexed access goes through InRange, which logs and refuses an index outside its array. Items,
 * topics, destinations and contacts each pair a state byte per id with a newest-first id list, and
 * UpdateStateList updates both together. Camera heights are written to the record and passed on to
 * the installed GameHost. ResetGame clears everything past the 256-byte player record; NewPlayer
 * clears only that record.
 */
#include "game/game_state.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/camera_state.h"
#include "game/game_host.h"
#include "platform/clock.h"

// Sizes include each buffer's 4-byte tag. Entries 1-21 total 1,931 bytes, so from 5,146 the
// buffers end at 7,077, the travel backup's held byte; growing one moves every later buffer.
const int kPuzzleBufferSizes[kPuzzleBufferCount] = {kSharedPuzzleBufferSize,
                                                    161,
                                                    95,
                                                    75,
                                                    83,
                                                    51,
                                                    101,
                                                    89,
                                                    103,
                                                    47,
                                                    119,
                                                    59,
                                                    77,
                                                    317,
                                                    147,
                                                    175,
                                                    57,
                                                    37,
                                                    35,
                                                    41,
                                                    31,
                                                    31};

// The layout is the save-file format: every array ends where the next field begins.
static_assert(kNameOffset + kNameSize == kPlayerVarsOffset);
// Each assert ties one array's end to the next field's start, so a size change that shifts the
// save layout fails to compile.
static_assert(kPlayerVarsOffset + 32 == kKeyBindingsOffset);
static_assert(kKeyBindingsOffset + kKeyBindingBytes <= kPlayLevelOffset);
static_assert(kTimerStartOffset + 2 * kTimerCount == kTimerRemainingOffset);
static_assert(kTimerRemainingOffset + 2 * kTimerCount == kTimerActiveOffset);
static_assert(kByteVarsOffset + 1024 == kWordVarsOffset);
static_assert(kWordVarsOffset + 2 * kWordVarCount == kItemStatesOffset);
static_assert(kItemStatesOffset + kItemCount == kItemListOffset);
static_assert(kItemListOffset + kStateListHead + 2 * kItemCount == kTopicStatesOffset);
static_assert(kTopicStatesOffset + kTopicCount == kTopicListOffset);
static_assert(kTopicListOffset + kStateListHead + 2 * kTopicCount == kEventFlagsOffset);
static_assert(kEventFlagsOffset + 1024 == kHintStatesOffset);
static_assert(kHintStatesOffset + 128 == kDestinationStatesOffset);
static_assert(kDestinationStatesOffset + kDestinationCount == kDestinationListOffset);
static_assert(kDestinationListOffset + kStateListHead + 2 * kDestinationCount ==
              kTravelBackupStatesOffset);
static_assert(kTravelBackupStatesOffset + kDestinationCount == kTravelBackupHeadOffset);
static_assert(kTravelBackupHeadOffset + kStateListHead == kTravelBackupIdsOffset);
// The backup ids take 2 * 128 + 1 = 257 bytes, so the camera starts at 4,751 + 257 = 5,008.
static_assert(kTravelBackupIdsOffset + 2 * kDestinationCount + 1 == kCameraOffset);
static_assert(kCameraOffset + kCameraStateSize == kContactStatesOffset);
static_assert(kContactStatesOffset + kContactCount == kContactListOffset);
static_assert(kContactListOffset + kStateListHead + 2 * kContactCount == kContactFlagsOffset);
static_assert(kContactFlagsOffset + kContactCount == kPuzzleBuffersOffset);
static_assert(kPuzzleSolvedOffset + 12 == kPreferredDiscOffset);
static_assert(kCharacterFlagsOffset + kCharacterCount * kCharacterFlagBytes == kGameStateSize);

GameState gGameState;
uint32_t gTimerCarry = 0;

namespace {

// n goes in the low byte and its complement in the next: n = 3 gives 0x2020FC03, and n = 255 gives
// 0x202000FF, which is kAnyPuzzleTag.
constexpr uint32_t PuzzleTag(int n) {
    const uint32_t u = static_cast<uint32_t>(n);
    return 0x20200000u + ((u ^ 0xFFu) << 8) + u;
}
constexpr uint32_t kAnyPuzzleTag = 0x202000FFu;

// Buffer n follows buffers 1 to n-1: n = 3 starts at 5,146 + 161 + 95 = 5,402, and n = 1 at 5,146.
int PuzzleBufferOffset(int n) {
    int offset = kPuzzleBuffersOffset;
    for (int i = 1; i < n; ++i)
        offset += kPuzzleBufferSizes[i];
    return offset;
}

// Accepts 0 to count-1; anything else is logged at debug level 1 and the caller skips its access.
bool InRange(int index, int count, const char* what) {
    if (index >= 0 && index < count) return true;
    DebugPrint(1, "GameState: %s %d out of range (0-%d)\n", what, index, count - 1);
    return false;
}

}  // namespace

// The record starts as zeros, so ResetGame copies a play level of 0 and talks to whichever host is
// installed at that moment.
GameState::GameState() {
    ResetGame();
}

// --- Fields ---

uint16_t GameState::Word(int offset) const {
    return static_cast<uint16_t>(ReadLe16(record_.data() + offset));
}

void GameState::SetWord(int offset, uint16_t value) {
    PutLe16(record_.data() + offset, value);
}

uint32_t GameState::Dword(int offset) const {
    return static_cast<uint32_t>(ReadLe32(record_.data() + offset));
}

void GameState::SetDword(int offset, uint32_t value) {
    PutLe32(record_.data() + offset, static_cast<int32_t>(value));
}

uint8_t GameState::GetState(const StateBytes& array, int index) const {
    if (!InRange(index, array.count, array.name)) return 0;
    return record_[array.offset + index];
}

void GameState::SetState(const StateBytes& array, int index, uint8_t value) {
    if (InRange(index, array.count, array.name)) record_[array.offset + index] = value;
}

int16_t GameState::GetWordVar(int n) const {
    if (!InRange(n, kWordVarCount, "word variable")) return 0;
    return static_cast<int16_t>(Word(kWordVarsOffset + 2 * n));
}

void GameState::SetWordVar(int n, int16_t value) {
    if (InRange(n, kWordVarCount, "word variable"))
        SetWord(kWordVarsOffset + 2 * n, static_cast<uint16_t>(value));
}

uint16_t GameState::TimerRemaining(int n) const {
    return InRange(n, kTimerCount, "timer") ? Word(kTimerRemainingOffset + 2 * n) : 0;
}

uint8_t GameState::TimerActive(int n) const {
    return InRange(n, kTimerCount, "timer") ? record_[kTimerActiveOffset + n] : 0;
}

// --- Lists ---

// The stored count, never taken past the list's capacity, so a damaged save cannot lead a
// list operation outside its ids.
int GameState::ListCount(const StateList& list) const {
    return std::min<int>(Word(list.offset + kListCount), list.capacity);
}

// Checked against capacity, not the stored count: a position past the count returns whatever id is
// left there, and only positions outside the capacity give 0.
uint16_t GameState::ListId(const StateList& list, int position) const {
    if (position < 0 || position >= list.capacity) return 0;
    return Word(list.offset + kStateListHead + 2 * position);
}

// An id already listed stays where it is and a full list drops the new one; otherwise the ids move
// up a slot and the new id leads: [5, 7] plus 9 gives [9, 5, 7], count 3.
void GameState::PutInList(int id, const StateList& list) {
    const int count = ListCount(list);
    for (int i = 0; i < count; ++i)
        if (ListId(list, i) == id) return;
    if (count >= list.capacity) return;
    uint8_t* ids = record_.data() + list.offset + kStateListHead;
    std::memmove(ids + 2, ids, 2 * static_cast<size_t>(count));
    SetWord(list.offset + kStateListHead, static_cast<uint16_t>(id));
    SetWord(list.offset + kListCount, static_cast<uint16_t>(count + 1));
}

// Removes the first match and closes the gap: [9, 5, 7] without 5 is [9, 7], count 2. An absent id
// changes nothing.
void GameState::RemoveFromList(int id, const StateList& list) {
    const int count = ListCount(list);
    for (int i = 0; i < count; ++i) {
        if (ListId(list, i) != id) continue;
        uint8_t* ids = record_.data() + list.offset + kStateListHead;
        std::memmove(ids + 2 * i, ids + 2 * (i + 1), 2 * static_cast<size_t>(count - i - 1));
        SetWord(list.offset + kListCount, static_cast<uint16_t>(count - 1));
        return;
    }
}

// A used id ignores every state except kStateClear, which becomes 0. The new byte keeps only the
// old mark bit: a marked byte 4 with state 1 becomes 5 and joins the list, then state 2 gives 6
// and leaves it. A mark returns before the list is touched, and states other than 0, 1, 2 and 4
// change the byte only. stateChanged is raised even when nothing differs.
void GameState::UpdateStateList(int id, int state, const StateBytes& states,
                                const StateList& list) {
    if (!InRange(id, states.count, states.name)) return;
    uint8_t& byte = record_[states.offset + id];
    if ((byte & kStateUsed) && state != kStateClear) return;
    if (state == kStateClear) state = 0;
    stateChanged = 1;
    byte = state != 0 ? static_cast<uint8_t>((byte & kStateMark) | state) : 0;
    if (state == kStateMark) return;
    if (state == kStateInList)
        PutInList(id, list);
    else if (state == kStateUsed || state == 0)
        RemoveFromList(id, list);
}

// Pins an id at the head: PutInList pushes a pinned first id to second, and the swap restores it,
// so [0, 12] plus 30 becomes [30, 0, 12] and then [0, 30, 12].
void GameState::SwapFirstTwoWhenSecondIs(const StateList& list, uint16_t id) {
    if (ListCount(list) < 2 || ListId(list, 1) != id) return;
    const uint16_t first = ListId(list, 0);
    SetWord(list.offset + kStateListHead, id);
    SetWord(list.offset + kStateListHead + 2, first);
}

void GameState::SetItemState(int item, int state) {
    UpdateStateList(item, state, kItemStates, kItemList);
}

void GameState::SetContactState(int contact, int state) {
    UpdateStateList(contact, state, kContactStates, kContactList);
}

void GameState::SetTopicState(int topic, int state) {
    UpdateStateList(topic, state, kTopicStates, kTopicList);
    // Topic 0 stays at the head of the notebook.
    if (state == kStateInList) SwapFirstTwoWhenSecondIs(kTopicList, 0);
}

// Stops at a topic of 0xFF or when fewer than two bytes remain. Going straight to UpdateStateList,
// it does not move topic 0 back to the head as SetTopicState does.
void GameState::ApplyTopicList(const uint8_t* list, size_t size) {
    if (!list) return;
    for (size_t i = 0; i + 1 < size && list[i] != 0xFF; i += 2)
        UpdateStateList(list[i], list[i + 1], kTopicStates, kTopicList);
}

void GameState::SetTravelState(int destination, int state) {
    if (!InRange(destination, kDestinationCount, "destination")) return;
    // A closed destination's byte is overwritten outright: the used and mark rules of
    // UpdateStateList are not applied, and a clear becomes 0.
    if (!Host().IsDestinationOpen(destination)) {
        // A closed destination keeps its place off the strip; only its state is noted.
        record_[kDestinationStatesOffset + destination] =
            static_cast<uint8_t>(state == kStateClear ? 0 : state);
        stateChanged = 1;
        return;
    }
    UpdateStateList(destination, state, kDestinationStates, kDestinationList);
    // Destination 1 is pinned at the strip's head as topic 0 is in the notebook.
    if (state == kStateInList) SwapFirstTwoWhenSecondIs(kDestinationList, 1);
}

// Snapshots the 128 state bytes and the list's 10-byte head with its 128 ids; while the held byte
// is set, later calls keep the first snapshot until RestoreTravelStates copies it back and clears
// the byte.
void GameState::SaveTravelStates() {
    if (record_[kTravelBackupHeldOffset]) return;
    uint8_t* r = record_.data();
    std::memcpy(r + kTravelBackupStatesOffset, r + kDestinationStatesOffset, kDestinationCount);
    std::memcpy(r + kTravelBackupHeadOffset, r + kDestinationListOffset,
                kStateListHead + 2 * kDestinationCount);
    record_[kTravelBackupHeldOffset] = 1;
}

void GameState::RestoreTravelStates() {
    if (!record_[kTravelBackupHeldOffset]) return;
    uint8_t* r = record_.data();
    std::memcpy(r + kDestinationStatesOffset, r + kTravelBackupStatesOffset, kDestinationCount);
    std::memcpy(r + kDestinationListOffset, r + kTravelBackupHeadOffset,
                kStateListHead + 2 * kDestinationCount);
    record_[kTravelBackupHeldOffset] = 0;
}

// Adds the points of the first record for the item; a -1 record or fewer than four bytes left ends
// the scan unchanged. With {7, 10}, {9, 5}, {-1, 0}, item 9 adds 5. The 16-bit score wraps, and
// negative points subtract.
void GameState::AddItemPoints(int item, const uint8_t* table, size_t size) {
    if (!table) return;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const int16_t id = ReadLe16(table + i);
        if (id == -1) return;
        if (id != item) continue;
        const auto points = static_cast<uint16_t>(ReadLe16(table + i + 2));
        SetWord(kScoreOffset, static_cast<uint16_t>(Word(kScoreOffset) + points));
        stateChanged = 1;
        return;
    }
}

// --- Characters and puzzles ---

uint8_t* GameState::CharacterSlot(int n) {
    if (n < 0 || n >= kCharacterCount) return nullptr;
    return record_.data() + kCharacterFlagsOffset + kCharacterFlagBytes * n;
}

void GameState::GetCharacterFlags(int n, uint8_t* out) {
    const uint8_t* slot = CharacterSlot(n);
    if (slot)
        std::memcpy(out, slot, kCharacterFlagBytes);
    else
        std::memset(out, 0, kCharacterFlagBytes);
}

void GameState::SetCharacterFlags(int n, const uint8_t* in) {
    if (uint8_t* slot = CharacterSlot(n)) std::memcpy(slot, in, kCharacterFlagBytes);
}

// Buffer n for 1 <= n < 22, else the shared buffer 0. A buffer that carries the tag of n (or of
// index 255) keeps its contents unless 'clear' is set; any other is zeroed. Then it gets n's tag.
uint8_t* GameState::PuzzleState(int n, int clear, int* size) {
    // Numbers outside 1-21, 0 and negatives included, share one 400-byte buffer, but each stamps
    // its own tag, so alternating two such numbers zeroes it every time; a buffer last opened as
    // 255 carries the any-tag, and the next number keeps its contents.
    const bool inRecord = n >= 1 && n < kPuzzleBufferCount;
    uint8_t* buffer =
        inRecord ? record_.data() + PuzzleBufferOffset(n) : sharedPuzzleBuffer_.data();
    const int bufferSize = kPuzzleBufferSizes[inRecord ? n : 0];
    const uint32_t tag = PuzzleTag(n);
    const auto current = static_cast<uint32_t>(ReadLe32(buffer));
    // A fresh or foreign buffer is zeroed over its full size, tag included, before the tag is
    // stamped.
    if (clear || (current != tag && current != kAnyPuzzleTag))
        std::memset(buffer, 0, static_cast<size_t>(bufferSize));
    PutLe32(buffer, static_cast<int32_t>(tag));
    // For n = 2: offset 5,146 + 161 = 5,307 and size 95, so the data starts at 5,311 and *size is
    // 91.
    if (size) *size = bufferSize - 4;
    return buffer + 4;
}

// Bit n % 32 of word n / 32: puzzle 40 is bit 8 of the word at 7,082.
bool GameState::IsPuzzleSolved(int n) const {
    if (!InRange(n, kPuzzleSolvedBits, "puzzle")) return false;
    return (Dword(kPuzzleSolvedOffset + 4 * (n / 32)) >> (n % 32)) & 1u;
}

void GameState::SetPuzzleSolved(int n) {
    if (!InRange(n, kPuzzleSolvedBits, "puzzle")) return;
    const int offset = kPuzzleSolvedOffset + 4 * (n / 32);
    SetDword(offset, Dword(offset) | (1u << (n % 32)));
}

// --- Camera ---

void GameState::StoreCamera() {
    // Starting from the stored record: a field the view does not fill (the stair position
    // while no world is loaded) keeps its saved value.
    CameraState camera = ReadCameraState(record_.data() + kCameraOffset);
    // Only a result of 0 writes back; the idle host's -1 leaves the stored camera as it was.
    if (Host().GetCameraState(&camera) == 0)
        WriteCameraState(camera, record_.data() + kCameraOffset);
}

// The whole stored camera goes to the view, so its other stored fields replace the view's as well.
void GameState::SetEyeHeight(int16_t height) {
    SetWord(kCameraOffset + kCameraHeight, static_cast<uint16_t>(height));
    const CameraState camera = ReadCameraState(record_.data() + kCameraOffset);
    Host().SetCameraState(&camera);
}

void GameState::SetRestHeight(int16_t height) {
    SetWord(kCameraOffset + kCameraRestHeight, static_cast<uint16_t>(height));
    Host().SetRestHeight(height);
}

void GameState::SetLowerHeightLimit(int16_t height) {
    // Stored scaled by 4,096 (height 3 is 12,288), while the host gets the plain height.
    SetDword(kCameraOffset + kCameraLowerLimit, static_cast<uint32_t>(height * 4096));
    Host().SetLowerHeightLimit(height);
}

void GameState::SetUpperHeightLimit(int16_t height) {
    SetDword(kCameraOffset + kCameraUpperLimit, static_cast<uint32_t>(height * 4096));
    Host().SetUpperHeightLimit(height);
}

// --- Timers ---

void GameState::StartTimer(int n, uint16_t tenths) {
    if (!InRange(n, kTimerCount, "timer")) return;
    SetWord(kTimerStartOffset + 2 * n, tenths);
    SetWord(kTimerRemainingOffset + 2 * n, tenths);
    record_[kTimerActiveOffset + n] = 1;
    ++activeTimerCount;
}

void GameState::UpdateTimers() {
    // restartRequest drops the time since the last call, so a pause is not charged to the timers.
    const uint32_t now = plat::GetTickCount();
    if (restartRequest) {
        lastTick = now;
        restartRequest = 0;
    }
    // With no active timer nothing accrues, and lastTick still moves to now below, so idle time is
    // never counted later.
    if (activeTimerCount != 0) {
        if (lastTick <= now)
            gTimerCarry += now - lastTick;
        else
            gTimerCarry = now;  // the tick count wrapped
        // Counts whole 100 ms steps only above 100: a carry of 250 gives 2 steps and keeps 50, and
        // exactly 100 waits for the next call.
        if (gTimerCarry > 100) {
            const uint32_t steps = gTimerCarry / 100;
            gTimerCarry %= 100;
            for (int n = 0; n < kTimerCount; ++n) {
                if (!record_[kTimerActiveOffset + n]) continue;
                const uint16_t remaining = Word(kTimerRemainingOffset + 2 * n);
                // A timer with fewer tenths left than the steps stops at 0; one with exactly the
                // steps left reaches 0 but stays active until a later step ends it.
                if (remaining < steps) {
                    SetWord(kTimerRemainingOffset + 2 * n, 0);
                    record_[kTimerActiveOffset + n] = 0;
                    --activeTimerCount;
                } else {
                    SetWord(kTimerRemainingOffset + 2 * n,
                            static_cast<uint16_t>(remaining - steps));
                }
            }
        }
    }
    lastTick = now;
}

// --- Players and games ---

void GameState::ResetGame() {
    // Clears bytes 256-8,191 but keeps the player record, whose play level the next lines read;
    // the shared puzzle buffer and gTimerCarry stay as they are.
    std::memset(record_.data() + kPlayerRecordSize, 0, kGameStateSize - kPlayerRecordSize);
    SetByteVar(kStartedVar, 1);
    Host().SetScriptVolumes(100, 0);
    SetByteVar(kPlayLevelVar, record_[kPlayLevelOffset]);
    Host().RefreshInventory(0);
    // The starting notebook and strip: topic 3 listed, topic 39 used up so later attempts to list
    // it are ignored, destination 1 listed without the travel table's closed check, and contact 15
    // listed.
    SetTopicState(3, kStateInList);
    SetTopicState(39, kStateUsed);
    Host().ClearResponses();
    UpdateStateList(1, kStateInList, kDestinationStates, kDestinationList);
    Host().ClearTravelSelection();
    if (!(record_[kHintStatesOffset] & kStateUsed)) record_[kHintStatesOffset] = 1;
    stateChanged = 1;
    SetContactState(15, kStateInList);
    activeTimerCount = 0;
    lastTick = plat::GetTickCount();
    restartRequest = 0;
}

// Clears only the 256-byte player record and leaves the saved-game part to ResetGame. The name is
// cut to 31 characters, so the last byte of the 32-byte name field stays 0.
void GameState::NewPlayer(const char* name, int level) {
    std::memset(record_.data(), 0, kPlayerRecordSize);
    record_[kValidOffset] = 1;
    if (name) {
        const size_t length = strnlen(name, kNameSize - 1);
        std::memcpy(record_.data() + kNameOffset, name, length);
    }
    record_[kPlayLevelOffset] = static_cast<uint8_t>(level);
    ResetKeyBindings();
}

// Copies into 'destination', or into the record when it is null; without default settings nothing
// is copied and the bytes keep what they held.
void GameState::ResetKeyBindings(uint8_t* destination) {
    uint8_t* to = destination ? destination : record_.data() + kKeyBindingsOffset;
    if (pgDefaultSettings)
        std::memcpy(to, pgDefaultSettings->keyBindings, kKeyBindingBytes);
    else
        DebugPrint(1, "GameState: no default settings for the key bindings\n");
}

void GameState::GetKeyBindings(uint8_t* destination) const {
    std::memcpy(destination, record_.data() + kKeyBindingsOffset, kKeyBindingBytes);
}

void GameState::SetKeyBindings(const uint8_t* source) {
    std::memcpy(record_.data() + kKeyBindingsOffset, source, kKeyBindingBytes);
}
