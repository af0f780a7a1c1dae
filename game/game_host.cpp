#include "game/game_host.h"

#include "core/debug_log.h"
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
    static bool told = false;
    if (!told) {
        told = true;
        DebugPrint(1, "not built yet: hint screen\n");
    }
    return nullptr;
}

void GameHost::ShutdownAndExit(int code) {
    plat::ExitProcess(code);
}
