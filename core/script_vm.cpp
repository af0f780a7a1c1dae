/*
 * Defines the interpreter pointer, null until set, and the volume choice between a one-shot byte
 * and a saved default.
 */
#include "core/script_vm.h"

#include "core/game_state.h"

ScriptVM* pgScriptVM = nullptr;

void ScriptVM::SetDefaultVolume(int percent) {
    gGameState.SetByteVar(kDefaultVolumeVar, static_cast<uint8_t>(percent));
}

int ScriptVM::NextVolume() {
    if (oneShotVolume_ != 0) {
        const int volume = oneShotVolume_;
        oneShotVolume_ = 0;
        return volume;
    }
    const int defaultVolume = gGameState.GetByteVar(kDefaultVolumeVar);
    // A default byte of 0 counts as unset.
    return defaultVolume != 0 ? defaultVolume : 100;
}
