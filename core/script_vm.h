// The script interpreter, as the game state uses it so far: the volume of speech and movies.
// The program, its entries and the opcodes join this class later.
#pragma once

#include <cstdint>

class ScriptVM {
public:
    // The default volume percentage lives in the game state, so it is saved with the game.
    void SetDefaultVolume(int percent);
    // Volume percentage for the next speech line or movie only; 0 = none.
    void SetNextVolume(int percent) { oneShotVolume_ = static_cast<uint8_t>(percent); }
    // The one-shot volume when set (clearing it), else the default volume when set, else 100.
    int NextVolume();

private:
    uint8_t oneShotVolume_ = 0;
};

extern ScriptVM* pgScriptVM;
