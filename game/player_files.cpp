// Player files. Until the players directory and the .plr files are built, a write writes
// nothing and says so.
#include "core/debug_log.h"
#include "core/not_built.h"
#include "game/game_state.h"

int GameState::WritePlayerFile() {
    NotBuiltYet("player files");
    DebugPrint(3, "GameState: player record not written\n");
    return -1;
}
