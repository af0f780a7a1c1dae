// The one record of the game in progress: 8,192 little-endian bytes at fixed offsets (the first
// 256 the player file, the rest the saved game) and a few run-time fields that are never saved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct SaveGameHeader;
enum class FaultReason : uint8_t;

// A byte array of the record that scripts and data index: where it starts and how many entries
// it has, so that every index is checked against it.
struct StateBytes {
    int offset;
    int count;
    const char* name;
};

// A list of ids in the record: a 16-bit count, the 16-bit first shown position, three unused
// words, then 'capacity' 16-bit ids, newest first.
struct StateList {
    int offset;
    int capacity;
};

inline constexpr int kStateListHead = 10;
inline constexpr int kListCount = 0;
inline constexpr int kListFirstShown = 2;

inline constexpr int kGameStateSize = 8192;
inline constexpr int kPlayerRecordSize = 256;

// Player record.
inline constexpr int kValidOffset = 0;
inline constexpr int kNameOffset = 1;
inline constexpr int kNameSize = 32;
inline constexpr int kPlayerVarsOffset = 33;
inline constexpr int kKeyBindingsOffset = 65;
inline constexpr int kPlayLevelOffset = 97;
// The play levels a player or a saved game can have, 0 Entertainment and 1 Gamer; any other
// byte is damage.
constexpr bool IsKnownPlayLevel(int level) {
    return level == 0 || level == 1;
}
inline constexpr int kNewGameOffset = 98;
// Saved game.
inline constexpr int kRoomOffset = 256;
inline constexpr int kViewpointOffset = 258;
inline constexpr int kSceneOffset = 259;
inline constexpr int kSceneActiveOffset = 261;
inline constexpr int kRememberedRoomOffset = 262;
inline constexpr int kSceneEntryOffset = 265;
inline constexpr int kMoneyOffset = 267;
inline constexpr int kScoreOffset = 269;
inline constexpr int kTimerStartOffset = 271;
inline constexpr int kTimerRemainingOffset = 335;
inline constexpr int kTimerActiveOffset = 399;
inline constexpr int kByteVarsOffset = 455;
inline constexpr int kWordVarsOffset = 1479;
inline constexpr int kItemStatesOffset = 1511;
inline constexpr int kItemListOffset = 1895;
inline constexpr int kTopicStatesOffset = 2673;
inline constexpr int kTopicListOffset = 2801;
inline constexpr int kEventFlagsOffset = 3067;
inline constexpr int kHintStatesOffset = 4091;
inline constexpr int kDestinationStatesOffset = 4219;
inline constexpr int kDestinationListOffset = 4347;
inline constexpr int kTravelBackupStatesOffset = 4613;
inline constexpr int kTravelBackupHeadOffset = 4741;
inline constexpr int kTravelBackupIdsOffset = 4751;
inline constexpr int kCameraOffset = 5008;
inline constexpr int kContactStatesOffset = 5036;
inline constexpr int kContactListOffset = 5061;
inline constexpr int kContactFlagsOffset = 5121;
inline constexpr int kPuzzleBuffersOffset = 5146;
inline constexpr int kTravelBackupHeldOffset = 7077;
inline constexpr int kPuzzleSolvedOffset = 7078;
inline constexpr int kPreferredDiscOffset = 7090;
inline constexpr int kCharacterFlagsOffset = 7872;

inline constexpr int kTimerCount = 32;
inline constexpr int kWordVarCount = 16;
inline constexpr int kItemCount = 384;
inline constexpr int kTopicCount = 128;
inline constexpr int kDestinationCount = 128;
inline constexpr int kContactCount = 25;
inline constexpr int kCharacterCount = 20;
inline constexpr int kCharacterFlagBytes = 16;
inline constexpr int kPuzzleSolvedBits = 96;
inline constexpr int kPuzzleBufferCount = 22;  // 0 is the shared one outside the record
inline constexpr int kSharedPuzzleBufferSize = 400;
extern const int kPuzzleBufferSizes[kPuzzleBufferCount];

inline constexpr StateBytes kPlayerVars{kPlayerVarsOffset, 32, "player variable"};
inline constexpr StateBytes kByteVars{kByteVarsOffset, 1024, "byte variable"};
inline constexpr StateBytes kItemStates{kItemStatesOffset, kItemCount, "item"};
inline constexpr StateBytes kTopicStates{kTopicStatesOffset, kTopicCount, "topic"};
inline constexpr StateBytes kEventFlags{kEventFlagsOffset, 1024, "event"};
inline constexpr StateBytes kHintStates{kHintStatesOffset, 128, "hint"};
inline constexpr StateBytes kDestinationStates{kDestinationStatesOffset, kDestinationCount,
                                               "destination"};
inline constexpr StateBytes kContactStates{kContactStatesOffset, kContactCount, "contact"};
inline constexpr StateBytes kContactFlags{kContactFlagsOffset, kContactCount, "contact flag"};

inline constexpr StateList kItemList{kItemListOffset, kItemCount};
inline constexpr StateList kTopicList{kTopicListOffset, kTopicCount};
inline constexpr StateList kDestinationList{kDestinationListOffset, kDestinationCount};
inline constexpr StateList kContactList{kContactListOffset, kContactCount};

// Byte variables with a fixed role.
inline constexpr int kPuzzleOutcomeVar = 0;
inline constexpr int kPlayLevelVar = 1;
inline constexpr int kStartedVar = 2;
inline constexpr int kDefaultVolumeVar = 494;
// Set by a call on the video phone; a room's load clears it.
inline constexpr int kPhoneCallVar = 520;
// Word variables with a fixed role: the item a held-item verb uses.
inline constexpr int kItemInUseVar = 0;
// Marks that Alt+F and Alt+D set on the game screen.
inline constexpr int kAltFMarkOffset = 952;
inline constexpr int kAltDMarkOffset = 953;

// State bits of items, topics, destinations and contacts.
inline constexpr uint8_t kStateInList = 1;
inline constexpr uint8_t kStateUsed = 2;
inline constexpr uint8_t kStateMark = 4;
inline constexpr uint8_t kStateClear = 8;  // like 0, but also for a used id

class GameState {
public:
    GameState();

    void ResetGame();
    void NewPlayer(const char* name, int level);
    void ResetKeyBindings(uint8_t* destination = nullptr);
    void GetKeyBindings(uint8_t* destination) const;
    void SetKeyBindings(const uint8_t* source);

    void SetItemState(int item, int state);
    void SetContactState(int contact, int state);
    void SetTopicState(int topic, int state);
    // Pairs of bytes {topic, state} up to a topic of 0xFF or the end of the data.
    void ApplyTopicList(const uint8_t* list, size_t size);
    void SetTravelState(int destination, int state);
    void SaveTravelStates();
    void RestoreTravelStates();
    // 'table' holds little-endian {int16 item, int16 points} pairs ending with item -1.
    void AddItemPoints(int item, const uint8_t* table, size_t size);

    uint8_t* CharacterSlot(int n);
    void GetCharacterFlags(int n, uint8_t* out);
    void SetCharacterFlags(int n, const uint8_t* in);

    // The data of puzzle state buffer n after its tag, and its size; see the .cpp for the rule.
    uint8_t* PuzzleState(int n, int clear, int* size);
    bool IsPuzzleSolved(int n) const;
    void SetPuzzleSolved(int n);

    void StoreCamera();
    void SetEyeHeight(int16_t height);
    void SetRestHeight(int16_t height);
    void SetLowerHeightLimit(int16_t height);
    void SetUpperHeightLimit(int16_t height);

    // Player files and saved games (game/player_files.cpp): files of the directories players
    // and games below the current directory, named after the player. Results: 0, or -1.

    // Replaces players\<name>.plr with the 256 bytes of the player record; the old file stays
    // when anything fails.
    [[nodiscard]] int WritePlayerFile();
    // Reads a player file into 'record'; with kInDirectory the name is a plain name in players.
    // 'record' changes only when the file holds a valid record (256 bytes, first byte 1). A
    // record of an unknown play level is damaged: it is read at the Entertainment level and the
    // file noted for the player as not read; the file is mended at its next write.
    [[nodiscard]] int ReadPlayerFile(const char* fileName,
                                     std::span<uint8_t, kPlayerRecordSize> record, int flags);
    // Calls 'addName' with the name of every valid player file; the number of names. A player
    // file that cannot be read is left out and noted for the player (core/file_faults.h).
    int ListPlayers(const std::function<void(const char* name)>& addName);
    // Deletes the player's file and every file in games named after the player.
    [[nodiscard]] int DeletePlayer(const char* name);
    // Replaces games\<fileName> with the header and record bytes 256-8191; the old file stays
    // when anything fails, and 'why' (when given) learns the reason. A null comment is an empty
    // one.
    [[nodiscard]] int WriteSaveGame(const char* fileName, const char* comment,
                                    FaultReason* why = nullptr);
    // Reads a saved game's header and, with kReadState, the state; with kInDirectory the name is
    // a plain name in games. The state changes only when the whole file was accepted; a saved
    // game of an unknown play level, room or scene is damaged and not accepted.
    [[nodiscard]] int ReadSaveGame(const char* fileName, SaveGameHeader* header, int flags);
    // Calls 'found' with the header and file name of every accepted saved game of the current
    // player, and 'left' (when given) with the name of each other file named after the player;
    // the number of saved games found, or -1 when the player's name cannot name files. A saved
    // game that cannot be read is left out and noted for the player.
    int ListSaveGames(
        const std::function<void(const SaveGameHeader& header, const char* fileName)>& found,
        const std::function<void(const char* fileName)>& left = {});
    // The first number 0-999 that the current player has no saved game of; -1 when none.
    int NextSaveNumber();
    // 1 when games\savegame.000 holds an accepted saved game.
    int HasResumeSave();
    // Writes the resume save; the state counts as unchanged afterwards when it was written.
    [[nodiscard]] int EmergencySave();
    [[nodiscard]] int DeleteResumeSave();
    // Loads the resume save and makes its player the current one (see the .cpp).
    [[nodiscard]] int ResumeSavedGame();
    // The player record's name, up to its zero (at most 31 characters).
    std::string PlayerName() const;
    // Removes from a list of destinations those the travel table marks closed.
    void FilterDestinations(const StateList& list);

    // Starts countdown timer n at 'tenths' (units of 100 ms).
    void StartTimer(int n, uint16_t tenths);
    void UpdateTimers();

    // The shared update of the id lists (bits: 1 in list, 2 used up, 4 mark; 8 clears).
    void UpdateStateList(int id, int state, const StateBytes& states, const StateList& list);

    // Checked access to the indexed arrays: an index outside the array reads 0 and is not
    // written, with a debug line.
    uint8_t GetState(const StateBytes& array, int index) const;
    void SetState(const StateBytes& array, int index, uint8_t value);
    uint8_t GetByteVar(int n) const { return GetState(kByteVars, n); }
    void SetByteVar(int n, uint8_t value) { SetState(kByteVars, n, value); }
    int16_t GetWordVar(int n) const;
    void SetWordVar(int n, int16_t value);
    uint16_t TimerRemaining(int n) const;
    uint8_t TimerActive(int n) const;

    int ListCount(const StateList& list) const;
    uint16_t ListId(const StateList& list, int position) const;

    // Little-endian fields at fixed offsets.
    uint8_t Byte(int offset) const { return record_[offset]; }
    void SetByte(int offset, uint8_t value) { record_[offset] = value; }
    uint16_t Word(int offset) const;
    void SetWord(int offset, uint16_t value);
    uint32_t Dword(int offset) const;
    void SetDword(int offset, uint32_t value);

    uint8_t* Record() { return record_.data(); }
    const uint8_t* Record() const { return record_.data(); }

    // Run-time fields, never saved.
    uint8_t gameActive = 0;
    uint8_t stateChanged = 0;
    int32_t activeTimerCount = 0;
    uint32_t lastTick = 0;
    int32_t restartRequest = 0;

private:
    void PutInList(int id, const StateList& list);
    void RemoveFromList(int id, const StateList& list);
    void SwapFirstTwoWhenSecondIs(const StateList& list, uint16_t id);

    std::array<uint8_t, kGameStateSize> record_{};
    std::array<uint8_t, kSharedPuzzleBufferSize> sharedPuzzleBuffer_{};
};

extern GameState gGameState;

// The millisecond carry of the countdown timers, kept across calls outside the record.
extern uint32_t gTimerCarry;
