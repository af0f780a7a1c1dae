// Script programs: the input is loaded as a room's program and every entry is run (with the
// program's own object, sound, group and animation lists read from the same bytes), the way the
// game runs them, against the real opcode handlers, a game screen, a room and a 3-D view.
// The harness bounds each run itself: a program that jumps to itself would otherwise keep the
// interpreter busy for ever, which the interpreter is to stop on its own.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/game_services.h"
#include "app/room.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "platform/resource_module.h"
#include "puzzles/special_screen_table.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"

namespace {

constexpr int kMaxSteps = 20000;
constexpr int kMaxEntries = 24;
constexpr int kMaxWaitMs = 50;
constexpr int kMaxWaits = 2000;

// Counts the instructions of a run (the interpreter services the music before each) and stops
// the run after kMaxSteps.
class BoundedHost : public AppGameHost {
public:
    void ServiceMusic() override {
        AppGameHost::ServiceMusic();
        if (++steps > kMaxSteps && pgScriptVM) pgScriptVM->stopFlag = 1;
    }
    // A program may ask for waits of hours; what is fuzzed is the program, not the clock. A
    // run that keeps waiting (a timed text of thousands of steps, over and over) is stopped.
    void WaitWithMessages(int ms, int filter) override {
        if (++waits > kMaxWaits) {
            if (pgScriptVM) pgScriptVM->stopFlag = 1;
            return;
        }
        AppGameHost::WaitWithMessages(std::min(ms, kMaxWaitMs), filter);
    }
    void WaitPumping(int ms) override { AppGameHost::WaitPumping(std::min(ms, kMaxWaitMs)); }
    int steps = 0;
    int waits = 0;
};

struct FuzzWorld {
    FuzzWorld() {
        InstallGameServices();
        SetGameHost(&host);
        module.SetString(6, "Script");
        module.SetString(7, "Script entrypoint# *      Out of range.");
        pgRes = &res;
        pgGameScreen = &screen;
        pgRoom = &room;
        pgWorldView = &world;
        pgScriptVM = &vm;
    }

    // Made anew for every input, so the message boxes it keeps do not pile up over a run.
    std::unique_ptr<plat::ScopedBackend> backend =
        std::make_unique<plat::ScopedBackend>(std::make_unique<plat::HeadlessBackend>());
    BoundedHost host;
    plat::ResourceModule module;
    Resource32 res{&module};
    GameScreen screen;
    Room room;
    WorldView world;
    ScriptVM vm;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzWorld* world = new FuzzWorld;
    ScriptVM& vm = world->vm;
    gGameState.ResetGame();
    world->backend.reset();
    world->backend =
        std::make_unique<plat::ScopedBackend>(std::make_unique<plat::HeadlessBackend>());
    (void)vm.LoadObjectTable(data, size);
    (void)vm.LoadSoundTable(data, size);
    (void)vm.LoadCollisionGroupTable(data, size);
    (void)vm.LoadAnimTextureTable(data, size);
    if (!vm.LoadProgramBytes(data, size)) return 0;
    const int entries = vm.EntryCount() < kMaxEntries ? vm.EntryCount() : kMaxEntries;
    for (int n = 0; n < entries; ++n) {
        world->host.steps = 0;
        world->host.waits = 0;
        if (vm.GotoEntry(n, 1)) vm.Run();
        // A run that stopped for a choice goes on with the first answer.
        vm.chosenValue = 1;
        vm.choiceMade = 1;
        world->host.steps = 0;
        world->host.waits = 0;
        if (vm.ResumeAfterChoice()) vm.Run();
    }
    return 0;
}
