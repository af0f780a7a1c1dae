// Player files and saved games: the names they take, the header of a saved game and its bytes.
// The operations themselves are GameState members (game/game_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/game_state.h"

class ByteWriter;

inline constexpr int kSaveHeaderSize = 256;
inline constexpr int kSaveGameSize = kGameStateSize;  // header, then record bytes 256-8191
inline constexpr int kSaveStateBytes = kGameStateSize - kPlayerRecordSize;
inline constexpr int kSaveNameSize = 64;
inline constexpr int kSaveCommentSize = 144;  // at most 143 characters and a zero
inline constexpr int kSaveVersion = 1;
inline constexpr int kSaveVersionOlder = 0;  // travel destinations not yet filtered

// Directories of the current directory and the resume save's name.
inline constexpr const char* kPlayersDirectory = "PLAYERS";
inline constexpr const char* kGamesDirectory = "GAMES";
inline constexpr const char* kResumeSaveName = "savegame.000";
inline constexpr const char* kFallbackPlayerName = "player00";

// Flags of ReadPlayerFile and ReadSaveGame.
inline constexpr int kInDirectory = 1;  // the name is a plain name in players/games
inline constexpr int kReadState = 2;    // ReadSaveGame: also read the state

// The 256-byte header of a saved game, parsed into native fields.
struct SaveGameHeader {
    uint8_t version = kSaveVersion;
    std::string name;      // at most 63 characters
    uint8_t byteVar2 = 0;  // byte variable 2 of the state
    uint16_t yearsSince1900 = 0;
    uint8_t month = 0;  // 0-11
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    std::string comment;  // at most 143 characters
    uint16_t room = 0;
    uint16_t scene = 0;
    uint8_t sceneActive = 0;
    uint8_t playLevel = 0;
    int16_t score = 0;

    // Reads the first 256 bytes; false when fewer are given. Texts end at their zero or at the
    // end of their field, whichever comes first.
    [[nodiscard]] static bool Parse(std::span<const uint8_t> bytes, SaveGameHeader& header);
    // Appends the 256 bytes; texts are cut to their fields, every other byte is zero.
    void Write(ByteWriter& out) const;
    std::array<uint8_t, kSaveHeaderSize> Bytes() const;
};

// A name from a user or a file that may become a file name in players/games: 1-31 characters,
// none of them a control character or one of \ / : * ? " < > |, no "..", no leading dot, no
// trailing dot or blank, and not the resume save's stem "savegame". Such a name cannot leave the
// directory it is meant for, nor match another player's files as a pattern would.
[[nodiscard]] bool IsSafePlayerName(std::string_view name);
// A plain file name inside players/games: the same rules, any length up to 255.
[[nodiscard]] bool IsSafeFileName(std::string_view name);
// The stem of a file name: what comes before its last dot (all of it without a dot).
std::string_view FileStem(std::string_view fileName);

// A string of the program's resources; "" when they are not loaded.
const char* ResourceString(int id);

// A file at games\savegame.000 that is not an accepted saved game is moved aside under a name of
// its own (SAVEGAME.BAD, else SAVEGAME.B01-B99), so that no save replaces it; when it cannot be
// moved it stays, and from then on neither the emergency save nor the end of the run touch it.
struct RefusedResumeSave {
    bool refused = false;
    FaultReason why{};   // kUnknown unless refused
    std::string keptAs;  // the game path it was moved to; empty when it stayed
};
RefusedResumeSave SetAsideRefusedResumeSave();
