/*
 * Holds the installed host, falling back to an idle GameHost, and defines the idle answers its
 * header does not define inline.
 */
#include "game/game_host.h"

#include "platform/process.h"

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

std::unique_ptr<HintScreen> GameHost::CreateHintScreen() {
    return nullptr;
}

void GameHost::ShutdownAndExit(int code) {
    plat::ExitProcess(code);
}
