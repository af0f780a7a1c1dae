// Script programs: the input is loaded as a room's program and every entry is run (with the
// program's own object, sound, group and animation lists read from the same bytes), the way the
// game runs them, against the real opcode handlers, a game screen, a room and a 3-D view.
// The harness bounds each run itself, by its cost rather than its length: one instruction may
// show a message box, which formats and logs its text, so a run of boxes costs as much as a run
// of thousands of plain instructions.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/game_services.h"
#include "app/room.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "interface/game_screen.h"
#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/resource_module.h"
#include "puzzles/special_screen_table.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"

namespace {

// What a run may spend: an instruction costs 1, a message box kBoxCost, a wait kWaitCost and
// any other debug text a unit per kTextPerCost bytes.
constexpr int kMaxCost = 20000;
constexpr int kBoxCost = 400;
constexpr int kWaitCost = 10;
constexpr int kTextPerCost = 64;
constexpr int kMaxEntries = 24;
constexpr int kMaxWaitMs = 50;

// Charges the cost of a run (the interpreter services the music before each instruction) and
// stops the run once it is spent.
class BoundedHost : public AppGameHost {
public:
    void Charge(int amount) {
        cost += amount;
        if (cost > kMaxCost && pgScriptVM) pgScriptVM->stopFlag = 1;
    }
    void ServiceMusic() override {
        AppGameHost::ServiceMusic();
        Charge(1);
    }
    // A program may ask for waits of hours; what is fuzzed is the program, not the clock.
    void WaitWithMessages(int ms, int filter) override {
        Charge(kWaitCost);
        if (cost > kMaxCost) return;
        AppGameHost::WaitWithMessages(std::min(ms, kMaxWaitMs), filter);
    }
    void WaitPumping(int ms) override {
        Charge(kWaitCost);
        if (cost > kMaxCost) return;
        AppGameHost::WaitPumping(std::min(ms, kMaxWaitMs));
    }
    int cost = 0;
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
        // Every box the headless back end shows writes one line; the text itself is not kept.
        plat::SetDebugSink([this](std::string_view text) {
            if (text.starts_with("MessageBox \"")) {
                host.Charge(kBoxCost);
            } else {
                host.Charge(
                    static_cast<int>(std::min<size_t>(text.size() / kTextPerCost, kMaxCost)));
            }
        });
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
        world->host.cost = 0;
        if (vm.GotoEntry(n, 1)) vm.Run();
        // A run that stopped for a choice goes on with the first answer.
        vm.chosenValue = 1;
        vm.choiceMade = 1;
        world->host.cost = 0;
        if (vm.ResumeAfterChoice()) vm.Run();
    }
    return 0;
}
