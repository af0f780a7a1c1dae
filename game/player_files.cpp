// Player files. Until the players directory and the .plr files are built, a write is counted so
// that the callers' writes can be followed.
#include "core/debug_log.h"
#include "game/game_state.h"

int GameState::WritePlayerFile() {
    ++playerFileWrites;
    DebugPrint(3, "GameState: player file write %d (files not built yet)\n", playerFileWrites);
    return 0;
}
