/*
 * Keeps the installed GameScreenHost; a null install falls back to the built-in idle host.
 */
#include "interface/game_screen_host.h"

namespace {

GameScreenHost gIdleHost;
GameScreenHost* gHost = &gIdleHost;

}  // namespace

GameScreenHost& GetGameScreenHost() {
    return *gHost;
}

void SetGameScreenHost(GameScreenHost* host) {
    gHost = host ? host : &gIdleHost;
}
