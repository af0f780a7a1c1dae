// Writers of player files and saved games, from their layout: a player file is the 256-byte
// player record; a saved game is a 256-byte header and bytes 256-8191 of the game state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct PlayerFileContents {
    uint8_t valid = 1;
    std::string name;  // written as given, cut to the 32-byte field (no zero when 32 long)
    uint8_t playerVars[32] = {};
    uint8_t playLevel = 0;
    uint8_t newGame = 0;
    size_t size = 256;  // shorter or longer files for tests of damaged ones
};

std::vector<uint8_t> PlayerFileBytes(const PlayerFileContents& spec);

struct SaveGameContents {
    uint8_t version = 1;
    std::string name;  // cut to the 64-byte field
    uint8_t byteVar2 = 0;
    uint16_t yearsSince1900 = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    std::string comment;  // cut to the 144-byte field
    uint16_t room = 0;
    uint16_t scene = 0;
    uint8_t sceneActive = 0;
    uint8_t playLevel = 0;
    int16_t score = 0;
    // Game-state bytes 256-8191, zero-padded or cut to 7,936.
    std::vector<uint8_t> state;
    size_t size = 8192;  // padded with zeros or cut, for tests of damaged files
};

std::vector<uint8_t> SaveGameBytes(const SaveGameContents& spec);

// Sets a little-endian 16-bit value at a game-state offset (256 or more) of a spec's state.
void PutStateWord(SaveGameContents& spec, int offset, uint16_t value);
void PutStateByte(SaveGameContents& spec, int offset, uint8_t value);

}  // namespace testkit
