#include "game/game_host.h"

namespace {

GameHost gIdleHost;
GameHost* gHost = &gIdleHost;

}  // namespace

GameHost& Host() {
    return *gHost;
}

void SetGameHost(GameHost* host) {
    gHost = host ? host : &gIdleHost;
}
